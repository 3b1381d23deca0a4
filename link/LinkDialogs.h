#pragma once
// Win32 only. The dialogs of an import run: the link main dialog with the
// imported totals as a tree, the notice before a personal-finance import,
// the data-file and period questions, the confirmation of Remove link, the
// review of what an import could not place and the rows behind a field.
#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

#include "framework/AfxString.h"
#include "document/LinkSettings.h"
#include "framework/Gdi.h"
#include "link/OutlineList.h"
#include "link/TransactionListBase.h"
#include "ui/BaseDialog.h"

class CategoryTotalsNode;
class LinkHost;
class LinkSession;

// The amount text of a node's total: "0.05", "-1,234.56".
std::string LinkAmountText(int64_t cents);

// Makes a static control the column header over a link tree: TAB-separated
// titles drawn as raised cells at the tree's tab stops.
void AttachLinkColumnHeader(HWND header, OutlineList* tree, HFONT font, const std::string& titles);

class LinkDialog : public BaseDialog {
public:
  enum : int { kResultMapping = 10 };
  enum : UINT { kMessageEmpty = WM_USER + 92 };
  LinkDialog(LinkSession* session, const std::string& startName, CWnd* parent);
  ~LinkDialog() override;

  BOOL OnInitDialog() override;
  void DoDataExchange(CDataExchange* pDX) override;
  // 1 when the other program stopped or opened another data file.
  int IsDataFileChanged();
  // Opens the current row (its state closed): its shown children follow it.
  void ExpandCurrent();
  int IsShown(const CategoryTotalsNode& node) const;
  std::string CategoryName(const CategoryTotalsNode& node) const;
  std::string RowText(const CategoryTotalsNode& node, const std::string& name, bool withLine) const;
  OutlineList& Tree() { return tree_; }
  const CString& DataFileText() const { return dataFileText_; }
  // The message of an empty tree was shown.
  int EmptyShown() const { return emptyShown_; }

  DECLARE_MESSAGE_MAP()

protected:
  void FillTree();
  void OnMapping();
  void OnHelp();
  void OnTreeDoubleClick();
  LRESULT OnEmpty(WPARAM, LPARAM);

private:
  LinkSession* session_;
  std::string startName_;
  OutlineList tree_;
  CFont font_;
  CString dataFileText_;
  int emptyShown_ = 0;
};

class ImportNoticeDialog : public BaseDialog {
public:
  explicit ImportNoticeDialog(UINT templateId, CWnd* parent = nullptr);
  BOOL OnInitDialog() override;
  void OnOK() override;
  DECLARE_MESSAGE_MAP()

protected:
  void OnPaint();
  void OnHelp();
};

class DataFileDialog : public BaseDialog {
public:
  DataFileDialog(const std::string& name, CWnd* parent = nullptr);
  BOOL OnInitDialog() override;
  const std::string& FileName() const { return name_; }
  DECLARE_MESSAGE_MAP()

protected:
  void OnBrowse();

private:
  std::string name_;
};

class ImportPeriodDialog : public BaseDialog {
public:
  // The period texts hold a date of four-digit year: at most 10 characters.
  enum : int { kDateChars = 10 };
  ImportPeriodDialog(const std::string& name, const std::string& start, const std::string& end,
                     int accrual, CWnd* parent = nullptr);
  BOOL OnInitDialog() override;
  void DoDataExchange(CDataExchange* pDX) override;
  void OnOK() override;
  // month/day/year; a two-digit year is one of 1930 to 2029.
  static bool ParseDate(const std::string& text, LinkDate& out);
  static std::string DateText(const LinkDate& date);
  static const char kBadDateText[];
  std::string StartText() const { return std::string(start_); }
  std::string EndText() const { return std::string(end_); }
  int AccrualFlag() const { return accrual_; }
  DECLARE_MESSAGE_MAP()

protected:
  void OnCash();
  void OnAccrual();

private:
  CString start_, end_, dataFileText_;
  int accrual_;
};

class RemoveLinkDialog : public BaseDialog {
public:
  explicit RemoveLinkDialog(CWnd* parent = nullptr);
  BOOL OnInitDialog() override;
  DECLARE_MESSAGE_MAP()

protected:
  void OnYes();
  void OnNo();
  void OnHelp();
};

// The review of an import: one line per entry; a line with a form copy
// opens it through the host.
class ImportReviewDialog : public BaseDialog {
public:
  ImportReviewDialog(const std::vector<ReviewEntry>& entries, FormDocument* document, LinkHost* host,
                     CWnd* parent = nullptr);
  BOOL OnInitDialog() override;
  static std::string LineText(const ReviewEntry& entry);
  DECLARE_MESSAGE_MAP()

protected:
  void OnOpenLine();

private:
  std::vector<ReviewEntry> entries_;
  FormDocument* document_;
  LinkHost* host_;
};

// The imported rows behind one field.
class ImportedRowsDialog : public BaseDialog {
public:
  ImportedRowsDialog(const std::string& title, const std::vector<TransactionRow>& rows, CWnd* parent = nullptr);
  BOOL OnInitDialog() override;
  static std::string RowText(const TransactionRow& row);

private:
  std::string title_;
  std::vector<TransactionRow> rows_;
};

// The modeless busy notice (template 12413) shown while a step runs.
class LinkBusyNotice {
public:
  LinkBusyNotice(UINT textId, CWnd* parent);
  ~LinkBusyNotice();
  LinkBusyNotice(const LinkBusyNotice&) = delete;
  LinkBusyNotice& operator=(const LinkBusyNotice&) = delete;
  HWND Window() const { return window_; }

private:
  HWND window_ = nullptr;
};

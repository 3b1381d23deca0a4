#pragma once
// Win32 only. The tax-line mapping sheet: the imported tree on three pages
// (all rows, mapped, unmapped) and, for the accounting program, the period
// page first. On a tree page the preparer maps the selected categories,
// accounts or transactions to a tax line, removes a mapping, moves some
// transactions of a category to another category or class, shows a
// transaction in the other program or prints the page's tree. Every change
// goes to the other program at once and the page reloads what it holds.
#include <windows.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "foundation/Status.h"
#include "framework/Gdi.h"
#include "framework/PropertySheet.h"
#include "link/OutlineList.h"
#include "ui/BaseDialog.h"

class CategoryTotalsNode;
class LinkCategory;
class LinkClass;
class LinkSession;
class MessageBoxDialog;
class TaxLineTable;

// 1 while a message box of a link page or link dialog runs.
extern int LinkMessageBoxActive;

// Sets LinkMessageBoxActive for its lifetime.
class LinkMessageBoxScope {
public:
  LinkMessageBoxScope() { LinkMessageBoxActive = 1; }
  ~LinkMessageBoxScope() { LinkMessageBoxActive = 0; }
  LinkMessageBoxScope(const LinkMessageBoxScope&) = delete;
  LinkMessageBoxScope& operator=(const LinkMessageBoxScope&) = delete;
};

class LinkPage;

class LinkPropertySheet : public CPropertySheet {
public:
  enum : StatusCode { kStatusNoPage = 25603, kStatusCancelled = 25411 };
  // Window class of the personal-finance program's main window.
  static const char kPersonalMainClass[];

  LinkPropertySheet(const std::string& startName, CWnd* messageParent);
  ~LinkPropertySheet() override;

  // kind 0 personal-finance, 1 accounting.
  StatusCode Run(LinkSession* session, int kind);
  int IsModified() const;
  int IsDataFileChanged();
  void Close();
  LinkSession* GetSession() const { return session_; }
  CWnd* MessageParent() const { return messageParent_; }
  void SetChanged() { changed_ = 1; }
  // The data file the run started with; the period page's file choice replaces it.
  const std::string& StartName() const { return startName_; }
  void SetStartName(const std::string& name) { startName_ = name; }
  // The period page applied new dates or basis.
  int PeriodChanged() const { return periodChanged_; }
  void SetPeriodChanged() { periodChanged_ = 1; }
  // The tree pages reload when they are next shown or activated.
  void MarkTreePagesForReload();
  // What a page's printed report names beside its title: the other
  // program's version, the return and the document.
  struct ReportHeader {
    std::string programVersion, returnName, documentPath;
  };
  void SetReportHeader(const ReportHeader& header) { reportHeader_ = header; }
  const ReportHeader& GetReportHeader() const { return reportHeader_; }
  LinkPage* ActiveLinkPage() const;

  BOOL OnInitDialog() override;
  DECLARE_MESSAGE_MAP()

protected:
  void OnActivateApp(BOOL bActive, DWORD dwThreadID);
  void OnActivate(UINT nState, CWnd* pWndOther, BOOL bMinimized);

private:
  int16_t changed_ = 0;
  int periodChanged_ = 0;
  std::string startName_;
  ReportHeader reportHeader_;
  LinkSession* session_ = nullptr;
  CWnd* messageParent_;
  std::vector<std::unique_ptr<LinkPage>> pages_;
};

class LinkPage : public CPropertyPage {
public:
  LinkPage(LinkPropertySheet* sheet, LinkSession* session, UINT templateId, UINT captionId);
  ~LinkPage() override;

  virtual void Fill();
  virtual int IsShown(const CategoryTotalsNode& node) const;
  virtual void Reload();

  void DoDataExchange(CDataExchange* pDX) override;
  void SetLabels(int labelControl, UINT labelString);
  BOOL InitPage();
  void ExpandSelected();
  void CollapseSelected();
  void ToggleSelected();
  void UpdateButtons();
  void MarkForReload();
  int ReloadNeeded() const { return reloadNeeded_; }
  std::string CategoryName(const CategoryTotalsNode& node) const;
  static std::string FormatAmount(int64_t cents);
  std::string RowText(const CategoryTotalsNode& node, const std::string& name, bool withClass) const;

  int RunModal(CDialog& dialog);
  int RunMessageBox(MessageBoxDialog& box);
  CDialog* OpenDialog() const { return openDialog_; }

  // The commands.
  void ApplyChanges();
  void RemoveMapping();
  void ShowInProgram();
  void PrintTree();

  int ConfirmMapping();
  void NoticeNewCategory(uint16_t taxLine);
  int CheckRecordMappable(const CategoryTotalsNode& record);
  int CheckCategory(uint16_t category);
  void CollectSelectedTransactions(std::vector<CategoryTotalsNode*>& list);
  int AddCategory(uint16_t taxLine, uint16_t* id, uint16_t parent);
  int AddClass(uint16_t* id);
  void SetBusy(int busy) { busy_ = busy; }

  OutlineList& Tree() { return tree_; }
  LinkPropertySheet* Sheet() const { return sheet_; }
  LinkSession* Session() const { return session_; }
  CFont& PageFont() { return font_; }
  int Kind() const;
  int TreeId() const { return treeId_; }
  UINT PageButtonId() const { return pageButton_; }
  // The title of the printed tree (string id by list and kind).
  UINT PrintTitleId() const;
  // The message of the last failed write-back, for the tests.
  int WriteBackFailures() const { return writeBackFailures_; }

  DECLARE_MESSAGE_MAP()

protected:
  BOOL OnSetActive() override;
  void OnPageButton();
  void OnPageButtonRange(UINT id);
  void OnSelChangeRange(UINT id);
  void OnDoubleClickRange(UINT id);
  void OnExpand() { ExpandSelected(); }
  void OnCollapse() { CollapseSelected(); }
  void OnSelChange() { UpdateButtons(); }
  void OnDoubleClick() { ToggleSelected(); }
  void OnHelp();
  // Shows message 24498 and reloads: a write-back the other program refused.
  void WriteBackFailed();
  // A notice that can be switched off; 0 when it is switched off.
  int Notice(UINT keyId, UINT textId, UINT style, int* pressed);
  bool TaxLineHeld(uint16_t category, uint16_t line) const;
  // Message 24498 in the other program's name.
  void ReportWriteBack();
  // Marks the page changed and reloads; a category given must then hold the line.
  void ReloadAfterChange(uint16_t checkCategory, uint16_t checkLine);

  LinkPropertySheet* sheet_;
  LinkSession* session_;
  int treeId_ = 0;
  UINT pageButton_ = 0;
  UINT helpPersonal_ = 0, helpAccounting_ = 0;
  CString dataFileText_;
  CFont font_;
  OutlineList tree_;
  int reloadNeeded_ = 0;
  int busy_ = 0;
  CDialog* openDialog_ = nullptr;
  int16_t changed_ = 0;
  int writeBackFailures_ = 0;
};

class LinkAllPage : public LinkPage {
public:
  LinkAllPage(LinkPropertySheet* sheet, LinkSession* session, UINT templateId, UINT captionId);
  BOOL OnInitDialog() override;
};

class LinkMappedPage : public LinkPage {
public:
  LinkMappedPage(LinkPropertySheet* sheet, LinkSession* session, UINT templateId, UINT captionId);
  BOOL OnInitDialog() override;
  int IsShown(const CategoryTotalsNode& node) const override;
};

class LinkUnmappedPage : public LinkPage {
public:
  LinkUnmappedPage(LinkPropertySheet* sheet, LinkSession* session, UINT templateId, UINT captionId);
  BOOL OnInitDialog() override;
  int IsShown(const CategoryTotalsNode& node) const override;
};

class LinkPeriodPage : public LinkPage {
public:
  LinkPeriodPage(LinkPropertySheet* sheet, LinkSession* session, UINT templateId, UINT captionId);
  BOOL OnInitDialog() override;
  BOOL OnKillActive() override;
  BOOL OnSetActive() override;
  int IsShown(const CategoryTotalsNode&) const override { return 0; }
  void Fill() override {}
  void Reload() override { reloadNeeded_ = 0; }
  DECLARE_MESSAGE_MAP()

protected:
  void OnCash();
  void OnAccrual();
  void OnBasis();
  void OnChangeFile();
  void OnNext();
  void ShowFileName();
};

// One row of the tax-line chooser.
class IconListItem {
public:
  enum : int32_t { kSection = 10, kLine = 11 };
  IconListItem(const std::string& text, int32_t kind, const std::string& description, int32_t entry);
  ~IconListItem();
  IconListItem(const IconListItem&) = delete;
  IconListItem& operator=(const IconListItem&) = delete;
  const std::string& Text() const { return text_; }
  const std::string& Description() const { return description_; }
  int32_t Closed() const { return closed_; }
  void SetClosed(int32_t closed) { closed_ = closed; }
  int32_t EntryIndex() const { return entry_; }
  int IsLineRow() const { return kind_ == kLine ? 1 : 0; }
  uint32_t IconId() const { return iconId_; }
  void SetIcon(uint32_t id);
  int IconHeight();
  void Draw(HDC dc, const RECT& rect, int selected);

private:
  void Load();
  std::string text_, description_;
  uint32_t iconId_;
  HBITMAP icon_ = nullptr;
  int width_ = 0, height_ = 0;
  int32_t closed_ = 0;
  int32_t kind_;
  int32_t entry_;
};

class IconListBox : public CListBox {
public:
  int AddItem(const std::string& text, int32_t kind, const std::string& description, int32_t entry);
  int InsertItem(int index, const std::string& text, int32_t kind, const std::string& description,
                 int32_t entry);
  IconListItem* ItemAt(int index) const;
  void DrawItem(LPDRAWITEMSTRUCT lpDrawItemStruct) override;
  void MeasureItem(LPMEASUREITEMSTRUCT lpMeasureItemStruct) override;
  void DeleteItem(LPDELETEITEMSTRUCT lpDeleteItemStruct) override;
};

class TaxLineChooserDialog : public BaseDialog {
public:
  TaxLineChooserDialog(const TaxLineTable* table, CFont* font, LinkPropertySheet* sheet, CWnd* parent);
  BOOL OnInitDialog() override;
  uint16_t ChosenLine() const { return chosen_; }
  IconListBox& List() { return list_; }
  void Collapse();
  void Expand();
  void Select();
  DECLARE_MESSAGE_MAP()

protected:
  void OnSelChange();
  void OnDoubleClick();
  void OnHelp();
  bool Listed(size_t position) const;

private:
  const TaxLineTable* table_;
  CFont* font_;
  LinkPropertySheet* sheet_;
  IconListBox list_;
  uint16_t chosen_ = 0;
};

// A choice between an entry of the dialog's list and a new name: the two
// radio buttons follow the focus; OK refuses an empty or taken name and a
// list with nothing selected (the name field takes the focus).
class NameChoiceDialog : public BaseDialog {
public:
  void OnOK() override;
  // 1: the chosen entry of the list (ChosenId); 0: a new name (NewName).
  int Choice() const { return choice_; }
  uint16_t ChosenId() const { return chosen_; }
  std::string NewName() const { return std::string(name_); }
  DECLARE_MESSAGE_MAP()

protected:
  struct Controls {
    UINT name, list;       // the name field and the list
    UINT empty, taken;     // the refusals of an empty and of a taken name
    DWORD help;
  };
  NameChoiceDialog(UINT templateId, const Controls& controls, const char* defaultName, LinkPropertySheet* sheet,
                   CWnd* parent);
  BOOL OnInitDialog() override;
  // The name field (at most 15 characters) and the list.
  void DoDataExchange(CDataExchange* pDX) override;
  // Adds the list's entries, each with its id as item data.
  virtual void FillList() = 0;
  virtual bool NameTaken(const std::string& name) const = 0;
  void OnNewName();
  void OnExisting();
  void OnNameFocus();
  void OnListFocus();
  void OnHelp();

  LinkPropertySheet* sheet_;
  CListBox list_;
  CString name_;

private:
  Controls controls_;
  int choice_ = 1;
  uint16_t chosen_ = 0;
};

// A category with the line for the moved rows: one of the line's categories
// or a new one.
class CategoryChoiceDialog : public NameChoiceDialog {
public:
  CategoryChoiceDialog(const std::vector<LinkCategory>& categories, uint16_t taxLine,
                       LinkPropertySheet* sheet, CWnd* parent);
  DECLARE_MESSAGE_MAP()

protected:
  void FillList() override;
  bool NameTaken(const std::string& name) const override;

private:
  const std::vector<LinkCategory>& categories_;
  uint16_t taxLine_;
};

// A class for the moved rows: an existing one or a new one with its copy number.
class ClassChoiceDialog : public NameChoiceDialog {
public:
  ClassChoiceDialog(const std::vector<LinkClass>& classes, LinkPropertySheet* sheet, CWnd* parent);
  void DoDataExchange(CDataExchange* pDX) override;
  int CopyNumber() const { return copy_; }
  DECLARE_MESSAGE_MAP()

protected:
  void FillList() override;
  bool NameTaken(const std::string& name) const override;

private:
  const std::vector<LinkClass>& classes_;
  int copy_ = 1;
};

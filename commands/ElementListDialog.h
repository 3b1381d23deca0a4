#pragma once
// Win32 only. The element list: one modeless, resizable dialog (template
// 11206) of up to four tabbed pages, each an ElementTextPanel showing what
// one listed catalog entry says about an element of the return (a form, a
// field) or a text of its own. The dialog keeps the numbered records its
// pages hand it while they are switched away from, and Go back (1002)
// returns to the last one. Only one is open at a time.
//
// Entry points for the catalog's owner (the document's catalog module):
//   ElementListDialog::ShowValue(catalog, page, instance, field)
//     opens (or fronts) the dialog on the field of a form copy (an entry,
//     when given, goes to the page first);
//   ElementListDialog::Show(catalog, text, page)
//     shows a text of its own on a page (the index entry's, say);
//   ElementListDialog::ShowNumbered(catalog, number)
//     shows a numbered topic on the fourth page;
//   ElementListDialog::CloseOpen() closes the open one.
#include <windows.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "commands/ElementCatalog.h"
#include "foundation/NameKey.h"
#include "foundation/Status.h"
#include "foundation/TextString.h"
#include "kit/TabStrip.h"
#include "ui/BaseDialog.h"
#include "workspace/ElementTextPanel.h"

class FormInstance;

enum : UINT {
  kElementListTemplate = 11206,
  kElementListTabId = 1013,
  kElementListCatalogButton = 1001,
  kElementListGoBackButton = 1002,
  kElementListPrintButton = 1003,
  // The dialog's messages: 3039 (0, NamedValue*) every page shows the value;
  // 3040 (page, 0) selects the page; 3041 (page, const char* text) the page
  // shows the text; 3042 (page, const CatalogEntry*) the page takes the entry.
  kMsgElementValue = 3039,
  kMsgElementSelectPage = 3040,
  kMsgElementText = 3041,
  kMsgElementItem = 3042,
  // (0, element): the element is gone; a dialog showing it closes.
  kMsgElementGone = kMsgReturnChanged,
};

enum : StatusCode {
  kStatusElementListFailed = 25421,  // the dialog could not be opened
  kStatusNoElementCatalog = 25423,   // no catalog to open it with
};

// An element handed to the dialog: a form copy and a field name.
struct NamedValue {
  FormInstance* value = nullptr;
  NameKey key;
  uint16_t result = 0;
};

// A page's record, kept while the page shows something else.
struct ElementRecord {
  int page = 0;
  TextString text;
  FormInstance* element = nullptr;
  NameKey name;
  int32_t first = 0, second = 0;  // the scroll the page had
  uint16_t number = 0;
  uint16_t kind = 0;
};

class ElementListDialog : public BaseDialog, public ElementTextOwner {
  DECLARE_DYNAMIC(ElementListDialog)
 public:
  // The open dialog, or null.
  static ElementListDialog* Current();
  static StatusCode ShowValue(ElementListCatalog* catalog, int page, FormInstance* instance, const NameKey& field);
  static StatusCode ShowValue(ElementListCatalog* catalog, int page, const CatalogEntry* item, FormInstance* instance,
                              const NameKey& field);
  static StatusCode Show(ElementListCatalog* catalog, const char* text, int page);
  static StatusCode ShowNumbered(ElementListCatalog* catalog, int32_t number);
  // The text ShowNumbered shows for a number.
  static TextString NumberedText(int32_t number);
  static void CloseOpen();
  // The last window rectangle of a dialog (empty until one moved).
  static RECT LastRect();

  // The pages' (list code, caption, command, listed-names string) by page number.
  struct PageInfo {
    int page;
    uint16_t caption;
    uint16_t command;
    uint16_t listed;
  };
  static PageInfo PageOf(int page, int libraryFlag);

  ElementListDialog(ElementListCatalog* catalog, int mode, CWnd* parent);
  ~ElementListDialog() override;

  int GetMode() const { return mode_; }
  ElementListCatalog* GetCatalog() const { return catalog_; }
  int GetPageCount() const { return int(pages_.size()); }
  // The page of a number (0: the current page, else the first); null when none.
  ElementTextPanel* FindPage(int page) const;
  ElementTextPanel* GetCurrentPage() const { return current_; }
  int GetCurrentPageNumber() const;
  void SelectPage(ElementTextPanel* page);
  TabStrip& Tabs() { return tabs_; }
  const std::vector<std::unique_ptr<ElementRecord>>& Records() const { return records_; }
  // Appends a record; its number, or 0 while the dialog switches to one.
  uint16_t AddRecord(int page, const TextString& text, uint16_t kind, FormInstance* element, const NameKey& name);
  void SetRecordValues(uint16_t number, int32_t first, int32_t second);
  // Shows the last record on its page (Go back).
  void GoToRecord(uint16_t number);
  int GetMinWidth() const;
  int GetMinHeight() const;
  int IsInitialised() const { return initialised_; }

  // ElementTextOwner
  CWnd* GetOwnerWindow() override { return this; }
  int GetDisplayFlag() override { return 0; }
  std::unique_ptr<ElementTextDisplay> MakeDisplay(int mode) override;
  uint16_t AddHistoryEntry(uint32_t mode, FormInstance* element, const NameKey& key, const TextString& text,
                           uint16_t last) override;
  void StoreScroll(uint16_t entry, int position, int range) override;
  void RestoreScrollOf(uint16_t entry, ElementTextPanel& panel) override;
  uint16_t GetLastEntry() override { return last_; }
  void SetLastEntry(uint16_t entry) override;
  void ReportStatus(StatusCode) override {}
  void GetElementTitles(FormInstance* element, const NameKey& key, TextString& form, TextString& field) override;
  bool ShowInList(const TextString& text, int kind) override;

  BOOL OnInitDialog() override;
  BOOL PreTranslateMessage(MSG* pMsg) override;
  BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) override;

 protected:
  afx_msg void OnDestroy();
  afx_msg void OnSize(UINT nType, int cx, int cy);
  afx_msg void OnMove(int x, int y);
  afx_msg void OnGetMinMaxInfo(MINMAXINFO* info);
  afx_msg void OnGoBack();
  afx_msg void OnOpenCatalog();
  // Prints the current page's text; Close is disabled meanwhile.
  afx_msg void OnPrint();
  afx_msg LRESULT OnElementValue(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnSelectPageMessage(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnElementText(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnElementItem(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnElementGone(WPARAM wParam, LPARAM lParam);
  DECLARE_MESSAGE_MAP()

 private:
  struct Page {
    int number;
    uint16_t command;
    std::unique_ptr<ElementTextPanel> panel;
    std::unique_ptr<ElementTextCatalog> texts;
    FormInstance* element = nullptr;  // what the page shows
  };
  void AddPage(int number);
  Page* PageRecord(ElementTextPanel* panel);
  RECT PageArea() const;
  RECT TabArea() const;
  void PlacePages();
  void ArrangeButtons();

  ElementListCatalog* catalog_;
  ElementTextCatalog* catalogObject_ = nullptr;
  int mode_;
  std::vector<Page> pages_;
  ElementTextPanel* current_ = nullptr;
  TabStrip tabs_;
  std::vector<std::unique_ptr<ElementRecord>> records_;
  uint16_t last_ = 0;
  uint16_t switching_ = 0;
  int initialised_ = 0;
};

#pragma once
// The go-to list (template 23902): the active return's library's named
// entries in list 1004, indented four blanks a level. OK (or a double click)
// resolves the selected entry into its place (instance, field, 0) in the
// record; an entry whose form the return holds no copy of makes the first
// copy. Nothing is written into the record on Cancel or when the place
// cannot be had (the list then says why and stays open).
//
// Win32 only.
#include <cstdint>
#include <string>
#include <vector>

#include "foundation/Status.h"
#include "ui/BaseDialog.h"

class FormInstance;
class ReturnFileDocument;
struct PositionRecord;

enum : UINT { kGoToList = 1004 };

// One named entry of the active return's library.
struct NamedEntryLine {
  std::string text;
  unsigned level = 0;
  uint32_t index = 0;  // in the library's entry list
};

// The entries of the document's active return; empty without a return, an
// engine or entries.
std::vector<NamedEntryLine> ListNamedEntries(ReturnFileDocument* document);
// The place of entry `index`: copy 0 of its form, made when the return holds
// none (under the first copy of its parent form, a schedule under the main
// form), and the entry's field. 501 when it cannot be had.
StatusCode ResolveNamedEntry(ReturnFileDocument* document, uint32_t index, FormInstance** instance, uint16_t* field);

class GoToListDialog : public BaseDialog {
  DECLARE_DYNAMIC(GoToListDialog)
 public:
  GoToListDialog(ReturnFileDocument* document, PositionRecord* record, CWnd* parent = nullptr);
  BOOL OnInitDialog() override;
  void OnOK() override;
  afx_msg void OnListDoubleClick();
  DECLARE_MESSAGE_MAP()

 private:
  ReturnFileDocument* document_;
  PositionRecord* record_;
  std::vector<NamedEntryLine> lines_;
};

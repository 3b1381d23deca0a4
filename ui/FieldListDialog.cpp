/*
 * Fills a list box with one line per field of the view's form, preselects the view's current field
 * and hands back the position read from the chosen line. The list text is the only store of the
 * positions: FillList writes each one behind a tab, and SelectCurrent and OnOK read it back
 * through ParseLine. The list must be attached before it is filled.
 */
#include "ui/FieldListDialog.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <set>

#include "document/FormInstance.h"
#include "ui/FormBoundWindow.h"

IMPLEMENT_DYNAMIC(FieldListDialog, BaseDialog)

BEGIN_MESSAGE_MAP(FieldListDialog, BaseDialog)
  ON_LBN_DBLCLK(1003, Accept)
END_MESSAGE_MAP()

FieldListDialog::FieldListDialog(FormBoundWindow* view, UINT templateId)
    : BaseDialog(templateId, nullptr), view_(view), list_(new (std::nothrow) ListControl(12208, 0, nullptr, 0)) {}

FieldListDialog::~FieldListDialog() {
  delete list_;
}

BOOL FieldListDialog::OnInitDialog() {
  BaseDialog::OnInitDialog();
  if (list_ == nullptr || !list_->Attach(1003, this)) return TRUE;
  int stop = 1000;
  list_->SendMessage(LB_SETTABSTOPS, 1, reinterpret_cast<LPARAM>(&stop));
  // A failed fill is not reported here: the dialog opens with the lines added so far.
  FillList(*list_);
  SelectCurrent(*list_);
  return TRUE;
}

StatusCode FieldListDialog::FillList(CListBox& list) {
  FormInstance* instance = view_ != nullptr ? view_->GetFormInstance() : nullptr;
  if (instance == nullptr) return 501;
  uint16_t firstField = 0, firstSub = 0, lastField = 0, lastSub = 0;
  StatusCode st = view_->GetFirstPosition(firstField, firstSub, 0);
  if (st) return st;
  // The step with flag 1 from the first position is taken as the last one, where the walk below
  // ends.
  st = view_->GetAdjacentPosition(lastField, lastSub, firstField, firstSub, 1);
  if (st) return st;
  std::set<uint16_t> listed;
  uint16_t field = firstField, sub = firstSub;
  for (;;) {
    // A field with several sub-positions gets a line for the first one met: 5:1, 5:2, 6:1 give two
    // lines.
    if (listed.insert(field).second) {
      TextString text;
      instance->GetFieldLabel(text, field, 0);
      char tail[24];
      std::snprintf(tail, sizeof tail, "\t%u:%u", unsigned(field), unsigned(sub));
      CString line(text.Text());
      line += tail;
      if (list.SendMessage(LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(static_cast<LPCSTR>(line))) < 0) return 3;
    }
    if (field == lastField && sub == lastSub) break;
    uint16_t nextField = 0, nextSub = 0;
    st = view_->GetAdjacentPosition(nextField, nextSub, field, sub, 0);
    // Coming round to the first position ends the walk even if the last one was not met.
    if (st || (nextField == firstField && nextSub == firstSub)) break;
    field = nextField;
    sub = nextSub;
  }
  return st;
}

void FieldListDialog::SelectCurrent(CListBox& list) {
  uint16_t field = 0, sub = 0;
  if (view_ != nullptr) view_->GetCurrentPosition(field, sub);
  int chosen = 0;
  if (field != 0) {
    int count = int(list.SendMessage(LB_GETCOUNT, 0, 0));
    for (int i = 0; i < count; ++i) {
      int16_t f = 0, s = 0;
      // Numbers above 32767 come back negative: 40000 is parsed as -25536, and the cast makes it
      // 40000 again.
      if (ParseLine(f, s, i, list) && uint16_t(f) == field) {
        chosen = i;
        break;
      }
    }
  }
  list.SendMessage(LB_SETCURSEL, WPARAM(chosen), 0);
}

int FieldListDialog::ParseLineText(int16_t& field, int16_t& sub, const char* line) {
  // The position is what follows the last tab, so a field text holding a
  // colon or a tab reads back.
  const char* tab = line != nullptr ? std::strrchr(line, '\t') : nullptr;
  if (tab == nullptr || tab[1] == '\0') return 0;
  const char* colon = std::strchr(tab + 1, ':');
  // Both numbers must be there: 12:3 gives 12 and 3, while "12:" and ":3" are refused with the
  // outputs untouched.
  if (colon == nullptr || colon[1] == '\0' || colon == tab + 1) return 0;
  field = int16_t(std::atoi(tab + 1));
  sub = int16_t(std::atoi(colon + 1));
  return 1;
}

int FieldListDialog::ParseLine(int16_t& field, int16_t& sub, int index, CListBox& list) {
  LRESULT length = list.SendMessage(LB_GETTEXTLEN, WPARAM(index), 0);
  if (length < 0) return 0;
  CString text;
  char* buffer = text.GetBufferSetLength(int(length) + 1);
  LRESULT got = list.SendMessage(LB_GETTEXT, WPARAM(index), reinterpret_cast<LPARAM>(buffer));
  if (got < 0) return 0;
  buffer[got] = '\0';
  text.ReleaseBuffer();
  return ParseLineText(field, sub, text);
}

void FieldListDialog::OnOK() {
  if (list_ == nullptr || list_->m_hWnd == nullptr) return;
  int index = int(list_->SendMessage(LB_GETCURSEL, 0, 0));
  // With no row selected the dialog stays open; a row that cannot be read still closes it and
  // keeps the earlier position.
  if (index < 0) return;
  int16_t field = field_, sub = sub_;
  if (ParseLine(field, sub, index, *list_)) {
    field_ = field;
    sub_ = sub;
  }
  EndDialog(IDOK);
}

void FieldListDialog::Accept() { OnOK(); }

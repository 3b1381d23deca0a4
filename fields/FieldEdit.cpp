/*
 * Edit boxes whose typing and pasting are steered by a format. Each printable character or paste
 * goes with the current text and selection to the format, which answers with an EditAction;
 * ApplyAction carries that out in the control. A refuse hook, when set, takes such input before
 * the format sees it. FieldValueEdit binds a FieldValue as the format as well, so that Commit
 * parses into the same object that guided the typing. Warnings and rejected input are explained by
 * a tip at the control, with a beep.
 */
#include "fields/FieldEdit.h"

#include <cstring>

#include "document/value/ValueFormat.h"
#include "fields/value/FieldValue.h"
#include "framework/App.h"
#include "framework/ResourceIds.h"
#include "framework/TestHook.h"
#include "render/ResourceString.h"
#include "ui/TipWindow.h"

IMPLEMENT_DYNAMIC(FieldEditBox, CEdit)
IMPLEMENT_DYNAMIC(FieldValueEdit, FieldEditBox)

BEGIN_MESSAGE_MAP(FieldEditBox, CEdit)
  ON_WM_CHAR()
  ON_WM_KEYDOWN()
  ON_WM_GETDLGCODE()
  ON_MESSAGE(WM_PASTE, OnPaste)
  ON_COMMAND(ID_EDIT_CUT, OnEditCut)
  ON_COMMAND(ID_EDIT_COPY, OnEditCopy)
  ON_COMMAND(ID_EDIT_PASTE, OnEditPaste)
  ON_UPDATE_COMMAND_UI(ID_EDIT_CUT, OnUpdateCut)
  ON_UPDATE_COMMAND_UI(ID_EDIT_COPY, OnUpdateCopy)
  ON_UPDATE_COMMAND_UI(ID_EDIT_PASTE, OnUpdatePaste)
  ON_COMMAND(kCmdValueFlag, OnToggleValueFlag)
  ON_UPDATE_COMMAND_UI(kCmdValueFlag, OnUpdateValueFlag)
END_MESSAGE_MAP()

namespace {

FieldStatusTextFn g_statusText = nullptr;

constexpr uint16_t kNoText = 10568;

}  // namespace

void SetFieldStatusTextSource(FieldStatusTextFn source) { g_statusText = source; }

// Until a source has been set, every combination answers the fixed text kNoText.
uint16_t FieldStatusText(uint32_t type, uint32_t kind, uint32_t flags, uint32_t flags2, int editable,
                         int override) {
  return g_statusText != nullptr ? g_statusText(type, kind, flags, flags2, editable, override) : kNoText;
}

// Turns a parse warning into a string id; 0 means there is nothing to show. Warnings 5 and 6
// depend on the type: type 4 gives 10537 for both, while type 8 gives 10583 for 5 but 0 for 6.
// Unlisted warnings share 10584 with warning 2.
uint16_t ValueWarningTextId(uint16_t warning, uint8_t typeCode) {
  switch (warning) {
    case 0: return 0;
    case 1: return 10536;
    case 2: return 10584;
    case 3: return 10580;
    case 4: return 10581;
    case 5:
      switch (typeCode) {
        case 4: return 10537;
        case 5: return 10538;
        case 6: return 10539;
        case 8: return 10583;
        case 9: return 10586;
        default: return 10582;
      }
    case 6:
      return typeCode == 4 ? 10537 : typeCode == 5 ? 10538 : typeCode == 6 ? 10539 : 0;
    case 7: return 10583;
    case 8: return 10586;
    default: return 10584;
  }
}

// Loaded text counts as unmodified, so only later edits are pending input. Selecting it all lets
// the first typed character replace it.
void FieldEditBox::SetText(const char* text) {
  SetWindowText(text != nullptr ? text : "");
  SetModify(FALSE);
  SetSel(0, -1);
}

// Either sign is enough: the format can be dirty although the control's text was not modified.
bool FieldEditBox::HasInput() const {
  return m_hWnd != nullptr && (GetModify() || (format_ != nullptr && format_->IsDirty() != 0));
}

// A plain box has no value to store, so it reports no warning and leaves the status alone.
uint16_t FieldEditBox::Commit(StatusCode*) { return 0; }

bool FieldEditBox::ReadText(TextString& out) const {
  const int length = ::GetWindowTextLengthA(m_hWnd);
  // One character more than the length, for the terminator GetWindowTextA writes.
  std::string text(static_cast<size_t>(length) + 1, '\0');
  ::GetWindowTextA(m_hWnd, &text[0], length + 1);
  StatusCode st = 0;
  out = TextString(&st, text.c_str());
  return st == 0;
}

// With a text, the tip shows a copy of it and the id is only recorded by the test hook; without
// one, the id names the resource string to show.
void FieldEditBox::ShowTip(uint16_t stringId, const TextString* text) {
  TextString* custom = nullptr;
  if (text != nullptr) {
    StatusCode st = 0;
    custom = new TextString(&st, text->Text());
    if (st != 0) {
      delete custom;
      custom = nullptr;
    }
  }
  AfxRecordTip(stringId, text != nullptr ? text->Text() : nullptr);
  TipWindow::AddTip(m_hWnd, text != nullptr ? 0 : stringId, AfxGetResourceHandle(), kFieldTipControl, 4, custom,
                    500);
  TipWindow::ShowTipNow(m_hWnd, kFieldTipControl);
}

void FieldEditBox::ShowValueWarning(uint16_t warning) {
  const uint8_t code = format_ != nullptr ? format_->GetTypeCode() : 7;
  const uint16_t id = ValueWarningTextId(warning, code);
  if (id == 0) return;
  ResourceString message;
  if (message.Load(id) != 0) return;
  // Warning 3 adds the lower limit and 4 the upper one: a message "Least value" with limit 5
  // becomes "Least value 5." An empty limit, or one that cannot be formatted, leaves the message
  // as loaded.
  if ((warning == 3 || warning == 4) && format_ != nullptr) {
    const ValueRecord& limit = warning == 3 ? format_->GetLowerLimit() : format_->GetUpperLimit();
    TextString limitText;
    if (!limit.IsEmpty() && limit.ToText(limitText, 1, 0) == 0) {
      std::string joined = message.Text();
      if (!joined.empty() && joined.back() != ' ') joined += ' ';
      joined += limitText.Text();
      if (joined.empty() || joined.back() != '.') joined += '.';
      StatusCode st = 0;
      message = ResourceString(&st, joined.c_str());
    }
  }
  if (::GetCapture() != nullptr) ::ReleaseCapture();
  SetSel(0, -1);
  SendMessage(EM_SCROLLCARET, 0, 0);
  ShowTip(id, &message);
  AfxMessageBeep(static_cast<UINT>(-1));
}

void FieldEditBox::RejectInput() {
  const uint8_t code = format_ != nullptr ? format_->GetTypeCode() : 7;
  const uint8_t kind = format_ != nullptr ? format_->GetKind() : 0;
  ShowTip(FieldStatusText(code, kind, 0, 0, 1, 0), nullptr);
  AfxMessageBeep(static_cast<UINT>(-1));
}

// The replacement must come before the caret, because ReplaceSel leaves the caret behind the
// inserted text and would undo an earlier placement.
void FieldEditBox::ApplyAction(const EditAction& action) {
  if (action.hasReplacement) {
    SetSel(action.from, action.to, TRUE);
    ReplaceSel(action.text.Text(), TRUE);
    SetModify(TRUE);
  }
  if (action.hasCaret) SetSel(action.caret, action.caret);
}

void FieldEditBox::OnChar(UINT nChar, UINT nRepCnt, UINT nFlags) {
  // Editing keys keep their control behaviour; other control characters
  // (Tab, Enter, Esc) belong to the view's keys.
  if (nChar < 0x20) {
    // Backspace and Ctrl+A, C, V, X and Z reach the edit control without asking the refuse hook or
    // the format. Ctrl+V comes back as WM_PASTE, where OnPaste applies both.
    if (nChar == VK_BACK || nChar == 1 || nChar == 3 || nChar == 0x16 || nChar == 0x18 || nChar == 0x1A) {
      CEdit::OnChar(nChar, nRepCnt, nFlags);
    }
    return;
  }
  if (refuse_ != nullptr) {
    refuse_(refuseContext_);
    return;
  }
  if (format_ == nullptr) {
    CEdit::OnChar(nChar, nRepCnt, nFlags);
    return;
  }
  int start = 0, end = 0;
  GetSel(start, end);
  TextString text;
  if (!ReadText(text)) return;
  EditAction action;
  // A failing format drops the character silently; only an action with beep set brings up the tip.
  if (format_->ApplyChar(text, static_cast<uint16_t>(start), static_cast<uint16_t>(end), static_cast<char>(nChar),
                         &action) != 0) {
    return;
  }
  ApplyAction(action);
  if (action.beep) RejectInput();
}

LRESULT FieldEditBox::OnPaste(WPARAM, LPARAM) {
  if (refuse_ != nullptr) {
    refuse_(refuseContext_);
    return 0;
  }
  // Without a format the edit control's own paste runs.
  if (format_ == nullptr) return Default();
  int start = 0, end = 0;
  GetSel(start, end);
  TextString text;
  if (!ReadText(text)) return 0;
  ResourceString clip;
  if (clip.PasteFromClipboard() != 0) return 0;
  EditAction action;
  if (format_->ApplyText(text, static_cast<uint16_t>(start), static_cast<uint16_t>(end), clip, &action) != 0) {
    return 0;
  }
  if (action.beep) AfxMessageBeep(static_cast<UINT>(-1));
  ApplyAction(action);
  return 0;
}

// Equal ends are a bare caret, which leaves nothing to cut or copy.
bool FieldEditBox::HasSelection() const {
  if (m_hWnd == nullptr) return false;
  DWORD start = 0, end = 0;
  ::SendMessageA(m_hWnd, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
  return start != end;
}

void FieldEditBox::OnEditCut() {
  if (!IsReadOnly()) SendMessage(WM_CUT, 0, 0);
}

void FieldEditBox::OnEditCopy() { SendMessage(WM_COPY, 0, 0); }

void FieldEditBox::OnEditPaste() { SendMessage(WM_PASTE, 0, 0); }

void FieldEditBox::OnUpdateCut(CCmdUI* pCmdUI) { pCmdUI->Enable(HasSelection() && !IsReadOnly()); }

void FieldEditBox::OnUpdateCopy(CCmdUI* pCmdUI) { pCmdUI->Enable(HasSelection()); }

void FieldEditBox::OnUpdatePaste(CCmdUI* pCmdUI) {
  pCmdUI->Enable(!IsReadOnly() && ::IsClipboardFormatAvailable(CF_TEXT));
}

uint16_t FieldEditBox::IsValueFlagSet() const { return format_ != nullptr ? format_->IsFlagSet() : 0; }

void FieldEditBox::SetValueFlag(uint16_t flag) {
  if (format_ != nullptr) format_->SetFlag(flag);
}

void FieldEditBox::OnToggleValueFlag() {
  if (!CanSetValueFlag() && !IsValueFlagSet()) return;
  SetValueFlag(IsValueFlagSet() ? 0 : 1);
}

void FieldEditBox::OnUpdateValueFlag(CCmdUI* pCmdUI) {
  ResourceString text;
  // The caption names what the command will do next, so a flag already set shows the "off" text.
  if (text.Load(IsValueFlagSet() ? kTextValueFlagOff : kTextValueFlagOn) == 0 && text.Text() != nullptr)
    pCmdUI->SetText(text.Text());
  pCmdUI->Enable(CanSetValueFlag());
}

// For a bound value the flag is the value's own mark; an unbound editor reports it unset and not
// settable.
uint16_t FieldValueEdit::IsValueFlagSet() const { return value_ != nullptr ? value_->IsMarked() : 0; }

bool FieldValueEdit::CanSetValueFlag() const { return value_ != nullptr && value_->CanMark() != 0; }

void FieldValueEdit::SetValueFlag(uint16_t flag) {
  if (value_ != nullptr) value_->SetFlag(flag);
}

void FieldEditBox::OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags) {
  // The key target sees the key first, and a nonzero answer keeps it from the edit control. The
  // count and flags are packed as in WM_KEYDOWN's lParam. A consumed key can still produce a
  // WM_CHAR, which is why OnChar drops Tab, Enter and Esc itself.
  if (keyTarget_ != nullptr && keyTarget_->GetSafeHwnd() != nullptr &&
      keyTarget_->SendMessage(kMsgEditorKey, nChar, MAKELPARAM(nRepCnt, nFlags)) != 0) {
    return;
  }
  CEdit::OnKeyDown(nChar, nRepCnt, nFlags);
}

// Asks for all keys, so that dialog navigation does not take Tab, Enter, Esc or the arrows before
// OnKeyDown sees them.
UINT FieldEditBox::OnGetDlgCode() { return DLGC_WANTALLKEYS | DLGC_WANTCHARS | DLGC_HASSETSEL; }

void FieldValueEdit::Bind(FieldValue* value) {
  value_ = value;
  SetFormat(value);
}

// Returns the warning and puts the parse result in status. With no value or nothing pending it
// returns 0 without writing status, so the caller must initialise it.
uint16_t FieldValueEdit::Commit(StatusCode* status) {
  if (value_ == nullptr) return 0;
  if (!GetModify() && value_->IsDirty() == 0) return 0;
  TextString text;
  if (!ReadText(text)) {
    *status = 3;
    return 0;
  }
  // The whole text, normalised as if pasted over itself.
  EditAction action;
  TextString whole(text);
  value_->ApplyText(text, 0, static_cast<uint16_t>(text.Length()), whole, &action);
  uint16_t warning = 0;
  *status = value_->Parse(text, warning);
  // Warning 5 does not hold up a commit: with status 0 it ends as a clean success. Warning 3 with
  // status 0 is returned and leaves the modified and dirty marks as they are, so the input stays
  // pending and the next commit parses it again.
  if (warning == 5) warning = 0;
  if (*status == 0 && warning == 0) {
    value_->SetDirty(0);
    SetModify(FALSE);
  }
  return warning;
}

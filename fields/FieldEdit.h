#pragma once
// The edit controls of field entry. FieldEditBox lets a ValueFormat decide
// what every typed or pasted character does to the text, hands the keys it
// does not use to its form view (message 3027) and shows value warnings and
// refusals as a tip at the control (control id 8008) with the standard beep.
// FieldValueEdit binds the control to a FieldValue and commits its text.
#include <windows.h>

#include <cstdint>

#include "foundation/TextString.h"
#include "framework/Controls.h"

class FieldValue;
class ValueFormat;
struct EditAction;

enum : UINT {
  kMsgEditorKey = 3027,  // wParam the key, lParam repeat count and flags; 1: the view used it
  kCmdValueFlag = 10012,    // the value's estimate mark
  kTextValueFlagOn = 10515,
  kTextValueFlagOff = 10516,
};
enum : int16_t { kFieldTipControl = 8008 };

// The text id of a field-status refusal: the shell's map (10568 without one).
using FieldStatusTextFn = uint16_t (*)(uint32_t type, uint32_t kind, uint32_t flags, uint32_t flags2,
                                       int editable, int override);
void SetFieldStatusTextSource(FieldStatusTextFn source);
uint16_t FieldStatusText(uint32_t type, uint32_t kind, uint32_t flags, uint32_t flags2, int editable,
                         int override);

// The string of a warning code (0: none shown) for a format's type code.
uint16_t ValueWarningTextId(uint16_t warning, uint8_t typeCode);

class FieldEditBox : public CEdit {
  DECLARE_DYNAMIC(FieldEditBox)
 public:
  FieldEditBox() = default;
  ~FieldEditBox() override = default;

  void SetFormat(ValueFormat* format) { format_ = format; }
  ValueFormat* GetFormat() const { return format_; }
  // The view that takes the keys the control does not use.
  void SetKeyTarget(CWnd* target) { keyTarget_ = target; }
  // While set, typing and pasting call it instead of changing the text.
  using RefuseFn = void (*)(void* context);
  void SetRefusal(RefuseFn fn, void* context) {
    refuse_ = fn;
    refuseContext_ = context;
  }

  // Shows the text with all of it selected; not modified.
  void SetText(const char* text);
  // Typed or pasted input not yet committed.
  bool HasInput() const;
  // The warning code of a commit; nothing here.
  virtual uint16_t Commit(StatusCode* status);
  // The warning's text (limits appended for 3 and 4) as a tip, the whole
  // text selected, and the standard beep. Nothing for a code without text.
  virtual void ShowValueWarning(uint16_t warning);
  // A refused character: the field-status text of the format's type.
  void RejectInput();
  // A tip at the control: the string, or text when given.
  void ShowTip(uint16_t stringId, const TextString* text);

  afx_msg void OnChar(UINT nChar, UINT nRepCnt, UINT nFlags);
  afx_msg void OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags);
  afx_msg UINT OnGetDlgCode();
  afx_msg LRESULT OnPaste(WPARAM wParam, LPARAM lParam);
  // The edit commands: cut and copy while text is selected, paste while
  // the clipboard holds text; cut and paste not in a read-only control.
  afx_msg void OnEditCut();
  afx_msg void OnEditCopy();
  afx_msg void OnEditPaste();
  afx_msg void OnUpdateCut(CCmdUI* pCmdUI);
  afx_msg void OnUpdateCopy(CCmdUI* pCmdUI);
  afx_msg void OnUpdatePaste(CCmdUI* pCmdUI);
  // The estimate mark of the value (command 10012): the menu text says
  // which way it goes; enabled where the value can carry the mark.
  afx_msg void OnToggleValueFlag();
  afx_msg void OnUpdateValueFlag(CCmdUI* pCmdUI);
  DECLARE_MESSAGE_MAP()

 protected:
  // The format's flag; a bare format offers no command for it.
  virtual uint16_t IsValueFlagSet() const;
  virtual bool CanSetValueFlag() const { return false; }
  virtual void SetValueFlag(uint16_t flag);
  bool HasSelection() const;
  bool IsReadOnly() const { return m_hWnd != nullptr && (GetStyle() & ES_READONLY) != 0; }
  // Applies an answer of the format to the control.
  void ApplyAction(const EditAction& action);
  bool ReadText(TextString& out) const;

  ValueFormat* format_ = nullptr;
  CWnd* keyTarget_ = nullptr;
  RefuseFn refuse_ = nullptr;
  void* refuseContext_ = nullptr;
};

class FieldValueEdit : public FieldEditBox {
  DECLARE_DYNAMIC(FieldValueEdit)
 public:
  void Bind(FieldValue* value);
  FieldValue* GetValue() const { return value_; }
  // Parses and stores the text (normalised over its whole length first):
  // the warning, 5 counting as 0; the store's status goes to *status.
  uint16_t Commit(StatusCode* status) override;

 protected:
  // The estimate mark of the bound value.
  uint16_t IsValueFlagSet() const override;
  bool CanSetValueFlag() const override;
  void SetValueFlag(uint16_t flag) override;

 private:
  FieldValue* value_ = nullptr;
};

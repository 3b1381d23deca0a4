/*
 * Shows a modal panel of choice buttons, one per entry, and hands back the picked entry's object.
 * GetChoice calls RunOnce, which runs ShowChoices a single time and keeps its status for later
 * calls. ShowChoices fills a panel on the stack and runs it, and the subclass then supplies the
 * result. Separately, the panel turns Alt plus a letter into a click on one of two radio buttons
 * of its parent dialog.
 */
#include "workspace/ButtonPanel.h"

#include <cctype>

#include "foundation/ItemArray.h"
#include "framework/App.h"

IMPLEMENT_DYNAMIC(ButtonPanel, DialogPanel)

ButtonPanel::ButtonPanel(CWnd* parent, uint16_t templateId) : DialogPanel(parent, 0xFFFF, templateId) {}

ButtonPanel::~ButtonPanel() = default;

void ButtonPanel::RestoreFocus() {
  HWND focus = GetFocusWindow();
  if (focus != nullptr && ::IsWindow(focus)) ::SetFocus(focus);
}

// The byte is sign-extended, so a character from 0x80 up comes back negative and the m >= 0 test
// in PreTranslateMessage passes over it.
int16_t ButtonPanel::GetMnemonic(HWND window) {
  char text[256] = "";
  if (window == nullptr || ::GetWindowTextA(window, text, sizeof text) <= 0) return -1;
  const char* amp = strchr(text, '&');
  if (amp == nullptr || amp[1] == '\0') return -1;
  return static_cast<int16_t>(static_cast<signed char>(amp[1]));
}

// BM_SETCHECK sends no notification of its own, so BN_CLICKED has to be sent by hand for the
// dialog to react.
void ButtonPanel::ChooseRadio(HWND dialog, HWND on, HWND off, UINT onId) {
  ::SendMessageA(on, BM_SETCHECK, BST_CHECKED, 0);
  ::SendMessageA(off, BM_SETCHECK, BST_UNCHECKED, 0);
  ::SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(onId, BN_CLICKED), reinterpret_cast<LPARAM>(on));
}

BOOL ButtonPanel::PreTranslateMessage(MSG* pMsg) {
  // Bit 29 of lParam is set while Alt is held; F10 alone also arrives as WM_SYSKEYDOWN, but
  // without it.
  if (pMsg->message != WM_SYSKEYDOWN || (pMsg->lParam & (1 << 29)) == 0 || m_hWnd == nullptr) {
    return DialogPanel::PreTranslateMessage(pMsg);
  }
  HWND dialog = ::GetParent(m_hWnd);
  HWND existing = dialog != nullptr ? ::GetDlgItem(dialog, kRadioExisting) : nullptr;
  HWND fresh = dialog != nullptr ? ::GetDlgItem(dialog, kRadioNew) : nullptr;
  if (existing == nullptr || fresh == nullptr) return DialogPanel::PreTranslateMessage(pMsg);
  // Key codes of letters are upper case; a caption's mnemonic need not be.
  auto matches = [pMsg](HWND button) {
    int16_t m = GetMnemonic(button);
    return m >= 0 && static_cast<WPARAM>(toupper(static_cast<unsigned char>(m))) == pMsg->wParam;
  };
  auto disabled = [](HWND button) { return (::GetWindowLongA(button, GWL_STYLE) & WS_DISABLED) != 0; };
  if (matches(existing)) {
    if (disabled(existing)) return DialogPanel::PreTranslateMessage(pMsg);
    ChooseRadio(dialog, existing, fresh, kRadioExisting);
    return TRUE;
  }
  if (matches(fresh) && !disabled(fresh)) {
    ChooseRadio(dialog, fresh, existing, kRadioNew);
    return TRUE;
  }
  return DialogPanel::PreTranslateMessage(pMsg);
}

// Kind 4 ignores state and flag; otherwise the flag counts only in state 2. Kind 3 in state 2 with
// flag 0 gives 11307, with the flag set 11310.
uint16_t ButtonPanelFiller::ItemIdFor(void* entry) {
  int kind = EntryKind(entry);
  if (kind == 4) return 11311;
  bool second = EntryState(entry) == 2;
  bool flag = GetBaseFlag() != 0;
  if (kind == 3) return second ? (flag ? 11310 : 11307) : 11308;
  return second ? (flag ? 11309 : 11305) : 11306;
}

int ButtonPanelFiller::ShowChoices(StatusCode& status) {
  ButtonPanel panel(GetPanelParent());
  ItemArray* entries = GetEntries();
  if (entries == nullptr) return 0;
  char text[256] = "";
  ::LoadStringA(AfxGetResourceHandle(), kStringChoiceText, text, sizeof text);
  for (uint16_t i = 0; i < entries->Count() && status == 0; ++i) {
    void* entry = entries->At(i);
    uint16_t id = ItemIdFor(entry);
    SetEntryText(entry, text);
    TemplateItem* item = EntryKind(entry) == 4 ? MakeKind4Item(entry, panel, id) : MakeItem(entry, panel, id);
    if (item == nullptr) {
      status = kStatusNoMemory;
    } else if (panel.AddItem(item, 1) != 1) {
      status = kStatusNoMemory;
    }
  }
  // A panel that could not be filled completely is not run.
  if (status != 0) return 0;
  // The panel is a local, so the pointer is valid only while RunPanel runs.
  shown_ = &panel;
  int confirmed = RunPanel(panel);
  shown_ = nullptr;
  if (confirmed == 1) return 1;
  status = kStatusChoiceCancelled;
  return 0;
}

StatusCode ButtonPanelFiller::RunOnce() {
  if (!ran_) {
    // Without entries the status stays 0, and GetChoice still asks GetResult.
    if (GetEntries() != nullptr && ShowChoices(status_) == 0 && status_ == 0) status_ = kStatusChoiceCancelled;
    ran_ = 1;
  }
  return status_;
}

// A failure passed in returns null before anything is shown. The run happens once, but GetResult
// and ApplyChoice are called again on each successful call.
void* ButtonPanelFiller::GetChoice(StatusCode& status) {
  if (status != 0) return nullptr;
  status = RunOnce();
  if (status != 0) return nullptr;
  void* result = GetResult(status);
  if (result != nullptr && status == 0 && GetBaseFlag() != 0) status = ApplyChoice(result);
  return result != nullptr && status == 0 ? result : nullptr;
}

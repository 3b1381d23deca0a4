#include "ui/MessageBox.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "foundation/ResourceScope.h"
#include "framework/App.h"
#include "framework/Gdi.h"
#include "framework/TestHook.h"

namespace {

struct ButtonSet {
  UINT labels[4];     // 0: the caller's label of that index
  uint16_t results[4];
  int count;
  int cancel;
};

// The button set of a style, in the order the sets are tested.
ButtonSet ChooseSet(uint32_t style) {
  uint32_t buttons = style & 0x0F;
  if (buttons == MB_ABORTRETRYIGNORE) return {{kIdsAbort, kIdsRetry, kIdsIgnore, 0}, {3, 4, 5, 0}, 3, -1};
  if ((style & 0xF000) == kMbFourAnswers) {
    return {{kIdsYes, kIdsYesToAll, kIdsNo, kIdsCancel}, {6, 8, 7, 2}, 4, 4};
  }
  if ((style & 0xF000) == kMbCustomLabels) return {{0, 0, 0, 0}, {1002, 1003, 1004, 1005}, 4, -1};
  switch (buttons) {
    case MB_OK: return {{kIdsOk, 0, 0, 0}, {1, 0, 0, 0}, 1, -1};
    case MB_OKCANCEL: return {{kIdsOk, kIdsCancel, 0, 0}, {1, 2, 0, 0}, 2, 2};
    case MB_RETRYCANCEL: return {{kIdsRetry, kIdsCancel, 0, 0}, {4, 2, 0, 0}, 2, 2};
    case MB_YESNO: return {{kIdsYes, kIdsNo, 0, 0}, {6, 7, 0, 0}, 2, -1};
    case MB_YESNOCANCEL: return {{kIdsYes, kIdsNo, kIdsCancel, 0}, {6, 7, 2, 0}, 3, 3};
    case 6: return {{0, 0, 0, 0}, {1002, 0, 0, 0}, 1, -1};
    case 7: return {{0, 0, 0, 0}, {1002, 1003, 0, 0}, 2, -1};
    case 8: return {{0, 0, 0, 0}, {1002, 1003, 1004, 0}, 3, -1};
    default:
      // A style naming no set gets one OK button that Esc presses too, so the
      // box can always be closed.
      return {{kIdsOk, 0, 0, 0}, {1, 0, 0, 0}, 1, 1};
  }
}

CString LoadText(UINT id) {
  CString text;
  if (id != 0xFFFF) text.LoadString(id);
  return text;
}

SIZE Extent(HDC dc, const CString& text) {
  SIZE size = {0, 0};
  ::GetTextExtentPoint32A(dc, text, text.GetLength(), &size);
  return size;
}

}  // namespace

MessageBoxDialog::MessageBoxDialog(const char* text, uint32_t style, uint16_t captionId,
                                   uint16_t* checkState, uint16_t iconId, int placement, int useScreen,
                                   uint16_t label1, uint16_t label2, uint16_t label3, uint16_t label4)
    : text_(text), iconId_(iconId), checkState_(checkState), placement_(placement),
      useScreen_(useScreen), style_(style) {
  caption_ = captionId == 0xFFFF ? CString(AfxGetAppName()) : LoadText(captionId);
  const uint16_t callerLabels[4] = {label1, label2, label3, label4};
  {
    ResourceScope own(HMODULE(nullptr));
    checkLabel_ = LoadText(kIdsCheckLabel);
    ButtonSet set = ChooseSet(style);
    for (int i = 0; i < set.count; ++i) {
      labels_[i] = set.labels[i] != 0 ? LoadText(set.labels[i]) : LoadText(callerLabels[i]);
      results_[i] = set.results[i];
    }
    buttonCount_ = set.count;
    cancelButton_ = set.cancel;
  }
  defaultButton_ = int((style >> 8) & 3);
  if (iconId != 0xFFFF) {
    icon_ = HICON(::LoadImageA(AfxGetResourceHandle(), MAKEINTRESOURCEA(iconId), IMAGE_ICON, 0, 0,
                               LR_DEFAULTSIZE));
    ownIcon_ = icon_ != nullptr;
  } else {
    LPCSTR system = nullptr;
    switch (style & 0xF0) {
      case 0x10: system = MAKEINTRESOURCEA(32513); break;  // IDI_HAND
      case 0x20: system = MAKEINTRESOURCEA(32514); break;  // IDI_QUESTION
      case 0x30: system = MAKEINTRESOURCEA(32515); break;  // IDI_EXCLAMATION
      case 0x40: system = MAKEINTRESOURCEA(32516); break;  // IDI_ASTERISK
      default: break;
    }
    if (system != nullptr) icon_ = ::LoadIconA(nullptr, system);
  }
}

MessageBoxDialog::~MessageBoxDialog() {
  if (ownIcon_ && icon_ != nullptr) ::DestroyIcon(icon_);
}

void MessageBoxDialog::SetButtonLabel(int index, UINT stringId) {
  if (index >= 0 && index < 4) labels_[index] = LoadText(stringId);
}

void MessageBoxDialog::SetCheckBoxLabel(UINT stringId) { checkLabel_ = LoadText(stringId); }

int MessageBoxDialog::Run(CWnd* parent) {
  MessageBoxWindow window(*this, parent);
  return window.DoModal();
}

// ---------------------------------------------------------------------------

BEGIN_MESSAGE_MAP(MessageBoxWindow, BaseDialog)
  ON_BN_CLICKED(1002, OnButton1)
  ON_BN_CLICKED(1003, OnButton2)
  ON_BN_CLICKED(1004, OnButton3)
  ON_BN_CLICKED(1005, OnButton4)
  ON_BN_CLICKED(kIdcCheckBox, OnCheckBox)
  ON_WM_PAINT()
END_MESSAGE_MAP()

MessageBoxWindow::MessageBoxWindow(MessageBoxDialog& box, CWnd* parent)
    : BaseDialog(kMessageBoxTemplate, parent), box_(box) {}

int MessageBoxWindow::DoModal() {
  ResourceScope own(HMODULE(nullptr));
  return BaseDialog::DoModal();
}

void MessageBoxWindow::ComputeMetrics() {
  m_ = Metrics();
  CClientDC dc(this);
  HFONT font = HFONT(SendMessage(WM_GETFONT));
  TEXTMETRICA tm = {};
  {
    CDCSelect select(dc, font != nullptr ? HGDIOBJ(font) : ::GetStockObject(SYSTEM_FONT));
    ::GetTextMetricsA(dc.m_hDC, &tm);
  }
  int a = tm.tmAveCharWidth, h = tm.tmHeight;
  m_.rowMargin = 3 * a;
  m_.bottomMargin = 3 * a;
  m_.buttonGap = 2 * a;
  m_.sideMargin = (18 * a) / 4;
  m_.lineHeight = h;
  CRect unit(0, 0, 40, 14);
  MapDialogRect(&unit);
  m_.buttonWidth = unit.Width();
  m_.buttonHeight = unit.Height();
  m_.textLimit = 591;
}

void MessageBoxWindow::MeasureCaption() {
  CClientDC dc(this);
  m_.captionWidth = Extent(dc.m_hDC, box_.Caption()).cx;
}

void MessageBoxWindow::MeasureTextAndIcon() {
  CClientDC dc(this);
  if (box_.Icon() != nullptr) {
    m_.iconWidth = ::GetSystemMetrics(SM_CXICON) + m_.sideMargin;
    m_.iconHeight = ::GetSystemMetrics(SM_CYICON);
    m_.textLimit -= m_.iconWidth;
  }
  SIZE extent = Extent(dc.m_hDC, box_.Text());
  RECT r = {0, 0, std::min<int>(extent.cx, m_.textLimit), extent.cy};
  ::DrawTextA(dc.m_hDC, box_.Text(), -1, &r, DT_CALCRECT | DT_WORDBREAK);
  m_.textWidth = (r.right - r.left) + 2 * m_.sideMargin;
  m_.textHeight = r.bottom - r.top;
}

void MessageBoxWindow::MeasureCheckBox() {
  CClientDC dc(this);
  m_.checkWidth = box_.CheckState() != nullptr ? Extent(dc.m_hDC, box_.CheckLabel()).cx : 0;
}

void MessageBoxWindow::MeasureButtons() {
  CClientDC dc(this);
  int count = box_.ButtonCount();
  int sum = 0;
  for (int i = 0; i < count; ++i) {
    m_.labelWidth[i] = Extent(dc.m_hDC, box_.Label(i)).cx;
    sum += std::max(m_.buttonWidth, m_.labelWidth[i]);
  }
  m_.rowWidth = sum + (count - 1) * m_.buttonGap + 2 * m_.rowMargin;
}

void MessageBoxWindow::SizeWindow() {
  int s = m_.sideMargin, h = m_.lineHeight;
  m_.width = std::max({m_.textWidth + m_.iconWidth, m_.rowWidth, 2 * s + m_.captionWidth, 2 * s + m_.checkWidth});
  m_.height = std::max(m_.textHeight, m_.iconHeight) + 3 * h + m_.bottomMargin + m_.buttonHeight;
  if (m_.textHeight > m_.iconHeight) m_.height += h;
  if (box_.CheckState() != nullptr) m_.height += 2 * h;
  CRect outer;
  GetWindowRect(&outer);
  int dx = (m_.width - outer.Width()) / 2;
  int dy = (m_.height - outer.Height()) / 2;
  outer.InflateRect(dx, dy);
  MoveWindow(&outer, TRUE);
}

void MessageBoxWindow::CreateButtons() {
  CRect outer;
  GetWindowRect(&outer);
  HFONT font = HFONT(SendMessage(WM_GETFONT));
  int x = outer.left + outer.Width() / 2 - (m_.rowWidth - 2 * m_.rowMargin) / 2;
  int bottom = outer.bottom - m_.bottomMargin;
  int top = bottom - m_.buttonHeight;
  int def = box_.DefaultButton();
  for (int i = 0; i < box_.ButtonCount(); ++i) {
    int w = std::max(m_.buttonWidth, m_.labelWidth[i]);
    CRect r(x, top, x + w, bottom);
    ScreenToClient(&r);
    DWORD style = WS_CHILD | WS_VISIBLE | WS_TABSTOP | (i == def ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON);
    if (buttons_[i].CreateEx(0, "BUTTON", box_.Label(i), style, r, this, UINT(kIdcButton1 + i))) {
      buttons_[i].SendMessage(WM_SETFONT, reinterpret_cast<WPARAM>(font), 0);
    }
    x += w + m_.buttonGap;
  }
  if (def < box_.ButtonCount() && buttons_[def].m_hWnd != nullptr) {
    SendMessage(DM_SETDEFID, WPARAM(kIdcButton1 + def), 0);
    buttons_[def].SetFocus();
  }
}

void MessageBoxWindow::CreateCheckBox() {
  if (box_.CheckState() == nullptr) return;
  int top = 2 * m_.lineHeight + std::max(m_.textHeight, m_.iconHeight);
  // The control also holds its check glyph, so its label is not cut.
  int glyph = ::GetSystemMetrics(SM_CXMENUCHECK) + 4;
  CRect r(m_.sideMargin, top, m_.sideMargin + m_.checkWidth + glyph, top + 16);
  if (checkBox_.CreateEx(0, "BUTTON", box_.CheckLabel(), WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_AUTOCHECKBOX,
                         r, this, kIdcCheckBox)) {
    checkBox_.SendMessage(WM_SETFONT, SendMessage(WM_GETFONT), 0);
  }
}

void MessageBoxWindow::CreateText() {
  int left = m_.iconWidth + m_.sideMargin;
  CRect r(left, m_.lineHeight, left + m_.textWidth - 2 * m_.sideMargin, m_.lineHeight + m_.textHeight);
  text_.CreateEx(0, "STATIC", box_.Text(), WS_CHILD | WS_VISIBLE, r, this, kIdcMessageText);
}

void MessageBoxWindow::ApplyCaption() { SetWindowText(box_.Caption()); }

BOOL MessageBoxWindow::OnInitDialog() {
  ComputeMetrics();
  MeasureCaption();
  MeasureTextAndIcon();
  MeasureCheckBox();
  MeasureButtons();
  SizeWindow();
  CreateButtons();
  CreateCheckBox();
  CreateText();
  ApplyCaption();
  BaseDialog::OnInitDialog();
  if (box_.Placement() != 0 || box_.UseScreen() != 0) Place(box_.Placement(), box_.UseScreen());
  if (!AfxTestHook::IsActive()) ::MessageBeep(box_.Style());
  return FALSE;
}

void MessageBoxWindow::Press(int index) {
  if (index >= 0 && index < box_.ButtonCount()) EndDialog(box_.Result(index));
}

void MessageBoxWindow::OnButton1() { Press(0); }
void MessageBoxWindow::OnButton2() { Press(1); }
void MessageBoxWindow::OnButton3() { Press(2); }
void MessageBoxWindow::OnButton4() { Press(3); }

void MessageBoxWindow::OnCheckBox() {
  if (box_.CheckState() != nullptr) *box_.CheckState() ^= 1;
}

void MessageBoxWindow::OnCancel() {
  if (box_.CancelButton() > 0) Press(box_.CancelButton() - 1);
}

void MessageBoxWindow::OnPaint() {
  CPaintDC dc(this);
  if (box_.Icon() != nullptr) ::DrawIcon(dc.m_hDC, m_.sideMargin, m_.lineHeight, box_.Icon());
}

void MessageBoxWindow::RunModalWithTestHook() {
  AfxTestHook::Answer answer;
  int result = IDCANCEL;
  if (AfxTestHook::Take(AfxTestHook::kMessageBox, box_.Text(), &answer)) {
    if (!(GetStyle() & WS_VISIBLE)) ShowWindow(SW_SHOWNORMAL);
    if (answer.action) answer.action(this);
    AfxPumpWaitingMessages();
    int index = -1;
    for (int i = 0; i < box_.ButtonCount(); ++i) {
      if (box_.Result(i) == answer.result) index = i;
    }
    if (ContinueModal() && index >= 0) {
      SendMessage(WM_COMMAND, MAKEWPARAM(kIdcButton1 + index, BN_CLICKED),
                  reinterpret_cast<LPARAM>(buttons_[index].m_hWnd));
      AfxPumpWaitingMessages();
    } else if (ContinueModal()) {
      char text[320];
      snprintf(text, sizeof text, "message box \"%.200s\" has no button for the answer %d",
               static_cast<LPCSTR>(box_.Text()), answer.result);
      AfxTestHook::Fail(text);
    }
  }
  if (ContinueModal()) EndDialog(IDCANCEL);
  result = m_nModalResult;
  AfxTestHook::Record({AfxTestHook::kMessageBox, box_.Text(), box_.Caption(), box_.Style(), 0, result});
}

/*
 * Turns button clicks and typed characters into calls on one CalculatorKeys object, which holds
 * the calculation, and then shows its display text. Both inputs meet in the same handlers, and the
 * key handlers end in Show, which also plays the beeps that are due. The transfer key looks up its
 * target window afresh at each use, since the active form can change while the calculator stays
 * open. The rest paints the coloured keys and the frame around the display.
 */
#include "ui/CalculatorDialog.h"

#include "framework/Afx.h"
#include "framework/MdiFrame.h"
#include "kit/PanelFrame.h"
#include "ui/FormBoundWindow.h"
#include "ui/ZoomOpen.h"

IMPLEMENT_DYNAMIC(CalculatorDialog, BaseDialog)

BEGIN_MESSAGE_MAP(CalculatorDialog, BaseDialog)
  ON_COMMAND_RANGE(kCalcDigit0, kCalcDigit0 + 9, OnDigit)
  ON_BN_CLICKED(kCalcSeparator, OnSeparator)
  ON_BN_CLICKED(kCalcBackspace, OnBackspace)
  ON_BN_CLICKED(kCalcChangeSign, OnChangeSign)
  ON_BN_CLICKED(kCalcClearEntry, OnClearEntry)
  ON_BN_CLICKED(kCalcClearAll, OnClearAll)
  ON_BN_CLICKED(kCalcAdd, OnAdd)
  ON_BN_CLICKED(kCalcSubtract, OnSubtract)
  ON_BN_CLICKED(kCalcMultiply, OnMultiply)
  ON_BN_CLICKED(kCalcDivide, OnDivide)
  ON_BN_CLICKED(kCalcEquals, OnEquals)
  ON_BN_CLICKED(kCalcTransfer, OnTransfer)
  ON_WM_ACTIVATE()
  ON_WM_CTLCOLOR()
  ON_WM_PAINT()
END_MESSAGE_MAP()

namespace {

const COLORREF kTeal = 0x808000;
// Both replacements are shared by the whole process, and null selects the built-in way.
CalculatorDialog::SeparatorReader g_separatorReader = nullptr;
CalculatorDialog::TargetFinder g_targetFinder = nullptr;

char SystemSeparator() {
  // Room for one character and the terminator, so a longer setting is cut to its first character.
  // An empty setting gives '.'.
  char text[2] = "";
  ::GetProfileStringA("intl", "sDecimal", ".", text, sizeof text);
  return text[0] != '\0' ? text[0] : '.';
}

// A null at one step passes through the casts after it, so having no main frame, no active child
// or another kind of panel all end in null.
FormBoundWindow* ActiveFrameWindow() {
  CMDIFrameWnd* main = dynamic_cast<CMDIFrameWnd*>(AfxGetMainWnd());
  CMDIChildWnd* child = main != nullptr && main->m_hWnd != nullptr ? main->MDIGetActive() : nullptr;
  PanelFrame* frame = dynamic_cast<PanelFrame*>(child);
  return frame != nullptr ? dynamic_cast<FormBoundWindow*>(frame->GetPanel()) : nullptr;
}

void Beep() { AfxMessageBeep(UINT(-1)); }

}  // namespace

void CalculatorDialog::SetSeparatorReader(SeparatorReader reader) { g_separatorReader = reader; }

char CalculatorDialog::ReadSeparator() { return g_separatorReader != nullptr ? g_separatorReader() : SystemSeparator(); }

void CalculatorDialog::SetTargetFinder(TargetFinder finder) { g_targetFinder = finder; }

FormBoundWindow* CalculatorDialog::FindTarget() {
  FormBoundWindow* w = g_targetFinder != nullptr ? g_targetFinder() : ActiveFrameWindow();
  // The window test applies to a replaced finder's result as well, so callers get either null or a
  // window that exists at that moment.
  return w != nullptr && w->m_hWnd != nullptr && ::IsWindow(w->m_hWnd) ? w : nullptr;
}

CalculatorDialog::CalculatorDialog(CCmdTarget* owner, HINSTANCE textModule)
    : BaseDialog(8001, nullptr), owner_(owner), textModule_(textModule) {
  // The separator is read once here, so a changed user setting reaches only dialogs made later.
  // LoadText uses textModule_, which the initializer list has already set.
  keys_.reset(new (std::nothrow)
                  CalculatorKeys(ReadSeparator(), static_cast<LPCSTR>(LoadText(kStringCalcOverflow)),
                                 static_cast<LPCSTR>(LoadText(kStringCalcDivide))));
}

CalculatorDialog::~CalculatorDialog() {
  if (m_hWnd != nullptr) DestroyWindow();
  if (brush_ != nullptr) ::DeleteObject(brush_);
}

CString CalculatorDialog::LoadText(UINT id) const {
  // Texts longer than 255 characters are cut, and a missing string gives an empty one.
  char text[256] = "";
  ::LoadStringA(textModule_ != nullptr ? textModule_ : AfxGetResourceHandle(), id, text, sizeof text);
  return CString(text);
}

// The base version is not called, so tip_ stays null and a title given to SetTitle is not applied.
// Placement is therefore done here.
BOOL CalculatorDialog::OnInitDialog() {
  char separator[2] = {keys_->GetSeparator(), '\0'};
  SetDlgItemText(kCalcSeparator, separator);
  UpdateTransferKey();
  keys_->ClearDisplay();
  Show();
  Place(0, 0);
  ZoomOpen(this, kTeal, nullptr, 1);
  return TRUE;
}

void CalculatorDialog::Show() {
  SetDlgItemText(kCalcDisplay, keys_->Display().c_str());
  for (int n = keys_->TakeBeeps(); n > 0; --n) Beep();
}

// Catches keys before the dialog's standard handling, which would press the focused button on
// Enter. Only messages for the dialog or its children are taken.
BOOL CalculatorDialog::PreTranslateMessage(MSG* pMsg) {
  // Enter is the equals key whichever key has the focus.
  if (pMsg->message == WM_KEYDOWN && pMsg->wParam == VK_RETURN &&
      (pMsg->hwnd == m_hWnd || ::IsChild(m_hWnd, pMsg->hwnd))) {
    OnOK();
    return TRUE;
  }
  if (pMsg->message == WM_CHAR && (pMsg->hwnd == m_hWnd || ::IsChild(m_hWnd, pMsg->hwnd))) {
    char c = char(pMsg->wParam);
    // Tested ahead of the fixed characters, so the user's separator wins over them. With ',' as
    // separator, a typed '.' is not taken here and goes on to the base class.
    if (c == keys_->GetSeparator()) {
      OnSeparator();
      return TRUE;
    }
    switch (c) {
      case 8: OnBackspace(); return TRUE;
      case '+': OnAdd(); return TRUE;
      case '-': OnSubtract(); return TRUE;
      case '*': OnMultiply(); return TRUE;
      case '/': OnDivide(); return TRUE;
      case '=': OnEquals(); return TRUE;
      default: break;
    }
    if (c >= '0' && c <= '9') {
      keys_->Digit(c);
      Show();
      return TRUE;
    }
  }
  return BaseDialog::PreTranslateMessage(pMsg);
}

// Replaces the default, which would end the dialog. The click is posted, so OnEquals runs from the
// message queue after the current message is done.
void CalculatorDialog::OnOK() {
  PostMessage(WM_COMMAND, MAKEWPARAM(kCalcEquals, BN_CLICKED), reinterpret_cast<LPARAM>(m_hWnd));
}

void CalculatorDialog::OnDigit(UINT id) {
  // Needs the ten digit ids to be consecutive: 1013 - 1010 = 3 gives '3'.
  keys_->Digit(char('0' + (id - kCalcDigit0)));
  Show();
}

void CalculatorDialog::OnSeparator() {
  keys_->Separator();
  Show();
}
void CalculatorDialog::OnBackspace() {
  keys_->Backspace();
  Show();
}
void CalculatorDialog::OnChangeSign() {
  keys_->ChangeSign();
  Show();
}
void CalculatorDialog::OnClearEntry() {
  keys_->ClearEntry();
  Show();
}
void CalculatorDialog::OnClearAll() {
  keys_->ClearAll();
  Show();
}
void CalculatorDialog::OnAdd() {
  keys_->Apply(CalculatorKeys::kAdd);
  Show();
}
void CalculatorDialog::OnSubtract() {
  keys_->Apply(CalculatorKeys::kSubtract);
  Show();
}
void CalculatorDialog::OnMultiply() {
  keys_->Apply(CalculatorKeys::kMultiply);
  Show();
}
void CalculatorDialog::OnDivide() {
  keys_->Apply(CalculatorKeys::kDivide);
  Show();
}
void CalculatorDialog::OnEquals() {
  keys_->Apply(CalculatorKeys::kEquals);
  Show();
}

// Runs at start-up and on activation only, so the key can be out of date in between. OnTransfer
// therefore checks the target again.
void CalculatorDialog::UpdateTransferKey() {
  FormBoundWindow* target = FindTarget();
  EnableControl(kCalcTransfer, target != nullptr && target->CanTakeValue() != 0 ? 1 : 0);
}

void CalculatorDialog::OnTransfer() {
  if (!keys_->BeginTransfer()) {
    Show();
    return;
  }
  FormBoundWindow* target = FindTarget();
  // The order matters: TakeValue is called only on a window that exists and says it can take a
  // value. A result other than 0 counts as refusal.
  if (target == nullptr || target->CanTakeValue() == 0 || target->TakeValue(keys_->TransferText().c_str()) != 0) {
    keys_->Beep();
  }
  Show();
}

void CalculatorDialog::OnActivate(UINT nState, CWnd* pWndOther, BOOL bMinimized) {
  BaseDialog::OnActivate(nState, pWndOther, bMinimized);
  if (nState != WA_INACTIVE) UpdateTransferKey();
}

HBRUSH CalculatorDialog::OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor) {
  // Made once and kept, because the system paints with the returned brush after this call and does
  // not free it.
  if (brush_ == nullptr) brush_ = ::CreateSolidBrush(kTeal);
  HDC dc = pDC != nullptr ? pDC->m_hDC : nullptr;
  if (brush_ == nullptr || dc == nullptr) return BaseDialog::OnCtlColor(pDC, pWnd, nCtlColor);
  switch (nCtlColor) {
    case CTLCOLOR_BTN: {
      // Colours are written blue, green, red: 0x800080 is purple for the transfer key, and
      // 0x000080 is dark red for ids 1010 to 1021, which include change-of-sign and the separator.
      // The other buttons get dark blue.
      int id = pWnd != nullptr ? ::GetDlgCtrlID(pWnd->m_hWnd) : 0;
      ::SetBkColor(dc, 0xC0C0C0);
      ::SetTextColor(dc, id == int(kCalcTransfer) ? 0x800080 : id >= int(kCalcDigit0) && id <= int(kCalcSeparator) ? 0x000080 : 0x800000);
      return brush_;
    }
    case CTLCOLOR_STATIC:
      ::SetTextColor(dc, 0x00FF00);
      ::SetBkColor(dc, 0x000000);
      return HBRUSH(::GetStockObject(BLACK_BRUSH));
    case CTLCOLOR_DLG:
      return brush_;
    default:
      return BaseDialog::OnCtlColor(pDC, pWnd, nCtlColor);
  }
}

// Draws outside the rectangle only. For (10,10) to (110,30) the inner ring covers x 9 to 110 and y
// 9 to 30, and the outer ring lies one pixel further out.
void CalculatorDialog::DrawDisplayFrame(HDC dc, const RECT& r, int innerOnly) {
  auto line = [dc](int x, int y, int w, int h, COLORREF colour) {
    HBRUSH brush = ::CreateSolidBrush(colour);
    // The old brush goes back before the delete, as a brush must not be deleted while selected
    // into a device context.
    HGDIOBJ old = ::SelectObject(dc, brush);
    ::PatBlt(dc, x, y, w, h, PATCOPY);
    ::SelectObject(dc, old);
    ::DeleteObject(brush);
  };
  const int w = r.right - r.left, h = r.bottom - r.top;
  line(r.left - 1, r.top - 1, w + 2, 1, 0x808080);
  line(r.left - 1, r.top - 1, 1, h + 2, 0x808080);
  line(r.left, r.bottom, w + 1, 1, 0xC0C0C0);
  line(r.right, r.top, 1, h + 1, 0xC0C0C0);
  if (innerOnly) return;
  line(r.left - 2, r.top - 2, w + 4, 1, 0x000000);
  line(r.left - 2, r.top - 2, 1, h + 4, 0x000000);
  line(r.left - 1, r.bottom + 1, w + 3, 1, 0xFFFF00);
  line(r.right + 1, r.top - 1, 1, h + 2, 0xFFFF00);
}

void CalculatorDialog::OnPaint() {
  // Must be constructed even when nothing is drawn: it validates the update region, without which
  // WM_PAINT would keep coming.
  CPaintDC dc(this);
  HWND display = ::GetDlgItem(m_hWnd, kCalcDisplay);
  if (display == nullptr) return;
  // The window rectangle is in screen coordinates and is mapped as two corner points into the
  // client coordinates the drawing uses.
  RECT r, meet;
  ::GetWindowRect(display, &r);
  ::MapWindowPoints(nullptr, m_hWnd, reinterpret_cast<POINT*>(&r), 2);
  if (::IntersectRect(&meet, &r, &dc.m_ps.rcPaint)) DrawDisplayFrame(dc.m_hDC, r, 0);
}

/*
 * Shows a page's controls in a scrolling child window and moves the keyboard focus among them.
 * FitHeight sets the range and page step and returns to the top; later moves go through Scroll to
 * ScrollToPosition, which clamps them to that range. PreTranslateMessage offers a message to the
 * pane first and then gives key-downs to HandleNavigationKey, which finds a target and focuses or
 * clicks it. The searches walk sibling windows and read their WS_TABSTOP and WS_GROUP styles, so
 * the order of the child windows is the order of navigation.
 */
#include "pages/EntryPanel.h"

#include <algorithm>
#include <cctype>
#include <string>

#include "workspace/PaneController.h"
#include "workspace/WorkspaceWindow.h"

IMPLEMENT_DYNAMIC(EntryPanel, ScrollPanel)

BEGIN_MESSAGE_MAP(EntryPanel, ScrollPanel)
  ON_WM_CREATE()
  ON_WM_SIZE()
  ON_WM_VSCROLL()
  ON_WM_SETFOCUS()
END_MESSAGE_MAP()

EntryPanel::EntryPanel(PaneController* pane, PageController* page) : pane_(pane), page_(page) {}

EntryPanel::~EntryPanel() {
  if (m_hWnd != nullptr) DestroyWindow();
}

BOOL EntryPanel::CreatePanel(CWnd* parent, const RECT& rect, UINT id) {
  return Create(nullptr, "", kStyle, rect, parent, id);
}

int EntryPanel::OnCreate(LPCREATESTRUCT cs) {
  if (CWnd::OnCreate(cs) == -1) return -1;
  // kStyle asks for a scroll bar, which is hidden until FitHeight finds overflow; until then a
  // page step is the height of the whole new window.
  pageStep_ = uint16_t(std::max(0, int(cs->cy)));
  ::ShowScrollBar(m_hWnd, SB_VERT, FALSE);
  return 0;
}

void EntryPanel::OnSize(UINT nType, int cx, int cy) { ScrollPanel::OnSize(nType, cx, cy); }

BOOL EntryPanel::OnCommand(WPARAM wParam, LPARAM lParam) {
  // The base has the first chance; what it leaves goes to the parent window, whose answer is
  // dropped, and the command counts as handled.
  if (ScrollPanel::OnCommand(wParam, lParam)) return TRUE;
  HWND parent = ::GetParent(m_hWnd);
  if (parent == nullptr) return FALSE;
  ::SendMessageA(parent, WM_COMMAND, wParam, lParam);
  return TRUE;
}

// With 300 visible and 500 of content, range_ is 200 and the base gets SetRange(500, 300, 20), so
// its own limit is also 200. Content that fits gives range_ 0 and no scroll bar. The position
// returns to 0 on each call.
void EntryPanel::FitHeight(int visible, int content) {
  CRect client;
  GetClientRect(&client);
  if (visible == 0) visible = client.Height();
  const int difference = visible - client.Height();
  pageStep_ = uint16_t(std::max(0, visible));
  if (visible < content) {
    range_ = uint16_t(content - visible);
  } else {
    range_ = 0;
  }
  // The base keeps the children and the content node in step; its limit is
  // range - page.
  ScrollPanel::SetRange(range_ + pageStep_, pageStep_, lineStep_);
  // Goes to the base directly, because ScrollToPosition would return early when position_ is
  // already 0.
  ScrollPanel::ScrollTo(0);
  position_ = 0;
  if (range_ > 0) {
    ::ShowScrollBar(m_hWnd, SB_VERT, TRUE);
    ::SetScrollRange(m_hWnd, SB_VERT, 0, range_, FALSE);
  } else {
    ::ShowScrollBar(m_hWnd, SB_VERT, FALSE);
  }
  ::SetScrollPos(m_hWnd, SB_VERT, 0, TRUE);
  if (difference != 0) {
    CRect r;
    GetWindowRect(&r);
    HWND parent = ::GetParent(m_hWnd);
    // A child is placed in its parent's client coordinates, while GetWindowRect gives screen
    // coordinates.
    if (parent != nullptr) ::MapWindowPoints(nullptr, parent, reinterpret_cast<POINT*>(&r), 2);
    r.bottom += difference;
    MoveWindow(&r, TRUE);
  }
}

void EntryPanel::ScrollToPosition(int position) {
  // Callers may pass a position outside the range, as ScrollIntoView can; with range_ 200, 230
  // becomes 200. The thumb is not set here but in Scroll.
  position = std::clamp(position, 0, int(range_));
  if (position == position_) return;
  ScrollPanel::ScrollTo(position);
  position_ = uint16_t(position);
}

void EntryPanel::Scroll(UINT code, int thumb) {
  const int p = position_;
  switch (code) {
    case SB_LINEUP: ScrollToPosition(std::max(0, p - lineStep_)); break;
    case SB_LINEDOWN: ScrollToPosition(std::min(int(range_), p + lineStep_)); break;
    case SB_PAGEUP: ScrollToPosition(std::max(0, p - pageStep_)); break;
    case SB_PAGEDOWN: ScrollToPosition(std::min(int(range_), p + pageStep_)); break;
    case SB_THUMBPOSITION:
      ScrollToPosition(thumb);
      ::SetScrollPos(m_hWnd, SB_VERT, position_, TRUE);
      break;
    // During a drag only the content follows; the thumb is set at SB_THUMBPOSITION or
    // SB_ENDSCROLL.
    case SB_THUMBTRACK: ScrollToPosition(thumb); break;
    case SB_TOP: ScrollToPosition(0); break;
    case SB_BOTTOM: ScrollToPosition(range_); break;
    case SB_ENDSCROLL: ::SetScrollPos(m_hWnd, SB_VERT, position_, TRUE); break;
    default: break;
  }
}

void EntryPanel::OnVScroll(UINT nSBCode, UINT nPos, CScrollBar*) { Scroll(nSBCode, int(nPos)); }

// ---------------------------------------------------------------- controls

namespace {

UINT ButtonType(HWND window) {
  char name[16] = "";
  ::GetClassNameA(window, name, sizeof name);
  // The low style bits mean other things in other window classes, so the class is checked first.
  // UINT(-1) lies outside BS_TYPEMASK and matches no button type.
  if (lstrcmpiA(name, "Button") != 0) return UINT(-1);
  return UINT(::GetWindowLongA(window, GWL_STYLE) & BS_TYPEMASK);
}

bool HasStyle(HWND window, LONG style) { return (::GetWindowLongA(window, GWL_STYLE) & style) != 0; }

}  // namespace

bool EntryPanel::IsRadio(HWND window) {
  const UINT type = ButtonType(window);
  return type == BS_RADIOBUTTON || type == BS_AUTORADIOBUTTON;
}

bool EntryPanel::IsCheck(HWND window) {
  const UINT type = ButtonType(window);
  return type == BS_CHECKBOX || type == BS_AUTOCHECKBOX || type == BS_3STATE || type == BS_AUTO3STATE;
}

bool EntryPanel::Qualifies(HWND window) {
  return HasStyle(window, WS_TABSTOP) && ::IsWindowVisible(window) && ::IsWindowEnabled(window);
}

HWND EntryPanel::CheckedInGroup(HWND radio) {
  if (radio == nullptr || !IsRadio(radio)) return radio;
  if (::SendMessageA(radio, BM_GETCHECK, 0, 0) == BST_CHECKED) return radio;
  HWND start = radio;
  // Walks back to the button with WS_GROUP, or to the first of the unbroken run of radio buttons
  // if none has it.
  while (!HasStyle(start, WS_GROUP)) {
    HWND previous = ::GetWindow(start, GW_HWNDPREV);
    if (previous == nullptr || !IsRadio(previous)) break;
    start = previous;
  }
  for (HWND w = start; w != nullptr && IsRadio(w); w = ::GetWindow(w, GW_HWNDNEXT)) {
    if (w != start && HasStyle(w, WS_GROUP)) break;
    if (::SendMessageA(w, BM_GETCHECK, 0, 0) == BST_CHECKED && ::IsWindowVisible(w) && ::IsWindowEnabled(w)) {
      return w;
    }
  }
  // No checked button can take the focus, so the one passed in stands for the group.
  return radio;
}

HWND EntryPanel::NextTabStop(int forward, HWND start) {
  // The focus may be in a nested window, such as the edit inside a combo box; the climb ends at
  // the panel's direct child, or at null when the window lies outside the panel.
  if (start == nullptr) start = ::GetFocus();
  // The panel's child that holds the focus window.
  while (start != nullptr && ::GetParent(start) != m_hWnd) start = ::GetParent(start);
  if (start == nullptr) return nullptr;
  // Backward from a radio button: from its group's start, so that its own
  // group is not taken again.
  if (!forward && IsRadio(start)) {
    while (!HasStyle(start, WS_GROUP)) {
      HWND previous = ::GetWindow(start, GW_HWNDPREV);
      if (previous == nullptr || !IsRadio(previous)) break;
      start = previous;
    }
  }
  for (HWND w = ::GetWindow(start, forward ? GW_HWNDNEXT : GW_HWNDPREV); w != nullptr;
       w = ::GetWindow(w, forward ? GW_HWNDNEXT : GW_HWNDPREV)) {
    if (!Qualifies(w)) continue;
    if (IsRadio(w)) {
      // A group is entered only at its WS_GROUP button. Going forward this passes the rest of the
      // current group; going backward it passes the later members of the group before.
      if (!HasStyle(w, WS_GROUP)) continue;
      return CheckedInGroup(w);
    }
    return w;
  }
  return nullptr;
}

HWND EntryPanel::EdgeTabStop(int forward, HWND parent) {
  if (parent == nullptr) return nullptr;
  HWND first = ::GetWindow(parent, GW_CHILD);
  if (first == nullptr) return nullptr;
  HWND w = forward ? first : ::GetWindow(first, GW_HWNDLAST);
  for (; w != nullptr; w = ::GetWindow(w, forward ? GW_HWNDNEXT : GW_HWNDPREV)) {
    if (!Qualifies(w)) continue;
    if (IsRadio(w)) {
      // A group stands at its start.
      if (!forward) {
        // Without this walk the last button, where the backward search arrives, would stand for a
        // group with nothing checked.
        while (!HasStyle(w, WS_GROUP)) {
          HWND previous = ::GetWindow(w, GW_HWNDPREV);
          if (previous == nullptr || !IsRadio(previous)) break;
          w = previous;
        }
      }
      return CheckedInGroup(w);
    }
    return w;
  }
  return nullptr;
}

// For buttons A, B and C with WS_GROUP on A only, forward from C gives A and backward from A gives
// C. Other controls give null, which leaves the arrow keys to them.
HWND EntryPanel::NextInGroup(int forward, HWND window) {
  if (window == nullptr || !(IsRadio(window) || IsCheck(window))) return nullptr;
  auto member = [](HWND w) { return w != nullptr && (IsRadio(w) || IsCheck(w)); };
  if (forward) {
    HWND next = ::GetWindow(window, GW_HWNDNEXT);
    if (member(next) && !HasStyle(next, WS_GROUP)) return next;
    // Wrap to the group's first member.
    HWND w = window;
    while (w != nullptr && !HasStyle(w, WS_GROUP)) w = ::GetWindow(w, GW_HWNDPREV);
    return w != nullptr ? w : window;
  }
  if (!HasStyle(window, WS_GROUP)) {
    HWND previous = ::GetWindow(window, GW_HWNDPREV);
    if (member(previous)) return previous;
    return nullptr;
  }
  HWND last = window;
  for (HWND w = ::GetWindow(window, GW_HWNDNEXT); member(w) && !HasStyle(w, WS_GROUP); w = ::GetWindow(w, GW_HWNDNEXT)) {
    last = w;
  }
  return last;
}

void EntryPanel::ScrollIntoView(HWND control) {
  if (control == nullptr || m_hWnd == nullptr) return;
  RECT r;
  ::GetWindowRect(control, &r);
  // Neighbouring check boxes are shown as one block, so the rectangle grows over the unbroken run
  // on both sides.
  if (IsCheck(control)) {
    for (HWND w = ::GetWindow(control, GW_HWNDPREV); w != nullptr && IsCheck(w); w = ::GetWindow(w, GW_HWNDPREV)) {
      RECT o;
      ::GetWindowRect(w, &o);
      ::UnionRect(&r, &r, &o);
    }
    for (HWND w = ::GetWindow(control, GW_HWNDNEXT); w != nullptr && IsCheck(w); w = ::GetWindow(w, GW_HWNDNEXT)) {
      RECT o;
      ::GetWindowRect(w, &o);
      ::UnionRect(&r, &r, &o);
    }
  }
  ::MapWindowPoints(nullptr, m_hWnd, reinterpret_cast<POINT*>(&r), 2);
  CRect client;
  GetClientRect(&client);
  // At position 40, a bottom edge 30 below the client area leads to 70, and a top edge 25 above it
  // leads to 15. SB_THUMBPOSITION also moves the thumb.
  if (r.bottom > client.bottom) {
    Scroll(SB_THUMBPOSITION, position_ + (r.bottom - client.bottom));
  } else if (r.top < client.top) {
    Scroll(SB_THUMBPOSITION, position_ + (r.top - client.top));
  }
}

// ---------------------------------------------------------------- keys

BOOL EntryPanel::PreTranslateMessage(MSG* pMsg) {
  if (pane_ != nullptr && pane_->PreTranslateMessage(pMsg)) return TRUE;
  // An unhandled key-down returns FALSE and is dispatched as usual; the base's translation is not
  // asked.
  if (pMsg->message == WM_KEYDOWN) return HandleNavigationKey(pMsg->hwnd, pMsg) != 0;
  return ScrollPanel::PreTranslateMessage(pMsg);
}

int EntryPanel::HandleNavigationKey(HWND window, const MSG* message) {
  if (message->message != WM_KEYDOWN) return 0;
  const bool shift = (::GetKeyState(VK_SHIFT) & 0x8000) != 0;
  switch (message->wParam) {
    case VK_TAB: {
      const int forward = shift ? 0 : 1;
      HWND found = NextTabStop(forward, nullptr);
      if (found != nullptr) {
        ScrollIntoView(found);
      } else {
        // Wraps round: forward takes the panel's first stop, backward its last. A panel without
        // stops hands over to its parent's children.
        found = EdgeTabStop(forward, m_hWnd);
        if (found == nullptr) found = EdgeTabStop(forward, ::GetParent(m_hWnd));
      }
      if (found == nullptr) return 0;
      ScrollIntoView(found);
      ::SetFocus(found);
      return 1;
    }
    case VK_UP:
    case VK_DOWN:
    case VK_LEFT:
    case VK_RIGHT: {
      HWND focus = window != nullptr ? window : ::GetFocus();
      HWND found = NextInGroup(message->wParam == VK_DOWN || message->wParam == VK_RIGHT, focus);
      if (found == nullptr) return 0;
      // A radio button is clicked, so that it acts as if the user had chosen it. A check box gets
      // the focus only, as a click would toggle it.
      if (IsRadio(found)) {
        ::SendMessageA(found, WM_LBUTTONDOWN, MK_LBUTTON, 0);
        ::SendMessageA(found, WM_LBUTTONUP, 0, 0);
      } else {
        ::SetFocus(found);
      }
      return 1;
    }
    default:
      return 0;
  }
}

void EntryPanel::CollectMnemonics(TextString& letters) {
  if (pane_ != nullptr && pane_->GetWorkspaceWindow() != nullptr) {
    pane_->GetWorkspaceWindow()->CollectMnemonics(letters, 1);
  }
}

int EntryPanel::HandleMnemonic(const MSG* message) {
  if (message->message != WM_SYSCHAR) return 0;
  if (!letters_) {
    letters_ = std::make_unique<TextString>();
    CollectMnemonics(*letters_);
    std::string upper = letters_->Text() != nullptr ? letters_->Text() : "";
    for (char& c : upper) c = char(std::toupper(static_cast<unsigned char>(c)));
    letters_->AssignText(upper.c_str());
  }
  const char typed = char(std::toupper(static_cast<unsigned char>(message->wParam & 0xFF)));
  const std::string letters = letters_->Text() != nullptr ? letters_->Text() : "";
  if (typed == 0 || letters.find(typed) == std::string::npos) return 0;
  // For Alt+N the key is "&N", which is found in the upper-cased caption "&NEXT". The first
  // matching child in sibling order is pressed.
  const std::string key = std::string("&") + typed;
  for (HWND w = ::GetWindow(m_hWnd, GW_CHILD); w != nullptr; w = ::GetWindow(w, GW_HWNDNEXT)) {
    char text[256] = "";
    ::GetWindowTextA(w, text, sizeof text);
    std::string upper = text;
    for (char& c : upper) c = char(std::toupper(static_cast<unsigned char>(c)));
    if (upper.find(key) == std::string::npos) continue;
    ::SendMessageA(w, WM_LBUTTONDOWN, MK_LBUTTON, 0);
    ::SendMessageA(w, WM_LBUTTONUP, 0, 0);
    return 1;
  }
  return 0;
}

void EntryPanel::OnSetFocus(CWnd* pOldWnd) {
  // Shift held down suggests that the focus came in backward, so the last stop is taken instead of
  // the first.
  const int forward = (::GetKeyState(VK_SHIFT) & 0x8000) ? 0 : 1;
  HWND found = EdgeTabStop(forward, m_hWnd);
  if (found != nullptr) ScrollIntoView(found);
  if (found == nullptr) found = NextTabStop(forward, m_hWnd);
  if (found == nullptr) found = EdgeTabStop(forward, ::GetParent(m_hWnd));
  // The panel has WS_TABSTOP itself and can be found among its parent's children, so it must not
  // pass the focus to itself.
  if (found != nullptr && found != m_hWnd) {
    ::SetFocus(found);
    return;
  }
  ScrollPanel::OnSetFocus(pOldWnd);
}

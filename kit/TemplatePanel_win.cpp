#include "kit/TemplatePanel.h"

#include <cstdio>

#include "framework/App.h"
#include "framework/Menu.h"
#include "framework/Frame.h"
#include "kit/ButtonElement.h"
#include "kit/PanelFrame.h"
#include "kit/ShellHost.h"

IMPLEMENT_DYNAMIC(TemplatePanel, PanelWindow)

BEGIN_MESSAGE_MAP(TemplatePanel, PanelWindow)
  ON_WM_CREATE()
  ON_WM_DESTROY()
  ON_WM_ERASEBKGND()
  ON_WM_SIZE()
  ON_MESSAGE(DM_GETDEFID, OnGetDefId)
END_MESSAGE_MAP()

namespace {

const char* const kAtomClasses[] = {"BUTTON", "EDIT", "STATIC", "LISTBOX", "SCROLLBAR", "COMBOBOX"};

void LogFailure(uint16_t templateId, int index, const char* what) {
  char line[160];
  snprintf(line, sizeof line, "panel %u: item %d: %s\n", unsigned(templateId), index, what);
  ::OutputDebugStringA(line);
}

bool IsOwnerDrawButton(const TemplateItem& item) {
  return item.atom == kAtomButton && (item.style & 0x0F) == BS_OWNERDRAW;
}

}  // namespace

TemplatePanel::TemplatePanel(DocumentObject* owner, uint32_t titleId, uint16_t templateId, HFONT font,
                             int composed, int broadcasts)
    : PanelWindow(owner, titleId), templateId_(templateId), font_(font), composed_(composed),
      broadcasts_(broadcasts) {}

TemplatePanel::TemplatePanel(CWnd* parent, uint32_t titleId, uint16_t templateId, HFONT font, int composed,
                             int broadcasts)
    : PanelWindow(nullptr, titleId), parent_(parent), templateId_(templateId), font_(font),
      composed_(composed), broadcasts_(broadcasts) {}

TemplatePanel::~TemplatePanel() {
  if (m_hWnd != nullptr) DestroyWindow();
  controls_.clear();
}

int TemplatePanel::OnCreate(LPCREATESTRUCT) {
  if (Default() == -1) return -1;
  if (font_ == nullptr) font_ = HFONT(::GetStockObject(DEFAULT_GUI_FONT));
  if (broadcasts_) {
    GetShellHost().RegisterWindow(this);
    registered_ = true;
  }
  if (templateId_ == kNoTemplate) return 0;
  DialogTemplate tpl;
  StatusCode status = tpl.LoadPanel(AfxGetResourceHandle(), templateId_);
  if (status != kStatusOk) {
    LogFailure(templateId_, -1, status == kStatusTemplateMissing ? "no such template" : "malformed template");
    return -1;
  }
  templateRect_ = tpl.HeaderRect();
  for (uint16_t i = 0; i < tpl.Count(); ++i) {
    if (CreateItem(tpl.At(i)) == 0) {
      failedItem_ = i;
      LogFailure(templateId_, i, "could not be made");
      return -1;
    }
  }
  return 0;
}

void TemplatePanel::OnDestroy() {
  if (registered_) {
    GetShellHost().UnregisterWindow(this);
    registered_ = false;
  }
  PanelWindow::OnDestroy();
}

int TemplatePanel::CreateItem(const TemplateItem& item) { return CreateControlItem(item); }

BitmapKey TemplatePanel::ButtonKey(const TemplateItem& item) { return BitmapKey(item.cx); }

CWnd* TemplatePanel::MakeButton(const TemplateItem& item) {
  auto button = std::make_unique<ButtonElement>(ButtonKey(item), kCellFace);
  SIZE face = button->FaceSize();
  if (face.cx <= 0 || face.cy <= 0) return nullptr;  // no such bitmap or face cell
  CRect r(int16_t(item.x), int16_t(item.y), int16_t(item.x) + face.cx, int16_t(item.y) + face.cy);
  button->SetTipId(item.cy);
  button->SetParentNode(&Root());
  if (!button->Create(item.text.Text(), item.style, r, this, item.id)) return nullptr;
  return Adopt(std::move(button));
}

int TemplatePanel::CreateControlItem(const TemplateItem& item) {
  CWnd* control = nullptr;
  if (IsOwnerDrawButton(item)) {
    control = MakeButton(item);
  } else {
    const char* cls = nullptr;
    if (item.atom >= kAtomButton && item.atom <= kAtomComboBox) {
      cls = kAtomClasses[item.atom - kAtomButton];
    } else if (item.atom == 0 && item.className.Length() != 0) {
      WNDCLASSA wc;
      if (!::GetClassInfoA(AfxGetInstanceHandle(), item.className.Text(), &wc) &&
          !::GetClassInfoA(nullptr, item.className.Text(), &wc)) {
        return 0;  // an unknown class
      }
      cls = item.className.Text();
    } else {
      return 0;
    }
    auto wnd = std::make_unique<CWnd>();
    char ordinal[8] = "";
    const char* text = item.text.Text();
    if (item.textOrdinal != 0xFFFF) {
      snprintf(ordinal, sizeof ordinal, "#%u", unsigned(item.textOrdinal));
      text = ordinal;
    }
    if (!wnd->CreateEx(item.exStyle, cls, text, item.style | WS_CHILD, item.Rect(), this, item.id)) return 0;
    control = Adopt(std::move(wnd));
  }
  if (control == nullptr) return 0;
  control->SendMessage(WM_SETFONT, reinterpret_cast<WPARAM>(font_), 0);
  Register(item, control);
  return 1;
}

CWnd* TemplatePanel::Adopt(std::unique_ptr<CWnd> control) {
  controls_.push_back(std::move(control));
  return controls_.back().get();
}

void TemplatePanel::Register(const TemplateItem& item, CWnd* control) {
  CRect r;
  control->GetWindowRect(&r);
  ScreenToClient(&r);
  records_.push_back(LayoutRecord(control->m_hWnd, item.id, r, templateRect_));
  Root().AddChildWindowId(item.id);
  OnItemMade(item, control);
}

void TemplatePanel::OnItemMade(const TemplateItem&, CWnd*) {}

void TemplatePanel::SetPanelFont(HFONT font) {
  font_ = font;
  for (const LayoutRecord& r : records_) {
    if (::IsWindow(r.hwnd)) ::SendMessageA(r.hwnd, WM_SETFONT, reinterpret_cast<WPARAM>(font), TRUE);
  }
}

void TemplatePanel::SetTitle(uint32_t stringId) {
  CString text;
  if (stringId != 0xFFFF) text.LoadString(stringId);
  if (m_hWnd != nullptr) SetWindowText(text);
}

const LayoutRecord* TemplatePanel::FindLayoutRecord(uint16_t id) const {
  for (const LayoutRecord& r : records_) {
    if (r.id == id) return &r;
  }
  return nullptr;
}

void TemplatePanel::LayoutStep() {
  if (m_hWnd == nullptr) return;
  CRect client;
  GetClientRect(&client);
  OnSize(SIZE_RESTORED, client.Width(), client.Height());
}

void TemplatePanel::OnSize(UINT nType, int cx, int cy) { PanelWindow::OnSize(nType, cx, cy); }

UINT TemplatePanel::GetDefaultId() const {
  for (HWND h = ::GetWindow(m_hWnd, GW_CHILD); h != nullptr; h = ::GetWindow(h, GW_HWNDNEXT)) {
    if (::SendMessageA(h, WM_GETDLGCODE, 0, 0) & DLGC_DEFPUSHBUTTON) return UINT(::GetDlgCtrlID(h));
  }
  return 0;
}

LRESULT TemplatePanel::OnGetDefId(WPARAM, LPARAM) {
  UINT id = GetDefaultId();
  return id != 0 ? MAKELONG(id, DC_HASDEFID) : 0;
}

int TemplatePanel::PlaceFocus(HWND, int backward, int, int) {
  std::vector<HWND> stops;
  for (HWND h = ::GetWindow(m_hWnd, GW_CHILD); h != nullptr; h = ::GetWindow(h, GW_HWNDNEXT)) {
    LONG style = ::GetWindowLongA(h, GWL_STYLE);
    if ((style & WS_TABSTOP) && (style & WS_VISIBLE) && !(style & WS_DISABLED)) stops.push_back(h);
  }
  if (stops.empty()) return 0;
  HWND target = backward ? stops.back() : stops.front();
  // A radio group stands for its checked member.
  if (::SendMessageA(target, WM_GETDLGCODE, 0, 0) & DLGC_RADIOBUTTON) {
    HWND h = target;
    do {
      if (::SendMessageA(h, BM_GETCHECK, 0, 0) == BST_CHECKED) {
        target = h;
        break;
      }
      h = ::GetNextDlgGroupItem(m_hWnd, h, FALSE);
    } while (h != nullptr && h != target);
  }
  ::SetFocus(target);
  return 1;
}

BOOL TemplatePanel::IsDocked() const {
  if (m_hWnd == nullptr) return FALSE;
  CWnd* bar = GetShellHost().GetDockBar(dockAlignment_);
  return bar != nullptr && bar->m_hWnd != nullptr && ::GetParent(m_hWnd) == bar->m_hWnd;
}

StatusCode TemplatePanel::ToggleDock(DWORD alignment) {
  if (m_hWnd == nullptr) return kStatusWindowRefused;
  CWnd* main = AfxGetMainWnd();
  if (IsDocked()) {
    HWND bar = ::GetParent(m_hWnd);
    PanelFrame* frame = CreateCompanion();
    if (frame == nullptr) return kStatusWindowRefused;
    char title[256] = "";
    ::GetWindowTextA(m_hWnd, title, sizeof title);
    if (!frame->CreateFrameWindow(title, main)) return kStatusWindowRefused;
    frame->Frame()->ActivateFrame(-1);
    ::RedrawWindow(bar, nullptr, nullptr, RDW_INVALIDATE | RDW_ALLCHILDREN);
  } else {
    CWnd* bar = GetShellHost().GetDockBar(alignment);
    if (bar == nullptr || bar->m_hWnd == nullptr) return kStatusWindowRefused;
    HWND old = ::GetParent(m_hWnd);
    CFrameWnd* frame = DYNAMIC_DOWNCAST(CFrameWnd, CWnd::FromHandlePermanent(old));
    if (frame != nullptr && frame->GetActiveView() == this) frame->SetActiveView(nullptr, FALSE);
    ::SetParent(m_hWnd, bar->m_hWnd);
    dockAlignment_ = alignment;
    CRect r;
    bar->GetClientRect(&r);
    MoveWindow(&r, TRUE);
    ShowWindow(SW_SHOW);
    if (frame != nullptr && dynamic_cast<PanelFrame*>(frame) != nullptr) frame->DestroyWindow();
  }
  if (CFrameWnd* mainFrame = DYNAMIC_DOWNCAST(CFrameWnd, main)) mainFrame->RecalcLayout();
  return kStatusOk;
}

void TemplatePanel::ShowContextMenu(UINT, CPoint client) {
  CMenu menu;
  if (!menu.LoadMenu(templateId_)) return;
  CMenu* popup = menu.GetSubMenu(0);
  if (popup == nullptr) return;
  ClientToScreen(&client);
  popup->TrackPopupMenu(TPM_LEFTALIGN | TPM_RIGHTBUTTON, client.x, client.y, this);
}

BOOL TemplatePanel::EraseBackground(CDC*) { return composed_ ? TRUE : FALSE; }

BOOL TemplatePanel::OnEraseBkgnd(CDC* pDC) {
  if (EraseBackground(pDC)) return TRUE;
  return BOOL(Default());
}

StatusCode TemplatePanel::Search(uint32_t, const TextString&, HitList&) { return kStatusOk; }

BOOL TemplatePanel::PreTranslateMessage(MSG* pMsg) {
  if (pMsg->message < WM_KEYFIRST || pMsg->message > WM_KEYLAST) return FALSE;
  if (pMsg->hwnd != m_hWnd && !::IsChild(m_hWnd, pMsg->hwnd)) return FALSE;
  return ::IsDialogMessageA(m_hWnd, pMsg);
}

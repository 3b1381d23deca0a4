#include "app/MdiFrameBase.h"

#include <algorithm>
#include <cstring>

#include "app/AppBase.h"
#include "kit/ShellHost.h"
#include "ui/TipWindow.h"

ToolBarButtonList::ToolBarButtonList(StatusCode* status, uint16_t resourceId, HMODULE module) {
  HRSRC found = FindResourceA(module, MAKEINTRESOURCEA(resourceId), MAKEINTRESOURCEA(10));
  HGLOBAL loaded = found != nullptr ? LoadResource(module, found) : nullptr;
  const void* data = loaded != nullptr ? LockResource(loaded) : nullptr;
  if (data == nullptr) {
    *status = 10250;
    return;
  }
  Read(data, SizeofResource(module, found));
  *status = 0;
}

ToolBarButtonList::ToolBarButtonList(StatusCode* status, const void* data, size_t size) {
  Read(data, size);
  *status = 0;
}

void ToolBarButtonList::Read(const void* data, size_t size) {
  const auto* bytes = static_cast<const unsigned char*>(data);
  for (size_t i = 0; i + 1 < size; i += 2) {
    uint16_t token;
    std::memcpy(&token, bytes + i, 2);
    if (token == 0xFFFF) break;
    ids_.push_back(token);
  }
}

void ControlBarList::Add(CControlBar* bar) {
  if (bar != nullptr && std::find(bars_.begin(), bars_.end(), bar) == bars_.end()) bars_.push_back(bar);
}

void ControlBarList::Remove(CControlBar* bar) {
  bars_.erase(std::remove(bars_.begin(), bars_.end(), bar), bars_.end());
}

int ControlBarList::RouteCommand(UINT id, int code, void* extra, AFX_CMDHANDLERINFO* info) {
  for (CControlBar* bar : bars_)
    if (bar->OnCmdMsg(id, code, extra, info)) return 1;
  return 0;
}

void ControlBarList::TakeSpace(RECT* rect) const {
  for (CControlBar* bar : bars_) {
    HWND w = bar->GetSafeHwnd();
    if (w == nullptr) continue;
    RECT r;
    ::GetWindowRect(w, &r);
    const DWORD bits = (::GetWindowLongA(w, GWL_STYLE) >> 8) & 0xFF;
    if ((bits & 0x82) != 0) rect->bottom -= r.bottom - r.top;
    else if ((bits & 0x28) != 0) rect->top += r.bottom - r.top;
    else if ((bits & 0x14) != 0) rect->left += r.right - r.left;
    else if ((bits & 0x41) != 0) rect->right -= r.right - r.left;
  }
}

IMPLEMENT_DYNAMIC(MdiFrameBase, CMDIFrameWnd)

BEGIN_MESSAGE_MAP(MdiFrameBase, CMDIFrameWnd)
  ON_WM_CREATE()
  ON_MESSAGE(kMsgAddTip, OnAddTip)
  ON_MESSAGE(kMsgRemoveTip, OnRemoveTips)
  ON_MESSAGE(kMsgShowTipNow, OnShowTip)
  ON_MESSAGE(2028, OnApplyTitle)
END_MESSAGE_MAP()

MdiFrameBase::MdiFrameBase() = default;

MdiFrameBase::~MdiFrameBase() {
  delete toolBar_;
  delete tips_;
}

void MdiFrameBase::GetTitleText(CString& title) {
  title.Empty();
  if (titleId_ != 0xFFFF) title.LoadString(titleId_);
}

BOOL MdiFrameBase::CreateFrame(uint16_t titleId, uint16_t menuId, DWORD style, const RECT& rect,
                               LPCSTR className) {
  titleId_ = titleId;
  CString title;
  GetTitleText(title);
  return Create(className, title, style & ~WS_VISIBLE, rect, nullptr, MAKEINTRESOURCEA(menuId), 0, nullptr);
}

int MdiFrameBase::OnCreate(LPCREATESTRUCT cs) {
  const int result = CMDIFrameWnd::OnCreate(cs);
  if (result == -1) return result;
  defaultMenu_ = ::GetMenu(GetSafeHwnd());
  tips_ = new (std::nothrow) TipWindow(this);
  return result;
}

StatusCode MdiFrameBase::CreateToolBar(uint16_t bitmapId, const uint32_t* ids, uint32_t count) {
  auto* bar = new (std::nothrow) CToolBar;
  if (bar == nullptr) return 3;
  std::vector<UINT> buttons(ids, ids + count);
  if (!bar->Create(this, 0x50002800 | CBRS_TOOLTIPS | CBRS_FLYBY, 0xE800) || !bar->LoadBitmap(bitmapId) ||
      !bar->SetButtons(buttons.data(), int(buttons.size()))) {
    if (bar->GetSafeHwnd() != nullptr) bar->DestroyWindow();
    delete bar;
    return 25011;
  }
  AddButtonTips(bar, ids, count);
  controlBars_.Add(bar);
  toolBar_ = bar;
  RecalcLayout();
  return 0;
}

void MdiFrameBase::AddButtonTips(CToolBar* bar, const uint32_t* ids, uint32_t count) {
  if (tips_ == nullptr) return;
  tips_->RemoveRecords(bar->GetSafeHwnd(), -1);
  for (uint32_t i = 0; i < count; ++i) {
    if (ids[i] == 0) continue;
    RECT r;
    bar->GetItemRect(int(i), &r);
    if (IsRectEmpty(&r)) continue;
    auto* record = new (std::nothrow) TipRecord;
    if (record == nullptr) return;
    record->toolWindow = bar->GetSafeHwnd();
    record->controlId = static_cast<int16_t>(ids[i]);
    record->stringId = static_cast<int32_t>(ids[i]);
    record->area = r;
    SendMessage(kMsgAddTip, 0, reinterpret_cast<LPARAM>(record));
  }
}

void MdiFrameBase::ApplyAccelerators() {
  const uint16_t id = defaultAccel_;
  if (id == 0xFFFF || id == currentAccel_) return;
  HACCEL table = ::LoadAcceleratorsA(AfxGetInstanceHandle(), MAKEINTRESOURCEA(id));
  if (table == nullptr) return;
  currentAccel_ = id;
  if (m_hAccelTable != nullptr && m_hAccelTable != table) ::DestroyAcceleratorTable(m_hAccelTable);
  m_hAccelTable = table;
}

BOOL MdiFrameBase::OnCmdMsg(UINT id, int code, void* extra, AFX_CMDHANDLERINFO* info) {
  if (controlBars_.RouteCommand(id, code, extra, info) != 0) return TRUE;
  if (handlers_.RouteCommand(id, code, extra, info) != 0) return TRUE;
  return CMDIFrameWnd::OnCmdMsg(id, code, extra, info);
}

BOOL MdiFrameBase::PreTranslateMessage(MSG* msg) {
  if (tips_ != nullptr && ((msg->message >= 0x200 && msg->message <= 0x209) ||
                           (msg->message >= 0x100 && msg->message <= 0x108) || msg->message == WM_NCMOUSEMOVE))
    tips_->RelayEvent(msg);
  if (msg->message == WM_KEYDOWN && AppBase::Instance() != nullptr &&
      AppBase::Instance()->IsPaneSwitchKey(UINT(msg->wParam)) != 0) {
    for (HWND w = ::GetWindow(GetSafeHwnd(), GW_CHILD); w != nullptr; w = ::GetWindow(w, GW_HWNDNEXT)) {
      char name[64];
      ::GetClassNameA(w, name, sizeof name);
      if (::IsWindowVisible(w) && _stricmp(name, "MDIClient") != 0 && _stricmp(name, TOOLBARCLASSNAMEA) != 0 &&
          _stricmp(name, STATUSCLASSNAMEA) != 0) {
        ::SetFocus(w);
        return TRUE;
      }
    }
  }
  return CMDIFrameWnd::PreTranslateMessage(msg);
}

LRESULT MdiFrameBase::OnAddTip(WPARAM, LPARAM lParam) {
  auto* record = reinterpret_cast<TipRecord*>(lParam);
  if (tips_ == nullptr) {
    delete record;
    return 0;
  }
  tips_->AddRecord(record);
  return 0;
}

LRESULT MdiFrameBase::OnRemoveTips(WPARAM wParam, LPARAM lParam) {
  if (tips_ != nullptr)
    tips_->RemoveRecords(reinterpret_cast<HWND>(lParam), wParam == 0xFFFF ? -1 : static_cast<int16_t>(wParam));
  return 0;
}

LRESULT MdiFrameBase::OnShowTip(WPARAM wParam, LPARAM lParam) {
  if (tips_ != nullptr) tips_->ShowNow(reinterpret_cast<HWND>(lParam), static_cast<int16_t>(wParam));
  return 0;
}

LRESULT MdiFrameBase::OnApplyTitle(WPARAM, LPARAM) {
  CString title;
  GetTitleText(title);
  SetWindowText(title);
  return 0;
}

/*
 * Walks through a selection's items in a dockable panel, showing each in a display control with a
 * state picture and a title. The next and previous commands fetch an item from the selection, give
 * it to the display and finish in UpdateFrameTitle, which refreshes the buttons, title and
 * picture. The flag end_ marks that the end text is showing instead of an item, and the commands,
 * button states and picture depend on it. The picture is drawn once into an offscreen buffer when
 * the state changes, and painting only copies from that buffer.
 */
#include "workspace/CaptionPanel.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "framework/App.h"
#include "framework/Gdi.h"
#include "kit/ControlWindow.h"
#include "kit/classnames.h"
#include "render/DeviceBitmap.h"
#include "render/FormattedText.h"
#include "render/PrintJob.h"
#include "render/ResourceString.h"

IMPLEMENT_DYNAMIC(CaptionPanel, TemplatePanel)

BEGIN_MESSAGE_MAP(CaptionPanel, TemplatePanel)
  ON_WM_CREATE()
  ON_WM_SIZE()
  ON_WM_ERASEBKGND()
  ON_WM_PAINT()
  ON_MESSAGE(kMsgReviewCloseRequest, OnCloseRequest)
  ON_COMMAND(kCmdReviewNext, OnNext)
  ON_COMMAND(kCmdReviewPrevious, OnPrevious)
  ON_COMMAND(kCmdReviewRestart, OnRestart)
  ON_COMMAND(kCmdReviewGoToField, OnGoToField)
  ON_COMMAND(kCmdReviewPrint, OnPrint)
  ON_COMMAND(kCmdReviewDock, OnToggleDock)
  ON_COMMAND(kCmdReviewClose, OnClose)
  ON_UPDATE_COMMAND_UI(kCmdReviewNext, OnUpdateNext)
  ON_UPDATE_COMMAND_UI(kCmdReviewPrevious, OnUpdatePrevious)
  ON_UPDATE_COMMAND_UI(kCmdReviewGoToField, OnUpdateGoToField)
  ON_UPDATE_COMMAND_UI(kCmdReviewDock, OnUpdateToggleDock)
  ON_UPDATE_COMMAND_UI(kCmdReviewRestart, OnUpdateAlwaysEnabled)
  ON_UPDATE_COMMAND_UI(kCmdReviewPrint, OnUpdateAlwaysEnabled)
  ON_UPDATE_COMMAND_UI(kCmdReviewClose, OnUpdateAlwaysEnabled)
END_MESSAGE_MAP()

namespace {

// "r,g,b", each cut to 8 bits; missing numbers are 0.
COLORREF ReadKeyColour(uint16_t id) {
  ResourceString text(id);
  int parts[3] = {0, 0, 0};
  const char* p = text.Text() != nullptr ? text.Text() : "";
  for (int& part : parts) {
    char* end = nullptr;
    part = int(std::strtol(p, &end, 10)) & 0xFF;
    if (end == p) break;
    p = end;
    while (*p == ',' || *p == ' ') ++p;
  }
  return RGB(parts[0], parts[1], parts[2]);
}

// After the end the state no longer matters.
uint16_t PictureOf(int state, int end) {
  if (end) return kReviewPictureIdle;
  switch (state) {
    case 1: return kReviewPictureFirst;
    case 2: return kReviewPictureSecond;
    default: return kReviewPictureIdle;
  }
}

// Calls must come in pairs, 1 to begin and -1 to end, because the framework counts them.
void WaitCursor(int code) {
  if (CWinApp* app = AfxGetApp()) app->DoWaitCursor(code);
}

}  // namespace

StatusCode SelectionReviewModule::CreatePanel(CaptionPanel** out, CWnd* parent) {
  StatusCode status = 0;
  auto* panel = new (std::nothrow) CaptionPanel(&status, out, this, parent, kCaptionPanelTitle, kCaptionPanelTemplate);
  if (panel == nullptr) return 3;
  // The destructor also sets *out back to null, so the caller is not left with a pointer to the
  // deleted panel.
  if (status != 0) delete panel;
  return status;
}

CaptionPanel::CaptionPanel(StatusCode* status, CaptionPanel** backPointer, SelectionReviewModule* owner,
                           CWnd* parent, uint32_t value, uint16_t templateId)
    : TemplatePanel(parent, value, templateId, nullptr, 0, 1), back_(backPointer), owner_(owner) {
  // A failure passed in leaves the back pointer untouched and makes no selection.
  if (status != nullptr && *status != 0) return;
  if (back_ != nullptr) *back_ = this;
  StatusCode made = 0;
  if (owner_ != nullptr) selection_.reset(owner_->MakeSelection(&made));
  if (status != nullptr && made != 0) *status = made;
  keyColour_ = ReadKeyColour(kStringReviewKeyColour);
}

// The window goes first, while the display and caption objects whose windows are its children
// still exist. The font goes last, after the caption that draws with it.
CaptionPanel::~CaptionPanel() {
  // Cleared only while it still names this panel, so another panel stored there since is kept.
  if (back_ != nullptr && *back_ == this) *back_ = nullptr;
  if (m_hWnd != nullptr) DestroyWindow();
  selection_.reset();
  picture_.reset();
  buffer_.reset();
  displayRecord_.reset();
  caption_.reset();
  display_.reset();
  if (captionFont_ != nullptr) ::DeleteObject(captionFont_);
}

CWnd* CaptionPanel::GetCaptionWindow() const { return caption_.get(); }

int CaptionPanel::CreateItem(const TemplateItem& item) {
  if (item.id != kCaptionPanelCaption) return TemplatePanel::CreateItem(item);
  auto caption = std::make_unique<ControlWindow>(nullptr, 1);
  caption->Setup(0, GetPanelFont(), RGB(255, 255, 255), 0, DT_SINGLELINE | DT_VCENTER);
  if (!caption->Create(this, item.style, item.Rect(), item.id, item.text.Text())) return 0;
  // Registered only once the window exists; on a failed Create the unique_ptr frees the caption.
  Register(item, caption.get());
  caption_ = std::move(caption);
  return 1;
}

int CaptionPanel::CreateControlItem(const TemplateItem& item) {
  if (item.IsClass(TDK_PICTURE_AREA)) {
    // Only the top-left corner comes from the template. The rectangle is empty until UpdatePicture
    // gives it the bitmap's size, and no window is made for this item.
    pictureRect_ = CRect(item.x, item.y, item.x, item.y);
    return 1;
  }
  if (item.IsClass(TDK_DISPLAY)) {
    if (owner_ == nullptr) return 0;
    StatusCode status = 0;
    display_.reset(owner_->MakeDisplay(&status, GetDocument(), this, item));
    // A display without a window counts as a failure, since the panel has nothing to lay out.
    if (display_ == nullptr || display_->GetWindow() == nullptr) {
      display_.reset();
      return 0;
    }
    Register(item, display_->GetWindow());
    return 1;
  }
  return TemplatePanel::CreateControlItem(item);
}

int CaptionPanel::OnCreate(LPCREATESTRUCT cs) {
  int status = TemplatePanel::OnCreate(cs);
  if (status == -1) return -1;
  // The frame title's format is the panel's title text: the string of its
  // value. The window's own text is the frame's title at the making (its
  // entry left out), and the display, once it holds an item, writes its
  // description into it.
  char format[256] = "";
  if (GetValue() != 0xFFFF) ::LoadStringA(AfxGetResourceHandle(), GetValue(), format, sizeof format);
  if (format[0] != 0) {
    titleFormat_ = format;
  } else {
    TextString title;
    GetTitle(title);
    titleFormat_ = title.Text() != nullptr ? title.Text() : "";
  }
  MakeMainLayoutRecord();
  // Must come before the caption is placed: showing the item loads the picture, and the picture's
  // height sets the caption's height and font.
  ShowFirstItem();
  if (caption_ != nullptr && caption_->m_hWnd != nullptr) {
    CRect r;
    caption_->GetWindowRect(&r);
    ScreenToClient(&r);
    // The caption takes two thirds of the picture's height and is centred on it: a picture 30 high
    // gives a caption 20 high, placed 5 below the picture's top.
    const int h = pictureRect_.Height() * 2 / 3;
    LOGFONTA lf = {};
    lf.lfHeight = h;
    lf.lfWeight = 699;
    ::LoadStringA(AfxGetResourceHandle(), kStringReviewCaptionFace, lf.lfFaceName, LF_FACESIZE);
    captionFont_ = ::CreateFontIndirectA(&lf);
    if (captionFont_ != nullptr) {
      caption_->Setup(0, captionFont_, RGB(255, 255, 255), 0, DT_SINGLELINE | DT_VCENTER);
      caption_->SendMessage(WM_SETFONT, WPARAM(captionFont_), FALSE);
    }
    // The caption's old left edge becomes its gap to the picture: with r.left 4 and the picture
    // ending at 40, it moves to 44.
    caption_->SetWindowPos(nullptr, pictureRect_.right + r.left, pictureRect_.top + (pictureRect_.Height() - h) / 2,
                           r.Width(), h, SWP_NOZORDER);
  }
  return status;
}

// Records where the display sits in the panel's client area before later resizing. OnSize works
// from this record and leaves the display alone when there is none.
StatusCode CaptionPanel::MakeMainLayoutRecord() {
  CWnd* window = display_ != nullptr ? display_->GetWindow() : nullptr;
  if (window == nullptr || window->m_hWnd == nullptr) return 10250;
  CRect r;
  window->GetWindowRect(&r);
  ScreenToClient(&r);
  displayRecord_ = std::make_unique<LayoutRecord>(window->m_hWnd, uint16_t(window->GetDlgCtrlID()), r,
                                                  GetTemplateRect());
  LayoutStep();
  return 0;
}

// The first item is simply the next one of a selection that is new or has just been restarted.
StatusCode CaptionPanel::ShowFirstItem() { return ShowNextItem(); }

StatusCode CaptionPanel::ShowNextItem() {
  end_ = 0;
  if (display_ == nullptr || !display_->HasTarget() || selection_ == nullptr) return 10250;
  StatusCode status = 0;
  FormattedText* item = selection_->NextContent(&status);
  if (status != 0 || item == nullptr) {
    delete item;
    // No item although the walk is not over: the display, title and picture stay as they are, and
    // the caller gets 0.
    if (!selection_->IsWalkFinished()) return 0;
    ResourceString end(kStringReviewEnd);
    end_ = 1;
    status = display_->ShowText(end.Text() != nullptr ? end.Text() : "");
    if (status != 0) return status;
  } else {
    // The display takes ownership of the item, so it is not deleted here even when showing it
    // fails.
    status = display_->ShowItem(item);
    if (status != 0) return status;
  }
  return UpdateFrameTitle();
}

StatusCode CaptionPanel::ShowPreviousItem() {
  if (selection_ == nullptr) return 0;
  StatusCode status = 0;
  FormattedText* item = nullptr;
  // The end text stands after the last item without replacing it as the current one, so going back
  // from there shows the current item again instead of stepping past it.
  if (end_) {
    item = selection_->CurrentContent(&status);
    end_ = 0;
  } else {
    item = selection_->PreviousContent(&status);
  }
  if (status != 0 || item == nullptr) {
    delete item;
    return 0;
  }
  if (display_ == nullptr || !display_->HasTarget()) {
    delete item;
    return 10250;
  }
  status = display_->ShowItem(item);
  if (status != 0) return status;
  return UpdateFrameTitle();
}

// Both walking directions and docking end here. Without a current entry the title and caption are
// left alone, but the picture is still updated and the main window still told.
StatusCode CaptionPanel::UpdateFrameTitle() {
  // The panel's own handlers decide its controls' states.
  if (m_hWnd != nullptr) UpdateDialogControls(this, TRUE);
  TextString title;
  if (selection_ != nullptr && selection_->GetCurrentEntryTitle(title) && m_hWnd != nullptr) {
    if (!IsDocked()) {
      CWnd* frame = GetParent();
      if (frame != nullptr && frame->m_hWnd != nullptr) {
        char text[256] = "";
        // The title's format takes the entry's title as its one text.
        const std::string& f = titleFormat_;
        const size_t at = f.find("%s");
        const std::string entry = title.Text() != nullptr ? title.Text() : "";
        // The entry is inserted by hand, so the loaded string is never used as a printf format
        // itself. "Item: %s" with entry "Wages" gives "Item: Wages"; a format without %s, or with
        // another % after it, is shown as it stands. Text beyond 255 characters is cut.
        if (at != std::string::npos && f.find('%', at + 2) == std::string::npos)
          std::snprintf(text, sizeof text, "%s%s%s", f.substr(0, at).c_str(), entry.c_str(), f.substr(at + 2).c_str());
        else
          std::snprintf(text, sizeof text, "%s", f.c_str());
        frame->SetWindowText(text);
      }
      if (caption_ != nullptr && caption_->m_hWnd != nullptr) caption_->ShowWindow(SW_HIDE);
    } else if (caption_ != nullptr && caption_->m_hWnd != nullptr) {
      // The end text belongs to no entry, so a docked panel shows no caption with it.
      if (end_) {
        caption_->ShowWindow(SW_HIDE);
      } else {
        caption_->SetWindowText(title.Text());
        caption_->ShowWindow(SW_SHOW);
        caption_->Invalidate();
      }
    }
  }
  StatusCode status = UpdatePicture();
  if (status != 0) return status;
  // Posted, not sent, so the main window handles it after this update has returned.
  if (CWnd* main = AfxGetMainWnd()) main->PostMessage(WM_COMMAND, kCmdReviewShown, 0);
  return 0;
}

StatusCode CaptionPanel::UpdatePicture() {
  // The end gets its own value, -2, which no 16-bit state can equal. The initial -1 of
  // pictureState_ matches neither, and an unchanged state returns early without reloading the
  // bitmap.
  const int state = end_ ? -2 : (selection_ != nullptr ? int(selection_->SourceInfo()) : 0);
  if (picture_ != nullptr && state == pictureState_) return 0;
  if (picture_ != nullptr) {
    // The old area is invalidated before the rectangle takes the new bitmap's size, so the remains
    // of a larger picture are erased.
    if (m_hWnd != nullptr) InvalidateRect(&pictureRect_, TRUE);
    picture_.reset();
  }
  StatusCode status = 0;
  std::unique_ptr<DeviceBitmap> picture(
      new (std::nothrow) DeviceBitmap(&status, PictureOf(state, end_), AfxGetResourceHandle()));
  if (picture == nullptr) return 3;
  if (status != 0) return status;
  picture_ = std::move(picture);
  pictureState_ = state;
  pictureRect_.right = pictureRect_.left + picture_->GetWidth();
  pictureRect_.bottom = pictureRect_.top + picture_->GetHeight();
  // The buffer is kept while the picture fits both ways. A 40 by 30 buffer is replaced for a 32 by
  // 32 picture because 30 < 32, and the new one is 32 by 32.
  if (buffer_ == nullptr || bufferSize_.cx < picture_->GetWidth() || bufferSize_.cy < picture_->GetHeight()) {
    buffer_.reset();
    auto buffer = std::make_unique<OffscreenBuffer>();
    HDC dc = m_hWnd != nullptr ? ::GetDC(m_hWnd) : ::GetDC(nullptr);
    status = buffer->Prepare(dc, picture_->GetWidth(), picture_->GetHeight());
    ::ReleaseDC(m_hWnd, dc);
    if (status != 0) return status;
    buffer_ = std::move(buffer);
    bufferSize_ = {picture_->GetWidth(), picture_->GetHeight()};
    ++buffers_;
  }
  RenderPicture();
  if (m_hWnd != nullptr) InvalidateRect(&pictureRect_, TRUE);
  return 0;
}

void CaptionPanel::RenderPicture() {
  if (buffer_ == nullptr || picture_ == nullptr || buffer_->DC() == nullptr) return;
  HDC dc = buffer_->DC();
  // The button face colour is filled in first because pixels of the key colour are not drawn and
  // let it show through.
  HGDIOBJ old = ::SelectObject(dc, ::GetSysColorBrush(COLOR_BTNFACE));
  ::PatBlt(dc, 0, 0, bufferSize_.cx, bufferSize_.cy, PATCOPY);
  ::SelectObject(dc, old);
  const RECT whole = {0, 0, bufferSize_.cx, bufferSize_.cy};
  picture_->Draw(dc, whole, whole, whole, POINT{0, 0}, 1, keyColour_);
}

void CaptionPanel::OnPaint() {
  CPaintDC dc(this);
  if (picture_ == nullptr || buffer_ == nullptr) return;
  CRect part;
  if (!part.IntersectRect(&pictureRect_, &dc.m_ps.rcPaint)) return;
  // The buffer's origin is the picture's corner, so the area to repaint is shifted: with the
  // picture at (10, 10), a part starting at (15, 12) is copied from (5, 2).
  RECT source = {part.left - pictureRect_.left, part.top - pictureRect_.top, part.right - pictureRect_.left,
                 part.bottom - pictureRect_.top};
  buffer_->CopyOut(dc.m_hDC, part.left, part.top, source);
}

// The picture's area is left out of the erase because OnPaint covers it completely from the
// buffer; erasing it first would flicker.
BOOL CaptionPanel::OnEraseBkgnd(CDC* dc) {
  RECT clip;
  ::GetClipBox(dc->m_hDC, &clip);
  CRect meet;
  const bool excluded = picture_ != nullptr && meet.IntersectRect(&clip, &pictureRect_);
  if (excluded)
    ::ExcludeClipRect(dc->m_hDC, pictureRect_.left, pictureRect_.top, pictureRect_.right, pictureRect_.bottom);
  BOOL answer = EraseBackground(dc);
  if (excluded) {
    // Selecting the earlier clip box again lets later drawing on this DC reach the picture's area.
    HRGN region = ::CreateRectRgnIndirect(&clip);
    ::SelectClipRgn(dc->m_hDC, region);
    ::DeleteObject(region);
  }
  return answer;
}

void CaptionPanel::OnSize(UINT type, int cx, int cy) {
  TemplatePanel::OnSize(type, cx, cy);
  CWnd* frame = GetParent();
  // A minimized frame gives no useful size to lay out for.
  if (frame != nullptr && frame->m_hWnd != nullptr && frame->IsIconic()) return;
  CWnd* window = display_ != nullptr ? display_->GetWindow() : nullptr;
  if (window == nullptr || window->m_hWnd == nullptr || displayRecord_ == nullptr || cx <= 0 || cy <= 0) return;
  const LayoutRecord& m = *displayRecord_;
  CRect now;
  window->GetWindowRect(&now);
  ScreenToClient(&now);
  // The display keeps its width and takes the height; the controls below it
  // keep their distance from the bottom, the caption stays.
  for (const LayoutRecord& r : LayoutRecords()) {
    if (r.hwnd == window->m_hWnd || r.id == kCaptionPanelCaption || !::IsWindow(r.hwnd)) continue;
    // Controls that begin above the display's recorded lower edge stay where they are.
    if (r.top < m.top + m.height) continue;
    CRect at;
    ::GetWindowRect(r.hwnd, &at);
    ScreenToClient(&at);
    ::MoveWindow(r.hwnd, at.left, cy - r.bottom - at.Height(), at.Width(), at.Height(), TRUE);
  }
  // The recorded margins set the height: with cy 300, top 40 and bottom 30 the display becomes 230
  // high. A panel smaller than the margins gives 0 instead of a negative height.
  window->MoveWindow(now.left, now.top, now.Width(), std::max(0, cy - m.top - m.bottom), TRUE);
}

LRESULT CaptionPanel::OnCloseRequest(WPARAM wParam, LPARAM) {
  if (LOWORD(wParam) == 0) DestroyWindow();
  return 0;
}

// A right click on the panel or on one of its children opens the panel's menu, and returning TRUE
// keeps the click from the child.
BOOL CaptionPanel::PreTranslateMessage(MSG* msg) {
  if (msg->message == WM_RBUTTONDOWN && msg->hwnd != nullptr &&
      (msg->hwnd == m_hWnd || ::IsChild(m_hWnd, msg->hwnd))) {
    // The coordinates are signed and relative to the clicked window, so they go through screen
    // coordinates to reach the panel's own.
    POINT p = {short(LOWORD(msg->lParam)), short(HIWORD(msg->lParam))};
    ::ClientToScreen(msg->hwnd, &p);
    ScreenToClient(&p);
    ShowContextMenu(UINT(msg->wParam), CPoint(p.x, p.y));
    return TRUE;
  }
  return TemplatePanel::PreTranslateMessage(msg);
}

StatusCode CaptionPanel::HandleBaseRequest(uint32_t alignment) {
  StatusCode status = ToggleDock(alignment);
  if (status == 25005) ::MessageBeep(MB_ICONASTERISK);
  // Called even after a refusal. Docking decides whether the entry's name stands in the frame
  // title or in the caption, so both have to be refreshed.
  UpdateFrameTitle();
  return status;
}

void CaptionPanel::OnNext() {
  WaitCursor(1);
  ShowNextItem();
  WaitCursor(-1);
}

void CaptionPanel::OnPrevious() { ShowPreviousItem(); }

// Restart only resets the walk; the following call fetches and shows the item.
void CaptionPanel::OnRestart() {
  if (selection_ != nullptr) selection_->Restart();
  ShowFirstItem();
}

void CaptionPanel::OnGoToField() {
  // With the end text showing there is no item to go to, although the selection still has a
  // current one.
  if (end_ || selection_ == nullptr || owner_ == nullptr) return;
  uint32_t instance = 0;
  uint16_t field = 0, sub = 0;
  if (selection_->CurrentReference(&instance, &field, &sub) == 0 && instance != 0)
    owner_->GoToField(instance, field, sub);
}

void CaptionPanel::OnPrint() {
  const TextContentSource* source = display_ != nullptr ? display_->GetPrintSource() : nullptr;
  if (source == nullptr) return;
  StatusCode status = 0;
  TextPrintJob job(&status, source, 8005, 8000, 6);
  if (status != 0) return;
  char title[256] = "";
  // The job is named after the parent window's title, which for a floating panel includes the
  // entry's name.
  if (CWnd* frame = GetParent()) ::GetWindowTextA(frame->m_hWnd, title, sizeof title);
  job.Print(title, this);
}

void CaptionPanel::OnToggleDock() { HandleBaseRequest(0x2800); }

void CaptionPanel::OnClose() {
  CWnd* parent = GetParent();
  if (parent != nullptr && !IsDocked()) {
    // A floating panel sits in its own frame, and destroying the frame takes the panel with it.
    // When docked, the parent must survive, so only the panel goes.
    parent->DestroyWindow();
  } else {
    DestroyWindow();
  }
}

void CaptionPanel::OnUpdateNext(CCmdUI* ui) {
  // Next stays enabled on the last item, because one more step shows the end text; only after that
  // is it disabled.
  ui->Enable(!(selection_ != nullptr && selection_->IsWalkFinished() && end_));
}

void CaptionPanel::OnUpdatePrevious(CCmdUI* ui) {
  if (selection_ == nullptr || selection_->GetItemCount() == 0) {
    ui->Enable(FALSE);
    return;
  }
  // At the end Previous is available even with a single item, since it brings that item back.
  ui->Enable(end_ || selection_->HasPreviousItem());
}

void CaptionPanel::OnUpdateGoToField(CCmdUI* ui) {
  if (end_ || selection_ == nullptr) {
    ui->Enable(FALSE);
    return;
  }
  uint32_t instance = 0;
  uint16_t field = 0, sub = 0;
  // Enabled under the same conditions OnGoToField checks, so an enabled button has a field to go
  // to.
  ui->Enable(selection_->CurrentReference(&instance, &field, &sub) == 0 && instance != 0);
}

void CaptionPanel::OnUpdateToggleDock(CCmdUI* ui) { ui->SetCheck(IsDocked() ? 1 : 0); }

void CaptionPanel::OnUpdateAlwaysEnabled(CCmdUI* ui) { ui->Enable(TRUE); }

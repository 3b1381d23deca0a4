/*
 * Shows a still picture inside a tiled border and plays a clip over it, with buttons and a slider
 * beneath. SetClip parses the clip's option text and sizes the panel, then ShowPicture draws the
 * still into the off-screen bitmap frame_, which painting copies to the window. The clip itself is
 * opened only at the first Play. opened_ says that a clip has taken the still's place, held_ that
 * playback was halted on purpose, and an empty clipFile_ that there is nothing to play.
 */
#include "reference/PicturePanel.h"

#include <vfw.h>

#include <algorithm>
#include <cstring>

#include "app/AppBase.h"
#include "app/MediaFile.h"
#include "framework/App.h"
#include "kit/ButtonElement.h"
#include "kit/DialogTemplate.h"
#include "reference/LinkText.h"
#include "reference/MediaClipPlayer.h"
#include "render/BitmapCache.h"
#include "render/DeviceBitmap.h"
#include "render/DisplayMetrics.h"
#include "render/DrawingOptions.h"
#include "render/ResourceString.h"

namespace {

constexpr int kPanelWidth = 446, kPanelHeight = 160;
constexpr DWORD kClipStyle = 0x5000030F;
constexpr UINT kSliderId = 0xFFFF;
const UINT kButtonIds[] = {1000, 1001, 1002, 1003, 1004, 1005, 1006, 1007, 1008, 1009};

// DoWaitCursor keeps a count, so +1 and -1 must pair up; the destructor sees to that on every way
// out.
struct WaitCursor {
  WaitCursor() {
    if (CWinApp* app = AfxGetApp()) app->DoWaitCursor(1);
  }
  ~WaitCursor() {
    if (CWinApp* app = AfxGetApp()) app->DoWaitCursor(-1);
  }
};

int Width(const RECT& r) { return r.right - r.left; }

// Copies the tile across and down the destination, the last copies cut.
void Tile(HDC to, const RECT& dest, HDC from, const RECT& tile) {
  const int w = Width(tile), h = tile.bottom - tile.top;
  // An empty tile would leave x or y unchanged, and the loops would never end.
  if (w <= 0 || h <= 0) return;
  for (int y = dest.top; y < dest.bottom; y += h)
    for (int x = dest.left; x < dest.right; x += w)
      ::BitBlt(to, x, y, std::min(w, int(dest.right - x)), std::min(h, int(dest.bottom - y)), from, tile.left,
               tile.top, SRCCOPY);
}

SIZE BitmapSize(HBITMAP bitmap) {
  BITMAP b = {};
  if (!bitmap || !::GetObject(bitmap, sizeof b, &b)) return SIZE{0, 0};
  return SIZE{b.bmWidth, b.bmHeight};
}

// The picture file of a clip file: its last three characters become "BMP".
std::string PictureFileOf(const std::string& clip) {
  // "CLIP.AVI" becomes "CLIP.BMP". A name under three characters gives an empty string, which
  // Layout and ShowPicture take as no file.
  if (clip.size() < 3) return std::string();
  return clip.substr(0, clip.size() - 3) + "BMP";
}

}  // namespace

BEGIN_MESSAGE_MAP(PicturePanel, CWnd)
  ON_WM_PAINT()
  ON_WM_ERASEBKGND()
  ON_WM_SETFOCUS()
  ON_WM_HSCROLL()
  ON_COMMAND(kPanelPlay, OnPlay)
  ON_COMMAND(kPanelStop, OnStop)
  ON_COMMAND(kPanelPause, OnPause)
  ON_COMMAND_RANGE(kPanelChoice0, kPanelChoice0 + 2, OnChoice)
  ON_COMMAND(kPanelList, OnList)
  ON_MESSAGE(MCIWNDM_NOTIFYMODE, OnClipMode)
  ON_MESSAGE(MCIWNDM_NOTIFYPOS, OnClipPosition)
END_MESSAGE_MAP()

PicturePanel::PicturePanel(CWnd* owner) : owner_(owner) {}

PicturePanel::~PicturePanel() {
  // The player goes first, while the window it was made for still exists. DestroyWindow then takes
  // down the child windows, the slider included, before the button objects behind them are
  // deleted.
  player_.reset();
  if (m_hWnd && ::IsWindow(m_hWnd)) DestroyWindow();
  for (ButtonElement*& b : elements_) {
    delete b;
    b = nullptr;
  }
  if (frame_) ::DeleteObject(frame_);
}

StatusCode PicturePanel::CreatePanel(int x, int y, DWORD style, UINT id) {
  RECT r = {x, y, x + kPanelWidth, y + kPanelHeight};
  const char* cls = AfxRegisterWndClass(0, ::LoadCursor(nullptr, IDC_ARROW));
  // The dialog manager tabs through the buttons inside the panel.
  if (!CreateEx(WS_EX_CONTROLPARENT, cls, "", style | WS_CHILD, r, owner_, id)) return 3;
  StatusCode status = LayoutTemplate(r);
  player_.reset(MakePlayer());
  ShowWindow(SW_HIDE);
  return status;
}

MediaClipPlayer* PicturePanel::MakePlayer() { return new MediaClipPlayer(this); }

StatusCode PicturePanel::LayoutTemplate(const RECT&) {
  HMODULE module = AfxGetResourceHandle();
  DialogTemplate layout;
  StatusCode status = layout.Load(module, kPicturePanelTemplate);
  if (status) return status;
  for (uint16_t n = 0; n < layout.Count(); ++n) {
    const TemplateItem& item = layout.At(n);
    if (item.IsClass("TdPictureArea")) {
      // The area's position also serves as the border's thickness: Layout adds it on both sides of
      // the picture and BuildFrame cuts its tiles by it.
      origin_ = POINT{item.x, item.y};
    } else if (item.atom == kAtomScrollBar) {
      HRSRC found = ::FindResourceA(module, MAKEINTRESOURCEA(kPicturePanelTemplate), MAKEINTRESOURCEA(10));
      HGLOBAL loaded = found ? ::LoadResource(module, found) : nullptr;
      const auto* words = loaded ? static_cast<const uint16_t*>(::LockResource(loaded)) : nullptr;
      if (!words || ::SizeofResource(module, found) < 14) return 10250;
      sliderMin_ = words[0];
      sliderMax_ = words[1];
      sliderLine_ = std::max<int>(1, words[2]);
      sliderPage_ = std::max<int>(1, words[3]);
      slider_ = ::CreateWindowExA(0, "SCROLLBAR", "", item.style | WS_CHILD, item.x, item.y, item.cx, item.cy,
                                  m_hWnd, reinterpret_cast<HMENU>(UINT_PTR(kSliderId)), AfxGetInstanceHandle(),
                                  nullptr);
      if (!slider_) return 10250;
      ::SetScrollRange(slider_, SB_CTL, sliderMin_, sliderMax_, FALSE);
      ::ShowWindow(slider_, SW_HIDE);
    } else if (item.atom == kAtomButton && item.id >= kButtonIds[0] && item.id <= kButtonIds[9]) {
      // For these buttons the template's width and height fields hold bitmap numbers, one for
      // displays with 256 colours or more and one for the rest. The button starts at 64 by 22 and
      // then takes the size of its face.
      const uint16_t bitmap = DisplayMetrics::HasAtLeast256Colours() ? item.cy : item.cx;
      auto* button = new ButtonElement(BitmapKey(bitmap), kCellFace);
      RECT at = {item.x, item.y, item.x + 64, item.y + 22};
      if (!button->Create(item.text.Text(), item.style, at, this, item.id)) {
        delete button;
        return 0;
      }
      SIZE face = button->FaceSize();
      if (face.cx > 0 && face.cy > 0)
        button->SetWindowPos(nullptr, 0, 0, face.cx, face.cy, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
      const size_t slot = item.id - kButtonIds[0];
      elements_[slot] = button;
      buttons_[slot] = button->m_hWnd;
      // Only Play, Pause, Stop and the list button are shown by a clip.
      if (item.id != kPanelPlay && item.id != kPanelPause && item.id != kPanelStop && item.id != kPanelList)
        button->ShowWindow(SW_HIDE);
    }
  }
  return kStatusOk;
}

HWND PicturePanel::GetButton(UINT id) const {
  return id >= kButtonIds[0] && id <= kButtonIds[9] ? buttons_[id - kButtonIds[0]] : nullptr;
}

int PicturePanel::IsUsable(UINT id) const {
  HWND b = GetButton(id);
  // Reads the button's own visible bit, not IsWindowVisible, which would also be false whenever
  // the panel itself is hidden.
  return b && ::IsWindowEnabled(b) && (::GetWindowLongA(b, GWL_STYLE) & WS_VISIBLE) ? 1 : 0;
}

void PicturePanel::SetButtonState(UINT id, BOOL enabled) {
  if (HWND b = GetButton(id)) ::EnableWindow(b, enabled);
}

// Moves the focus only while the panel is visible. Close hides the panel before it calls Stop, so
// Stop doesn't pull the focus into a hidden window.
void PicturePanel::FocusButton(UINT id) {
  if (HWND b = GetButton(id))
    if (::IsWindowVisible(m_hWnd)) ::SetFocus(b);
}

void PicturePanel::SetSliderPosition(int position) {
  if (slider_) ::SetScrollPos(slider_, SB_CTL, position, TRUE);
}

// The list name wins over the file name. A name that IsPlainDataName refuses leaves clipFile_
// empty, so there is nothing to play.
void PicturePanel::RebuildClipFileName() {
  clipFile_.clear();
  if (!clip_) return;
  const char* base = clip_->GetListName() ? clip_->GetListName() : clip_->GetFileName();
  // A clip is named by data: only a plain name inside the data folder.
  if (base && IsPlainDataName(base)) clipFile_ = dataFolder_ + base;
}

StatusCode PicturePanel::SetClip(const char* optionText) {
  SetButtonState(kPanelPlay, FALSE);
  SetButtonState(kPanelPause, FALSE);
  SetButtonState(kPanelStop, FALSE);
  if (!optionText || std::strlen(optionText) <= 4) return 3;
  // Parsed into a new object first, so a text that fails to parse leaves clip_ and clipFile_ as
  // they were, though the three buttons are already disabled.
  auto clip = std::make_unique<MediaClipSpec>();
  if (clip->Parse(optionText)) return 10250;
  clip_ = std::move(clip);
  RebuildClipFileName();
  opened_ = 0;
  if (player_ && player_->GetClipWindow()) ::ShowWindow(player_->GetClipWindow(), SW_HIDE);
  return Layout();
}

// Sizes the panel around the picture and puts the controls in a row below it. clip_ must be set.
// The slider's redrawing is off meanwhile, so each way out has to switch it on again.
StatusCode PicturePanel::Layout() {
  if (slider_) ::SendMessageA(slider_, WM_SETREDRAW, FALSE, 0);
  int w = 0, h = 0;
  clip_->GetFrameSize(&w, &h);
  if (w == 0 || h == 0) {
    // The frame takes the picture's size.
    const std::string file = PictureFileOf(clipFile_);
    HBITMAP picture = file.empty() ? nullptr
                                   : static_cast<HBITMAP>(::LoadImageA(nullptr, file.c_str(), IMAGE_BITMAP, 0, 0,
                                                                       LR_LOADFROMFILE | LR_CREATEDIBSECTION));
    if (!picture)
      picture = static_cast<HBITMAP>(::LoadImageA(AfxGetResourceHandle(),
                                                  MAKEINTRESOURCEA(kPicturePanelDefaultPicture), IMAGE_BITMAP, 0, 0,
                                                  LR_CREATEDIBSECTION));
    if (!picture) {
      if (slider_) ::SendMessageA(slider_, WM_SETREDRAW, TRUE, 0);
      return 10250;
    }
    SIZE size = BitmapSize(picture);
    ::DeleteObject(picture);
    // Only a size given as zero is replaced: 200 by 0 with a 160 by 120 picture becomes 200 by
    // 120.
    if (w == 0) w = size.cx;
    if (h == 0) h = size.cy;
  }
  StatusCode status = BuildFrame(w + 2 * origin_.x, h + 2 * origin_.y);
  if (status) {
    if (slider_) ::SendMessageA(slider_, WM_SETREDRAW, TRUE, 0);
    return status;
  }
  RECT play = {0, 0, 0, 0};
  if (HWND b = GetButton(kPanelPlay)) ::GetClientRect(b, &play);
  const int fw = frameSize_.cx, fh = frameSize_.cy;
  SetWindowPos(nullptr, 0, 0, fw, fh + play.bottom, SWP_NOMOVE | SWP_NOZORDER | SWP_SHOWWINDOW);
  for (UINT id : {kPanelPlay, kPanelPause, kPanelStop}) {
    HWND b = GetButton(id);
    if (!b) continue;
    RECT r;
    ::GetWindowRect(b, &r);
    ::MapWindowPoints(nullptr, m_hWnd, reinterpret_cast<POINT*>(&r), 2);
    ::SetWindowPos(b, nullptr, r.left, fh, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_SHOWWINDOW);
  }
  int sliderRight = fw;
  if (HWND list = GetButton(kPanelList)) {
    // The list button appears only when the clip has a name. The slider ends where it starts: a
    // frame 300 wide and a button 40 wide give 260 for both.
    if (clip_->GetName()) {
      RECT r;
      ::GetWindowRect(list, &r);
      const int left = fw - Width(r);
      ::SetWindowPos(list, nullptr, left, fh, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_SHOWWINDOW);
      sliderRight = left;
    } else {
      ::ShowWindow(list, SW_HIDE);
    }
  }
  // On a narrow frame the width is held at zero rather than going negative. The slider stays
  // disabled until Play opens a clip.
  if (slider_) {
    RECT r;
    ::GetWindowRect(slider_, &r);
    ::MapWindowPoints(nullptr, m_hWnd, reinterpret_cast<POINT*>(&r), 2);
    ::SetWindowPos(slider_, nullptr, r.left, fh, std::max(0, sliderRight - int(r.left)), r.bottom - r.top,
                   SWP_NOZORDER | SWP_SHOWWINDOW);
    ::EnableWindow(slider_, FALSE);
    ::SendMessageA(slider_, WM_SETREDRAW, TRUE, 0);
    ::InvalidateRect(slider_, nullptr, TRUE);
  }
  return kStatusOk;
}

StatusCode PicturePanel::BuildFrame(int width, int height) {
  if (frame_) ::DeleteObject(frame_);
  frame_ = nullptr;
  frameSize_ = SIZE{0, 0};
  HDC screen = ::GetDC(nullptr);
  // Made from the screen's context: a bitmap compatible with a fresh memory context would be
  // monochrome.
  frame_ = ::CreateCompatibleBitmap(screen, width, height);
  ::ReleaseDC(nullptr, screen);
  if (!frame_) return 3;
  frameSize_ = SIZE{width, height};
  HBITMAP parts = static_cast<HBITMAP>(
      ::LoadImageA(AfxGetResourceHandle(), MAKEINTRESOURCEA(kPicturePanelFrameParts), IMAGE_BITMAP, 0, 0, 0));
  if (!parts) return kStatusTemplateMissing;
  HDC to = ::CreateCompatibleDC(nullptr);
  HDC from = ::CreateCompatibleDC(nullptr);
  HGDIOBJ oldTo = ::SelectObject(to, frame_);
  HGDIOBJ oldFrom = ::SelectObject(from, parts);
  // The parts bitmap is read as columns g wide and two rows h high: column 0 left edge, 1 and 2
  // top edge over bottom edge, 3 right edge, 4 left corners, 5 right corners, 6 and 7 centre.
  const int g = origin_.x, h = origin_.y, W = width, H = height;
  // Corners.
  ::BitBlt(to, 0, 0, g, h, from, 4 * g, 0, SRCCOPY);
  ::BitBlt(to, 0, H - h, g, h, from, 4 * g, h, SRCCOPY);
  ::BitBlt(to, W - g, 0, g, h, from, 5 * g, 0, SRCCOPY);
  ::BitBlt(to, W - g, H - h, g, h, from, 5 * g, h, SRCCOPY);
  // Edges between the corners, then the centre fill.
  Tile(to, RECT{g, 0, W - g, h}, from, RECT{g, 0, 3 * g, h});
  // With g = 8 and W = 100 the tile is 16 wide, so copies start at 8, 24, 40, 56, 72 and 88, and
  // the last is cut to 4.
  Tile(to, RECT{g, H - h, W - g, H}, from, RECT{g, h, 3 * g, 2 * h});
  Tile(to, RECT{0, h, g, H - h}, from, RECT{0, 0, g, 2 * h});
  Tile(to, RECT{W - g, h, W, H - h}, from, RECT{3 * g, 0, 4 * g, 2 * h});
  Tile(to, RECT{g, h, W - g, H - h}, from, RECT{6 * g, 0, 8 * g, 2 * h});
  ::SelectObject(from, oldFrom);
  ::SelectObject(to, oldTo);
  ::DeleteDC(from);
  ::DeleteDC(to);
  ::DeleteObject(parts);
  return kStatusOk;
}

StatusCode PicturePanel::ShowPicture(int dissolve) {
  const std::string file = PictureFileOf(clipFile_);
  HBITMAP picture = file.empty() ? nullptr
                                 : static_cast<HBITMAP>(::LoadImageA(nullptr, file.c_str(), IMAGE_BITMAP, 0, 0,
                                                                     LR_LOADFROMFILE | LR_CREATEDIBSECTION));
  const bool own = picture != nullptr;
  if (!picture) {
    picture = static_cast<HBITMAP>(::LoadImageA(AfxGetResourceHandle(), MAKEINTRESOURCEA(kPicturePanelDefaultPicture),
                                                IMAGE_BITMAP, 0, 0, LR_CREATEDIBSECTION));
    // Without its own picture the clip counts as missing: Play opens nothing under an empty name
    // and Refresh returns at once.
    clipFile_.clear();
    if (!picture) return 10250;
  }
  // Each state is first set to its opposite, so the button repaints.
  if (!clip_ || !clip_->GetListName()) {
    SetButtonState(kPanelPlay, own ? FALSE : TRUE);
    SetButtonState(kPanelPlay, own ? TRUE : FALSE);
  }
  for (UINT id : {kPanelPause, kPanelStop}) {
    SetButtonState(id, TRUE);
    SetButtonState(id, FALSE);
  }
  if (HWND list = GetButton(kPanelList)) {
    const BOOL visible = (::GetWindowLongA(list, GWL_STYLE) & WS_VISIBLE) != 0;
    ::EnableWindow(list, !visible);
    ::EnableWindow(list, visible);
  }
  if (frame_) {
    SIZE size = BitmapSize(picture);
    const int w = std::min<int>(size.cx, frameSize_.cx - 2 * origin_.x);
    const int h = std::min<int>(size.cy, frameSize_.cy - 2 * origin_.y);
    HDC to = ::CreateCompatibleDC(nullptr);
    HDC from = ::CreateCompatibleDC(nullptr);
    HGDIOBJ oldTo = ::SelectObject(to, frame_);
    HGDIOBJ oldFrom = ::SelectObject(from, picture);
    if (dissolve && m_hWnd && ::IsWindowVisible(m_hWnd)) {
      // The alphas come to 31, 63, 95, 127 and 159. Each step blends over the result of the one
      // before, leaving about 8 percent of the old image after the fifth; the plain copy that
      // follows removes the rest.
      for (int level : {4, 8, 12, 16, 20}) {
        BLENDFUNCTION blend = {AC_SRC_OVER, 0, BYTE(level * 255 / 32), 0};
        ::GdiAlphaBlend(to, origin_.x, origin_.y, w, h, from, 0, 0, w, h, blend);
        HDC dc = ::GetDC(m_hWnd);
        ::BitBlt(dc, 0, 0, frameSize_.cx, frameSize_.cy, to, 0, 0, SRCCOPY);
        ::ReleaseDC(m_hWnd, dc);
      }
    }
    ::BitBlt(to, origin_.x, origin_.y, w, h, from, 0, 0, SRCCOPY);
    ::SelectObject(from, oldFrom);
    ::SelectObject(to, oldTo);
    ::DeleteDC(from);
    ::DeleteDC(to);
  }
  ::DeleteObject(picture);
  shown_ = 1;
  if (m_hWnd) ::InvalidateRect(m_hWnd, nullptr, FALSE);
  return kStatusOk;
}

// OnPaint calls this after each paint, and ShowPicture invalidates the panel again. For a clip
// without a list name the round ends at the test, since ShowPicture has either enabled Play or
// cleared clipFile_.
void PicturePanel::Refresh() {
  // While a clip is open its window shows the clip, not the still picture.
  if (opened_ || clipFile_.empty() || ::IsWindowEnabled(GetButton(kPanelPlay))) return;
  SetSliderPosition(0);
  ShowPicture(1);
}

// Opens clipFile_, places the clip's window and leaves the clip cued but not running. The length
// is read last; Seek and OnClipPosition need it to convert between slider and frame positions.
StatusCode PicturePanel::OpenClip() {
  if (!player_) return 10250;
  if (!player_->Open(clipFile_.c_str(), kClipStyle)) {
    player_->Stop(0);
    return 10250;
  }
  ColourPalette* palette = GetProgramPalette();
  if (palette && !player_->SetPalette(static_cast<HPALETTE>(palette->m_hObject))) return 10250;
  LONG w = 0, h = 0;
  if (player_->GetSourceSize(&w, &h) && player_->GetClipWindow())
    ::SetWindowPos(player_->GetClipWindow(), nullptr, origin_.x, origin_.y, w, h, SWP_NOZORDER | SWP_NOREDRAW);
  if (!player_->Cue() || !player_->Stop(0)) return 10250;
  clipLength_ = player_->GetLength();
  return kStatusOk;
}

void PicturePanel::Play() {
  if (!opened_) {
    char drive[4] = "";
    StatusCode status = kStatusOk;
    MediaFileLocator locate(drive, &status, clipFile_.c_str(), kPicturePanelPrompt, this, 1);
    if (status || clipFile_.empty()) return;
    // Set before the open, so that a paint in the meantime doesn't make Refresh draw the still.
    opened_ = 1;
    if (player_ && player_->GetClipWindow()) ::ShowWindow(player_->GetClipWindow(), SW_SHOW);
    WaitCursor wait;
    OpenClip();
    if (player_ && player_->GetClipWindow()) ::ShowWindow(player_->GetClipWindow(), SW_SHOW);
    if (slider_) ::EnableWindow(slider_, TRUE);
  }
  SetButtonState(kPanelPlay, FALSE);
  SetButtonState(kPanelStop, TRUE);
  SetButtonState(kPanelPause, TRUE);
  // Play has just been disabled, and a disabled window gets no keys, so the focus moves to Stop,
  // enabled above.
  FocusButton(kPanelStop);
  if (!player_ || !player_->Play(1, 0)) ReportError();
  held_ = 0;
}

void PicturePanel::Stop() {
  SetButtonState(kPanelPlay, TRUE);
  SetButtonState(kPanelPause, FALSE);
  SetButtonState(kPanelStop, FALSE);
  FocusButton(kPanelPlay);
  {
    WaitCursor wait;
    if (player_ && player_->IsOpen()) {
      if (!player_->Stop(0)) ReportError();
      if (!player_->SeekToStart()) ReportError();
    }
    if (slider_ && ::IsWindowVisible(slider_)) SetSliderPosition(0);
    // Makes OnClipMode ignore later stop notices, which would otherwise run Stop again.
    held_ = 1;
  }
  if (clip_ && clip_->GetListName()) {
    if (player_) player_->Close(1);
    // Refresh returns early while opened_ is set or Play is enabled, so both are cleared before
    // the call. The name is rebuilt because ShowChoice replaces it with the chosen clip's.
    opened_ = 0;
    SetButtonState(kPanelPlay, FALSE);
    if (slider_) ::EnableWindow(slider_, FALSE);
    RebuildClipFileName();
    Refresh();
  }
}

// Sets the paused button state at once and takes it back if the player was playing and wouldn't
// pause, or was neither playing nor held.
void PicturePanel::Pause() {
  SetButtonState(kPanelPlay, TRUE);
  FocusButton(kPanelPlay);
  SetButtonState(kPanelStop, TRUE);
  SetButtonState(kPanelPause, FALSE);
  if (player_ && player_->IsPlaying()) {
    if (player_->Pause()) {
      held_ = 1;
      return;
    }
    ReportError();
  } else if (held_) {
    return;
  }
  // Not paused: the buttons go back to the playing state.
  SetButtonState(kPanelPlay, FALSE);
  SetButtonState(kPanelPause, TRUE);
  SetButtonState(kPanelStop, TRUE);
  FocusButton(kPanelPause);
  held_ = 1;
}

// Turns a slider position into a frame. With a range of 100, a minimum of 0 and 250 frames,
// position 40 gives frame 100; position 100 gives 250, which is cut to 249, the last frame. The
// 64-bit product keeps long clips from overflowing.
StatusCode PicturePanel::Seek(int position) {
  // While the clip plays, OnClipPosition would move the slider away from the user's position.
  if (!held_) Pause();
  const int range = GetSliderRange();
  if (!player_ || range <= 0 || clipLength_ <= 0) return 10250;
  const int p = std::max(0, std::min(position - sliderMin_, range));
  LONG frame = LONG(int64_t(p) * clipLength_ / range);
  frame = std::min<LONG>(frame, clipLength_ - 1);
  held_ = 1;
  if (!player_->Seek(frame)) {
    ReportError();
    return 10250;
  }
  return kStatusOk;
}

void PicturePanel::ShowChoice(int choice) {
  if (!clip_ || !clip_->GetPairSecond(choice)) return;
  const char* name = clip_->GetPairSecond(choice);
  if (!IsPlainDataName(name)) return;
  clipFile_ = dataFolder_ + name;
  const std::string file = PictureFileOf(clipFile_);
  // A trial load: ShowPicture would fall back to the default picture and clear clipFile_, whereas
  // here a missing picture ends the choice without playing.
  HBITMAP picture = static_cast<HBITMAP>(
      ::LoadImageA(nullptr, file.c_str(), IMAGE_BITMAP, 0, 0, LR_LOADFROMFILE | LR_CREATEDIBSECTION));
  if (!picture) return;
  ::DeleteObject(picture);
  ShowPicture(1);
  Play();
}

void PicturePanel::Close() {
  if (!shown_) return;
  if (slider_) ::ShowWindow(slider_, SW_HIDE);
  ShowWindow(SW_HIDE);
  if (player_) player_->Close(1);
  Stop();
  if (slider_) ::EnableWindow(slider_, FALSE);
  // Cleared after Stop, because for a clip with a list name Stop rebuilds clipFile_ and its
  // Refresh can set shown_ again.
  clipFile_.clear();
  opened_ = 0;
  shown_ = 0;
}

void PicturePanel::ReportError() {
  if (!player_) return;
  TextString text;
  player_->GetErrorText(text);
  ::MessageBeep(MB_ICONEXCLAMATION);
  ResourceString caption(kPicturePanelCaption);
  ::MessageBoxA(m_hWnd, text.Text() ? text.Text() : "", caption.Text(), MB_ICONEXCLAMATION);
}

BOOL PicturePanel::Create(CWnd* parent, int x, int y, DWORD style, UINT id) {
  owner_ = parent;
  return CreatePanel(x, y, style, id) == kStatusOk && m_hWnd != nullptr;
}

StatusCode PicturePanel::Load(const char* fileName) {
  // A still picture is framed at its own size and has no clip to play.
  const bool still = fileName && !IsPlainClipName(fileName);
  // The 0,0 size makes Layout use the picture's own. The temporary string lives until SetClip has
  // returned, so its c_str() stays valid for the call.
  StatusCode status = SetClip(still ? ("-S 0,0 " + std::string(fileName)).c_str() : fileName);
  if (status) return status;
  status = ShowPicture(0);
  if (still) {
    // ShowPicture has enabled Play for a picture it found, so this has to come after it.
    SetButtonState(kPanelPlay, FALSE);
    for (UINT id : {kPanelPlay, kPanelPause, kPanelStop, kPanelList})
      if (HWND b = GetButton(id)) ::ShowWindow(b, SW_HIDE);
    if (slider_) ::ShowWindow(slider_, SW_HIDE);
    SetWindowPos(nullptr, 0, 0, frameSize_.cx, frameSize_.cy, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  }
  ShowWindow(SW_SHOW);
  return status;
}

// Returns 1 when the key was taken; a letter whose button is hidden or disabled gives 0. The
// command is posted, so it runs after the key handling is over.
int PicturePanel::OnKey(UINT key) {
  UINT id = 0;
  switch (key) {
    case 'P': case 'p': id = kPanelPlay; break;
    case 'O': case 'o': id = kPanelStop; break;
    case 'U': case 'u': id = kPanelPause; break;
    case 'M': case 'm': id = kPanelList; break;
    default: return 0;
  }
  if (!IsUsable(id)) return 0;
  PostMessage(WM_COMMAND, id, 0);
  return 1;
}

void PicturePanel::OnPaint() {
  PAINTSTRUCT ps;
  HDC dc = ::BeginPaint(m_hWnd, &ps);
  HWND clip = player_ ? player_->GetClipWindow() : nullptr;
  // Keeps the fill and the frame off the clip's window, which would flicker if painted over.
  if (opened_ && clip && ::IsWindowVisible(clip)) {
    RECT r;
    ::GetWindowRect(clip, &r);
    ::MapWindowPoints(nullptr, m_hWnd, reinterpret_cast<POINT*>(&r), 2);
    ::ExcludeClipRect(dc, r.left, r.top, r.right, r.bottom);
  }
  RECT client;
  ::GetClientRect(m_hWnd, &client);
  ::FillRect(dc, &client, ::GetSysColorBrush(COLOR_BTNFACE));
  if (frame_) {
    HDC mem = ::CreateCompatibleDC(dc);
    HGDIOBJ old = ::SelectObject(mem, frame_);
    ::BitBlt(dc, 0, 0, frameSize_.cx, frameSize_.cy, mem, 0, 0, SRCCOPY);
    ::SelectObject(mem, old);
    ::DeleteDC(mem);
  }
  ::EndPaint(m_hWnd, &ps);
  Refresh();
}

// OnPaint fills the whole client area, so erasing first would only add flicker.
BOOL PicturePanel::OnEraseBkgnd(CDC*) { return TRUE; }

// Passes the focus on to the first usable button. With Shift down, as on Shift+Tab, the list
// button is tried first, then Pause, Stop and Play. If none is usable the panel keeps the focus.
void PicturePanel::OnSetFocus(CWnd*) {
  const bool shift = ::GetKeyState(VK_SHIFT) < 0;
  if (shift && IsUsable(kPanelList)) {
    ::SetFocus(GetButton(kPanelList));
    return;
  }
  const UINT forward[] = {kPanelPlay, kPanelPause, kPanelStop, kPanelList};
  const UINT backward[] = {kPanelPause, kPanelStop, kPanelPlay};
  if (shift) {
    for (UINT id : backward)
      if (IsUsable(id)) {
        ::SetFocus(GetButton(id));
        return;
      }
    return;
  }
  for (UINT id : forward)
    if (IsUsable(id)) {
      ::SetFocus(GetButton(id));
      return;
    }
}

void PicturePanel::OnHScroll(UINT code, UINT position, CScrollBar*) {
  if (!slider_) return;
  int p = ::GetScrollPos(slider_, SB_CTL);
  switch (code) {
    case SB_THUMBTRACK:
    case SB_THUMBPOSITION: p = int(position); break;
    case SB_LINELEFT: p -= sliderLine_; break;
    case SB_LINERIGHT: p += sliderLine_; break;
    case SB_PAGELEFT: p -= sliderPage_; break;
    case SB_PAGERIGHT: p += sliderPage_; break;
    case SB_LEFT: p = sliderMin_; break;
    case SB_RIGHT: p = sliderMax_; break;
    default: return;
  }
  p = std::max(sliderMin_, std::min(p, sliderMax_));
  // A scroll bar control doesn't move its own thumb, so the new position is set before the clip
  // follows.
  SetSliderPosition(p);
  Seek(p);
}

void PicturePanel::OnPlay() { Play(); }
void PicturePanel::OnStop() { Stop(); }
void PicturePanel::OnPause() { Pause(); }
void PicturePanel::OnChoice(UINT id) { ShowChoice(int(id - kPanelChoice0)); }
void PicturePanel::OnList() {
  if (!held_) Pause();
  OnListButton();
}

// A stop can have other causes; only one near the end, with no halt asked for, counts as the clip
// having run out.
LRESULT PicturePanel::OnClipMode(WPARAM, LPARAM mode) {
  if (mode == MCI_MODE_STOP && player_ && player_->IsNearEnd() && !held_) Stop();
  return 0;
}

// The reverse of Seek: frame 125 of 250 with a range of 100 and a minimum of 0 puts the slider at
// 50.
LRESULT PicturePanel::OnClipPosition(WPARAM, LPARAM position) {
  const int range = GetSliderRange();
  if (opened_ && player_ && player_->IsPlaying() && clipLength_ > 0 && range > 0)
    SetSliderPosition(sliderMin_ + int(int64_t(position) * range / clipLength_));
  return 0;
}

// The caller owns the panel, which has no window until Create gives it a parent.
PicturePanelHost* MakeProgramPicturePanel() {
  auto* panel = new PicturePanel(nullptr);
  panel->SetDataFolder(static_cast<const char*>(AppBase::GetProgramFolder()));
  return panel;
}

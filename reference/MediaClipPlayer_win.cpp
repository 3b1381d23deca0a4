/*
 * Plays a video clip through an MCIWnd window and, apart from that, checks the screen mode for
 * video. Requests take one of two routes: SendClip messages the window, while SendDevice sends MCI
 * commands to the device id that Open reads back from the window. Open must therefore succeed
 * before device commands mean anything, and Close clears that id again. MCI itself reports 0 for
 * success, which most methods here turn into 1 for success and 0 for failure. CheckVideoMode
 * stands alone: it compares the current screen mode with a list in the profile and calls a support
 * library when the mode is not listed.
 */
#include "reference/MediaClipPlayer.h"

#include <mmsystem.h>
#include <digitalv.h>
#include <vfw.h>

#include <cstring>

#include "foundation/DllModule.h"
#include "framework/App.h"
#include "framework/Wnd.h"
#include "framework/Object.h"
#include "reference/MediaClipSpec.h"
#include "render/ResourceString.h"

MediaClipPlayer::MediaClipPlayer(CWnd* owner) : owner_(owner) {}

MediaClipPlayer::~MediaClipPlayer() {
  if (clip_) Close(1);
  delete owned_;
}

MCIERROR MediaClipPlayer::SendDevice(UINT message, DWORD_PTR flags, DWORD_PTR params) {
  return mciSendCommandA(device_, message, flags, params);
}

LRESULT MediaClipPlayer::SendClip(UINT message, WPARAM wParam, LPARAM lParam) {
  return ::SendMessageA(clip_, message, wParam, lParam);
}

// Given a file, MCIWndCreate opens it while making the window. Without an owner the window gets no
// parent.
HWND MediaClipPlayer::CreateClipWindow(DWORD style, const char* file) {
  return MCIWndCreateA(owner_ ? owner_->m_hWnd : nullptr, AfxGetResourceHandle(), style, file);
}

// The first call makes the window, and later ones load the new file into it, so style counts only
// at creation. If the first file fails, the window goes too and the next Open starts afresh.
int MediaClipPlayer::Open(const char* file, DWORD style) {
  if (!file || !*file) return 0;
  if (!clip_) {
    clip_ = CreateClipWindow(style, file);
    if (!clip_) return 0;
    char text[256] = "";
    // A window comes back even when its file could not be opened, so only the error code tells
    // whether the clip is there.
    if (SendClip(MCIWNDM_GETERRORA, sizeof text, reinterpret_cast<LPARAM>(text)) != 0) {
      Close(1);
      return 0;
    }
  } else if (SendClip(MCIWNDM_OPENA, 0, reinterpret_cast<LPARAM>(file)) != 0) {
    return 0;
  }
  // Read again after each open, since the id belongs to the device opened for that file.
  device_ = UINT(SendClip(MCIWNDM_GETDEVICEID, 0, 0));
  // Positions and lengths in milliseconds, whatever the driver's default
  // (the AVI driver counts frames): near the end means its last 100 ms.
  MCI_SET_PARMS time = {};
  time.dwTimeFormat = MCI_FORMAT_MILLISECONDS;
  SendDevice(MCI_SET, MCI_SET_TIME_FORMAT | MCI_WAIT, reinterpret_cast<DWORD_PTR>(&time));
  SendClip(MCIWNDM_SETTIMEFORMATA, 0, reinterpret_cast<LPARAM>("ms"));
  return 1;
}

// The name is checked before it becomes part of a path. The folder must end in its separator, as
// the two are simply joined: "clips\" and "a.avi" give "clips\a.avi".
int MediaClipPlayer::OpenNamedClip(const char* name, const std::string& dataFolder, DWORD style) {
  if (!IsPlainClipName(name)) return 0;
  std::string path = dataFolder + name;
  return Open(path.c_str(), style);
}

// With destroy the window itself goes. Without it only the clip is closed, and the window stays
// for the next Open to reuse. Closing what is already closed counts as success.
int MediaClipPlayer::Close(int destroy) {
  if (!clip_) return 1;
  if (destroy) {
    SendClip(WM_CLOSE, 0, 0);
    clip_ = nullptr;
  } else {
    SendClip(MCI_CLOSE, 0, 0);
  }
  device_ = 0;
  return 1;
}

// The first argument is not used. A rewind waits for the seek to finish, and if it fails nothing
// is played.
int MediaClipPlayer::Play(int, int rewind) {
  if (!IsOpen()) return 0;
  if (rewind && !SeekToStart()) return 0;
  return SendClip(MCI_PLAY, 0, 0) == 0;
}

// The device route waits until the clip has stopped; the other one leaves the stop to the window.
int MediaClipPlayer::Stop(int throughWindow) {
  if (!IsOpen()) return 0;
  if (throughWindow) return SendClip(MCI_STOP, 0, 0) == 0;
  MCI_GENERIC_PARMS params = {};
  return SendDevice(MCI_STOP, MCI_WAIT, reinterpret_cast<DWORD_PTR>(&params)) == 0;
}

int MediaClipPlayer::Pause() { return IsOpen() && SendClip(MCI_PAUSE, 0, 0) == 0; }

// The position is in milliseconds, the time format Open asks for.
int MediaClipPlayer::Seek(LONG position) { return IsOpen() && SendClip(MCI_SEEK, 0, position) == 0; }

LONG MediaClipPlayer::GetLength() { return IsOpen() ? LONG(SendClip(MCIWNDM_GETLENGTH, 0, 0)) : 0; }

// Gets the device ready so that a following play starts with little delay, and waits until that is
// done.
int MediaClipPlayer::Cue() {
  if (!IsOpen()) return 0;
  MCI_DGV_CUE_PARMS params = {};
  return SendDevice(MCI_CUE, MCI_DGV_CUE_OUTPUT | MCI_WAIT, reinterpret_cast<DWORD_PTR>(&params)) == 0;
}

// MCI_WAIT matters to Play, which sends its play request as soon as this returns.
int MediaClipPlayer::SeekToStart() {
  if (!IsOpen()) return 0;
  MCI_SEEK_PARMS params = {};
  return SendDevice(MCI_SEEK, MCI_SEEK_TO_START | MCI_WAIT, reinterpret_cast<DWORD_PTR>(&params)) == 0;
}

int MediaClipPlayer::SeekToEnd() {
  if (!IsOpen()) return 0;
  MCI_SEEK_PARMS params = {};
  return SendDevice(MCI_SEEK, MCI_SEEK_TO_END | MCI_WAIT, reinterpret_cast<DWORD_PTR>(&params)) == 0;
}

int MediaClipPlayer::SetVolume(LONG volume) { return IsOpen() && SendClip(MCIWNDM_SETVOLUME, 0, volume) == 0; }

// No palette or no clip means there is nothing to do, which counts as success here, unlike in Play
// or Seek.
int MediaClipPlayer::SetPalette(HPALETTE palette) {
  if (!palette || !IsOpen()) return 1;
  return SendClip(MCIWNDM_SETPALETTE, reinterpret_cast<WPARAM>(palette), 0) == 0;
}

int MediaClipPlayer::RealizePalette(int background) {
  if (!IsOpen()) return 1;
  return SendClip(MCIWNDM_REALIZE, WPARAM(background), 0) == 0;
}

// Leaves *value alone on failure. It does not test for an open device, so callers check device_
// first.
int MediaClipPlayer::StatusItem(DWORD item, DWORD_PTR* value) {
  MCI_STATUS_PARMS params = {};
  params.dwItem = item;
  if (SendDevice(MCI_STATUS, MCI_STATUS_ITEM | MCI_WAIT, reinterpret_cast<DWORD_PTR>(&params)) != 0) return 0;
  *value = params.dwReturn;
  return 1;
}

int MediaClipPlayer::IsPlaying() {
  DWORD_PTR mode = 0;
  return device_ && StatusItem(MCI_STATUS_MODE, &mode) && mode == MCI_MODE_PLAY;
}

int MediaClipPlayer::IsPaused() {
  DWORD_PTR mode = 0;
  return device_ && StatusItem(MCI_STATUS_MODE, &mode) && mode == MCI_MODE_PAUSE;
}

// With a length of 5000, position 4950 leaves 50 and gives 1, while 4900 leaves 100 and gives 0. A
// position past the length wraps to a huge unsigned number and also gives 0.
int MediaClipPlayer::IsNearEnd() {
  DWORD_PTR length = 0, position = 0;
  if (!device_ || !StatusItem(MCI_STATUS_LENGTH, &length) || !StatusItem(MCI_STATUS_POSITION, &position)) return 0;
  return DWORD(length - position) < 100;
}

// Both results are set to 0 first, so they are defined on failure too; neither pointer may be
// null.
int MediaClipPlayer::GetSourceSize(LONG* width, LONG* height) {
  *width = *height = 0;
  if (!IsOpen()) return 0;
  RECT r = {0, 0, 0, 0};
  if (SendClip(MCIWNDM_GET_SOURCE, 0, reinterpret_cast<LPARAM>(&r)) != 0) return 0;
  *width = r.right - r.left;
  *height = r.bottom - r.top;
  return 1;
}

// Needs only the window, so the error of a file that failed to load into an existing window can
// still be read. Without a window, out is left unchanged.
LONG MediaClipPlayer::GetErrorText(TextString& out) {
  if (!clip_) return 0;
  char text[256] = "";
  LONG code = LONG(SendClip(MCIWNDM_GETERRORA, sizeof text, reinterpret_cast<LPARAM>(text)));
  text[255] = 0;
  out.AssignText(text);
  return code;
}

// Video mode

namespace {
enum : uint16_t {
  kStringModeFile = 9040,
  kStringModeSection = 9043,
  kStringModeListSection = 9044,
  kStringModeKey = 9045,
  kStringSupportLibrary = 9048,
};
const char kSupportExport[] = "SetVideoMode";
}  // namespace

// The caller owns the module and must delete it. Null stands for an empty library name, no memory
// or a library that did not load.
DllModule* LoadVideoSupport() {
  ResourceString name(kStringSupportLibrary);
  if (name.Length() == 0) return nullptr;
  DllModule* module = new (std::nothrow) DllModule(name, 0);
  if (!module) return nullptr;
  // The object exists even when loading failed; only its handle shows that.
  if (!module->Handle()) {
    delete module;
    return nullptr;
  }
  return module;
}

// "drv" at 1024 by 768 with 32 bits gives "drv 1024x768x32". An empty value still leaves the blank
// in front.
std::string VideoModeText(const char* value, int width, int height, int bits) {
  return std::string(value ? value : "") + " " + std::to_string(width) + "x" + std::to_string(height) + "x" +
         std::to_string(bits);
}

// keys holds names that each end in a zero byte. For "A", "BC" (5 bytes) the scan starts at 0,
// then 2, and stops at 5. Only the start of a name has to match, so a listed name may carry more
// text after the mode.
int IsModeListed(const char* keys, size_t size, const std::string& mode) {
  for (size_t at = 0; at < size && keys[at];) {
    size_t n = strnlen(keys + at, size - at);
    if (n >= mode.size() && std::strncmp(keys + at, mode.c_str(), mode.size()) == 0) return 1;
    at += n + 1;
  }
  return 0;
}

// Gives 1 only when the library's function was called; a listed mode, a library that does not load
// or a lacking export gives 0.
int CheckVideoMode() {
  ResourceString file(kStringModeFile), section(kStringModeSection), key(kStringModeKey),
      listSection(kStringModeListSection);
  char value[128] = "";
  ::GetPrivateProfileStringA(section.Text(), key.Text(), "", value, sizeof value, file.Text());
  char keys[1000] = "";
  // A null key asks for the names of all keys in the section instead of one value. If there are
  // none, the comparison is skipped and the library is tried at once.
  DWORD got = ::GetProfileStringA(listSection.Text(), nullptr, "", keys, sizeof keys);
  if (got > 0) {
    HDC dc = ::GetDC(nullptr);
    std::string mode = VideoModeText(value, ::GetDeviceCaps(dc, HORZRES), ::GetDeviceCaps(dc, VERTRES),
                                     ::GetDeviceCaps(dc, BITSPIXEL));
    ::ReleaseDC(nullptr, dc);
    if (IsModeListed(keys, got, mode)) return 0;
  }
  DllModule* support = LoadVideoSupport();
  if (!support) return 0;
  typedef LONG(WINAPI * SetMode)(LONG);
  SetMode set = reinterpret_cast<SetMode>(reinterpret_cast<void*>(support->ProcAddress(kSupportExport)));
  int called = 0;
  if (set) {
    set(0);
    called = 1;
  }
  // Deleted only after the call, because set points into the library's code.
  delete support;
  return called;
}

// The clip player against a fake device, the named-clip rule, and the
// video mode check with the support library's stand-in.
#include <windows.h>
#include <mmsystem.h>
#include <vfw.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "framework/Afx.h"
#include "reference/MediaClipPlayer.h"

// Tests MediaClipPlayer against a FakePlayer that answers from its own fields, then in a real
// window with a missing file and a sample clip, and tests the video mode functions last. The fake
// overrides the calls that reach the device, the clip window and window creation, so its tests can
// check which messages were sent and in what order. The last video mode test works on state
// outside the process, namely profile entries and a log file, so its steps depend on each other's
// order.
CWinApp theApp("taxdesk");

namespace {

class Environment : public ::testing::Environment {
 public:
  void SetUp() override { AfxWinInit(::GetModuleHandleA(nullptr), nullptr, ::GetCommandLineA(), SW_SHOW); }
};
// Initialising this global registers the environment before main runs the tests. GoogleTest takes
// ownership of the object, so nothing here deletes it.
const auto* const kEnvironment = ::testing::AddGlobalTestEnvironment(new Environment);

// Answers MCI_STATUS from its table and records what reaches the window.
class FakePlayer : public MediaClipPlayer {
 public:
  FakePlayer() : MediaClipPlayer(nullptr) {}
  // The device id 7 and the window handle 1 are invented and only make the player count as open.
  // They must not reach a real Windows call.
  void OpenFake() { SetOpenForTest(7, reinterpret_cast<HWND>(1)); }
  DWORD_PTR length = 0, position = 0, mode = MCI_MODE_STOP;
  MCIERROR statusError = 0;
  std::vector<UINT> sent;
  int windowsMade = 0;
  // Clears the invented handles before the base destructor runs. By then virtual calls reach
  // MediaClipPlayer's own functions instead of these overrides, so a close made there would act on
  // a window that does not exist.
  ~FakePlayer() override { SetOpenForTest(0, nullptr); }

 protected:
  MCIERROR SendDevice(UINT message, DWORD_PTR, DWORD_PTR params) override {
    // Recorded before the outcome is decided, so a status request that fails still shows up in the
    // list.
    sent.push_back(message);
    if (message != MCI_STATUS) return 0;
    if (statusError) return statusError;
    auto* p = reinterpret_cast<MCI_STATUS_PARMS*>(params);
    // Items other than length and position are answered with the mode.
    p->dwReturn = p->dwItem == MCI_STATUS_LENGTH ? length : p->dwItem == MCI_STATUS_POSITION ? position : mode;
    return 0;
  }
  LRESULT SendClip(UINT message, WPARAM, LPARAM) override {
    sent.push_back(message);
    return 0;
  }
  HWND CreateClipWindow(DWORD, const char*) override {
    ++windowsMade;
    return nullptr;
  }
};

TEST(MediaClipPlayer, NearTheEndIsLessThanAHundredLeft) {
  // The limit itself is outside: 5000 - 4901 leaves 99 and counts as near the end, 5000 - 4900
  // leaves 100 and does not. A failed status request gives 0 even at 4950.
  struct Case {
    DWORD_PTR length, position;
    MCIERROR error;
    int nearEnd;
  } cases[] = {{5000, 4950, 0, 1}, {5000, 4901, 0, 1}, {5000, 4900, 0, 0},
               {5000, 5000, 0, 1}, {5000, 4950, MCIERR_DEVICE_NOT_READY, 0}};
  for (const Case& c : cases) {
    FakePlayer p;
    p.OpenFake();
    p.length = c.length;
    p.position = c.position;
    p.statusError = c.error;
    EXPECT_EQ(p.IsNearEnd(), c.nearEnd) << c.length << " " << c.position;
  }
  FakePlayer closed;
  EXPECT_EQ(closed.IsNearEnd(), 0);
  EXPECT_TRUE(closed.sent.empty());
}

TEST(MediaClipPlayer, ModesAndRequestsOfAClosedPlayer) {
  FakePlayer p;
  EXPECT_EQ(p.Play(0, 1), 0);
  EXPECT_EQ(p.Pause(), 0);
  EXPECT_EQ(p.IsPlaying(), 0);
  EXPECT_EQ(p.SetPalette(nullptr), 1);
  EXPECT_TRUE(p.sent.empty());
  p.OpenFake();
  p.mode = MCI_MODE_PLAY;
  EXPECT_EQ(p.IsPlaying(), 1);
  EXPECT_EQ(p.IsPaused(), 0);
  p.mode = MCI_MODE_PAUSE;
  EXPECT_EQ(p.IsPaused(), 1);
  // Drops the status requests made by IsPlaying and IsPaused, so the checks below see only what
  // SetPalette and Play send.
  p.sent.clear();
  EXPECT_EQ(p.SetPalette(nullptr), 1);  // nothing is sent without a palette
  EXPECT_TRUE(p.sent.empty());
  EXPECT_EQ(p.Play(0, 1), 1);  // rewinds first
  EXPECT_EQ(p.sent, (std::vector<UINT>{MCI_SEEK, MCI_PLAY}));
}

TEST(MediaClipPlayer, OnlyPlainClipNamesAreOpened) {
  for (const char* name : {"c:\\x.avi", "..\\x.avi", "sub\\x.avi", "cdaudio", "con.avi", "x.wav"}) {
    FakePlayer p;
    EXPECT_EQ(p.OpenNamedClip(name, "C:\\data\\", 0), 0) << name;
    // The zero result alone proves little, since the fake makes no window and gives 0 for a good
    // name too. The count shows that a bad name is refused before a window is asked for.
    EXPECT_EQ(p.windowsMade, 0) << name;
  }
  FakePlayer p;
  EXPECT_EQ(p.OpenNamedClip("tour.avi", "C:\\data\\", 0), 0);  // the fake makes no window
  EXPECT_EQ(p.windowsMade, 1);
}

TEST(MediaClipPlayer, AMissingFileGivesZeroAndAnErrorText) {
  CWnd owner;
  ASSERT_TRUE(owner.CreateEx(0, AfxRegisterWndClass(0), "owner", WS_OVERLAPPEDWINDOW, 0, 0, 200, 100, nullptr,
                             nullptr));
  MediaClipPlayer p(&owner);
  std::string missing = std::string(TD_TEST_OUT) + "\\no_such_clip.avi";
  // MCIWNDF_NOERRORDLG keeps the MCI window from showing a message box, which would hold up the
  // test until somebody closed it.
  EXPECT_EQ(p.Open(missing.c_str(), WS_CHILD | MCIWNDF_NOERRORDLG), 0);
  EXPECT_EQ(p.IsOpen(), 0);
  owner.DestroyWindow();
}

// The generated clip through Wine's MCI AVI driver: open, length, source
// size, play, pause, seek, near the end.
TEST(MediaClipPlayer, TheSampleClipPlaysPausesSeeksAndReachesItsEnd) {
#ifndef TD_SAMPLE_CLIP
  GTEST_SKIP() << "no sample clip: the clip writer was not built";
#else
  CWnd owner;
  ASSERT_TRUE(owner.CreateEx(0, AfxRegisterWndClass(0), "owner", WS_OVERLAPPEDWINDOW, 0, 0, 300, 200, nullptr,
                             nullptr));
  MediaClipPlayer p(&owner);
  if (!p.Open(TD_SAMPLE_CLIP, WS_CHILD | WS_VISIBLE | MCIWNDF_NOERRORDLG | MCIWNDF_NOPLAYBAR)) {
    TextString error;
    p.GetErrorText(error);
    // GTEST_SKIP returns from the test, so the owner window has to be destroyed before it.
    owner.DestroyWindow();
    GTEST_SKIP() << "Wine's MCI AVI driver does not open the clip: " << error.Text();
  }
  EXPECT_TRUE(p.IsOpen());
  EXPECT_NE(p.GetDeviceId(), 0u);
  LONG w = 0, h = 0;
  EXPECT_EQ(p.GetSourceSize(&w, &h), 1);
  EXPECT_EQ(w, 160);
  EXPECT_EQ(h, 120);
  EXPECT_EQ(p.GetLength(), 800);  // 20 frames at 25 a second, in milliseconds
  EXPECT_EQ(p.Play(0, 1), 1);
  EXPECT_EQ(p.IsPlaying(), 1);
  EXPECT_EQ(p.Pause(), 1);
  EXPECT_EQ(p.IsPaused(), 1);
  EXPECT_EQ(p.Seek(0), 1);
  EXPECT_EQ(p.IsNearEnd(), 0);
  EXPECT_EQ(p.SeekToEnd(), 1);
  // Played through, the clip ends by itself at its end.
  EXPECT_EQ(p.Play(0, 1), 1);
  // The clip window needs its messages dispatched to get on with playing, so the wait pumps them.
  // It gives up after 10 seconds, and the unsigned subtraction stays right when the tick count
  // wraps round to zero.
  for (DWORD start = ::GetTickCount(); p.IsPlaying() && ::GetTickCount() - start < 10000;) {
    MSG msg;
    while (::PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) ::DispatchMessageA(&msg);
    ::Sleep(20);
  }
  EXPECT_EQ(p.IsPlaying(), 0);
  EXPECT_EQ(p.IsNearEnd(), 1);
  EXPECT_EQ(p.Close(1), 1);
  EXPECT_FALSE(p.IsOpen());
  owner.DestroyWindow();
#endif
}

TEST(VideoMode, ModeTextsAndListedModes) {
  EXPECT_EQ(VideoModeText("svga", 800, 600, 16), "svga 800x600x16");
  EXPECT_EQ(VideoModeText("", 640, 480, 8), " 640x480x8");
  // Entries end in a zero and the list in a second one, which the literal's own terminator
  // supplies. A mode counts as listed when an entry starts with it: "svga 800x600x16" matches the
  // entry ending in "fast", while a text longer than the entry does not.
  const char keys[] = "svga 800x600x16 fast\0svga 1024x768x32\0";
  struct Case {
    const char* mode;
    int listed;
  } cases[] = {{"svga 800x600x16", 1}, {"svga 1024x768x32", 1}, {"svga 1024x768x16", 0}, {"svga 800x600x1", 1},
               {"svga 800x600x16 fast more", 0}};
  for (const Case& c : cases) EXPECT_EQ(IsModeListed(keys, sizeof keys, c.mode), c.listed) << c.mode;
}

std::string LogPath() {
  char path[MAX_PATH] = "";
  ::GetModuleFileNameA(nullptr, path, MAX_PATH);
  std::string s = path;
  // Keeps the folder with its backslash. Without a backslash npos + 1 wraps to 0 and the bare log
  // name is left.
  return s.substr(0, s.find_last_of('\\') + 1) + "VIDSUP32.LOG";
}

int LoggedCalls() {
  std::ifstream f(LogPath());
  int n = 0;
  // The comparison adds 1 for a line that matches exactly. A log that does not exist gives no
  // lines and so 0.
  for (std::string line; std::getline(f, line);) n += line == "SetVideoMode 0";
  return n;
}

TEST(VideoMode, TheSupportLibraryIsCalledOnlyWhenTheModeIsNotListed) {
  // Counting starts from nothing, so a log left by an earlier run cannot add to the calls.
  std::remove(LogPath().c_str());
  ::WritePrivateProfileStringA("Video", "Display", "vga", "TDVIDEO.INI");
  const char* section = "Taxdesk Video Modes";
  ::WriteProfileStringA(section, nullptr, nullptr);  // no modes listed
  EXPECT_EQ(CheckVideoMode(), 1);
  EXPECT_EQ(LoggedCalls(), 1);

  HDC dc = ::GetDC(nullptr);
  // Builds the text of the screen's present mode, so that once it is written to the section
  // CheckVideoMode finds it, returns 0 and leaves the call count at 1.
  std::string mode = VideoModeText("vga", ::GetDeviceCaps(dc, HORZRES), ::GetDeviceCaps(dc, VERTRES),
                                   ::GetDeviceCaps(dc, BITSPIXEL));
  ::ReleaseDC(nullptr, dc);
  ::WriteProfileStringA(section, mode.c_str(), "1");
  EXPECT_EQ(CheckVideoMode(), 0);
  EXPECT_EQ(LoggedCalls(), 1);

  ::WriteProfileStringA(section, nullptr, nullptr);
  ::WriteProfileStringA(section, "vga 1x1x1", "1");
  // The only listed mode is now 1x1x1, which is not the screen's, so the library is called again
  // and the count goes to 2.
  EXPECT_EQ(CheckVideoMode(), 1);
  EXPECT_EQ(LoggedCalls(), 2);
  ::WriteProfileStringA(section, nullptr, nullptr);
  ::WritePrivateProfileStringA("Video", nullptr, nullptr, "TDVIDEO.INI");
}

}  // namespace

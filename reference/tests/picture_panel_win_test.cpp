// The picture panel under Wine: its frame and layout from the template, the
// picture or the default one, and Play, Pause, Stop, seeking and the clip's
// notifications over a player that answers as the MCI window would.
#include <windows.h>
#include <vfw.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "framework/Afx.h"
#include "framework/App.h"
#include "reference/MediaClipPlayer.h"
#include "reference/PicturePanel.h"

// Drives a PicturePanel in real windows while a FakePlayer stands for the clip's device. A test
// sets the fake's mode, position or length, sends the notification the clip window would send, and
// reads the outcome from button states, child rectangles and pixels of the frame bitmap. The
// fixture builds a main window and a panel over the test output folder, where OpenTour puts a clip
// file and a red picture. Further tests cover the picture window and hold panels on screen for a
// screenshot tool.
CWinApp theApp("taxdesk");

namespace {

class Environment : public ::testing::Environment {
 public:
  void SetUp() override { AfxWinInit(::GetModuleHandleA(nullptr), nullptr, ::GetCommandLineA(), SW_SHOW); }
};
const auto* const kEnvironment = ::testing::AddGlobalTestEnvironment(new Environment);

std::string Folder() { return std::string(TD_TEST_OUT) + "\\"; }

// A 24-bit picture of one colour.
void WritePicture(const std::string& path, int w, int h, COLORREF colour) {
  // Bitmap rows are padded to a multiple of four bytes: a width of 41 needs 123 bytes and gets
  // (123 + 3) & ~3 = 124, while 40 needs 120 and gets no padding.
  const int stride = (w * 3 + 3) & ~3;
  std::vector<uint8_t> pixels(size_t(stride) * h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      uint8_t* p = &pixels[size_t(y) * stride + x * 3];
      // A 24-bit bitmap stores each pixel as blue, green, red, the reverse of the order in RGB().
      p[0] = GetBValue(colour), p[1] = GetGValue(colour), p[2] = GetRValue(colour);
    }
  BITMAPFILEHEADER file = {};
  BITMAPINFOHEADER info = {};
  info.biSize = sizeof info;
  info.biWidth = w;
  // A positive height means the rows are stored from the bottom up. With a single colour the order
  // makes no difference.
  info.biHeight = h;
  info.biPlanes = 1;
  info.biBitCount = 24;
  info.biSizeImage = DWORD(pixels.size());
  file.bfType = 0x4D42;
  // The pixels follow directly on the two headers of 14 and 40 bytes, so they start at 54. A 40 by
  // 30 picture has 3600 bytes of pixels and a file size of 3654.
  file.bfOffBits = sizeof file + sizeof info;
  file.bfSize = DWORD(file.bfOffBits + pixels.size());
  std::ofstream f(path, std::ios::binary);
  f.write(reinterpret_cast<const char*>(&file), sizeof file);
  f.write(reinterpret_cast<const char*>(&info), sizeof info);
  f.write(reinterpret_cast<const char*>(pixels.data()), std::streamsize(pixels.size()));
}

// Answers as the clip window and its device would, keeping the mode.
class FakePlayer : public MediaClipPlayer {
 public:
  explicit FakePlayer(CWnd* owner) : MediaClipPlayer(owner), owner_(owner) {}
  DWORD_PTR length = 5000, position = 0, mode = MCI_MODE_STOP;
  // Starts at -1 because 0 is a valid place to seek to, so a seek to the start can be told from no
  // seek at all.
  LONG lastSeek = -1;
  int plays = 0, stops = 0, pauses = 0;
  bool failPause = false;

 protected:
  MCIERROR SendDevice(UINT message, DWORD_PTR, DWORD_PTR params) override {
    // A stop may come through the device or through the clip window. Both routes add to the same
    // counter, so the tests do not depend on which one the panel uses.
    if (message == MCI_STOP) ++stops, mode = MCI_MODE_STOP;
    if (message != MCI_STATUS) return 0;
    auto* p = reinterpret_cast<MCI_STATUS_PARMS*>(params);
    p->dwReturn = p->dwItem == MCI_STATUS_LENGTH ? length : p->dwItem == MCI_STATUS_POSITION ? position : mode;
    return 0;
  }
  LRESULT SendClip(UINT message, WPARAM, LPARAM lParam) override {
    switch (message) {
      case MCIWNDM_GETDEVICEID: return 7;
      case MCIWNDM_GETLENGTH: return LRESULT(length);
      // This is the clip's own size of 100 by 50, which the panel is expected to give the clip
      // window in place of the -S size.
      case MCIWNDM_GET_SOURCE: *reinterpret_cast<RECT*>(lParam) = RECT{0, 0, 100, 50}; return 0;
      case MCI_PLAY: ++plays, mode = MCI_MODE_PLAY; return 0;
      case MCI_PAUSE:
        // A failing pause leaves the mode and the count alone, as if the device had gone on
        // playing.
        if (failPause) return 1;
        ++pauses, mode = MCI_MODE_PAUSE;
        return 0;
      case MCI_STOP: ++stops, mode = MCI_MODE_STOP; return 0;
      case MCI_SEEK: lastSeek = LONG(lParam); return 0;
      default: return 0;
    }
  }
  HWND CreateClipWindow(DWORD, const char*) override {
    // A real child window, made hidden and 10 by 10, so the tests can see that the panel moves,
    // sizes and shows it.
    return ::CreateWindowExA(0, "STATIC", "", WS_CHILD, 0, 0, 10, 10, owner_->m_hWnd, nullptr,
                             ::GetModuleHandleA(nullptr), nullptr);
  }

 private:
  CWnd* owner_;
};

class TestPanel : public PicturePanel {
 public:
  explicit TestPanel(CWnd* owner) : PicturePanel(owner) {}
  FakePlayer* fake = nullptr;
  int reports = 0;

 protected:
  // Keeps a pointer to the player the panel asked for, so a test can change its answers and read
  // its counters.
  MediaClipPlayer* MakePlayer() override { return fake = new FakePlayer(this); }
  void ReportError() override { ++reports; }
};

class PicturePanelTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(main_.CreateEx(0, AfxRegisterWndClass(0), "main", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 600, 400,
                               nullptr, 0));
    panel_ = new TestPanel(&main_);
    panel_->SetDataFolder(Folder());
    ASSERT_EQ(panel_->CreatePanel(10, 10, WS_VISIBLE, 0xFFFF), kStatusOk);
    // The panel has asked for its player by the end of CreatePanel, so tests can set up the fake
    // before the first Play.
    ASSERT_NE(panel_->fake, nullptr);
  }
  void TearDown() override {
    // The panel goes first, while its parent window still exists. Destroying main_ would also
    // destroy the child windows under it.
    delete panel_;
    main_.DestroyWindow();
    // A tour or still picture left in the folder could be picked up by a later test or run.
    for (const char* f : {"tour.avi", "tour.BMP", "still.BMP"}) std::remove((Folder() + f).c_str());
  }
  bool Enabled(UINT id) { return ::IsWindowEnabled(panel_->GetButton(id)) != 0; }
  // Looks at the window's own style bit. IsWindowVisible would also give false for a shown button
  // whenever a parent is hidden.
  bool Visible(HWND w) { return (::GetWindowLongA(w, GWL_STYLE) & WS_VISIBLE) != 0; }
  COLORREF FramePixel(int x, int y) {
    HDC dc = ::CreateCompatibleDC(nullptr);
    // The old bitmap is selected back before the context is deleted, which leaves the frame bitmap
    // free for the panel to select again.
    HGDIOBJ old = ::SelectObject(dc, panel_->GetFrameBitmap());
    COLORREF c = ::GetPixel(dc, x, y);
    ::SelectObject(dc, old);
    ::DeleteDC(dc);
    return c;
  }
  RECT ChildRect(HWND w) {
    // The rectangle comes in screen coordinates, and both its corners are mapped into the panel's
    // client area, where the layout is expressed.
    RECT r;
    ::GetWindowRect(w, &r);
    ::MapWindowPoints(nullptr, panel_->m_hWnd, reinterpret_cast<POINT*>(&r), 2);
    return r;
  }
  // A clip file and its picture in the data folder, then the clip's picture.
  void OpenTour(const char* text = "-S 200,80 tour.avi") {
    // The file holds only a word and could not be played. That is enough here, because the fake
    // never reads it.
    std::ofstream(Folder() + "tour.avi") << "clip";
    WritePicture(Folder() + "tour.BMP", 40, 30, RGB(255, 0, 0));
    ASSERT_EQ(panel_->SetClip(text), kStatusOk);
    ASSERT_EQ(panel_->ShowPicture(0), kStatusOk);
  }

  CWnd main_;
  TestPanel* panel_ = nullptr;
};

TEST_F(PicturePanelTest, TheTemplateGivesTheButtonsTheSliderAndTheFramesBorder) {
  EXPECT_FALSE(Visible(panel_->m_hWnd)) << "hidden until a clip is set";
  EXPECT_EQ(panel_->GetPictureOrigin().x, 4);
  EXPECT_EQ(panel_->GetPictureOrigin().y, 4);
  for (UINT id = 1000; id <= 1009; ++id) EXPECT_NE(panel_->GetButton(id), nullptr) << id;
  ASSERT_NE(panel_->GetSlider(), nullptr);
  EXPECT_FALSE(Visible(panel_->GetSlider()));
  EXPECT_EQ(panel_->GetSliderRange(), 1000);
  // The last argument of CreatePanel comes back as the slider's control id, which is how two
  // panels in one window can have different ones.
  EXPECT_EQ(::GetDlgCtrlID(panel_->GetSlider()), 0xFFFF);
}

TEST_F(PicturePanelTest, SetClipFramesThePictureAndLaysOutTheFoot) {
  // The frame is 8 larger than the clip each way, 4 on each side, so 200 by 80 gives 208 by 88. A
  // text without -S falls back to 428 by 120, and the list button shows only in the case with -X.
  struct Case {
    const char* text;
    int frameWidth, frameHeight;
    bool listShown;
  } cases[] = {
      {"tour.avi", 428 + 8, 120 + 8, false},
      {"-S 200,80 tour.avi", 208, 88, false},
      {"-S 300,100 -X guide:tour tour.avi", 308, 108, true},
  };
  for (const Case& c : cases) {
    ASSERT_EQ(panel_->SetClip(c.text), kStatusOk) << c.text;
    EXPECT_EQ(panel_->GetFrameSize().cx, c.frameWidth) << c.text;
    EXPECT_EQ(panel_->GetFrameSize().cy, c.frameHeight) << c.text;
    RECT client;
    ::GetClientRect(panel_->m_hWnd, &client);
    EXPECT_EQ(client.right, c.frameWidth) << c.text;
    EXPECT_EQ(client.bottom, c.frameHeight + 22) << c.text << ": the frame over the buttons' row";
    EXPECT_TRUE(Visible(panel_->m_hWnd));
    for (UINT id : {kPanelPlay, kPanelPause, kPanelStop}) {
      EXPECT_EQ(ChildRect(panel_->GetButton(id)).top, c.frameHeight) << c.text << " " << id;
      EXPECT_FALSE(Enabled(id)) << c.text << " " << id;
    }
    EXPECT_EQ(ChildRect(panel_->GetButton(kPanelPause)).left, 64);
    HWND list = panel_->GetButton(kPanelList);
    EXPECT_EQ(Visible(list), c.listShown) << c.text;
    // The slider fills the row from 196 to the list button, or to the frame's right edge when that
    // button is hidden.
    RECT slider = ChildRect(panel_->GetSlider());
    EXPECT_EQ(slider.left, 196) << c.text;
    EXPECT_EQ(slider.top, c.frameHeight) << c.text;
    EXPECT_EQ(slider.right, c.listShown ? ChildRect(list).left : c.frameWidth) << c.text;
    if (c.listShown) {
      EXPECT_EQ(ChildRect(list).right, c.frameWidth) << c.text;
    }
    EXPECT_FALSE(::IsWindowEnabled(panel_->GetSlider())) << c.text;
    // The frame's pieces: the left edge's outer line, the edge, the centre.
    EXPECT_EQ(FramePixel(0, c.frameHeight / 2), RGB(255, 255, 255)) << c.text;
    EXPECT_EQ(FramePixel(1, c.frameHeight / 2), RGB(16, 57, 148)) << c.text;
    EXPECT_EQ(FramePixel(c.frameWidth / 2, 1), RGB(16, 57, 148)) << c.text;
    // Six pixels in from the corner lies inside the 4-pixel border, and no picture has been drawn
    // yet, so the centre's own colour shows.
    EXPECT_EQ(FramePixel(c.frameWidth - 6, c.frameHeight - 6), RGB(255, 247, 222)) << c.text;
  }
}

TEST_F(PicturePanelTest, ClipTextsThatCannotBeShownAreRefused) {
  // An absent text or one as short as "a.av" gives 3, while a text whose options cannot be parsed
  // gives 10250.
  struct Case {
    const char* text;
    StatusCode status;
  } cases[] = {{"", 3}, {"a.av", 3}, {nullptr, 3}, {"-S 10 tour.avi", 10250}, {"-M tour tour.avi", 10250}};
  for (const Case& c : cases) EXPECT_EQ(panel_->SetClip(c.text), c.status) << (c.text ? c.text : "(null)");
  EXPECT_EQ(panel_->GetClip(), nullptr);
}

TEST_F(PicturePanelTest, AClipWithoutItsPictureShowsTheDefaultAndCannotPlay) {
  ASSERT_EQ(panel_->SetClip("-S 300,110 nothere.avi"), kStatusOk);
  EXPECT_EQ(panel_->GetClipFileName(), Folder() + "nothere.avi");
  // With no picture beside the clip's name, ShowPicture draws the default one and still returns
  // kStatusOk. It also clears the file name that SetClip had stored, and Play stays disabled.
  ASSERT_EQ(panel_->ShowPicture(0), kStatusOk);
  EXPECT_TRUE(panel_->IsShown());
  EXPECT_EQ(panel_->GetClipFileName(), "") << "the clip's name goes with its picture";
  EXPECT_FALSE(Enabled(kPanelPlay));
  EXPECT_FALSE(Enabled(kPanelPause));
  EXPECT_FALSE(Enabled(kPanelStop));
  // The default picture's navy border at the picture origin.
  EXPECT_EQ(FramePixel(4, 4), RGB(16, 57, 148));
}

TEST_F(PicturePanelTest, AClipsPictureIsFramedAndPlayIsOffered) {
  OpenTour();
  EXPECT_EQ(panel_->GetClipFileName(), Folder() + "tour.avi");
  EXPECT_TRUE(Enabled(kPanelPlay));
  EXPECT_FALSE(Enabled(kPanelStop));
  EXPECT_EQ(FramePixel(4, 4), RGB(255, 0, 0));
  // A 40 by 30 picture placed at (4, 4) ends at (43, 33), so this is its last pixel and (44, 34)
  // is the first one outside.
  EXPECT_EQ(FramePixel(43, 33), RGB(255, 0, 0));
  EXPECT_NE(FramePixel(44, 34), RGB(255, 0, 0)) << "the picture keeps its size";
}

TEST_F(PicturePanelTest, AStillPictureIsShownWithoutTheClipControls) {
  WritePicture(Folder() + "still.BMP", 60, 40, RGB(0, 0, 255));
  // The file was written as still.BMP. Windows file names ignore case, so the lower-case name
  // finds it.
  ASSERT_EQ(panel_->Load("still.bmp"), kStatusOk);
  EXPECT_TRUE(Visible(panel_->m_hWnd));
  EXPECT_EQ(FramePixel(10, 10), RGB(0, 0, 255));
  // Framed at its own size, the panel no taller than the frame.
  EXPECT_EQ(panel_->GetFrameSize().cx, 60 + 8);
  EXPECT_EQ(panel_->GetFrameSize().cy, 40 + 8);
  RECT client;
  ::GetClientRect(panel_->m_hWnd, &client);
  EXPECT_EQ(client.right, 68);
  EXPECT_EQ(client.bottom, 48);
  // The last pixel of the 60 by 40 picture, at 4 + 59 and 4 + 39.
  EXPECT_EQ(FramePixel(63, 43), RGB(0, 0, 255));
  for (UINT id : {kPanelPlay, kPanelPause, kPanelStop}) EXPECT_FALSE(Visible(panel_->GetButton(id))) << id;
  EXPECT_FALSE(Visible(panel_->GetSlider()));
  // The Play button is hidden for a still picture, so its key is not taken either.
  EXPECT_EQ(panel_->OnKey('p'), 0);
  // A name that is not a plain name inside the data folder shows the default.
  ASSERT_EQ(panel_->Load("..\\still.bmp"), kStatusOk);
  EXPECT_EQ(panel_->GetClipFileName(), "");
  EXPECT_EQ(FramePixel(4, 4), RGB(16, 57, 148));
}

TEST_F(PicturePanelTest, PlayOpensTheClipOverThePictureAndTheEndStopsIt) {
  OpenTour();
  panel_->Play();
  FakePlayer* fake = panel_->fake;
  EXPECT_TRUE(panel_->IsOpened());
  EXPECT_EQ(fake->plays, 1);
  EXPECT_EQ(panel_->reports, 0);
  EXPECT_FALSE(panel_->IsHeld());
  EXPECT_FALSE(Enabled(kPanelPlay));
  EXPECT_TRUE(Enabled(kPanelPause));
  EXPECT_TRUE(Enabled(kPanelStop));
  EXPECT_TRUE(::IsWindowEnabled(panel_->GetSlider()));
  RECT clip = ChildRect(fake->GetClipWindow());
  EXPECT_EQ(clip.left, 4);
  EXPECT_EQ(clip.top, 4);
  EXPECT_EQ(clip.right - clip.left, 100) << "the clip's own size";
  EXPECT_TRUE(::IsWindowVisible(fake->GetClipWindow()));

  // Positions move the slider in proportion.
  panel_->SendMessage(MCIWNDM_NOTIFYPOS, 0, 2500);
  // 2500 of 5000 is half the clip, which is 500 on the slider's range of 1000.
  EXPECT_EQ(::GetScrollPos(panel_->GetSlider(), SB_CTL), 500);

  // The clip stops at its end by itself: the buttons return to stopped.
  fake->mode = MCI_MODE_STOP;
  // Only 50 of 5000 are left, under the limit of 100 for being near the end, so the stop that
  // follows is taken as the clip's end.
  fake->position = 4950;
  // Opening and playing may already have sent stops, so the check compares with the count at this
  // point and not with a fixed number.
  const int stops = fake->stops;
  panel_->SendMessage(MCIWNDM_NOTIFYMODE, 0, MCI_MODE_STOP);
  EXPECT_GT(fake->stops, stops);
  EXPECT_TRUE(Enabled(kPanelPlay));
  EXPECT_FALSE(Enabled(kPanelPause));
  EXPECT_FALSE(Enabled(kPanelStop));
  EXPECT_TRUE(panel_->IsHeld());
  EXPECT_EQ(::GetScrollPos(panel_->GetSlider(), SB_CTL), 0);
}

TEST_F(PicturePanelTest, AClipThePreparerPausedIsNotStoppedAgainAtItsEnd) {
  OpenTour();
  panel_->Play();
  FakePlayer* fake = panel_->fake;
  panel_->Pause();
  EXPECT_EQ(fake->pauses, 1);
  EXPECT_TRUE(panel_->IsHeld());
  EXPECT_TRUE(Enabled(kPanelPlay));
  EXPECT_FALSE(Enabled(kPanelPause));
  EXPECT_TRUE(Enabled(kPanelStop));
  fake->mode = MCI_MODE_STOP;
  // With 10 left the clip is near its end, as in the test before. The difference is that the panel
  // is held by the pause, so the same notification must send no stop and leave the Stop button
  // enabled.
  fake->position = 4990;
  const int stops = fake->stops;
  panel_->SendMessage(MCIWNDM_NOTIFYMODE, 0, MCI_MODE_STOP);
  EXPECT_EQ(fake->stops, stops);
  EXPECT_TRUE(Enabled(kPanelStop)) << "still paused";

  // A pause that fails is reported and the buttons stay as when playing.
  panel_->Play();
  fake->failPause = true;
  panel_->Pause();
  EXPECT_EQ(panel_->reports, 1);
  EXPECT_FALSE(Enabled(kPanelPlay));
  EXPECT_TRUE(Enabled(kPanelPause));
  EXPECT_TRUE(panel_->IsHeld());
}

TEST_F(PicturePanelTest, SeekingMapsTheSliderOntoTheClipAndStopsAtItsLastFrame) {
  OpenTour();
  panel_->Play();
  FakePlayer* fake = panel_->fake;
  struct Case {
    int position;
    LONG frame;
  } cases[] = {{0, 0}, {500, 2500}, {999, 4995}, {1000, 4999}, {5000, 4999}};
  for (const Case& c : cases) {
    EXPECT_EQ(panel_->Seek(c.position), kStatusOk) << c.position;
    EXPECT_EQ(fake->lastSeek, c.frame) << c.position;
    EXPECT_TRUE(panel_->IsHeld());
  }
  // Five seeks give one pause, because the later ones find the clip already paused.
  EXPECT_EQ(fake->pauses, 1) << "the first seek pauses the playing clip";
}

TEST_F(PicturePanelTest, SeekingAClipOfNoLengthFailsWithoutDividingByIt) {
  OpenTour();
  // Set before Play, so the panel meets the zero length both while opening the clip and while
  // seeking.
  panel_->fake->length = 0;
  panel_->Play();
  EXPECT_EQ(panel_->Seek(500), 10250);
  panel_->SendMessage(MCIWNDM_NOTIFYPOS, 0, 100);
  EXPECT_EQ(::GetScrollPos(panel_->GetSlider(), SB_CTL), 0);
}

TEST_F(PicturePanelTest, MnemonicsPressOnlyButtonsThatCanBePressed) {
  // The -X option brings up the list button, so m has something to press. The keys o and u are
  // refused while the clip is stopped, when Stop and Pause are disabled.
  OpenTour("-S 200,80 -X guide:tour tour.avi");
  struct Case {
    UINT key;
    int taken;
  } cases[] = {{'p', 1}, {'P', 1}, {'o', 0}, {'u', 0}, {'m', 1}, {'x', 0}, {'1', 0}};
  for (const Case& c : cases) EXPECT_EQ(panel_->OnKey(c.key), c.taken) << char(c.key);
  // OnKey only posts the command, so p did not start the clip during the loop and the later keys
  // still met a stopped panel. Dispatching the posted messages is what runs Play.
  MSG msg;
  while (::PeekMessageA(&msg, panel_->m_hWnd, WM_COMMAND, WM_COMMAND, PM_REMOVE)) ::DispatchMessageA(&msg);
  EXPECT_TRUE(panel_->IsOpened()) << "the posted Play ran";
}

TEST_F(PicturePanelTest, CloseHidesThePanelAndEndsTheClip) {
  OpenTour();
  panel_->Play();
  panel_->Close();
  EXPECT_FALSE(panel_->IsShown());
  EXPECT_FALSE(panel_->IsOpened());
  EXPECT_FALSE(Visible(panel_->m_hWnd));
  EXPECT_FALSE(Visible(panel_->GetSlider()));
  EXPECT_EQ(panel_->GetClipFileName(), "");
  // Close ends the clip but keeps the player object, so the pointer in fake can still be used
  // here.
  EXPECT_FALSE(panel_->fake->IsOpen());
  panel_->Close();  // a second close does nothing
}

PicturePanelHost* MakeTestPanel() {
  auto* panel = new PicturePanel(nullptr);
  panel->SetDataFolder(Folder());
  return panel;
}

TEST_F(PicturePanelTest, ThePictureWindowFitsRoundALinksPictureAtItsSize) {
  WritePicture(Folder() + "still.BMP", 300, 250, RGB(0, 128, 0));
  // The dialog gets its panel from this maker, so it has to be set before the dialog is created.
  // It is set back to null at the end, so that later tests do not get this panel.
  SetPicturePanelMaker(&MakeTestPanel);
  // The size asked for is 140 by 120, smaller than the 300 by 250 picture, so the window has to
  // grow to hold it.
  PictureDialog* dialog = new PictureDialog(kDialogPicture, &main_, "still.bmp", nullptr, 100, 100, 140, 120);
  BaseDialog* holder = nullptr;
  ASSERT_TRUE(dialog->CreateModeless(&holder, &main_));
  HWND panel = dialog->GetPanel()->Handle();
  RECT p, client;
  ::GetWindowRect(panel, &p);
  ::MapWindowPoints(nullptr, dialog->m_hWnd, reinterpret_cast<POINT*>(&p), 2);
  // The picture's 300 by 250 with the frame's 4 on each side gives 308 by 258.
  EXPECT_EQ(p.right - p.left, 308);
  EXPECT_EQ(p.bottom - p.top, 258);
  EXPECT_TRUE(::IsWindowVisible(panel));
  ::GetClientRect(dialog->m_hWnd, &client);
  EXPECT_EQ(client.bottom, 5 * 7 + p.bottom + 8) << "the window holds the whole picture";
  EXPECT_GT(client.right, p.right);
  dialog->DestroyWindow();  // deletes itself and the panel
  SetPicturePanelMaker(nullptr);
}

#ifdef TD_PICTURES_DIR
// The panel showing the 1120 page-1 picture a link names, and beside it one
// with a clip's buttons and slider over the default picture.
TEST(Screenshot, HoldsTwoPicturePanels) {
  // The two variables name files used as signals: the test creates the first once its windows are
  // up, then keeps them on screen until the second appears.
  const char* ready = getenv("TD_SCREENSHOT_READY");
  const char* done = getenv("TD_SCREENSHOT_DONE");
  if (ready == nullptr || done == nullptr) GTEST_SKIP() << "only for tools: framework/tests/screenshot.sh";
  CWnd main;
  ASSERT_TRUE(main.CreateEx(0, AfxRegisterWndClass(0, nullptr, reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1)),
                            "Picture panels", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 10, 10, 700, 470, nullptr, 0));
  // TD_PICTURE_SHOT=dialog: the picture window a link opens, at the link.
  const char* shot = getenv("TD_PICTURE_SHOT");
  if (shot != nullptr && std::string(shot) == "dialog") {
    SetPicturePanelMaker([]() -> PicturePanelHost* {
      auto* panel = new PicturePanel(nullptr);
      panel->SetDataFolder(std::string(TD_PICTURES_DIR) + "\\");
      return panel;
    });
    auto* dialog = new PictureDialog(kDialogPicture, &main, "f1120p1.bmp", nullptr, 40, 40, 80, 60);
    BaseDialog* holder = nullptr;
    ASSERT_TRUE(dialog->CreateModeless(&holder, &main));
    HANDLE h = CreateFileA(ready, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    CloseHandle(h);
    MSG msg;
    // Messages are dispatched while waiting so that the windows go on painting, and the sleep
    // keeps the loop from taking a whole processor.
    while (GetFileAttributesA(done) == INVALID_FILE_ATTRIBUTES) {
      while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&msg);
      Sleep(50);
    }
    if (holder != nullptr) holder->DestroyWindow();
    main.DestroyWindow();
    return;
  }
  PicturePanel still(&main), clip(&main);
  still.SetDataFolder(std::string(TD_PICTURES_DIR) + "\\");
  clip.SetDataFolder(std::string(TD_PICTURES_DIR) + "\\");
  ASSERT_EQ(still.CreatePanel(10, 10, WS_VISIBLE, 0xFFFF), kStatusOk);
  // Given another slider id than the first panel, as both panels share one parent window.
  ASSERT_EQ(clip.CreatePanel(350, 10, WS_VISIBLE, 0xFFFE), kStatusOk);
  ASSERT_EQ(still.Load("f1120p1.bmp"), kStatusOk);
  ASSERT_EQ(clip.SetClip("-S 300,100 -X guide:tour tour.avi"), kStatusOk);
  ASSERT_EQ(clip.ShowPicture(0), kStatusOk);
  // RDW_UPDATENOW with RDW_ALLCHILDREN paints both panels before the call returns, so the ready
  // file does not appear ahead of the picture.
  main.RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
  HANDLE h = CreateFileA(ready, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  ASSERT_NE(h, INVALID_HANDLE_VALUE);
  CloseHandle(h);
  MSG msg;
  for (;;) {
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
      TranslateMessage(&msg);
      DispatchMessageA(&msg);
    }
    if (GetFileAttributesA(done) != INVALID_FILE_ATTRIBUTES) break;
    Sleep(50);
  }
  main.DestroyWindow();
}
#endif

}  // namespace

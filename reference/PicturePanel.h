#pragma once
// Win32 only. The picture panel: a framed still picture with Play, Pause and
// Stop buttons, a list button and a position slider, over whose picture a
// media clip plays in its MCI window. Its controls come from dialog template
// 25701 (the picture area's x and y are the frame's border), the slider's
// range and steps from RCDATA 25701; the frame's pieces are bitmap 25707 and
// the picture a clip without one shows is bitmap 25706.
//
// The clip is named by its option text (MediaClipSpec). The clip file is the
// data folder and the text's -M name or its file name; the picture file is
// the clip file with its last three characters replaced by "BMP". The frame
// is composed in a device bitmap, so pictures of any colour depth show.
#include <windows.h>

#include <cstdint>
#include <memory>
#include <string>

#include "foundation/Status.h"
#include "framework/Wnd.h"
#include "reference/MediaClipSpec.h"
#include "reference/PictureDialog.h"

class ButtonElement;
class MediaClipPlayer;

enum : uint16_t {
  kPicturePanelTemplate = 25701,
  kPicturePanelDefaultPicture = 25706,
  kPicturePanelFrameParts = 25707,
  kPicturePanelPrompt = 25703,
  kPicturePanelCaption = 25821,
};

enum : UINT {
  kPanelPlay = 1000,
  kPanelStop = 1001,
  kPanelPause = 1002,
  kPanelChoice0 = 1003,
  kPanelList = 1006,
};

class PicturePanel : public CWnd, public PicturePanelHost {
 public:
  explicit PicturePanel(CWnd* owner);
  ~PicturePanel() override;
  PicturePanel(const PicturePanel&) = delete;
  PicturePanel& operator=(const PicturePanel&) = delete;

  // A hidden window of 446 x 160 at (x, y), the owner its parent, laid out
  // from the template: 3 when it cannot be made, else the layout's status.
  StatusCode CreatePanel(int x, int y, DWORD style, UINT id);
  // Takes a clip's option text: 3 for one of four characters or fewer, 10250
  // when it does not parse or the picture cannot be framed.
  StatusCode SetClip(const char* optionText);
  // Hides a shown picture and ends its clip.
  void Close();
  void Play();
  void Stop();
  void Pause();
  void ShowChoice(int choice);
  // Seeks to slider position p: 10250 when the clip cannot seek.
  StatusCode Seek(int position);
  // Frames the clip's picture (the default one when it cannot be read),
  // blended in over five steps with dissolve: 10250 when neither reads.
  StatusCode ShowPicture(int dissolve);

  // The picture window's interface. Load shows a plain picture file name
  // inside the data folder framed at the picture's own size, without the
  // clip's controls; a clip's name (".avi") it takes as the option text.
  BOOL Create(CWnd* parent, int x, int y, DWORD style, UINT id) override;
  HWND Handle() const override { return m_hWnd; }
  StatusCode Load(const char* fileName) override;
  int OnKey(UINT key) override;

  void SetDataFolder(const std::string& folder) { dataFolder_ = folder; }
  int IsOpened() const { return opened_; }
  int IsShown() const { return shown_; }
  int IsHeld() const { return held_; }
  // Empty when the picture fell back to the default one.
  const std::string& GetClipFileName() const { return clipFile_; }
  POINT GetPictureOrigin() const { return origin_; }
  SIZE GetFrameSize() const { return frameSize_; }
  HBITMAP GetFrameBitmap() const { return frame_; }
  HWND GetButton(UINT id) const;
  HWND GetSlider() const { return slider_; }
  int GetSliderRange() const { return sliderMax_ - sliderMin_; }
  MediaClipPlayer* GetPlayer() const { return player_.get(); }
  const MediaClipSpec* GetClip() const { return clip_.get(); }

 protected:
  // Builds the controls from template 25701 inside the rectangle.
  virtual StatusCode LayoutTemplate(const RECT& rect);
  // The player of the panel's clips; tests give their own.
  virtual MediaClipPlayer* MakePlayer();
  // The list button's command: nothing here (the workspace's panel opens the
  // list of the -X name).
  virtual void OnListButton() {}
  // The error report of a failed clip request (the player's error text in a
  // message box); tests count them.
  virtual void ReportError();

  afx_msg void OnPaint();
  afx_msg BOOL OnEraseBkgnd(CDC* dc);
  afx_msg void OnSetFocus(CWnd* old);
  afx_msg void OnHScroll(UINT code, UINT position, CScrollBar* bar);
  afx_msg void OnPlay();
  afx_msg void OnStop();
  afx_msg void OnPause();
  afx_msg void OnChoice(UINT id);
  afx_msg void OnList();
  afx_msg LRESULT OnClipMode(WPARAM, LPARAM mode);
  afx_msg LRESULT OnClipPosition(WPARAM, LPARAM position);
  DECLARE_MESSAGE_MAP()

 private:
  StatusCode Layout();
  StatusCode BuildFrame(int width, int height);
  StatusCode OpenClip();
  void Refresh();
  void RebuildClipFileName();
  void SetButtonState(UINT id, BOOL enabled);
  void FocusButton(UINT id);
  int IsUsable(UINT id) const;
  void SetSliderPosition(int position);

  CWnd* owner_;
  int opened_ = 0, shown_ = 0, held_ = 0;
  POINT origin_ = {0, 0};
  LONG clipLength_ = 0;
  HWND buttons_[10] = {};  // ids 1000-1009
  ButtonElement* elements_[10] = {};
  HWND slider_ = nullptr;
  int sliderMin_ = 0, sliderMax_ = 0, sliderLine_ = 1, sliderPage_ = 1;
  std::unique_ptr<MediaClipSpec> clip_;
  std::string clipFile_;
  std::string dataFolder_;
  std::unique_ptr<MediaClipPlayer> player_;
  HBITMAP frame_ = nullptr;
  SIZE frameSize_ = {0, 0};
};

// The maker the program registers for the picture window: a panel over the
// program folder's pictures.
PicturePanelHost* MakeProgramPicturePanel();

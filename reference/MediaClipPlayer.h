#pragma once
// Win32 only. One video clip in an MCI window (MCIWndCreate) driven through
// the window's messages and mciSendCommand; each request answers 1 (done)
// or 0 (not done) and errors are never shown here (GetErrorText gives the
// last one). The player is open while it has a device and a clip window.
//
// CheckVideoMode compares the screen's mode with the modes the profile
// lists and, when it is not listed, lets the video support library adjust
// the display through its one export.
#include <windows.h>
#include <mmsystem.h>

#include <cstdint>
#include <string>

#include "foundation/TextString.h"

class CWnd;
class CPalette;
class DllModule;
class CObject;

class MediaClipPlayer {
public:
  explicit MediaClipPlayer(CWnd* owner);
  virtual ~MediaClipPlayer();
  MediaClipPlayer(const MediaClipPlayer&) = delete;
  MediaClipPlayer& operator=(const MediaClipPlayer&) = delete;

  int Open(const char* file, DWORD style);
  // A clip named by an option or link text: only a plain ".avi" name, opened
  // inside the data folder (which ends with a backslash); anything else 0.
  int OpenNamedClip(const char* name, const std::string& dataFolder, DWORD style);
  int Close(int destroy);
  int Play(int ignored, int rewind);
  int Stop(int throughWindow);
  int Pause();
  int Seek(LONG position);
  LONG GetLength();
  int Cue();
  int SeekToStart();
  int SeekToEnd();
  int SetVolume(LONG volume);
  int SetPalette(HPALETTE palette);
  int RealizePalette(int background);
  int IsPlaying();
  int IsPaused();
  int IsNearEnd();
  int GetSourceSize(LONG* width, LONG* height);
  LONG GetErrorText(TextString& out);
  UINT GetDeviceId() const { return device_; }
  HWND GetClipWindow() const { return clip_; }
  int IsOpen() const { return device_ != 0 && clip_ != nullptr; }
  // Deleted with the player.
  void SetOwnedObject(CObject* object) { owned_ = object; }

protected:
  // The two ways to the device; tests replace them.
  virtual MCIERROR SendDevice(UINT message, DWORD_PTR flags, DWORD_PTR params);
  virtual LRESULT SendClip(UINT message, WPARAM wParam, LPARAM lParam);
  virtual HWND CreateClipWindow(DWORD style, const char* file);
  // For the tests' fakes: a device as if a clip were open.
  void SetOpenForTest(UINT device, HWND clip) { device_ = device, clip_ = clip; }

private:
  int StatusItem(DWORD item, DWORD_PTR* value);

  CObject* owned_ = nullptr;
  UINT device_ = 0;
  CWnd* owner_;
  HWND clip_ = nullptr;
};

// The video support library (string 9048, beside the program), or null.
DllModule* LoadVideoSupport();
// Reads the listed modes and calls the support library when the screen's
// mode is not among them. 1 when the library's export was called.
int CheckVideoMode();
// The screen mode text: the profile value, a blank, then WxHxBITS.
std::string VideoModeText(const char* value, int width, int height, int bits);
// 1 when a key (of the NUL-separated list) begins with the mode text.
int IsModeListed(const char* keys, size_t size, const std::string& mode);

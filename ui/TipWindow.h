#pragma once
// The program's own tooltips. A host window (every BaseDialog, and the main
// frame) owns one TipWindow: a hidden popup with a list of tool records. The
// host relays its (and its children's) mouse and key messages to it; when the
// mouse has rested over a tool for the tool's delay, the tool's text shows in
// a small framed box below the cursor.
//
// Code anywhere registers a tip with the static AddTip, which sends the record
// to the tool's host (message 2034); RemoveTip and ShowTipNow send 2035 and
// 2036. The host passes them to AddRecord, RemoveRecords and ShowNow.
//
// States: idle (nothing pending or shown) -> pending (a mouse move over a
// tool; the hover timer runs) -> shown (the delay passed with the cursor still
// over the tool) -> idle (an input message hides it, not before keep-until; a
// one-shot record goes with it). From shown, a move outside the tool or more
// than 49 pixels from where the tip was put leads, at the next timer step, to
// the next tool's tip at once or to idle. Adding or removing records, and
// the timer seeing the host disabled, minimized or hidden, force idle.
//
// The hover wait is a window timer; the clock, the timer, the cursor and the
// work area come from a TipEnvironment that tests replace.
#include <windows.h>

#include <cstdint>
#include <vector>

#include "foundation/TextString.h"
#include "framework/Wnd.h"

enum : uint16_t {
  kTipWrap = 1,      // wrap the text at 150 pixels
  kTipFixedFont = 2, // ANSI_FIXED_FONT instead of ANSI_VAR_FONT
  kTipOneShot = 4,   // the record goes when its tip is hidden
};

struct TipRecord {
  TipRecord() = default;
  ~TipRecord() { delete customText; }
  TipRecord(const TipRecord&) = delete;
  TipRecord& operator=(const TipRecord&) = delete;
  // Takes the other's fields, with a copy of its custom text of its own.
  void CopyFrom(const TipRecord& other);

  HWND toolWindow = nullptr;
  int16_t controlId = -1;       // -1: every tool of the window when removing
  RECT area = {0, 0, 0, 0};     // tool window's client coordinates; empty: the whole client area
  int32_t stringId = -1;        // -1 when a custom text is given
  HINSTANCE module = nullptr;   // the string table's module; null: the application's own
  TextString* customText = nullptr;  // owned; wins over the string id
  uint16_t flags = kTipWrap;
  uint16_t delay = 500;         // milliseconds of rest before the tip shows
};

// The clock, timer, cursor and work area of the tip windows.
class TipEnvironment {
 public:
  virtual ~TipEnvironment() = default;
  virtual uint32_t Now();                        // GetTickCount
  virtual void StartTimer(HWND tip);             // the hover timer's steps come as WM_TIMER
  virtual void StopTimer(HWND tip);
  virtual POINT CursorPos();                     // screen coordinates
  virtual int CursorHeight();                    // height of the current cursor
  virtual RECT WorkArea();                       // the desktop's work area
};

class TipWindow : public CWnd {
 public:
  static constexpr UINT_PTR kHoverTimer = 2035;

  // Host null: the application's main window. The window is created hidden.
  explicit TipWindow(CWnd* host = nullptr);
  ~TipWindow() override;

  // Hands a new record to the tool's host (2034) after removing the tool's
  // older tips. Control id -1 takes the tool window's own id. customText
  // (heap, or null) belongs to the record from here on; without a host it is
  // deleted and nothing is registered.
  static void AddTip(HWND tool, int32_t stringId, HINSTANCE module, int16_t controlId,
                     uint16_t flags, TextString* customText, uint16_t delay);
  static void RemoveTip(HWND tool, int16_t controlId);
  static void ShowTipNow(HWND tool, int16_t controlId);
  // The tool's parent when that is a dialog; else the first MDI frame among
  // its ancestors and their owners; else null.
  static HWND FindHost(HWND tool);

  // The host's relay test: mouse messages 0x200-0x209, key messages
  // 0x100-0x108 and WM_NCMOUSEMOVE of windows the owner hosts go to the
  // tip's RelayEvent. Returns true when the message was relayed (it is never
  // taken: the caller dispatches it as usual). Null owner or tip: false.
  static bool RelayIfOwned(HWND owner, TipWindow* tip, const MSG* msg);
  // The window is the owner, its child, or lies in a top-level window the
  // owner owns (at any depth).
  static bool IsHostedBy(HWND owner, HWND window);

  // 2034: takes the record (deleting it when it replaces an older one).
  void AddRecord(TipRecord* record);
  // 2035: every record of the tool with that id (-1: all of the tool's).
  void RemoveRecords(HWND tool, int16_t controlId);
  // 2036: shows the tool's tip under the middle of its bottom edge, held for
  // 1.5 s against input. 0 when the tool has no record.
  int ShowNow(HWND tool, int16_t controlId);
  void RelayEvent(const MSG* msg);
  // One step of the hover wait (the timer's answer).
  void Poll();
  // Shows the record's tip at the point (screen), or below the cursor when
  // point is null. 0 when the record went away in answer to 2037 or has no
  // text; 1 otherwise (also when the cursor had left the tool).
  int ShowTip(TipRecord* record, const POINT* point);
  void Hide(bool force);
  int IsShowing() const { return shown_ != nullptr; }

  const std::vector<TipRecord*>& Records() const { return records_; }
  const TipRecord* ShownRecord() const { return shown_; }
  const char* ShownText() const { return shownText_ != nullptr ? shownText_->Text() : nullptr; }
  POINT ShownPosition() const { return shownPos_; }

  static HFONT FixedFont();
  static HFONT VariableFont();
  static const char* ClassName();
  // Null restores the system's.
  static void SetEnvironment(TipEnvironment* environment);
  static TipEnvironment& Environment();

  afx_msg void OnPaint();
  afx_msg BOOL OnEraseBkgnd(CDC* pDC);
  afx_msg void OnTimer(UINT_PTR id);
  DECLARE_MESSAGE_MAP()

 private:
  TipRecord* Find(HWND tool, int16_t controlId) const;
  TipRecord* FindRecordAt(HWND window, POINT client);
  void PruneRecords();
  void DeleteRecord(TipRecord* record);
  static RECT AreaOf(TipRecord* record);
  void KeepOnScreen(TipRecord* record, POINT& pos, SIZE size);

  HWND host_ = nullptr;
  std::vector<TipRecord*> records_;
  TextString* shownText_ = nullptr;
  TipRecord* shown_ = nullptr;
  TipRecord* pending_ = nullptr;
  POINT shownPos_ = {0, 0};
  uint32_t hoverStart_ = 0;
  uint32_t keepUntil_ = 0;
  int moved_ = 0;
  bool timerOn_ = false;
};

#pragma once
// Works off pending form work: one item at a time while the program is idle,
// or all of it before an operation that needs every value current, behind a
// busy window once there is much to do. Each finished instance is announced
// to the program's windows with the broadcast 0xBD1 so open views repaint it.
//
// The runner holds no state; callers make it on the stack around one use.
// What it needs of the program's windows goes through WorkShell, which the
// application shell implements.
#include <cstdint>

#include "foundation/Status.h"

class FormInstance;

enum : uint32_t {
  kMessageInstanceWorked = 0xBD1,   // sent with (0, the finished instance); null: the queue is empty
  kRedrawAllFrames = 0x580,         // main window and children at once, frames included
};
enum : uint16_t {
  kBusyWindowStyle = 13,
  kBusyPictureFirst = 10001,
  kBusyPictureLast = 10006,
  kColourButtonFace = 15,
  kColourActiveCaption = 2,
  kTextWorkingOffForms = 10546,     // the busy text every caller of RunAll passes
};
constexpr uint32_t kWorkBusyThreshold = 25;
constexpr uint32_t kWorkBusyMinimumMs = 500;
constexpr uint32_t kWorkPauseSliceMs = 20;   // the longest single pause of the minimum-time wait

// The program's windows as the runner sees them.
class WorkShell {
public:
  virtual ~WorkShell() = default;
  // Sends (not posts) `message` with wParam and the instance to every window
  // of the program.
  virtual void Broadcast(uint32_t message, uint32_t wParam, FormInstance* instance) = 0;
  // Repaints the main window and its children with the given redraw flags.
  virtual void RedrawMainWindow(uint32_t flags) = 0;
  // Makes the program's own resource module current, and the previous one again.
  virtual void EnterProgramResources() = 0;
  virtual void LeaveProgramResources() = 0;
  // The busy window: shown with a string-table text and a style; a progress
  // bar (range with two system colour indexes, bar then fill; position) and
  // a picture by resource id.
  virtual void ShowBusyWindow(uint16_t textId, uint16_t style) = 0;
  virtual void SetBusyRange(uint32_t range, uint16_t barColour, uint16_t fillColour) = 0;
  virtual void SetBusyPosition(uint32_t position) = 0;
  virtual void ShowBusyPicture(uint16_t pictureId) = 0;
  virtual void CloseBusyWindow() = 0;
  // The system's millisecond tick count (it wraps).
  virtual uint32_t TickCount() = 0;
  // Waits about `ms` milliseconds, repainting what needs it meanwhile.
  virtual void Pause(uint32_t ms) = 0;
};

// The pending form work: the session's queue.
class PendingWorkSource {
public:
  virtual ~PendingWorkSource() = default;
  virtual uint32_t PendingCount() const = 0;
  // Works off one item with the values a and flag; sets *status and answers
  // the instance it finished, or null.
  virtual FormInstance* RunWorkItem(StatusCode* status, uint32_t a, int flag) = 0;
  // The instance to announce besides a finished one: the parent of a form of
  // kind 8 (one that hangs on a field of its parent), else null.
  virtual FormInstance* AnnouncedParent(FormInstance* finished) const;
};

class PendingWorkRunner {
public:
  PendingWorkRunner(PendingWorkSource& source, WorkShell& shell) : source_(source), shell_(shell) {}

  bool HasNoPendingWork() const { return source_.PendingCount() == 0; }
  // Works off one item; answers 1 while work remains and *status is 0, else
  // 0. 25208 while an item is being worked off (re-entry): nothing is done.
  int RunOne(StatusCode* status, int flag);
  // Works off everything; from `threshold` pending items on behind the busy
  // window with `textId`, kept at least `minimumMs`. A status stops it.
  void RunAll(StatusCode* status, uint32_t threshold = kWorkBusyThreshold, uint16_t textId = kTextWorkingOffForms,
              uint32_t minimumMs = kWorkBusyMinimumMs);

  // 1 while an item of form work is being worked off (process-wide).
  static uint16_t IsWorkBusy() { return workBusy_; }

private:
  static uint16_t NextPicture(uint16_t picture);

  PendingWorkSource& source_;
  WorkShell& shell_;
  static uint16_t workBusy_;
};

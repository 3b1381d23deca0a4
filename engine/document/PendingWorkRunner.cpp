/*
 * Drains a queue of form work one item at a time and keeps the program's windows informed. RunAll
 * repeats RunOne until the queue is empty or a status is set, and RunOne takes the work from the
 * PendingWorkSource and sends its news through the WorkShell. Small queues run without a window;
 * larger ones put the same loop behind a progress display.
 */
#include "engine/document/PendingWorkRunner.h"

#include <algorithm>

#include "document/FormInstance.h"
#include "engine/FormEngine.h"

// Shared by all runners, because callers make their own on the stack and a flag in the object
// would miss a nested call through another one.
uint16_t PendingWorkRunner::workBusy_ = 0;

FormInstance* PendingWorkSource::AnnouncedParent(FormInstance* finished) const {
  return finished && finished->GetFormKind() == 8 ? finished->GetParent() : nullptr;
}

int PendingWorkRunner::RunOne(StatusCode* status, int flag) {
  if (workBusy_) *status = kStatusEngineBusy;
  if (*status != kStatusOk) return 0;
  workBusy_ = 1;
  FormInstance* done = source_.RunWorkItem(status, 0, flag);
  // Cleared before the broadcasts, so a window that answers one by asking for more work is not
  // refused as re-entry.
  workBusy_ = 0;
  if (done) {
    shell_.Broadcast(kMessageInstanceWorked, 0, done);
    if (FormInstance* parent = source_.AnnouncedParent(done)) shell_.Broadcast(kMessageInstanceWorked, 0, parent);
  }
  // The count is read after the broadcasts, so work queued by their receivers still counts as
  // remaining.
  if (source_.PendingCount() != 0) return *status == kStatusOk ? 1 : 0;
  shell_.Broadcast(kMessageInstanceWorked, 0, nullptr);
  return 0;
}

uint16_t PendingWorkRunner::NextPicture(uint16_t picture) {
  return picture >= kBusyPictureLast ? kBusyPictureFirst : static_cast<uint16_t>(picture + 1);
}

void PendingWorkRunner::RunAll(StatusCode* status, uint32_t threshold, uint16_t textId, uint32_t minimumMs) {
  if (workBusy_) *status = kStatusEngineBusy;
  if (*status != kStatusOk) return;
  shell_.RedrawMainWindow(kRedrawAllFrames);
  const uint32_t pending = source_.PendingCount();
  if (pending < threshold) {
    while (RunOne(status, 1) && *status == kStatusOk) {
    }
    return;
  }

  shell_.EnterProgramResources();
  shell_.ShowBusyWindow(textId, kBusyWindowStyle);
  const uint32_t start = shell_.TickCount();
  const uint32_t deadline = start + minimumMs;
  uint32_t step = 0;
  uint32_t range = pending + 3;
  // The count expected after the first item. With 30 pending, range is 33 and last 29; if 34
  // remain after that item, range grows by 5 to 38 and the bar is set to 41.
  uint32_t last = pending - 1;
  shell_.SetBusyRange(range, kColourButtonFace, kColourActiveCaption);
  uint16_t picture = kBusyPictureFirst;
  shell_.ShowBusyPicture(picture);

  while (RunOne(status, 1) && *status == kStatusOk) {
    const uint32_t now = source_.PendingCount();
    if (last < now) {  // work was added meanwhile: widen the bar
      range += now - last;
      shell_.SetBusyRange(std::max(range + 3, step), kColourButtonFace, kColourActiveCaption);
    }
    if (step % 15 == 0) shell_.ShowBusyPicture(picture = NextPicture(picture));
    shell_.SetBusyPosition(step);
    ++step;
    last = source_.PendingCount();
  }

  // The window stays the minimum time, unless a status ended the work. The
  // tick count wraps, so the time left is compared as a signed difference;
  // the wait pauses instead of spinning.
  while (*status == kStatusOk) {
    const uint32_t now = shell_.TickCount();
    // With start 0xFFFFFF00 and a minimum of 500, deadline wraps to 0xF4; at tick 0xFFFFFFF0 the
    // difference is still 260, with 240 elapsed.
    const int32_t left = static_cast<int32_t>(deadline - now);
    if (left <= 0) break;
    shell_.SetBusyRange(minimumMs + 3, kColourButtonFace, kColourActiveCaption);
    shell_.SetBusyPosition(now - start);
    if (step % 15 == 0) shell_.ShowBusyPicture(picture = NextPicture(picture));
    shell_.Pause(std::min<uint32_t>(static_cast<uint32_t>(left), kWorkPauseSliceMs));
  }

  // A failing status also comes through here, so the window is closed and the resource module is
  // switched back on that path too.
  shell_.ShowBusyPicture(NextPicture(picture));
  shell_.SetBusyRange(100, kColourButtonFace, kColourActiveCaption);
  shell_.SetBusyPosition(100);
  shell_.CloseBusyWindow();
  shell_.LeaveProgramResources();
}

#pragma once
// A modeless dialog that shows one bitmap of the program, sized to it and
// centred, and closes itself once its time has passed (checked every 250
// ms). Only one is open at a time; a request object says what to show and
// opens, hides and, when it goes, lets the open dialog run out.
//
// Win32 only.
#include <windows.h>

#include <cstdint>

#include "foundation/Status.h"
#include "ui/BaseDialog.h"

class DeviceBitmap;

class TimedBitmapDialog : public BaseDialog {
  DECLARE_DYNAMIC(TimedBitmapDialog)
 public:
  TimedBitmapDialog(uint16_t bitmapId, uint32_t displayTime, int useDib, uint16_t templateId);
  ~TimedBitmapDialog() override;
  static void* operator new(size_t size) noexcept { return ::operator new(size, std::nothrow); }
  static void operator delete(void* p) noexcept { ::operator delete(p); }

  // The open dialog, or null.
  static TimedBitmapDialog* Open();
  static BaseDialog** Holder();

  // The bitmap (a DIB with useDib, else a device bitmap) of the current
  // resource module; null (3 without memory, else its status) when it
  // cannot be had.
  virtual DeviceBitmap* LoadBitmap(StatusCode* status, uint16_t bitmapId, int useDib);
  BOOL OnInitDialog() override;
  void SetTimerId(UINT_PTR id) { timerId_ = id; }
  UINT_PTR TimerId() const { return timerId_; }
  uint32_t EndTick() const { return displayTime_; }
  int UsesDib() const { return useDib_; }
  // Tick counts compared with the end tick (tests replace it).
  virtual uint32_t Now() const { return GetTickCount(); }

  afx_msg void OnPaint();
  afx_msg BOOL OnEraseBkgnd(CDC* dc);
  afx_msg void OnTimer(UINT_PTR id);
  afx_msg void OnDestroy();
  DECLARE_MESSAGE_MAP()

 private:
  uint16_t bitmapId_;
  int useDib_;
  UINT_PTR timerId_ = 0;
  uint32_t displayTime_;
  uint16_t word0_ = 0;
  uint16_t word1_ = 1;
  DeviceBitmap* bitmap_ = nullptr;
};

class TimedBitmapRequest {
 public:
  TimedBitmapRequest(uint16_t bitmapId, uint32_t displayTime, int useDib, uint16_t templateId)
      : bitmapId_(bitmapId), displayTime_(displayTime), useDib_(useDib), templateId_(templateId) {}
  // Lets an open dialog close on its next tick after its end time.
  virtual ~TimedBitmapRequest();

  // Opens the dialog when none is open (its status when it cannot be
  // made; 25012 when its window cannot be), then shows it: 0.
  StatusCode Show();
  void Hide();
  virtual TimedBitmapDialog* MakeDialog(StatusCode* status);

 protected:
  uint16_t bitmapId_;
  uint32_t displayTime_;
  int useDib_;
  uint16_t templateId_;
};

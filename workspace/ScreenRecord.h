#pragma once
// A screen's record: RCDATA of the screen's code, four 16-bit words (next
// code, Continue command, back code, topic). Without the resource the
// words are 10100, 0xFFFF, 10100 and 0 and the status says why (149
// missing, 3 not loadable); a record shorter than 8 bytes gives 10250 with
// the same defaults.
#include <windows.h>

#include <cstdint>

#include "foundation/Status.h"

class ScreenRecord {
 public:
  ScreenRecord(StatusCode* status, uint16_t code, HMODULE module);
  // Over record bytes (a test or a caller that has them).
  ScreenRecord(StatusCode* status, const uint8_t* data, size_t size);

  uint16_t GetNextCode() const { return next_; }
  uint16_t GetContinueCommand() const { return command_; }
  uint16_t GetBackCode() const { return back_; }
  uint16_t GetTopic() const { return topic_; }

 private:
  StatusCode Read(const uint8_t* data, size_t size);
  uint16_t next_ = 10100, command_ = 0xFFFF, back_ = 10100, topic_ = 0;
};

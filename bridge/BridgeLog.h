#pragma once
// The bridge's diagnostic log. Off unless "DORVLWIN.INI" [Calvaro]
// PellmarkLog switches it on with a mask "0xHHHH"; a text is written only when
// its level shares a bit with the mask. Lines go to pmk.log in the per-user
// application-data folder (<AppData>\Calvaro\pmk.log), which is started anew
// once it reaches kLogCapBytes.
#include <cstddef>
#include <ctime>

#include "bridge/BridgeSettings.h"

enum : unsigned {
  kLogTrace = 0x0004,  // the accounting session's trace
  kLogStamp = 0x0010,  // time stamp before the text (in both level and mask)
};
constexpr unsigned long kLogCapBytes = 1024 * 1024;

class BridgeLog {
 public:
  typedef time_t (*Clock)();
  // iniFile and logPath are kept as given; clock gives the time of a stamp.
  BridgeLog(const char* iniFile, const char* logPath, Clock clock);

  // Reads the mask on the first call only. No result: a log that cannot be
  // written is skipped silently.
  void Write(unsigned level, const char* text);
  unsigned Mask();

 private:
  char ini_[260];
  char path_[260];
  Clock clock_;
  bool maskRead_ = false;
  unsigned mask_ = 0;
};

// The process-wide log of the bridge (DORVLWIN.INI, the per-user pmk.log).
void WriteLog(unsigned level, const char* text);
// printf-style form of WriteLog; the text is cut at 511 characters.
void WriteLogF(unsigned level, const char* format, ...) __attribute__((format(printf, 2, 3)));
// Fills path with <AppData>\Calvaro\pmk.log; false when there is no such folder.
bool DefaultLogPath(char* path, size_t size);

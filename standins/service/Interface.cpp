// TDSVCUI.DLL stand-in: the service's interface library (connection state,
// connection dialog, pages, error reports) driven by SERVICE.INI.
#include <windows.h>

#include <cstdlib>
#include <string>

#include "service/ServiceExports.h"
#include "standins/service/StandinService.h"

using standin::Log;
using standin::Setting;
using standin::SettingInt;

extern "C" {

// The return value and the flag are independent: CheckStatus sets the first, Connected the second.
// With neither key present the call returns 0 and reports offline as 1.
uint16_t TD_SERVICE_CALL TduCheckOffline(uint16_t* offline) {
  const int connected = SettingInt("Connection", "Connected", 0);
  if (offline != nullptr) *offline = connected != 0 ? 0 : 1;
  const uint16_t status = uint16_t(SettingInt("Connection", "CheckStatus", 0));
  Log("CheckOffline connected=%d status=%u", connected, status);
  return status;
}

uint16_t TD_SERVICE_CALL TduCheckOfflineMode1(uint16_t* offline) {
  // Connected1 falls back to Connected, so Connected=1 alone makes both checks report online.
  const int connected = SettingInt("Connection", "Connected1", SettingInt("Connection", "Connected", 0));
  if (offline != nullptr) *offline = connected != 0 ? 0 : 1;
  Log("CheckOfflineMode1 connected=%d", connected);
  return 0;
}

uint16_t TD_SERVICE_CALL TduConnectDialog(HWND parent, uint32_t a, uint32_t b, uint32_t c, const char* text1,
                                          const char* text2, uint32_t flag, const char* text3) {
  (void)parent;
  const std::string answer = Setting("Connection", "Dialog", "ok");
  uint16_t status = 0;
  // An answer other than "ok" is read as a decimal status, so Dialog=5 returns 5 and leaves the
  // connection keys alone. Text without leading digits gives 0 and counts as connected.
  if (answer != "ok") status = uint16_t(strtoul(answer.c_str(), nullptr, 10));
  Log("ConnectDialog %u %u %u \"%s\" \"%s\" %u \"%s\" -> %u", a, b, c, text1 ? text1 : "", text2 ? text2 : "",
      flag, text3 ? text3 : "", status);
  if (status == 0) {
    // Both keys are stored, so later calls of either offline check see the connection, even in
    // another process using the same settings file.
    standin::WriteSetting("Connection", "Connected", "1");
    standin::WriteSetting("Connection", "Connected1", "1");
  }
  return status;
}

uint16_t TD_SERVICE_CALL TduShowText(const char* text) {
  Log("ShowText %s", text != nullptr ? text : "");
  standin::Show(text != nullptr ? text : "", "Online service");
  return uint16_t(SettingInt("Connection", "ShowStatus", 0));
}

uint16_t TD_SERVICE_CALL TduReportError(uint32_t status, uint32_t a, uint32_t b) {
  Log("ReportError %u %u %u", status, a, b);
  char text[64];
  // The longest result is 14 characters of text, 10 digits and the terminator, well within 64
  // bytes.
  wsprintfA(text, "Service error %u", status);
  standin::Show(text, "Online service");
  return 0;
}

// Unlike TduReportError, this one only logs and shows no message box.
uint16_t TD_SERVICE_CALL TduReportErrorText(uint32_t status, uint32_t a, uint32_t b) {
  Log("ReportErrorText %u %u %u", status, a, b);
  return 0;
}

}  // extern "C"

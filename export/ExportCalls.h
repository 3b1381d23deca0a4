#pragma once
// The calls between the program and the export DLL. The export names are
// ours; the stand-in exports exactly these (its .def file) and the program
// looks them up by these names. Every call is stdcall; texts are
// NUL-terminated, statuses 16-bit words.
//
// The program prepares an ExportChannel and hands its address to every call
// after the first begin; the DLL reports through it: a failure status (0 while
// all is well) and check bits, of which bit 13 says the DLL refused the device.
#include <windows.h>

#include <cstdint>

#define TD_EXPORT_CALL __stdcall

#define TD_EXPORT_DLL_NAME "TDEXPORT.DLL"

#pragma pack(push, 1)
struct ExportChannel {
  uint32_t size;       // sizeof(ExportChannel), set by the program
  uint16_t status;     // the DLL's failure status; 0 while all is well
  uint16_t reserved;
  uint32_t checks;     // check bits the DLL sets (kExportCheck...)
  char text[256];      // the DLL's result text (NUL-terminated)
};
#pragma pack(pop)
static_assert(sizeof(ExportChannel) == 268, "export channel: 12 bytes and the text");

enum : uint32_t { kExportCheckDeviceRefused = 13 };
inline bool ExportCheckFails(const ExportChannel& channel, uint32_t check) {
  return check < 32 && (channel.checks & (1u << check)) != 0;
}

// The size of the result buffer a transfer fills.
constexpr uint32_t kExportResultSize = 260;

#define TD_EXPORT_BEGIN "TdeBeginDevice"
#define TD_EXPORT_OPEN "TdeOpen"
#define TD_EXPORT_TRANSFER "TdeTransfer"
#define TD_EXPORT_END "TdeEnd"
#define TD_EXPORT_RESULT_TEXT "TdeGetResultText"

// 1 when the DLL takes the device, 0 when it refuses it.
typedef uint16_t(TD_EXPORT_CALL* TdeBeginDeviceFn)(uint32_t device);
// Opens an export on the device with the two values.
typedef void(TD_EXPORT_CALL* TdeOpenFn)(ExportChannel* channel, uint32_t device, uint32_t value,
                                        uint32_t exporterValue);
// Exports the document file at path; the result text goes into result (at
// most size bytes with the NUL), *flag becomes 1 when it produced a result.
typedef void(TD_EXPORT_CALL* TdeTransferFn)(ExportChannel* channel, const char* path, char* result,
                                            uint32_t size, uint16_t* flag);
typedef void(TD_EXPORT_CALL* TdeEndFn)(ExportChannel* channel);
// The channel's result text into text (at most size bytes with the NUL).
typedef void(TD_EXPORT_CALL* TdeGetResultTextFn)(ExportChannel* channel, char* text, uint32_t size);

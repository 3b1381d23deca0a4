#pragma once
// The calls between the program and the online service's DLLs: the transfer
// DLL, the interface DLL and the helper DLL called before a file list is
// sent. The export names are ours; the stand-ins export exactly these (their
// .def files) and the program looks them up by these names. Every call is
// stdcall; texts are NUL-terminated, statuses 16-bit words.
#include <windows.h>

#include <cstdint>

#define TD_SERVICE_CALL __stdcall

// The completion record the transfer DLL hands to the callback: a status, four
// bytes the program does not read, the answer text (NUL-terminated).
#pragma pack(push, 1)
struct ServiceCompletionRecord {
  uint16_t status;
  uint8_t reserved[4];
  char text[1];
};
// The update entry record, 40 bytes.
struct ServiceEntryRecord {
  uint32_t kind;        // 6
  char fileName[26];    // at most 25 characters and the NUL
  uint32_t value;       // 2
  uint16_t number;      // the entry's number
  uint16_t zero1;
  uint16_t zero2;
};
// The update options record, 20 bytes: 3, 0, 2, 0, 0.
struct ServiceOptionsRecord {
  uint32_t values[5];
};
#pragma pack(pop)
static_assert(sizeof(ServiceCompletionRecord) == 7, "completion record: header of 6 bytes");
static_assert(sizeof(ServiceEntryRecord) == 40, "entry record: 40 bytes");
static_assert(sizeof(ServiceOptionsRecord) == 20, "options record: 20 bytes");

// event 0: progress; event 1: completion.
typedef uint16_t(TD_SERVICE_CALL* ServiceCallback)(uint32_t event, const ServiceCompletionRecord* record);

// Transfer DLL.
#define TD_XFER_OPEN_SESSION "TdxOpenSession"
#define TD_XFER_SET_MODE "TdxSetMode"
#define TD_XFER_CHECK_SESSION "TdxCheckSession"
#define TD_XFER_SUBMIT "TdxSubmitRequest"
#define TD_XFER_SUBMIT_EX "TdxSubmitRequestEx"
#define TD_XFER_SUBMIT_SIZED "TdxSubmitSizedRequest"
#define TD_XFER_SET_OPTION "TdxSetRequestOption"
#define TD_XFER_START "TdxStartRequest"
#define TD_XFER_CLOSE_SESSION "TdxCloseSession"
#define TD_XFER_MAKE_ENTRY_TEXT "TdxMakeEntryText"
#define TD_XFER_READ_RECEIVED "TdxReadReceivedFile"
#define TD_XFER_RELEASE_ENTRY_TEXT "TdxReleaseEntryText"
#define TD_XFER_RELEASE_FILE_RESULT "TdxReleaseFileResult"

typedef uint32_t(TD_SERVICE_CALL* TdxOpenSessionFn)(uint16_t* status);
typedef uint16_t(TD_SERVICE_CALL* TdxSetModeFn)(uint32_t handle, uint32_t mode);
typedef uint16_t(TD_SERVICE_CALL* TdxCheckSessionFn)(uint32_t handle);
typedef uint32_t(TD_SERVICE_CALL* TdxSubmitRequestFn)(uint16_t* status, uint32_t handle, const char* name,
                                                       const char* folder, ServiceCallback callback, uint32_t zero);
typedef uint32_t(TD_SERVICE_CALL* TdxSubmitRequestExFn)(uint16_t* status, uint32_t handle, const char* text1,
                                                         const char* text2, const char* text3,
                                                         ServiceCallback callback, uint32_t zero);
typedef uint32_t(TD_SERVICE_CALL* TdxSubmitSizedRequestFn)(uint16_t* status, uint32_t handle, const char* text1,
                                                            const char* text2, uint16_t length2, const char* text3,
                                                            ServiceCallback callback, uint32_t zero);
typedef uint16_t(TD_SERVICE_CALL* TdxSetRequestOptionFn)(uint32_t request, uint32_t option, uint32_t value,
                                                          int32_t extra);
typedef uint16_t(TD_SERVICE_CALL* TdxStartRequestFn)(uint32_t handle, uint32_t request);
typedef uint16_t(TD_SERVICE_CALL* TdxCloseSessionFn)(uint32_t handle);
typedef const char*(TD_SERVICE_CALL* TdxMakeEntryTextFn)(uint16_t* status, uint32_t* size, uint32_t one,
                                                          const ServiceEntryRecord* entry,
                                                          const ServiceOptionsRecord* options, uint32_t zero);
typedef const void*(TD_SERVICE_CALL* TdxReadReceivedFileFn)(uint16_t* status, const char* path, uint32_t zero,
                                                             const char* text, uint32_t one, uint16_t* flag);
typedef void(TD_SERVICE_CALL* TdxReleaseEntryTextFn)(const char* text);
typedef void(TD_SERVICE_CALL* TdxReleaseFileResultFn)(const void* result);

// Interface DLL.
#define TD_SVCUI_SHOW_TEXT "TduShowText"
#define TD_SVCUI_CONNECT_DIALOG "TduConnectDialog"
#define TD_SVCUI_CHECK_OFFLINE "TduCheckOffline"
#define TD_SVCUI_CHECK_OFFLINE_MODE1 "TduCheckOfflineMode1"
#define TD_SVCUI_REPORT_ERROR "TduReportError"
#define TD_SVCUI_REPORT_ERROR_TEXT "TduReportErrorText"

typedef uint16_t(TD_SERVICE_CALL* TduShowTextFn)(const char* text);
typedef uint16_t(TD_SERVICE_CALL* TduConnectDialogFn)(HWND parent, uint32_t a, uint32_t b, uint32_t c,
                                                       const char* text1, const char* text2, uint32_t flag,
                                                       const char* text3);
typedef uint16_t(TD_SERVICE_CALL* TduCheckOfflineFn)(uint16_t* offline);
typedef uint16_t(TD_SERVICE_CALL* TduReportErrorFn)(uint32_t status, uint32_t a, uint32_t b);

// Helper DLL: its one function's name is a string of the program (11452);
// the stand-in exports it under this name.
#define TD_SVCHELP_PREPARE "TdhPrepareSend"
typedef int(TD_SERVICE_CALL* TdhPrepareSendFn)(const char* text, const char* path);

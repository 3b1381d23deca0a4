/*
 * Turns calls on the service's two DLLs into lookups made at the moment of the call, so a missing
 * DLL or export becomes an ordinary return value for the caller to test. A DLL's name comes from a
 * resource string, which ServiceDllModule passes to its base class. The wrappers keep no session
 * or request number: the caller takes the handle from OpenSession and the number from a submit
 * call, and passes them to the later calls up to CloseSession. What MakeEntryText and
 * ReadReceivedFile hand out goes back through the matching release call.
 */
#include "service/ServiceWrappers.h"

#include "framework/App.h"
#include "service/ServiceIds.h"

namespace {

// The constructor below needs the name before its base class exists, so this has to work without
// an object.
TextString NameText(uint16_t id) {
  StatusCode status = 0;
  return TextString(&status, ServiceString(id).c_str());
}

constexpr uint16_t kMissing = kStatusServiceMissing;

}  // namespace

std::string ServiceString(uint16_t id) {
  char text[1024] = "";
  // LoadStringA cuts a text that does not fit, so at most 1023 characters come back. It answers 0
  // for an unknown id, which gives the empty string.
  const int n = LoadStringA(AfxGetResourceHandle(), id, text, sizeof text);
  return std::string(text, n > 0 ? size_t(n) : 0);
}

ServiceDllModule::ServiceDllModule(uint16_t nameId) : DllModule(NameText(nameId), 0) {}

ServiceDllWrapper::ServiceDllWrapper() : ServiceDllModule(kIdsTransferDll) {}

// Without the export, status stays as the caller set it, so the 0 handle is what tells of the
// failure. The submit calls below behave the same way with their request number.
uint32_t ServiceDllWrapper::OpenSession(uint16_t* status) const {
  auto fn = Find<TdxOpenSessionFn>(TD_XFER_OPEN_SESSION);
  return fn != nullptr ? fn(status) : 0;
}

uint16_t ServiceDllWrapper::SetMode(uint32_t handle, uint32_t mode) const {
  auto fn = Find<TdxSetModeFn>(TD_XFER_SET_MODE);
  return fn != nullptr ? fn(handle, mode) : kMissing;
}

uint16_t ServiceDllWrapper::CheckSession(uint32_t handle) const {
  auto fn = Find<TdxCheckSessionFn>(TD_XFER_CHECK_SESSION);
  return fn != nullptr ? fn(handle) : kMissing;
}

// Keep the wrapper alive until the callback has come: its end gives up this load of the DLL that
// makes the call.
uint32_t ServiceDllWrapper::SubmitRequest(uint16_t* status, uint32_t handle, const char* name, const char* folder,
                                          ServiceCallback callback) const {
  auto fn = Find<TdxSubmitRequestFn>(TD_XFER_SUBMIT);
  return fn != nullptr ? fn(status, handle, name, folder, callback, 0) : 0;
}

uint32_t ServiceDllWrapper::SubmitRequestEx(uint16_t* status, uint32_t handle, const char* text1, const char* text2,
                                            const char* text3, ServiceCallback callback) const {
  auto fn = Find<TdxSubmitRequestExFn>(TD_XFER_SUBMIT_EX);
  return fn != nullptr ? fn(status, handle, text1, text2, text3, callback, 0) : 0;
}

// The length of text2 travels as a separate 16-bit number, so 65535 is the longest that can be
// stated.
uint32_t ServiceDllWrapper::SubmitSizedRequest(uint16_t* status, uint32_t handle, const char* text1,
                                               const char* text2, uint16_t length2, const char* text3,
                                               ServiceCallback callback) const {
  auto fn = Find<TdxSubmitSizedRequestFn>(TD_XFER_SUBMIT_SIZED);
  return fn != nullptr ? fn(status, handle, text1, text2, length2, text3, callback, 0) : 0;
}

uint16_t ServiceDllWrapper::SetRequestOption(uint32_t request) const {
  auto fn = Find<TdxSetRequestOptionFn>(TD_XFER_SET_OPTION);
  return fn != nullptr ? fn(request, 7, 0, -1) : kMissing;
}

uint16_t ServiceDllWrapper::StartRequest(uint32_t handle, uint32_t request) const {
  auto fn = Find<TdxStartRequestFn>(TD_XFER_START);
  return fn != nullptr ? fn(handle, request) : kMissing;
}

uint16_t ServiceDllWrapper::CloseSession(uint32_t handle) const {
  auto fn = Find<TdxCloseSessionFn>(TD_XFER_CLOSE_SESSION);
  return fn != nullptr ? fn(handle) : kMissing;
}

// Entry and options are passed by address. A null result comes with an untouched status when the
// export is missing, so set status before the call.
const char* ServiceDllWrapper::MakeEntryText(uint16_t* status, uint32_t* size, const ServiceEntryRecord& entry,
                                             const ServiceOptionsRecord& options) const {
  auto fn = Find<TdxMakeEntryTextFn>(TD_XFER_MAKE_ENTRY_TEXT);
  return fn != nullptr ? fn(status, size, 1, &entry, &options, 0) : nullptr;
}

const void* ServiceDllWrapper::ReadReceivedFile(uint16_t* status, const char* path, const char* text,
                                                uint16_t* flag) const {
  auto fn = Find<TdxReadReceivedFileFn>(TD_XFER_READ_RECEIVED);
  return fn != nullptr ? fn(status, path, 0, text, 1, flag) : nullptr;
}

// Accepts null, so a caller can hand on the result of MakeEntryText without testing it first.
void ServiceDllWrapper::ReleaseEntryText(const char* text) const {
  auto fn = Find<TdxReleaseEntryTextFn>(TD_XFER_RELEASE_ENTRY_TEXT);
  if (fn != nullptr && text != nullptr) fn(text);
}

void ServiceDllWrapper::ReleaseFileResult(const void* result) const {
  auto fn = Find<TdxReleaseFileResultFn>(TD_XFER_RELEASE_FILE_RESULT);
  if (fn != nullptr && result != nullptr) fn(result);
}

ServiceUiWrapper::ServiceUiWrapper() : ServiceDllModule(kIdsInterfaceDll) {}

uint16_t ServiceUiWrapper::ShowText(const char* text) const {
  auto fn = Find<TduShowTextFn>(TD_SVCUI_SHOW_TEXT);
  return fn != nullptr ? fn(text) : kMissing;
}

uint16_t ServiceUiWrapper::ConnectDialog(HWND parent, uint32_t a, uint32_t b, uint32_t c, const char* text1,
                                         const char* text2, uint32_t flag, const char* text3) const {
  auto fn = Find<TduConnectDialogFn>(TD_SVCUI_CONNECT_DIALOG);
  return fn != nullptr ? fn(parent, a, b, c, text1, text2, flag, text3) : kMissing;
}

// Only the DLL writes offline. When the answer is the missing status, the caller's own starting
// value is still in it.
uint16_t ServiceUiWrapper::CheckOffline(uint16_t* offline) const {
  auto fn = Find<TduCheckOfflineFn>(TD_SVCUI_CHECK_OFFLINE);
  return fn != nullptr ? fn(offline) : kMissing;
}

uint16_t ServiceUiWrapper::CheckOfflineMode1(uint16_t* offline) const {
  auto fn = Find<TduCheckOfflineFn>(TD_SVCUI_CHECK_OFFLINE_MODE1);
  return fn != nullptr ? fn(offline) : kMissing;
}

// Names the same DLL as ServiceUiWrapper but loads it separately, so errors can be reported
// whether or not a ServiceUiWrapper exists at that time.
ServiceErrorWrapper::ServiceErrorWrapper() : ServiceDllModule(kIdsInterfaceDll) {}

uint16_t ServiceErrorWrapper::ReportError(uint32_t status) const {
  auto fn = Find<TduReportErrorFn>(TD_SVCUI_REPORT_ERROR);
  return fn != nullptr ? fn(status, 0, 0) : kMissing;
}

uint16_t ServiceErrorWrapper::ReportErrorText(uint32_t status) const {
  auto fn = Find<TduReportErrorFn>(TD_SVCUI_REPORT_ERROR_TEXT);
  return fn != nullptr ? fn(status, 0, 0) : kMissing;
}

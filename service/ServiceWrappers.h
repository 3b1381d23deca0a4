#pragma once
// Typed calls over the online service's DLLs. Each wrapper loads its DLL (by
// full path in the program folder) when made and unloads it when it goes;
// every call looks its export up by name and answers the default (6 for a
// status, 0 for a handle, an identifier or a pointer) when the DLL or the
// export is missing.
//
// Win32 only.
#include <cstdint>
#include <string>

#include "foundation/DllModule.h"
#include "service/ServiceExports.h"

// The text of a string id of the program's resources ("" when missing).
std::string ServiceString(uint16_t id);

class ServiceDllModule : public DllModule {
 public:
  // The DLL named by the string id.
  explicit ServiceDllModule(uint16_t nameId);
  template <class Fn>
  Fn Find(const char* name) const {
    return reinterpret_cast<Fn>(reinterpret_cast<void*>(ProcAddress(name)));
  }
};

// The transfer DLL (string 11472).
class ServiceDllWrapper : public ServiceDllModule {
 public:
  ServiceDllWrapper();
  uint32_t OpenSession(uint16_t* status) const;
  uint16_t SetMode(uint32_t handle, uint32_t mode) const;
  uint16_t CheckSession(uint32_t handle) const;
  uint32_t SubmitRequest(uint16_t* status, uint32_t handle, const char* name, const char* folder,
                         ServiceCallback callback) const;
  uint32_t SubmitRequestEx(uint16_t* status, uint32_t handle, const char* text1, const char* text2,
                           const char* text3, ServiceCallback callback) const;
  uint32_t SubmitSizedRequest(uint16_t* status, uint32_t handle, const char* text1, const char* text2,
                              uint16_t length2, const char* text3, ServiceCallback callback) const;
  uint16_t SetRequestOption(uint32_t request) const;
  uint16_t StartRequest(uint32_t handle, uint32_t request) const;
  uint16_t CloseSession(uint32_t handle) const;
  const char* MakeEntryText(uint16_t* status, uint32_t* size, const ServiceEntryRecord& entry,
                            const ServiceOptionsRecord& options) const;
  const void* ReadReceivedFile(uint16_t* status, const char* path, const char* text, uint16_t* flag) const;
  void ReleaseEntryText(const char* text) const;
  void ReleaseFileResult(const void* result) const;
};

// The interface DLL's connection and page calls (string 11473).
class ServiceUiWrapper : public ServiceDllModule {
 public:
  ServiceUiWrapper();
  uint16_t ShowText(const char* text) const;
  uint16_t ConnectDialog(HWND parent, uint32_t a, uint32_t b, uint32_t c, const char* text1, const char* text2,
                         uint32_t flag, const char* text3) const;
  uint16_t CheckOffline(uint16_t* offline) const;
  uint16_t CheckOfflineMode1(uint16_t* offline) const;
};

// The interface DLL's error reports (string 11473, a load of its own).
class ServiceErrorWrapper : public ServiceDllModule {
 public:
  ServiceErrorWrapper();
  uint16_t ReportError(uint32_t status) const;
  uint16_t ReportErrorText(uint32_t status) const;
};

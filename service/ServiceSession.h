#pragma once
// The program's side of a conversation with the online service: connection
// checks and the connection dialog, service pages, requests that wait for
// the transfer DLL's completion callback while the thread's messages go on,
// and the update information of a package's first entry. ServiceFileList is
// the text of the program's small data files that is sent to the service.
//
// The completion flag, the quiet flag, the completion status and the answer
// are program-wide (ServiceState): one request runs at a time.
//
// Win32 only.
#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

#include "service/ServiceExports.h"

class UpdateReader;

// The answer buffer's capacity: a longer answer is cut.
constexpr size_t kServiceAnswerCapacity = 1024;
// The wait's default limit (program INI: section "Service", key "RequestTimeout", seconds).
constexpr uint32_t kServiceDefaultTimeoutSeconds = 120;

struct ServiceState {
  int16_t done = 0;
  int32_t quiet = 0;
  uint16_t completionStatus = 0;
  char answer[kServiceAnswerCapacity + 1] = "0";
  // Set while a request waits for its completion.
  bool waiting = false;
  // Seconds; 0: read from the program INI at each request.
  uint32_t timeoutOverride = 0;
};
ServiceState& GetServiceState();

class ServiceSession {
 public:
  ServiceSession(int32_t mode, int32_t quiet);
  ServiceSession(int32_t dialogFlag, int32_t mode, int32_t quiet);
  // keepOpen: a connection for the session's life.
  ServiceSession(uint16_t keepOpen, int32_t quiet, int32_t mode);
  virtual ~ServiceSession();
  ServiceSession(const ServiceSession&) = delete;
  ServiceSession& operator=(const ServiceSession&) = delete;

  int IsConnected();
  int IsConnectedMode1();
  int Connect();
  int ConnectMode1();
  int EnsureReady();

  uint16_t ShowText(uint16_t stringId);
  uint16_t ShowTextWithSuffix(const std::string& base, const std::string& suffix);
  uint16_t ShowTextById(uint16_t stringId, const std::string& suffix);
  int ShowTextFromString(const std::string& text);

  // 0 or 2; answer receives the answer text.
  uint16_t SendRequest(const std::string& name, const std::string& folder, std::string& answer,
                       ServiceCallback callback);
  uint16_t SendRequestEx(std::string text1, const std::string& text2, const std::string& text3,
                         std::string& answer, ServiceCallback callback);
  uint16_t SendSizedRequest(std::string text1, const std::string& text2, const std::string& text3,
                            std::string& answer, ServiceCallback callback);

  static uint16_t TD_SERVICE_CALL OnCompletion(uint32_t event, const ServiceCompletionRecord* record);

  int FetchUpdateInfo(UpdateReader& reader);
  // No download is made: 0.
  int DownloadUpdates(UpdateReader& reader);
  int TranslateKey(const std::string& text, std::string& out);
  int ReportMessage(uint16_t id);
  uint16_t ReportWithText(uint16_t status);
  static std::string GetServiceProgramPath();

  uint32_t Handle() const { return handle_; }
  int32_t Mode() const { return mode_; }

  // The request wait's limit in milliseconds.
  static uint32_t RequestTimeoutMs();

 protected:
  // The two virtual operations: a message shown to the user, and a text
  // handed on (ReportMessage's empty text); both do nothing here.
  virtual void OnMessageText(const std::string& text) { (void)text; }
  virtual void OnReport(uint16_t status) { (void)status; }

 private:
  enum class Submit { Plain, Ex, Sized };
  uint16_t Request(Submit kind, const std::string& text1, const std::string& text2, const std::string& text3,
                   std::string& answer, ServiceCallback callback);
  uint16_t Wait();
  void ReportError(uint16_t status);

  uint32_t handle_ = 0;
  uint16_t keepOpen_ = 0;
  int32_t mode_;
  int32_t dialogFlag_ = 1;
};

// The beginnings of the program's small data files, joined by the first
// character of string 11462, under 4096 characters.
class ServiceFileList {
 public:
  // folders: the data folders walked for file 11460; programFolder: where file 11459 lies.
  ServiceFileList(std::vector<std::string> folders, std::string programFolder);
  // 0; the list text with the two patterns replaced.
  uint16_t Build();
  uint16_t Split(std::vector<std::string>& pieces);
  const std::string& Text() const { return text_; }
  // The files read into the list, in order (those that added a piece).
  const std::vector<std::string>& Files() const { return files_; }

  static constexpr size_t kLimit = 4096;

 private:
  uint16_t Collect();
  void Walk(const std::string& folder, std::vector<std::string>& noted);
  void ReadInto(const std::string& path);

  std::vector<std::string> folders_;
  std::string programFolder_;
  std::string text_;
  std::vector<std::string> files_;
};

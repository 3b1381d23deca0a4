// TDXFER.DLL stand-in: the service's transfer library. Requests complete on
// the caller's thread from a timer (event 0, then event 1), with the status
// and answer SERVICE.INI gives for the request's name, or for a transfer's
// return and pass (FORMAT.md).
#include <windows.h>

#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "service/ServiceExports.h"
#include "service/core/TransferFiles.h"
#include "standins/service/StandinService.h"

using standin::Log;
using standin::Setting;
using standin::SettingInt;
using standin::WriteSetting;

namespace {

// A request from Submit until it completes, is refused at start or loses its session. Its status
// is fixed at submission, but its answer is looked up only on completion.
struct Pending {
  std::string name;  // the section's name after "Request:"
  uint16_t status = 0;
  std::string folder;  // where an answer file is copied ("" : the temporary folder)
  ServiceCallback callback = nullptr;
  uint32_t handle = 0;
};

std::map<uint32_t, Pending> requests;
// Maps a running timer to its request, since Complete is handed only the timer's number.
std::map<UINT_PTR, uint32_t> timers;
uint32_t nextHandle = 0x100;
// Starts at 1 because Submit returns 0 for a refused request.
uint32_t nextRequest = 1;
std::vector<uint32_t> openHandles;

bool IsOpen(uint32_t handle) {
  for (uint32_t h : openHandles)
    if (h == handle) return true;
  return false;
}

std::string Section(const std::string& name) { return "Request:" + name; }

// The answer: a stored file copied into the caller's folder (its path), or
// the literal text of the settings.
std::string Answer(const Pending& p) {
  const std::string section = Section(p.name);
  const std::string file = Setting(section, "Answer");
  // A named file wins over AnswerText, which is used only when Answer is missing or empty.
  if (file.empty()) return Setting(section, "AnswerText");
  std::string folder = p.folder;
  if (folder.empty()) {
    char temp[MAX_PATH] = "";
    GetTempPathA(MAX_PATH, temp);
    folder = temp;
  }
  if (!folder.empty() && folder.back() != '\\') folder += '\\';
  const std::string source = standin::ModuleFolder() + Setting("Files", "Data", "SERVICEDATA") + "\\" + file;
  const std::string target = folder + file;
  // FALSE lets a repeated request overwrite its earlier copy. If the copy fails the answer is
  // empty, but the request still completes with its configured status.
  if (!CopyFileA(source.c_str(), target.c_str(), FALSE)) {
    Log("CopyFailed %s %s", source.c_str(), target.c_str());
    return std::string();
  }
  return target;
}

void CALLBACK Complete(HWND, UINT, UINT_PTR timer, DWORD) {
  // Windows timers repeat, so this one is stopped first to make the completion happen once.
  KillTimer(nullptr, timer);
  auto t = timers.find(timer);
  if (t == timers.end()) return;
  const uint32_t id = t->second;
  timers.erase(t);
  auto r = requests.find(id);
  // The session may have been closed after the timer was set; then there is no request left and no
  // callback is made.
  if (r == requests.end()) return;
  // Copied and erased before the callbacks, so a callback may submit requests or close the session
  // without disturbing what is used here.
  const Pending p = r->second;
  requests.erase(r);
  const std::string text = Answer(p);
  // Layout: two bytes of status, four zero bytes, then the text and its terminator from offset 6.
  // The answer "OK" makes 9 bytes.
  std::vector<char> bytes(6 + text.size() + 1, 0);
  const uint16_t status = p.status;
  memcpy(bytes.data(), &status, 2);
  memcpy(bytes.data() + 6, text.c_str(), text.size() + 1);
  const auto* record = reinterpret_cast<const ServiceCompletionRecord*>(bytes.data());
  Log("Complete %u %s status=%u answer=%s", id, p.name.c_str(), status, text.c_str());
  if (p.callback != nullptr) {
    // Both events get the same record, which is freed when Complete returns. A callback that needs
    // the text later must copy it.
    p.callback(0, record);
    p.callback(1, record);
  }
}

// The status of a section's next completion: Statuses lists one per
// request in turn (the last one repeats), else Status.
uint16_t NextStatus(const std::string& section) {
  const std::string list = Setting(section, "Statuses");
  if (list.empty()) return uint16_t(SettingInt(section, "Status", 0));
  // The count of statuses handed out is kept in the settings file, so the sequence carries on in
  // the next process unless Sent is reset.
  const int sent = SettingInt(section, "Sent", 0);
  WriteSetting(section, "Sent", std::to_string(sent + 1).c_str());
  size_t start = 0;
  // Skips one comma per earlier request. With "0,5" the first request gets 0; the second moves
  // past the comma and gets 5; the third finds no further comma, stops and gets 5 again. strtoul
  // ends at the next comma.
  for (int i = 0; i < sent; ++i) {
    const size_t comma = list.find(',', start);
    if (comma == std::string::npos) break;
    start = comma + 1;
  }
  return uint16_t(strtoul(list.c_str() + start, nullptr, 10));
}

uint32_t Submit(uint16_t* status, uint32_t handle, const std::string& name, const std::string& folder,
                ServiceCallback callback) {
  // Status 2 is the answer for an unknown or closed session throughout these functions.
  if (!IsOpen(handle)) {
    if (status != nullptr) *status = 2;
    return 0;
  }
  const uint16_t refused = uint16_t(SettingInt(Section(name), "SubmitStatus", 0));
  if (status != nullptr) *status = refused;
  // Leaves before NextStatus is called, so a refused submission uses up no entry of Statuses.
  if (refused != 0) return 0;
  Pending p;
  p.name = name;
  p.status = NextStatus(Section(name));
  p.folder = folder;
  p.callback = callback;
  p.handle = handle;
  const uint32_t id = nextRequest++;
  // The request only waits here; nothing completes until TdxStartRequest sets its timer.
  requests[id] = p;
  return id;
}

// A transfer's request file: its section is "Request:Transfer:<return>:<pass>"
// (pass 1, or 2 when it names a pack file). With KeepRequests set, the
// request file and its pack file are copied to RECEIVED\<n>.req and .pck.
bool TransferSection(const std::string& requestFile, std::string& name) {
  std::vector<std::string> items;
  std::string pack;
  // On failure name is left untouched, and TdxSubmitRequestEx then treats its arguments as a plain
  // request.
  if (transfer::ReadRequestFile(requestFile, items, pack) != transfer::kOk) return false;
  // A third item of "1120" without a pack file gives "Transfer:1120:1"; with one,
  // "Transfer:1120:2".
  name = "Transfer:" + items[2] + ":" + (pack.empty() ? "1" : "2");
  Log("Request %s items=%u pack=\"%s\"", name.c_str(), unsigned(items.size()), pack.c_str());
  if (SettingInt("Files", "KeepRequests", 0) != 0) {
    const std::string kept = standin::ModuleFolder() + "RECEIVED";
    CreateDirectoryA(kept.c_str(), nullptr);
    // The counter is stored before copying, so each kept request gets a new number, also across
    // runs. The first becomes RECEIVED\1.req.
    const int n = SettingInt("Files", "Kept", 0) + 1;
    WriteSetting("Files", "Kept", std::to_string(n).c_str());
    const std::string base = kept + "\\" + std::to_string(n);
    CopyFileA(requestFile.c_str(), (base + ".req").c_str(), FALSE);
    if (!pack.empty()) CopyFileA(pack.c_str(), (base + ".pck").c_str(), FALSE);
  }
  return true;
}

}  // namespace

extern "C" {

uint32_t TD_SERVICE_CALL TdxOpenSession(uint16_t* status) {
  const uint16_t refused = uint16_t(SettingInt("Connection", "OpenStatus", 0));
  if (status != nullptr) *status = refused;
  // A refused session returns handle 0 and is not recorded; real handles count up from 0x100.
  if (refused != 0) {
    Log("OpenSession -> %u", refused);
    return 0;
  }
  const uint32_t handle = nextHandle++;
  openHandles.push_back(handle);
  Log("OpenSession %u", handle);
  return handle;
}

uint16_t TD_SERVICE_CALL TdxSetMode(uint32_t handle, uint32_t mode) {
  Log("SetMode %u %u", handle, mode);
  return IsOpen(handle) ? 0 : 2;
}

uint16_t TD_SERVICE_CALL TdxCheckSession(uint32_t handle) {
  Log("CheckSession %u", handle);
  return IsOpen(handle) ? 0 : 2;
}

uint32_t TD_SERVICE_CALL TdxSubmitRequest(uint16_t* status, uint32_t handle, const char* name, const char* folder,
                                          ServiceCallback callback, uint32_t zero) {
  Log("SubmitRequest %u \"%s\" \"%s\" %u", handle, name ? name : "", folder ? folder : "", zero);
  return Submit(status, handle, name ? name : "", folder ? folder : "", callback);
}

uint32_t TD_SERVICE_CALL TdxSubmitRequestEx(uint16_t* status, uint32_t handle, const char* text1, const char* text2,
                                            const char* text3, ServiceCallback callback, uint32_t zero) {
  Log("SubmitRequestEx %u \"%s\" \"%s\" \"%s\" %u", handle, text1 ? text1 : "", text2 ? text2 : "",
      text3 ? text3 : "", zero);
  std::string name;
  // text2 is first tried as a transfer's request file, with text3 as the answer folder. If it
  // can't be read as one, text1 is the request's name and text2 the folder.
  if (text2 != nullptr && TransferSection(text2, name))
    return Submit(status, handle, name, text3 ? text3 : "", callback);
  return Submit(status, handle, text1 ? text1 : "", text2 ? text2 : "", callback);
}

uint32_t TD_SERVICE_CALL TdxSubmitSizedRequest(uint16_t* status, uint32_t handle, const char* text1,
                                               const char* text2, uint16_t length2, const char* text3,
                                               ServiceCallback callback, uint32_t zero) {
  Log("SubmitSizedRequest %u \"%s\" \"%s\" %u \"%s\" %u", handle, text1 ? text1 : "", text2 ? text2 : "", length2,
      text3 ? text3 : "", zero);
  // The empty folder sends an answer file to the temporary folder. text2, its length and text3 are
  // only logged.
  return Submit(status, handle, text1 ? text1 : "", "", callback);
}

uint16_t TD_SERVICE_CALL TdxSetRequestOption(uint32_t request, uint32_t option, uint32_t value, int32_t extra) {
  Log("SetRequestOption %u %u %u %d", request, option, value, extra);
  // A request that has completed or been dropped is no longer in the map, so it gives 2 just like
  // an unknown number.
  return requests.count(request) != 0 ? 0 : 2;
}

uint16_t TD_SERVICE_CALL TdxStartRequest(uint32_t handle, uint32_t request) {
  auto r = requests.find(request);
  // A request can be started only through the session that submitted it.
  if (r == requests.end() || r->second.handle != handle) return 2;
  const std::string section = Section(r->second.name);
  const uint16_t refused = uint16_t(SettingInt(section, "StartStatus", 0));
  const std::string delay = Setting(section, "Delay", "10");
  Log("StartRequest %u %u delay=%s -> %u", handle, request, delay.c_str(), refused);
  if (refused != 0) {
    // A refused start forgets the request, so the caller must submit again to retry.
    requests.erase(r);
    return refused;
  }
  // The request stays waiting without a timer until TdxCloseSession drops it.
  if (delay == "never") return 0;
  // With no window, Windows chooses the timer's number, and Complete runs when this thread
  // dispatches messages. A caller that doesn't pump messages gets no completion.
  const UINT_PTR timer = SetTimer(nullptr, 0, UINT(strtoul(delay.c_str(), nullptr, 10)), &Complete);
  timers[timer] = request;
  return 0;
}

uint16_t TD_SERVICE_CALL TdxCloseSession(uint32_t handle) {
  Log("CloseSession %u", handle);
  for (auto it = openHandles.begin(); it != openHandles.end(); ++it)
    if (*it == handle) {
      // The erase invalidates the iterator, so the function returns from inside the loop instead
      // of advancing. Timers already running are left alone; Complete finds their requests gone.
      openHandles.erase(it);
      // A request left waiting (a timeout) goes with its session.
      for (auto r = requests.begin(); r != requests.end();)
        r = r->second.handle == handle ? requests.erase(r) : std::next(r);
      return 0;
    }
  return 2;
}

const char* TD_SERVICE_CALL TdxMakeEntryText(uint16_t* status, uint32_t* size, uint32_t one,
                                             const ServiceEntryRecord* entry, const ServiceOptionsRecord* options,
                                             uint32_t zero) {
  // The temporary hex strings live until the whole Log call ends, so their pointers stay valid
  // while the line is formatted.
  Log("MakeEntryText size=%u %u entry=%s options=%s %u", size ? *size : 0, one,
      entry ? standin::Hex(entry, sizeof *entry).c_str() : "", options ? standin::Hex(options, sizeof *options).c_str() : "",
      zero);
  if (status != nullptr) *status = 0;
  char* text = static_cast<char*>(malloc(64));
  if (text == nullptr) return nullptr;
  wsprintfA(text, "ENTRY %u", entry != nullptr ? unsigned(entry->number) : 0u);
  // The size leaves out the terminator: entry number 7 gives "ENTRY 7" and size 7. The caller owns
  // the text and gives it back through TdxReleaseEntryText.
  if (size != nullptr) *size = uint32_t(strlen(text));
  return text;
}

const void* TD_SERVICE_CALL TdxReadReceivedFile(uint16_t* status, const char* path, uint32_t zero, const char* text,
                                                uint32_t one, uint16_t* flag) {
  Log("ReadReceivedFile \"%s\" %u \"%s\" %u", path ? path : "", zero, text ? text : "", one);
  if (status != nullptr) *status = 0;
  if (flag != nullptr) *flag = 1;
  // The block belongs to the caller until TdxReleaseFileResult, which frees it with the same
  // runtime that allocated it.
  return malloc(16);
}

void TD_SERVICE_CALL TdxReleaseEntryText(const char* text) {
  Log("ReleaseEntryText");
  free(const_cast<char*>(text));
}

void TD_SERVICE_CALL TdxReleaseFileResult(const void* result) {
  Log("ReleaseFileResult");
  free(const_cast<void*>(result));
}

}  // extern "C"

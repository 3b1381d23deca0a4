// TDEXPORT.DLL stand-in: the export DLL (FORMAT.md). Reads the document file
// it is handed with the document reader and writes its returns as XML.
#include <windows.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "document/DocumentFile.h"
#include "document/DocumentSet.h"
#include "export/ExportCalls.h"
#include "foundation/StreamBase.h"

namespace {

HMODULE g_module = nullptr;

std::string Beside(const char* name) {
  char path[MAX_PATH] = {};
  GetModuleFileNameA(g_module, path, MAX_PATH);
  char* slash = std::strrchr(path, '\\');
  if (slash) slash[1] = '\0';
  return std::string(path) + name;
}

std::string Setting(const char* key, const char* dflt) {
  char value[MAX_PATH] = {};
  GetPrivateProfileStringA("export", key, dflt, value, sizeof value, Beside("TDEXPORT.INI").c_str());
  return value;
}

void Log(const std::string& line) {
  FILE* f = std::fopen(Beside("TDEXPORT.LOG").c_str(), "a");
  if (!f) return;
  std::fprintf(f, "%s\n", line.c_str());
  std::fclose(f);
}

void CopyText(char* to, uint32_t size, const std::string& text) {
  if (!to || size == 0) return;
  const size_t n = text.size() < size - 1 ? text.size() : size - 1;
  std::memcpy(to, text.data(), n);
  to[n] = '\0';
}

std::string Escaped(const char* text) {
  std::string out;
  for (const char* p = text; *p; ++p) {
    switch (*p) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      default: out += *p;
    }
  }
  return out;
}

// The returns of the document file at path as XML into out; false when the
// file cannot be read.
bool WriteExport(const char* path, const std::string& out) {
  StatusCode st = kStatusOk;
  DocumentSet* set = new DocumentSet(&st, nullptr, nullptr);
  DocumentFile* file = st ? nullptr : new DocumentFile(&st, set);
  bool ok = false;
  if (!st) {
    FileInputStream input(&st, path, StreamBase::kBinary | StreamBase::kReadable);
    if (!st) st = file->OpenInput(input);
    if (!st) {
      FILE* f = std::fopen(out.c_str(), "w");
      if (f) {
        std::fprintf(f, "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<export>\n");
        for (const ReturnIndexEntry& e : file->GetReturnIndex())
          std::fprintf(f, "  <return name=\"%s\" instances=\"%u\" bytes=\"%u\"/>\n", Escaped(e.name.Text()).c_str(),
                       static_cast<unsigned>(e.instanceCount), static_cast<unsigned>(e.bodySize));
        std::fprintf(f, "</export>\n");
        ok = std::fclose(f) == 0;
      }
    }
    if (file) file->ReleaseInput();
  }
  delete set;
  return ok;
}

}  // namespace

extern "C" {

BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID) {
  if (reason == DLL_PROCESS_ATTACH) g_module = instance;
  return TRUE;
}

uint16_t TD_EXPORT_CALL TdeBeginDevice(uint32_t device) {
  Log("begin " + std::to_string(device));
  return Setting("begin", "accept") == "refuse" ? 0 : 1;
}

void TD_EXPORT_CALL TdeOpen(ExportChannel* channel, uint32_t device, uint32_t value, uint32_t exporterValue) {
  Log("open " + std::to_string(device) + " " + std::to_string(value) + " " + std::to_string(exporterValue));
  if (!channel) return;
  const std::string open = Setting("open", "accept");
  if (open == "refuse-device") {
    channel->status = 1;
    channel->checks |= 1u << kExportCheckDeviceRefused;
  } else if (open == "fail") {
    channel->status = 2;
  }
}

void TD_EXPORT_CALL TdeTransfer(ExportChannel* channel, const char* path, char* result, uint32_t size,
                                uint16_t* flag) {
  Log(std::string("transfer ") + (path ? path : ""));
  if (flag) *flag = 0;
  if (!channel || !path) return;
  if (Setting("transfer", "write") == "fail") {
    CopyText(channel->text, sizeof channel->text, "the export failed");
    return;
  }
  const std::string out = Setting("output", Beside("EXPORT.XML").c_str());
  if (!WriteExport(path, out)) {
    CopyText(channel->text, sizeof channel->text, "the document file cannot be read");
    return;
  }
  CopyText(result, size, out);
  CopyText(channel->text, sizeof channel->text, out);
  if (flag) *flag = 1;
}

void TD_EXPORT_CALL TdeEnd(ExportChannel*) { Log("end"); }

void TD_EXPORT_CALL TdeGetResultText(ExportChannel* channel, char* text, uint32_t size) {
  if (channel) CopyText(text, size, std::string(channel->text, strnlen(channel->text, sizeof channel->text)));
}

}  // extern "C"

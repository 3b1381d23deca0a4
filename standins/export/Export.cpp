// TDEXPORT.DLL stand-in: the export DLL (FORMAT.md). Reads the document file
// it is handed with the document reader and writes its returns as XML.
#include <windows.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "document/DocumentBytes.h"
#include "document/DocumentFile.h"
#include "document/DocumentSet.h"
#include "document/value/ValueType.h"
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

std::string Escaped(const std::string& text) {
  std::string out;
  for (const char* p = text.c_str(); *p; ++p) {
    switch (*p) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      default: {
        // Texts are held in the Windows code page: the upper half as its
        // Latin-1 characters; control characters XML cannot hold are left out.
        const unsigned char c = static_cast<unsigned char>(*p);
        if (c >= 0x80) {
          out += "&#" + std::to_string(c) + ";";
        } else if (c >= 0x20 || c == '\t' || c == '\n' || c == '\r') {
          out += *p;
        }
      }
    }
  }
  return out;
}

std::vector<uint8_t> ReadAll(const char* path) {
  std::vector<uint8_t> bytes;
  FILE* f = std::fopen(path, "rb");
  if (!f) return bytes;
  uint8_t buffer[4096];
  size_t n = 0;
  while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0) bytes.insert(bytes.end(), buffer, buffer + n);
  std::fclose(f);
  return bytes;
}

// A form name as its 8 key bytes hold it, without the padding.
std::string FormName(const uint8_t* key) {
  std::string name(reinterpret_cast<const char*>(key), 8);
  while (!name.empty() && (name.back() == ' ' || name.back() == '\0')) name.pop_back();
  return name;
}

// The instances of a return section's body (DocumentFormat.md) with their
// stored values; false when the body does not read whole.
bool WriteInstances(FILE* f, const uint8_t* body, size_t size) {
  ByteReader r(body, size);
  r.U32();
  r.U16();
  const uint16_t count = r.U16();
  for (uint16_t k = 0; k < count && !r.Failed(); ++k) {
    const uint8_t tag = r.U8();
    const uint32_t length = r.U32();
    const uint8_t* record = r.Take(length);
    if (r.Failed() || tag != kInstanceRecordTag) return false;
    ByteReader ir(record, length);
    const uint8_t* key = ir.Take(8);
    const uint16_t copy = ir.U16();
    const uint32_t id = ir.U32();
    ir.Take(4 + 2 + 4 + 4);
    const uint16_t values = ir.U16();
    if (ir.Failed()) return false;
    std::fprintf(f, "    <instance form=\"%s\" copy=\"%u\" id=\"%u\">\n", Escaped(FormName(key)).c_str(),
                 unsigned(copy), unsigned(id));
    for (uint16_t v = 0; v < values; ++v) {
      const uint16_t field = ir.U16();
      const uint16_t sub = ir.U16();
      const uint8_t code = ir.U8();
      ir.Take(1 + 2 + 2);
      const bool empty = ir.U8() != 0;
      const Storage storage = FindValueType(code, 0)->storage;
      std::string text;
      if (storage == Storage::Text || storage == Storage::Masked) {
        const uint16_t n = ir.U16();
        const uint8_t* bytes = ir.Take(n);
        if (bytes) text.assign(reinterpret_cast<const char*>(bytes), n);
      } else {
        text = std::to_string(static_cast<long long>(ir.I64()));
      }
      if (ir.Failed()) return false;
      if (empty) continue;
      std::fprintf(f, "      <value field=\"%u\" sub=\"%u\" type=\"%u\">%s</value>\n", unsigned(field),
                   unsigned(sub), unsigned(code), Escaped(text).c_str());
    }
    std::fprintf(f, "    </instance>\n");
  }
  return !r.Failed();
}

// The returns of the document file at path as XML into out, each with its
// instances and their values; false when the file cannot be read.
bool WriteExport(const char* path, const std::string& out) {
  StatusCode st = kStatusOk;
  DocumentSet* set = new DocumentSet(&st, nullptr, nullptr);
  DocumentFile* file = st ? nullptr : new DocumentFile(&st, set);
  bool ok = false;
  if (!st) {
    FileInputStream input(&st, path, StreamBase::kBinary | StreamBase::kReadable);
    if (!st) st = file->OpenInput(input);
    // The bytes the reader checked, read again for the sections' bodies.
    const std::vector<uint8_t> image = st ? std::vector<uint8_t>() : ReadAll(path);
    if (!st) {
      FILE* f = std::fopen(out.c_str(), "w");
      if (f) {
        ok = true;
        std::fprintf(f, "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<export>\n");
        for (const ReturnIndexEntry& e : file->GetReturnIndex()) {
          std::fprintf(f, "  <return name=\"%s\" instances=\"%u\" bytes=\"%u\">\n", Escaped(e.name.Text() ? e.name.Text() : "").c_str(),
                       static_cast<unsigned>(e.instanceCount), static_cast<unsigned>(e.bodySize));
          const bool inside = e.bodyOffset <= image.size() && e.bodySize <= image.size() - e.bodyOffset;
          ok = ok && inside && WriteInstances(f, image.data() + e.bodyOffset, e.bodySize);
          std::fprintf(f, "  </return>\n");
        }
        std::fprintf(f, "</export>\n");
        ok = std::fclose(f) == 0 && ok;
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

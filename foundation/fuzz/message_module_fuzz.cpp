// Feeds arbitrary bytes to a message module as its file: an indexed resource
// file or a string table (a compiled resource file natively). Opening gives a
// status, never a crash; every text loaded stays within its bound, with or
// without an argument for the placeholder.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#ifdef _WIN32
#include <process.h>
#define TD_PID _getpid()
#else
#include <unistd.h>
#define TD_PID getpid()
#endif

#include "foundation/FilePath.h"
#include "foundation/MemoryBlock.h"
#include "foundation/MessageModule.h"
#include "foundation/TextString.h"

namespace {
void Check(bool ok) {
  if (!ok) std::abort();
}

bool WriteInput(const std::string& name, const uint8_t* data, size_t size) {
  FILE* f = std::fopen(name.c_str(), "wb");
  if (!f) return false;
  bool ok = std::fwrite(data, 1, size, f) == size;
  return std::fclose(f) == 0 && ok;
}

void CheckText(const MessageModule& m, uint16_t id, const char* argument) {
  std::unique_ptr<TextString> text(m.LoadText(id, argument));
  if (!text) return;
  Check(std::strlen(text->Text()) == text->Length());
  if (!argument) Check(text->Length() <= MessageModule::kMaxText);
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 65536) return 0;
  static const std::string name = "message_module_fuzz_" + std::to_string(static_cast<long>(TD_PID)) + ".res";
  if (!WriteInput(name, data, size)) return 0;
  StatusCode s = kStatusOk;
  FilePath path(&s, name.c_str());
  Check(s == kStatusOk);
  {
    MessageModule m(&s, path);
    if (s == kStatusOk) {
      // The texts of the first eight string blocks, and two far ids.
      for (uint16_t id = 0; id < 128; ++id) CheckText(m, id, nullptr);
      CheckText(m, 4000, nullptr);
      CheckText(m, 0xFFFF, nullptr);
      for (uint16_t id = 100; id < 104; ++id) CheckText(m, id, "%1 and %1");
      if (m.HasItem(1, 1)) {
        MemoryBlock block;
        m.ReadItem(block, 1, 1);
      }
    }
    m.Close();
  }
  Check(MessageModule::CloseUnusedFiles() == kStatusOk);
  std::remove(name.c_str());
  return 0;
}

// Parses arbitrary text as a path and checks the path's invariants: the folder
// is empty, the root or backslash-separated levels without a trailing
// backslash; the name holds no backslash; the extension is empty or starts
// with a dot; the built text fits and is terminated; the error stack is back
// at depth 0.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "foundation/FilePath.h"
#include "foundation/TryStack.h"

namespace {
void Check(bool ok) {
  if (!ok) std::abort();
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 1200) size = 1200;
  std::string text(reinterpret_cast<const char*>(data), size);
  text = text.c_str();  // up to the first zero byte
  FilePath path;
  path.SetText(text.c_str());
  Check(TryStack::Depth() == 0);

  const TextString& folder = path.Folder();
  uint16_t n = folder.Length();
  if (n > 1) Check(folder.CharAt(static_cast<uint16_t>(n - 1)) != '\\');
  Check(std::strchr(path.Name().Text(), '\\') == nullptr);
  Check(std::strchr(path.Extension().Text(), '\\') == nullptr);
  Check(path.Extension().Length() == 0 || path.Extension().CharAt(0) == '.');
  Check(path.Drive().Length() == 0 || path.Drive().Length() == 2);

  char small[16];
  path.ToBuffer(small, sizeof small);
  Check(std::strlen(small) < sizeof small);
  TextString full;
  if (path.ToString(full) == kStatusOk) {
    FilePath again;
    if (again.SetText(full.Text()) == kStatusOk && full.Length() <= FilePath::kTextRoom &&
        path.Name().Length() + path.Extension().Length() > 0 && !text.empty() &&
        text.find("\\.") == std::string::npos && text.find(".\\") == std::string::npos &&
        text.find(':', 2) == std::string::npos) {
      Check(again.Compare(&path) == 0 || again.Drive().Length() == 0);
    }
  }
  path.GoUp();
  Check(TryStack::Depth() == 0);
  return 0;
}

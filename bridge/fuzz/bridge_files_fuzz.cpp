// The bridge's readers of its text files and settings. The first byte picks:
//   0: a link file (<company>.PMK): its short lines and [LINKS] lines, each
//      link's tax line, and the answers of [OPTIONS] and [ZV4];
//   1: a tax-line map file, line by line;
//   2: setting values: the log mask of DORVLWIN.INI and the program paths of
//      WIN.INI, one a line.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "bridge/BridgeSettings.h"
#include "bridge/LinkFile.h"

namespace {
void Check(bool ok) {
  if (!ok) std::abort();
}

void LinkFileText(const std::string& text) {
  const std::vector<std::string> lines = ShortLines(text);
  for (const std::string& line : lines) {
    Check(line.size() <= 99 && line.find('\0') == std::string::npos);
    Check(line.empty() || (line.back() != '\r' && line.back() != '\n'));
  }
  for (const LinkLine& link : LinkLines(lines)) {
    Check(!link.key.empty() && link.key[0] >= '0' && link.key[0] <= '9');
    Check(link.key.find('=') == std::string::npos);
    const long line = LinkValueLine(link.hasValue ? link.value.c_str() : nullptr);
    if (!link.hasValue) Check(line == 0);
  }
  BasisIsAccrual(text.c_str());
  const long state = ImportState(text.c_str());
  Check(state >= 0 && state <= 3);
}

void MapFileText(const std::string& text) {
  for (const std::string& line : ShortLines(text)) {
    long from = -1, to = -1;
    if (ParseMapLine(line.c_str(), &from, &to)) Check(from >= 0);
  }
}

void SettingValues(const std::string& text) {
  for (const std::string& value : ShortLines(text)) {
    const unsigned mask = ParseLogMask(value.c_str());
    Check(mask <= 0xFFFF);
    if (mask) Check(value.size() > 5);
    for (size_t room : {size_t{0}, size_t{1}, size_t{8}, size_t{260}}) {
      std::vector<char> folder(room + 1, 'x');
      const bool ok = InstallFolderOf(value.c_str(), room ? folder.data() : nullptr, room);
      Check(folder[room] == 'x');
      if (!ok) continue;
      Check(IsAbsolutePath(value.c_str()));
      const size_t n = std::strlen(folder.data());
      Check(n < room && n > 0 && folder[n - 1] == '\\' && value.compare(0, n, folder.data()) == 0);
    }
  }
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1 || size > 65536) return 0;
  const std::string text(reinterpret_cast<const char*>(data + 1), size - 1);
  switch (data[0] % 3) {
    case 0: LinkFileText(text); break;
    case 1: MapFileText(text); break;
    default: SettingValues(text); break;
  }
  return 0;
}

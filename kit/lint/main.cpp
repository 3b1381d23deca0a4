// Lints the dialog templates of compiled resource files: lists each finding
// and exits 1 when there is any (2 when a file cannot be read).
#include <cstdio>
#include <vector>

#include "kit/TemplateLint.h"

int main(int argc, char** argv) {
  int findings = 0;
  for (int i = 1; i < argc; ++i) {
    FILE* f = std::fopen(argv[i], "rb");
    if (f == nullptr) {
      std::fprintf(stderr, "%s: cannot be read\n", argv[i]);
      return 2;
    }
    std::vector<uint8_t> bytes;
    int c;
    while ((c = std::fgetc(f)) != EOF) bytes.push_back(uint8_t(c));
    std::fclose(f);
    LintFindings out;
    LintResourceFile(bytes.data(), bytes.size(), out);
    for (const std::string& line : out) std::printf("%s: %s\n", argv[i], line.c_str());
    findings += int(out.size());
  }
  std::printf("%d finding(s)\n", findings);
  return findings != 0 ? 1 : 0;
}

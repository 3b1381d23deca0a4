#include "app/StartupText.h"

#include <cctype>
#include <cstring>

#include "app/ShellIds.h"

std::vector<std::string> SplitCommandLine(const char* line) {
  std::vector<std::string> words;
  if (line == nullptr) return words;
  const char* p = line;
  for (;;) {
    while (*p == ' ' || *p == '\t') ++p;
    if (*p == '\0') break;
    std::string word;
    bool quoted = false;
    while (*p != '\0' && (quoted || (*p != ' ' && *p != '\t'))) {
      if (*p == '\\') {
        size_t n = 0;
        while (*p == '\\') { ++n; ++p; }
        if (*p == '"') {
          word.append(n / 2, '\\');
          if (n % 2 == 1) { word += '"'; ++p; }
        } else {
          word.append(n, '\\');
        }
      } else if (*p == '"') {
        if (quoted && p[1] == '"') { word += '"'; p += 2; continue; }
        quoted = !quoted;
        ++p;
      } else {
        word += *p++;
      }
    }
    words.push_back(word);
  }
  return words;
}

namespace {
bool StartsWithUpper(const std::string& upper, const char* prefix) {
  const size_t n = prefix != nullptr ? std::strlen(prefix) : 0;
  return n > 0 && upper.compare(0, n, prefix) == 0;
}
}  // namespace

StartupCommandLine ParseStartupCommandLine(const char* line, const char* printPrefix,
                                           const char* viewPrefix) {
  StartupCommandLine result;
  if (line == nullptr) return result;
  std::string upper(line);
  for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  const char* rest = line;
  if (StartsWithUpper(upper, printPrefix)) {
    result.command = ID_CMD_STARTUP_PRINT;
    rest += std::strlen(printPrefix);
  } else if (StartsWithUpper(upper, viewPrefix)) {
    result.command = ID_CMD_STARTUP_VIEW;
    rest += std::strlen(viewPrefix);
  }
  const std::vector<std::string> words = SplitCommandLine(rest);
  if (!words.empty()) {
    result.path = words[0];
    result.moreWords = words.size() - 1;
  }
  return result;
}

uint16_t StartupOutcomeText(StatusCode status, uint16_t fallbackId, bool* withNumber) {
  *withNumber = false;
  switch (status) {
    case 0: return IDS_OUTCOME_OK;
    case 3: return IDS_OUTCOME_MEMORY;
    case 107: case 110: case 111: case 112: case 113: case 127: case 128: case 132: case 142:
      *withNumber = true;
      return IDS_OUTCOME_FILE;
    case 120: return IDS_OUTCOME_120;
    case 122: return IDS_OUTCOME_122;
    case 131: return IDS_OUTCOME_131;
    case 139: case 144: return IDS_OUTCOME_FILE_DAMAGED;
    case 146: return IDS_OUTCOME_146;
    case 214: return IDS_OUTCOME_214;
    case 1001: return IDS_OUTCOME_NO_MESSAGES;
    case 1004: return 0;
    default:
      *withNumber = true;
      return fallbackId;
  }
}

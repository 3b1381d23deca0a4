/*
 * Splits a clip's option text into its fields and checks clip names. Parse walks from one option
 * to the next, and each option moves a mark to the end of its own value. What follows the last
 * mark supplies the clip file, unless a list was given. IsPlainClipName is separate: Parse does
 * not call it, so a parsed file name has not been checked by it.
 */
#include "reference/MediaClipSpec.h"

#include <cctype>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

// The '-' in "my-clip.avi" starts no option because no blank precedes it, nor does the one in
// "-5", as no letter follows.
bool IsOptionStart(const std::string& s, size_t i) {
  return s[i] == '-' && i + 1 < s.size() && std::isalpha(static_cast<unsigned char>(s[i + 1])) &&
         (i == 0 || s[i - 1] == ' ');
}

size_t NextOption(const std::string& s, size_t from) {
  for (size_t i = from; i < s.size(); ++i)
    if (IsOptionStart(s, i)) return i;
  return std::string::npos;
}

// "a b.avi  " gives "b.avi"; text of blanks alone gives an empty string.
std::string LastWord(const std::string& s) {
  size_t end = s.find_last_not_of(' ');
  if (end == std::string::npos) return std::string();
  size_t start = s.find_last_of(' ', end);
  start = start == std::string::npos ? 0 : start + 1;
  return s.substr(start, end - start + 1);
}

// Reads 0 to 32767 and moves *at past the digits: "428,120" from 0 gives 428 and *at 3. On failure
// neither *at nor *out changes.
bool ReadNumber(const std::string& s, size_t* at, int* out) {
  const char* begin = s.c_str() + *at;
  char* end = nullptr;
  long v = std::strtol(begin, &end, 10);
  if (end == begin || v < 0 || v > 32767) return false;
  *out = int(v);
  *at += size_t(end - begin);
  return true;
}

}  // namespace

StatusCode MediaClipSpec::Parse(const char* text) {
  // An object parses once, even if that parse failed, so fields of two texts never mix.
  if (parsed_) return kStatusGeneralFailure;
  parsed_ = true;
  std::string s = text ? text : "";
  // Without options the whole text is the file, blanks included.
  if (s.empty() || s[0] != '-') {
    file_ = s;
    second_ = s;
    return kStatusOk;
  }
  size_t rest = 0;  // where the text after the last option starts
  size_t at = 0;
  while (at != std::string::npos && at < s.size()) {
    char letter = char(std::toupper(static_cast<unsigned char>(s[at + 1])));
    // The value starts after the '-', the letter and one separator. In "-S 428,120 -F clip.avi"
    // the value starts at 3 and the next option at 11, so v is "428,120".
    size_t value = std::min(at + 3, s.size());
    size_t next = NextOption(s, at + 2);
    // The option's own text ends before the blank ahead of the next option.
    size_t end = next == std::string::npos ? s.size() : next - 1;
    std::string v = value < end ? s.substr(value, end - value) : std::string();
    rest = value;
    switch (letter) {
      case 'F':
        optionF_ = 1;
        break;
      case 'S': {
        size_t p = 0;
        int w = 0, h = 0;
        // Both numbers must read before either size is stored, so a bad S option keeps the earlier
        // size.
        if (!ReadNumber(v, &p, &w) || p >= v.size() || v[p] != ',') return kStatusGeneralFailure;
        ++p;
        if (!ReadNumber(v, &p, &h)) return kStatusGeneralFailure;
        width_ = w;
        height_ = h;
        rest = value + p;
        break;
      }
      // The first comma ends the list's name and the next semicolon ends the pairs; both are
      // required.
      case 'M': {
        size_t comma = v.find(',');
        if (comma == std::string::npos) return kStatusGeneralFailure;
        size_t semi = v.find(';', comma + 1);
        if (semi == std::string::npos) return kStatusGeneralFailure;
        list_ = v.substr(0, comma);
        hasList_ = true;
        std::vector<std::string> items;
        std::string pairs = v.substr(comma + 1, semi - comma - 1);
        size_t p = 0;
        // Running up to and including the size keeps an empty last item: "a," gives "a" and "".
        while (p <= pairs.size()) {
          size_t c = pairs.find(',', p);
          if (c == std::string::npos) c = pairs.size();
          items.push_back(pairs.substr(p, c - p));
          p = c + 1;
        }
        pairs_ = 0;
        // An item without a partner is dropped: "a,b,c" makes one pair. Items after the third pair
        // are ignored.
        for (size_t i = 0; i + 1 < items.size() && pairs_ < 3; i += 2) {
          firsts_[pairs_] = items[i];
          seconds_[pairs_] = items[i + 1];
          ++pairs_;
        }
        rest = value + semi + 1;
        break;
      }
      case 'X': {
        // The name runs to the first blank after the letter, or to the end.
        size_t blank = s.find(' ', value);
        size_t stop = blank == std::string::npos ? s.size() : blank;
        std::string name = value < stop ? s.substr(value, stop - value) : std::string();
        size_t colon = name.find(':');
        hasName_ = true;
        if (colon != std::string::npos) {
          second_ = name.substr(colon + 1);
          name.resize(colon);
        }
        name_ = name;
        rest = stop;
        // Searched again from the end of the name, since a name that itself begins with '-' would
        // otherwise be taken as the next option.
        next = NextOption(s, stop);
        break;
      }
      default:
        break;
    }
    if (next == std::string::npos) break;
    at = next;
  }
  // A list replaces the file, so both the file and the second name's default are skipped.
  if (hasList_) return kStatusOk;
  // The file is the last word of the text after the last option's value.
  std::string tail = rest < s.size() ? s.substr(rest) : std::string();
  file_ = LastWord(tail);
  if (second_.empty()) second_ = file_;
  return kStatusOk;
}

int IsPlainClipName(const char* name) {
  if (!name) return 0;
  size_t n = std::strlen(name);
  // Five characters are the least that leaves one in front of ".avi".
  if (n < 5 || n > 200) return 0;
  if (std::strstr(name, "..")) return 0;
  // Slashes, backslashes and colons fail here, which rules out folders and drives.
  for (size_t i = 0; i < n; ++i) {
    unsigned char c = static_cast<unsigned char>(name[i]);
    if (!(std::isalnum(c) || c == ' ' || c == '_' || c == '-' || c == '.')) return 0;
  }
  if (name[0] == ' ' || name[0] == '.' || name[0] == '-') return 0;
  // .avi at the end.
  const char* ext = name + n - 4;
  if (ext[0] != '.' || std::tolower(ext[1]) != 'a' || std::tolower(ext[2]) != 'v' || std::tolower(ext[3]) != 'i')
    return 0;
  // Device names stay devices whatever their extension.
  std::string stem(name, n - 4);
  size_t dot = stem.find('.');
  if (dot != std::string::npos) stem.resize(dot);
  for (char& c : stem) c = char(std::toupper(static_cast<unsigned char>(c)));
  static const char* kDevices[] = {"CON", "PRN", "AUX", "NUL", "COM1", "COM2", "COM3", "COM4", "COM5", "COM6",
                                   "COM7", "COM8", "COM9", "LPT1", "LPT2", "LPT3", "LPT4", "LPT5", "LPT6", "LPT7",
                                   "LPT8", "LPT9", "CLOCK$"};
  for (const char* d : kDevices)
    if (stem == d) return 0;
  return 1;
}

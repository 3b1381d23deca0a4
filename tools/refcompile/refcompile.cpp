// refcompile COLLECTION.txt -o OUT.rcl [--field-map FILE] [--dump FILE]
// Compiles reference sources into one collection file. The field map lists
// "FORM FIELD item" lines; the dump writes one JSON line per item (index, id,
// name, head, body) for the oracle checks.
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "standins/retrieval/core/Collection.h"
#include "standins/retrieval/core/SourceCompiler.h"

namespace {

// Reads in binary mode, so the text arrives byte for byte, line ends included. An empty file gives
// an empty string and counts as success.
bool ReadFile(const std::string& path, std::string* out) {
  std::ifstream f(path, std::ios::binary);
  if (!f) return false;
  std::ostringstream s;
  s << f.rdbuf();
  *out = s.str();
  return !f.bad();
}

// Writes to a neighbouring ".tmp" file and renames it over the target once complete, so a failed
// write leaves an existing target as it was and removes the partial file.
bool WriteFile(const std::string& path, const std::string& bytes) {
  std::string tmp = path + ".tmp";
  FILE* f = std::fopen(tmp.c_str(), "wb");
  if (!f) return false;
  bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  // The call stands before "&& ok" here and on the next line, so the flush and the close still run
  // after a short write. The other way round, a failed write would leave the file open.
  ok = std::fflush(f) == 0 && ok;
  ok = std::fclose(f) == 0 && ok;
  if (!ok || std::rename(tmp.c_str(), path.c_str()) != 0) {
    std::remove(tmp.c_str());
    return false;
  }
  return true;
}

// JSON string of cp1252 text (\u escapes for everything outside ASCII).
std::string Json(const std::string& s) {
  // Indexed by byte minus 0x80, so byte 0x93 takes entry 19, 0x201C. The bytes without a cp1252
  // character stand for themselves.
  static const uint16_t high[32] = {0x20AC, 0x81,   0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x8D,   0x017D, 0x8F,
                                    0x90,   0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x9D,   0x017E, 0x0178};
  std::string out = "\"";
  // Holds a backslash, "u", four hex digits and the closing zero, seven bytes in all. No code
  // point here needs a fifth digit.
  char buf[8];
  for (unsigned char c : s) {
    if (c == '"' || c == '\\') {
      out += '\\';
      out += char(c);
    } else if (c >= 0x20 && c < 0x7F) {
      out += char(c);
    } else {
      unsigned cp = c >= 0x80 && c < 0xA0 ? high[c - 0x80] : c;
      std::snprintf(buf, sizeof buf, "\\u%04x", cp);
      out += buf;
    }
  }
  return out + "\"";
}

}  // namespace

int main(int argc, char** argv) {
  std::string in, out, fieldMap, dump;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    // An option that comes last without its value fails these tests and, as it starts with '-',
    // ends in the usage message, as does a second input name.
    if (a == "-o" && i + 1 < argc) out = argv[++i];
    else if (a == "--field-map" && i + 1 < argc) fieldMap = argv[++i];
    else if (a == "--dump" && i + 1 < argc) dump = argv[++i];
    else if (in.empty() && a[0] != '-') in = a;
    else {
      std::fprintf(stderr, "usage: refcompile COLLECTION.txt -o OUT.rcl [--field-map FILE] [--dump FILE]\n");
      return 2;
    }
  }
  if (in.empty() || out.empty()) {
    std::fprintf(stderr, "usage: refcompile COLLECTION.txt -o OUT.rcl [--field-map FILE] [--dump FILE]\n");
    return 2;
  }
  // Without a slash, find_last_of gives npos and adding 1 wraps to 0, leaving the folder empty.
  // "refs/a.txt" splits into "refs/" and "a.txt".
  std::string dir = in.substr(0, in.find_last_of('/') + 1);
  std::string base = in.substr(dir.size());
  ret::SourceCompiler compiler;
  ret::CollectionData data;
  std::vector<ret::FieldMapEntry> fields;
  // The compiler asks for sources by name and the callback puts the collection's folder in front,
  // so names resolve beside the collection, not in the current folder.
  bool ok = compiler.Compile(base, [&](const std::string& name, std::string* text) {
    return ReadFile(dir + name, text);
  }, &data, &fields);
  if (!ok) {
    for (const auto& e : compiler.errors()) std::fprintf(stderr, "%s%s\n", dir.c_str(), e.c_str());
    return 1;
  }
  // The collection goes out first, so a later failure on the field map or the dump returns 1 with
  // the new collection already in place.
  std::vector<uint8_t> bytes = ret::WriteCollection(data);
  if (!WriteFile(out, std::string(bytes.begin(), bytes.end()))) {
    std::fprintf(stderr, "%s: cannot write\n", out.c_str());
    return 1;
  }
  if (!fieldMap.empty()) {
    std::string text;
    for (const auto& f : fields) text += f.form + " " + f.field + " " + f.item + "\n";
    if (!WriteFile(fieldMap, text)) {
      std::fprintf(stderr, "%s: cannot write\n", fieldMap.c_str());
      return 1;
    }
  }
  if (!dump.empty()) {
    std::string text;
    for (size_t i = 0; i < data.items.size(); ++i) {
      const ret::Item& it = data.items[i];
      // Head and body are slices of the one shared text, found by the offset and length in parts 0
      // and 1.
      text += "{\"index\": " + std::to_string(i) + ", \"id\": " + std::to_string(it.id) +
              ", \"end\": " + std::to_string(it.end) + ", \"name\": " + Json(it.name) +
              ", \"head\": " + Json(data.text.substr(it.part[0].textOffset, it.part[0].textLength)) +
              ", \"body\": " + Json(data.text.substr(it.part[1].textOffset, it.part[1].textLength)) + "}\n";
    }
    if (!WriteFile(dump, text)) {
      std::fprintf(stderr, "%s: cannot write\n", dump.c_str());
      return 1;
    }
  }
  return 0;
}

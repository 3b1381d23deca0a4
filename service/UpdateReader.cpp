/*
 * Loads a tab-separated update package, checks it against the SHA-256 digest on its last line, and
 * guards the steps that follow. The constructor reads and parses in one go; Prepare must succeed
 * before Evaluate or Apply, and Apply also needs SetProgramPath. The steps share digest_, which
 * stays empty until a whole package has parsed, so Prepare refuses a reader that holds no verified
 * package.
 */
#include "service/UpdateReader.h"

#include <fstream>
#include <sstream>

#include "foundation/Sha256.h"

namespace {

const char kMagic[] = "TAXDESK-UPDATE 1";
const char kDigestTag[] = "sha256\t";

// Empty fields are kept, so "a\t\tb" gives three fields and an empty line gives one; Parse relies
// on this to count exactly four.
std::vector<std::string> Fields(const std::string& line) {
  std::vector<std::string> out;
  size_t start = 0;
  for (size_t tab = line.find('\t'); tab != std::string::npos; tab = line.find('\t', start)) {
    out.push_back(line.substr(start, tab - start));
    start = tab + 1;
  }
  out.push_back(line.substr(start));
  return out;
}

}  // namespace

UpdateReader::UpdateReader(uint16_t* status, const std::string& packagePath) : packagePath_(packagePath) {
  std::string bytes;
  *status = ReadFile(packagePath, bytes);
  if (*status == 0) *status = Parse(bytes);
}

uint16_t UpdateReader::ReadFile(const std::string& path, std::string& bytes) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return kStatusUpdateUnreadable;
  std::ostringstream s;
  char buffer[4096];
  size_t total = 0;
  // The last block is usually short: read then fails, but gcount still tells how many bytes
  // arrived.
  while (in.read(buffer, sizeof buffer) || in.gcount() > 0) {
    total += size_t(in.gcount());
    if (total > kMaxPackage) return kStatusUpdateDamaged;
    s.write(buffer, in.gcount());
  }
  bytes = s.str();
  return 0;
}

uint16_t UpdateReader::Parse(const std::string& bytes) {
  entries_.clear();
  digest_.clear();
  // The record is the last line: "sha256", a tab, 64 hex digits.
  size_t end = bytes.size();
  while (end > 0 && (bytes[end - 1] == '\n' || bytes[end - 1] == '\r')) --end;
  // Searching back from the last byte that is not a line break finds the start of the record even
  // when blank lines follow it.
  const size_t lineStart = bytes.rfind('\n', end == 0 ? 0 : end - 1);
  const size_t recordAt = lineStart == std::string::npos ? 0 : lineStart + 1;
  const std::string record = bytes.substr(recordAt, end - recordAt);
  if (record.compare(0, sizeof kDigestTag - 1, kDigestTag) != 0) return kStatusUpdateDamaged;
  const std::string stated = record.substr(sizeof kDigestTag - 1);
  if (stated.size() != 64) return kStatusUpdateDamaged;
  // The digest covers everything up to and including the line break before the record. The
  // comparison is of text, so the case of the hex digits counts.
  const std::string actual = Sha256Hex(bytes.data(), recordAt);
  if (stated != actual) return kStatusUpdateDamaged;

  std::istringstream lines(bytes.substr(0, recordAt));
  std::string line;
  bool first = true;
  while (std::getline(lines, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (first) {
      if (line != kMagic) return kStatusUpdateDamaged;
      first = false;
      continue;
    }
    if (line.empty() || line[0] == '#') continue;
    const std::vector<std::string> f = Fields(line);
    // The request text f[3] may be empty, but its tab must be there.
    if (f.size() != 4 || f[0] != "entry" || f[1].empty() || f[2].empty()) return kStatusUpdateDamaged;
    UpdateEntry entry;
    entry.identifier = f[1];
    entry.filePath = f[2];
    entry.requestText = f[3];
    entries_.push_back(entry);
  }
  if (first) return kStatusUpdateDamaged;
  digest_ = actual;
  return 0;
}

uint16_t UpdateReader::SetProgramPath(const std::string& path) {
  if (path.empty()) return kStatusUpdateNoProgram;
  programPath_ = path;
  return 0;
}

uint16_t UpdateReader::Prepare(const std::string& text) {
  if (text.empty() || digest_.empty()) return kStatusUpdateNotPrepared;
  prepared_ = text;
  return 0;
}

uint16_t UpdateReader::Evaluate() {
  if (prepared_.empty()) return kStatusUpdateNotPrepared;
  // Entries keep their order but move to new indexes, so an index taken before this call may no
  // longer fit.
  std::vector<UpdateEntry> kept;
  for (const UpdateEntry& entry : entries_)
    if (!entry.values[0].empty()) kept.push_back(entry);
  entries_.swap(kept);
  return 0;
}

uint16_t UpdateReader::Apply() {
  if (prepared_.empty() || programPath_.empty()) return kStatusUpdateNotPrepared;
  std::string bytes;
  const uint16_t status = ReadFile(packagePath_, bytes);
  if (status != 0) return status;
  // Parsing into a copy leaves this reader's entries, with the values filled in since, untouched.
  UpdateReader check(*this);
  if (check.Parse(bytes) != 0 || check.digest_ != digest_) return kStatusUpdateDamaged;
  return 0;
}

// The link file beside the company file (<company>.PMK, an INI file with
// [LINKS] "type,ref"=tax line, [OPTIONS] Basis and [ZV4] 1996Import) and the
// tax-line mapping operations of the accounting session.
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "bridge/OrvaneInstall.h"
#include "bridge/OrvaneSession.h"

namespace {

const char kLinks[] = "LINKS";

// Values above 9999 were stored multiplied by 16.
long Unscaled(long line) {
  return line > 9999 ? line / 16 : line;
}

void LinkKey(int type, int ref, char* key, size_t size) {
  snprintf(key, size, "%d,%d", type, ref);
}

long LeadingNumber(const char* p) {
  return p ? strtol(p, nullptr, 10) : 0;
}

// Reads the lines of a text file of up to 99 characters; a longer line is
// skipped whole. Calls take(line) for each; false when the file cannot be read.
template <class Take>
bool ReadLines(const char* path, Take take) {
  FILE* file = fopen(path, "r");
  if (!file) return false;
  char line[101];
  while (fgets(line, sizeof line, file)) {
    size_t n = strlen(line);
    bool complete = n > 0 && line[n - 1] == '\n';
    if (!complete && !feof(file)) {
      int c;
      while ((c = fgetc(file)) != EOF && c != '\n') {
      }
      continue;
    }
    while (n > 0 && (line[n - 1] == '\n' || line[n - 1] == '\r')) line[--n] = '\0';
    if (n > 99) continue;
    take(line);
  }
  fclose(file);
  return true;
}

// Calls take(key, value) for each link line of [LINKS]: a line beginning with
// a decimal digit, the key up to "=", the value after it (null without "=").
template <class Take>
bool ScanLinks(const char* linkFile, Take take) {
  bool inside = false;
  return ReadLines(linkFile, [&](char* line) {
    if (strcmp(line, "[LINKS]") == 0) {
      inside = true;
      return;
    }
    if (line[0] == '[') inside = false;
    if (!inside || !isdigit(static_cast<unsigned char>(line[0]))) return;
    char* equals = strchr(line, '=');
    if (equals) *equals = '\0';
    take(line, equals ? equals + 1 : nullptr);
  });
}

struct FormText {
  int form;
  const char* code;
  const char* text;
};

const FormText kForms[] = {
    {3, "1040", "Form 1040 (Sole Proprietor)"},
    {1000, "1120", "Form 1120 (Corporation)"},
    {1255, "1120S", "Form 1120S (S Corporation)"},
    {1613, "1065", "Form 1065 (Partnership)"},
    {2000, "990", "Form 990 (Exempt Organization)"},
    {2500, "990PF", "Form 990-PF (Ret of Priv Foundn)"},
    {2800, "990T", "Form 990-T (Bus Tx Ret)"},
    {9990, nullptr, "<Other/None>"},
};

}  // namespace

bool OrvaneSession::LinkFilePath(char* path, size_t size) const {
  if (!loaded_ || size == 0) return false;
  char name[MAX_PATH] = {};
  TheOrvaneLink().api.ZEL_GetSystemName(BridgeInstance(), name, sizeof name);
  name[sizeof name - 1] = '\0';
  if (!IsAbsolutePath(name)) return false;
  char* slash = strrchr(name, '\\');
  char* dot = strrchr(name, '.');
  if (dot && dot > slash) *dot = '\0';
  return CopyText(path, size, name) && AppendText(path, size, ".PMK");
}

int32_t OrvaneSession::LinkedTaxLine(const char* linkFile, int type, int ref) const {
  char key[32], value[16];
  LinkKey(type, ref, key, sizeof key);
  GetPrivateProfileStringA(kLinks, key, "0", value, sizeof value, linkFile);
  return static_cast<int32_t>(Unscaled(LeadingNumber(value)));
}

long OrvaneSession::SetSCDNumForCategory(long key, long taxLine) {
  if (!VerifyApplicationSessionWithData()) return 0;
  if (key < 0 || static_cast<unsigned long>(key) >= accountCount_ || !accounts_.IsValid())
    return 0;
  const OrvaneAccountRecord& account = accounts_.As<OrvaneAccountRecord>()[key];
  if (OrvaneMajorVersion() < 4 || account.ref == 999) {
    char path[MAX_PATH], linkKey[32], value[16];
    if (!LinkFilePath(path, sizeof path)) return 0;
    LinkKey(account.type, account.ref, linkKey, sizeof linkKey);
    snprintf(value, sizeof value, "%ld", taxLine);
    return WritePrivateProfileStringA(kLinks, linkKey, value, path) ? 1 : 0;
  }
  return TheOrvaneLink().api.ZEL_ChangeAccntSCDMapping(BridgeInstance(), account.ref, taxLine,
                                                       taxLine)
             ? 1
             : 0;
}

long OrvaneSession::ReMapSCD(long oldLine, long newLine) {
  long from = oldLine & 0xFFFF, to = newLine & 0xFFFF;
  if (!data_.IsValid()) return 1;
  const DataRecord* records = data_.As<DataRecord>();
  for (unsigned long i = 0; i < dataCount_; ++i) {
    if (records[i].taxLine == from && !SetSCDNumForCategory(static_cast<long>(i), to)) return 0;
  }
  return 1;
}

long OrvaneSession::GetCashOrAccrual() {
  char path[MAX_PATH], basis[10];
  if (!VerifyApplicationSession() || !LinkFilePath(path, sizeof path)) return 0;
  GetPrivateProfileStringA("OPTIONS", "Basis", "Cash", basis, sizeof basis, path);
  return basis[0] == 'A' || basis[0] == 'a' ? 1 : 0;
}

long OrvaneSession::SetCashOrAccrual(long accrual) {
  char path[MAX_PATH];
  if (!VerifyApplicationSession() || !LinkFilePath(path, sizeof path)) return 0;
  return WritePrivateProfileStringA("OPTIONS", "Basis", accrual ? "Accrual" : "Cash", path) ? 1
                                                                                           : 0;
}

long OrvaneSession::UpdateMaps(const char* mapFile) {
  char path[MAX_PATH];
  if (!mapFile || !LinkFilePath(path, sizeof path)) return 0;
  struct Pair {
    long from, to;
  };
  std::vector<Pair> pairs;
  bool ok = ReadLines(mapFile, [&](char* line) {
    const char* p = line;
    while (*p == ' ' || *p == '\t') ++p;
    if (!isdigit(static_cast<unsigned char>(*p))) return;
    char* end = nullptr;
    long from = strtol(p, &end, 10);
    if (end == p || (*end != ' ' && *end != '\t')) return;
    const char* q = end;
    long to = strtol(q, &end, 10);
    if (end == q) return;
    pairs.push_back({from, to});
  });
  if (!ok) return 0;
  FILE* probe = fopen(path, "r");
  if (!probe) return 0;
  fclose(probe);
  if (pairs.empty()) return 1;
  struct Noted {
    char key[100];
    long line;
  };
  std::vector<Noted> noted;
  ScanLinks(path, [&](const char* key, const char* value) {
    if (!value) return;
    long line = Unscaled(LeadingNumber(value));
    for (const Pair& pair : pairs) {
      if (pair.from == line) {
        Noted n;
        CopyText(n.key, sizeof n.key, key);
        n.line = pair.to;
        noted.push_back(n);
        break;
      }
    }
  });
  for (const Noted& n : noted) {
    char value[16];
    snprintf(value, sizeof value, "%ld", n.line);
    WritePrivateProfileStringA(kLinks, n.key, value, path);
  }
  return 1;
}

long OrvaneSession::DidImportIn1994() {
  char path[MAX_PATH], state[10];
  if (!VerifyApplicationSession() || !LinkFilePath(path, sizeof path)) return 0;
  GetPrivateProfileStringA("ZV4", "1996Import", "Unknown", state, sizeof state, path);
  switch (state[0]) {
    case 'N': case 'n': return 2;
    case 'Y': case 'y': return 1;
    case 'M': case 'm': return 3;
    default: break;
  }
  WritePrivateProfileStringA("ZV4", "1996Import", "No", path);
  bool mapped = false;
  ScanLinks(path, [&](const char*, const char* value) {
    if (value && LeadingNumber(value) != 0) mapped = true;
  });
  if (!mapped) return 2;
  WritePrivateProfileStringA("ZV4", "1996Import", "Yes", path);
  return 1;
}

long OrvaneSession::MergeAndUpdate() {
  char path[MAX_PATH];
  if (!VerifyApplicationSession() || !LinkFilePath(path, sizeof path)) return 0;
  const ZelApi& api = TheOrvaneLink().api;
  bool read = ScanLinks(path, [&](const char* key, const char* value) {
    const char* comma = strchr(key, ',');
    if (!comma || !value) return;
    long ref = LeadingNumber(comma + 1);
    long line = LeadingNumber(value);
    if (line == 0) return;
    line = Unscaled(line);
    api.ZEL_ChangeAccntSCDMapping(BridgeInstance(), static_cast<DWORD>(ref),
                                  static_cast<DWORD>(line), static_cast<DWORD>(line));
  });
  if (!read) return 0;
  WritePrivateProfileStringA("ZV4", "1996Import", "Merged", path);
  return 1;
}

long OrvaneSession::VerifyFormSetInfo(const char* formCode, char* text, long length) {
  if (!loaded_) return 0;
  int form = TheOrvaneLink().api.ZEL_GetTaxFormID(BridgeInstance());
  if (!formCode) formCode = "";
  long result = form == 0 ? 1 : 0;
  for (const FormText& f : kForms) {
    if (f.form != form) continue;
    if (f.code && strcmp(f.code, formCode) == 0) result = 1;
    if (text && length > 0) CopyText(text, static_cast<size_t>(length), f.text);
  }
  return result;
}

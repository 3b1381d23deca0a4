// The link file beside the company file (<company>.PMK, an INI file with
// [LINKS] "type,ref"=tax line, [OPTIONS] Basis and [ZV4] 1996Import) and the
// tax-line mapping operations of the accounting session.
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "bridge/LinkFile.h"
#include "bridge/OrvaneInstall.h"
#include "bridge/OrvaneSession.h"

namespace {

const char kLinks[] = "LINKS";

// Calls take(key, value) for each link line of [LINKS] (value null without
// "="); false when the file cannot be read.
template <class Take>
bool ScanLinks(const char* linkFile, Take take) {
  std::vector<std::string> lines;
  if (!ReadShortLines(linkFile, lines)) return false;
  for (const LinkLine& link : LinkLines(lines)) take(link.key.c_str(), link.hasValue ? link.value.c_str() : nullptr);
  return true;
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
  char value[16];
  GetPrivateProfileStringA(kLinks, LinkKey(type, ref).c_str(), "0", value, sizeof value, linkFile);
  return static_cast<int32_t>(LinkValueLine(value));
}

long OrvaneSession::SetSCDNumForCategory(long key, long taxLine) {
  if (!VerifyApplicationSessionWithData()) return 0;
  if (key < 0 || static_cast<unsigned long>(key) >= accountCount_ || !accounts_.IsValid())
    return 0;
  const OrvaneAccountRecord& account = accounts_.As<OrvaneAccountRecord>()[key];
  if (OrvaneMajorVersion() < 4 || account.ref == 999) {
    char path[MAX_PATH], value[16];
    if (!LinkFilePath(path, sizeof path)) return 0;
    snprintf(value, sizeof value, "%ld", taxLine);
    return WritePrivateProfileStringA(kLinks, LinkKey(account.type, account.ref).c_str(), value, path) ? 1 : 0;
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
  return BasisIsAccrual(basis);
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
  std::vector<std::string> lines;
  bool ok = ReadShortLines(mapFile, lines);
  for (const std::string& line : lines) {
    Pair pair;
    if (ParseMapLine(line.c_str(), &pair.from, &pair.to)) pairs.push_back(pair);
  }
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
    long line = LinkValueLine(value);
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
  if (long known = ImportState(state)) return known;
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

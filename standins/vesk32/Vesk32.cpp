// VESK32.DLL stand-in: the personal-finance program's connection library. The
// program runs while a window of class "MFRAME" exists; MERROW.INI beside this
// library holds the last data file and the stand-in's switches. See FORMAT.md.
#include <windows.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "bridge/VeskInterface.h"
#include "standins/common/StandinText.h"
#include "standins/vesk32/DataFile.h"

#define VESK_DECLARE(ordinal, name, params) extern "C" WORD VESK_CALL Vesk_##name params;
VESK_FUNCTIONS(VESK_DECLARE)
#undef VESK_DECLARE

namespace {

const DWORD kSessionHandle = 0x00C0FFEE;

struct List {
  std::vector<unsigned char> bytes;
  DWORD count = 0;
  size_t itemSize = 0;
  DWORD cursor = 0;
};

HINSTANCE g_module = nullptr;
DWORD g_challenge = 0;
bool g_sessionOpen = false;
bool g_startedProgram = false;
std::string g_dataPath;
PfData g_data;
std::map<DWORD, List> g_lists;
DWORD g_nextList = 1;

std::string SettingsPath() {
  char path[MAX_PATH];
  DWORD n = GetModuleFileNameA(g_module, path, sizeof path);
  char* slash = n && n < sizeof path ? strrchr(path, '\\') : nullptr;
  if (!slash) return std::string();
  slash[1] = '\0';
  return std::string(path) + "MERROW.INI";
}

std::string Setting(const char* section, const char* key) {
  char value[MAX_PATH];
  GetPrivateProfileStringA(section, key, "", value, sizeof value, SettingsPath().c_str());
  return value;
}

bool Switch(const char* key) {
  return GetPrivateProfileIntA("STANDIN", key, 0, SettingsPath().c_str()) != 0;
}

bool Ready(DWORD session) {
  return g_sessionOpen && session == kSessionHandle;
}

bool DataOpen(DWORD session) {
  return Ready(session) && !g_dataPath.empty();
}

bool Save() {
  return SavePfData(g_dataPath.c_str(), g_data);
}

template <class Item>
WORD MakeList(const std::vector<Item>& items, DWORD* list) {
  if (!list) return kVeskRefused;
  List l;
  l.itemSize = sizeof(Item);
  l.count = static_cast<DWORD>(items.size());
  l.bytes.resize(items.size() * sizeof(Item) + 1);
  if (!items.empty()) memcpy(l.bytes.data(), items.data(), items.size() * sizeof(Item));
  *list = g_nextList++;
  g_lists[*list] = l;
  return kVeskOk;
}

void CopyField(char* field, size_t size, const std::string& text) {
  size_t n = text.size() < size - 1 ? text.size() : size - 1;
  memcpy(field, text.data(), n);
  field[n] = '\0';
}


}  // namespace

extern "C" BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID) {
  if (reason == DLL_PROCESS_ATTACH) g_module = instance;
  return TRUE;
}

WORD VESK_CALL Vesk_GetChallenge(HINSTANCE, DWORD* challenge) {
  if (!challenge) return kVeskRefused;
  g_challenge = (GetTickCount() * 2654435761u) | 1u;
  *challenge = g_challenge;
  return kVeskOk;
}

WORD VESK_CALL Vesk_OpenSession(HINSTANCE, DWORD response, HWND, const char* client,
                                DWORD version, DWORD* session) {
  DWORD expected = ScrambleChallenge(g_challenge) + (Switch("WrongResponse") ? 1 : 0);
  if (!session || g_challenge == 0 || response != expected || version != kVeskClientVersion ||
      !client)
    return kVeskRefused;
  g_challenge = 0;
  if (!FindWindowA("MFRAME", nullptr)) {
    WNDCLASSA wc = {};
    wc.lpfnWndProc = DefWindowProcA;
    wc.hInstance = GetModuleHandleA(nullptr);
    wc.lpszClassName = "MFRAME";
    RegisterClassA(&wc);
    g_startedProgram = CreateWindowExA(0, "MFRAME", "Merrow", WS_OVERLAPPEDWINDOW, 0, 0, 100,
                                       100, nullptr, nullptr, GetModuleHandleA(nullptr),
                                       nullptr) != nullptr;
  }
  g_sessionOpen = true;
  *session = kSessionHandle;
  return kVeskOk;
}

WORD VESK_CALL Vesk_CloseSession(DWORD session) {
  if (!Ready(session)) return kVeskRefused;
  g_sessionOpen = false;
  g_dataPath.clear();
  g_lists.clear();
  if (g_startedProgram) {
    if (HWND program = FindWindowA("MFRAME", nullptr)) SendMessageA(program, WM_CLOSE, 0, 0);
  }
  g_startedProgram = false;
  return kVeskOk;
}

WORD VESK_CALL Vesk_OpenDataFile(DWORD session, DWORD, DWORD, const char* file) {
  if (!Ready(session)) return kVeskRefused;
  std::string path = file && file[0] ? file : Setting("PREFS", "DataFile");
  PfData data;
  std::string error;
  if (path.empty() || !LoadPfData(path.c_str(), data, error)) return kVeskRefused;
  g_data = data;
  g_dataPath = path;
  WritePrivateProfileStringA("PREFS", "DataFile", path.c_str(), SettingsPath().c_str());
  return kVeskOk;
}

WORD VESK_CALL Vesk_CloseDataFile(DWORD session) {
  if (!DataOpen(session)) return kVeskRefused;
  g_dataPath.clear();
  g_lists.clear();
  return kVeskOk;
}

WORD VESK_CALL Vesk_IsProgramRunning(DWORD) {
  return FindWindowA("MFRAME", nullptr) ? 0 : 1;
}

WORD VESK_CALL Vesk_GetModificationTime(DWORD session, DWORD, DWORD* time) {
  if (!DataOpen(session) || !time) return kVeskRefused;
  *time = standin::FileSeconds(g_dataPath.c_str(), false);
  return kVeskOk;
}

WORD VESK_CALL Vesk_GetCreationTime(DWORD session, DWORD* time) {
  if (!DataOpen(session) || !time) return kVeskRefused;
  *time = standin::FileSeconds(g_dataPath.c_str(), true);
  return kVeskOk;
}

WORD VESK_CALL Vesk_GetFileName(DWORD session, char* buffer) {
  if (!DataOpen(session) || !buffer) return kVeskRefused;
  CopyField(buffer, MAX_PATH, g_dataPath);
  return kVeskOk;
}

WORD VESK_CALL Vesk_OpenAccountList(DWORD session, DWORD* list) {
  if (!DataOpen(session)) return kVeskRefused;
  std::vector<VeskAccountItem> items;
  for (const PfAccount& a : g_data.accounts) {
    VeskAccountItem item = {};
    item.reserved0 = sizeof item;
    item.id = static_cast<WORD>(a.id);
    item.taxLine1 = static_cast<WORD>(a.taxLine1);
    item.taxLine2 = static_cast<WORD>(a.taxLine2);
    item.flags = static_cast<WORD>(a.flags);
    CopyField(item.name, sizeof item.name, a.name);
    CopyField(item.secondText, sizeof item.secondText, a.secondText);
    items.push_back(item);
  }
  return MakeList(items, list);
}

WORD VESK_CALL Vesk_OpenCategoryList(DWORD session, DWORD* list) {
  if (!DataOpen(session)) return kVeskRefused;
  std::vector<VeskCategoryItem> items;
  for (const PfCategory& k : g_data.categories) {
    VeskCategoryItem item = {};
    item.size = sizeof item;
    item.groupKey = k.group;
    item.key = k.key;
    item.taxLine = static_cast<WORD>(k.taxLine);
    item.flags = static_cast<WORD>(k.flags);
    item.kind = static_cast<BYTE>(k.kind);
    CopyField(item.name, sizeof item.name, k.name);
    items.push_back(item);
  }
  return MakeList(items, list);
}

WORD VESK_CALL Vesk_OpenClassList(DWORD session, DWORD* list) {
  if (!DataOpen(session)) return kVeskRefused;
  if (g_data.classes.empty()) return kVeskNoClasses;
  std::vector<VeskClassItem> items;
  for (const PfClass& k : g_data.classes) {
    VeskClassItem item = {};
    item.size = sizeof item;
    item.id = k.id;
    item.flags = static_cast<WORD>(k.flags);
    item.value = static_cast<WORD>(k.value);
    CopyField(item.name, sizeof item.name, k.name);
    items.push_back(item);
  }
  return MakeList(items, list);
}

WORD VESK_CALL Vesk_OpenNamedList(DWORD session, DWORD* list) {
  if (!DataOpen(session)) return kVeskRefused;
  std::vector<VeskSecurityItem> items;
  for (const PfSecurity& s : g_data.securities) {
    VeskSecurityItem item = {};
    item.size = sizeof item;
    item.id = s.id;
    item.flags = static_cast<WORD>(s.flags);
    CopyField(item.name, sizeof item.name, s.name);
    items.push_back(item);
  }
  return MakeList(items, list);
}

WORD VESK_CALL Vesk_OpenTransactionList(DWORD session, DWORD from, DWORD to, DWORD,
                                        DWORD* list) {
  if (!DataOpen(session)) return kVeskRefused;
  std::vector<VeskTransactionItem> items;
  for (const PfTransaction& t : g_data.transactions) {
    if (static_cast<DWORD>(t.date) < from || static_cast<DWORD>(t.date) > to) continue;
    VeskTransactionItem item = {};
    item.size = sizeof item;
    item.date = t.date;
    item.amount = t.amount;
    CopyField(item.payee, sizeof item.payee, t.payee);
    item.category = t.category;
    item.classId = t.classId;
    item.date2 = t.date2;
    item.amount2 = t.amount2;
    item.accountId = static_cast<WORD>(t.account);
    item.transactionId = t.id;
    item.splitIndex = static_cast<WORD>(t.split);
    item.action = static_cast<WORD>(t.action);
    item.amount3 = t.amount3;
    item.securityId = t.security;
    item.flags = static_cast<WORD>(t.flags);
    items.push_back(item);
  }
  if (items.empty()) return kVeskNoTransactions;
  return MakeList(items, list);
}

WORD VESK_CALL Vesk_GetListCount(DWORD session, DWORD list, DWORD* count) {
  auto it = g_lists.find(list);
  if (!Ready(session) || it == g_lists.end() || !count) return kVeskRefused;
  *count = it->second.count;
  return kVeskOk;
}

WORD VESK_CALL Vesk_GetListData(DWORD session, DWORD list, const void** items) {
  auto it = g_lists.find(list);
  if (!Ready(session) || it == g_lists.end() || !items) return kVeskRefused;
  *items = it->second.bytes.data();
  return kVeskOk;
}

WORD VESK_CALL Vesk_FreeList(DWORD session, DWORD list) {
  if (!Ready(session) || g_lists.erase(list) == 0) return kVeskRefused;
  return kVeskOk;
}

WORD VESK_CALL Vesk_StepTransactionListB(DWORD session, DWORD list, DWORD) {
  auto it = g_lists.find(list);
  if (!Ready(session) || it == g_lists.end()) return kVeskRefused;
  it->second.cursor = 0;
  return kVeskOk;
}

WORD VESK_CALL Vesk_StepTransactionListA(DWORD session, DWORD list, VeskTransactionItem* item) {
  auto it = g_lists.find(list);
  if (!Ready(session) || it == g_lists.end() || !item ||
      it->second.itemSize != sizeof(VeskTransactionItem))
    return kVeskRefused;
  List& l = it->second;
  if (l.cursor >= l.count) return kVeskEndOfList;
  memcpy(item, l.bytes.data() + l.cursor * l.itemSize, l.itemSize);
  ++l.cursor;
  return kVeskOk;
}

WORD VESK_CALL Vesk_SetCategoryTaxLine(DWORD session, DWORD key, DWORD line, DWORD which) {
  if (!DataOpen(session) || Switch("RefuseTaxLine") || line > 0xFFFF) return kVeskRefused;
  bool found = false;
  if (key < 4095) {
    for (PfAccount& a : g_data.accounts) {
      if (a.id != key || which > 1) continue;
      (which == 0 ? a.taxLine1 : a.taxLine2) = line;
      found = true;
    }
  } else {
    for (PfCategory& k : g_data.categories) {
      if (static_cast<DWORD>(k.key) != key || which != 0) continue;
      k.taxLine = line;
      found = true;
    }
  }
  return found && Save() ? kVeskOk : kVeskRefused;
}

WORD VESK_CALL Vesk_SetTransactionCategory(DWORD session, DWORD account, DWORD transaction,
                                           DWORD split, DWORD oldCategory, DWORD newCategory) {
  if (!DataOpen(session)) return kVeskRefused;
  for (PfTransaction& t : g_data.transactions) {
    if (static_cast<DWORD>(t.id) == transaction && t.split == split && t.account == account &&
        static_cast<DWORD>(t.category) == oldCategory) {
      t.category = static_cast<long>(newCategory);
      return Save() ? kVeskOk : kVeskRefused;
    }
  }
  return kVeskRefused;
}

WORD VESK_CALL Vesk_ReadTransaction(DWORD session, VeskTransactionRecord* record) {
  if (!DataOpen(session) || !record || record->size != sizeof *record ||
      record->requestCode != kVeskReadRequest)
    return kVeskRefused;
  bool found = false;
  record->splitCount = 0;
  for (const PfTransaction& t : g_data.transactions) {
    if (t.id != record->transactionId || t.account != record->account) continue;
    found = true;
    if (t.flags & kVeskTxSplit) {
      if (t.split < kVeskMaxSplitLines) {
        record->lines[t.split].classId = t.classId;
        if (t.split + 1u > record->splitCount) record->splitCount = static_cast<WORD>(t.split + 1);
      }
    } else {
      record->classId = t.classId;
    }
  }
  UINT shortBy = GetPrivateProfileIntA("STANDIN", "SplitCountShortBy", 0, SettingsPath().c_str());
  record->splitCount = static_cast<WORD>(shortBy < record->splitCount ? record->splitCount - shortBy : 0);
  return found ? kVeskOk : kVeskRefused;
}

WORD VESK_CALL Vesk_WriteTransaction(DWORD session, VeskTransactionRecord* record, DWORD* value) {
  if (!DataOpen(session) || !record || record->size != sizeof *record ||
      record->requestCode != kVeskWriteRequest)
    return kVeskRefused;
  bool found = false;
  for (PfTransaction& t : g_data.transactions) {
    if (t.id != record->transactionId || t.account != record->account) continue;
    found = true;
    if (!(t.flags & kVeskTxSplit))
      t.classId = record->classId;
    else if (t.split < record->splitCount && t.split < kVeskMaxSplitLines)
      t.classId = record->lines[t.split].classId;
  }
  if (value) *value = found ? 1 : 0;
  return found && Save() ? kVeskOk : kVeskRefused;
}

WORD VESK_CALL Vesk_AddCategory(DWORD session, const VeskCategoryItem* item, DWORD* key) {
  if (!DataOpen(session) || !item || item->size != sizeof *item || !key) return kVeskRefused;
  PfCategory k;
  k.key = 4095;
  for (const PfCategory& other : g_data.categories) k.key = other.key >= k.key ? other.key + 1 : k.key;
  k.group = item->groupKey;
  k.kind = item->kind;
  k.flags = item->flags;
  k.taxLine = item->taxLine;
  char name[sizeof item->name + 1] = {};
  memcpy(name, item->name, sizeof item->name);
  k.name = name;
  if (k.name.empty() || k.name.find('\t') != std::string::npos) return kVeskRefused;
  g_data.categories.push_back(k);
  if (!Save()) return kVeskRefused;
  *key = static_cast<DWORD>(k.key);
  return kVeskOk;
}

WORD VESK_CALL Vesk_AddClass(DWORD session, const VeskClassItem* item, DWORD* id) {
  if (!DataOpen(session) || !item || item->size != sizeof *item || !id) return kVeskRefused;
  PfClass k;
  k.id = 1;
  for (const PfClass& other : g_data.classes) k.id = other.id >= k.id ? other.id + 1 : k.id;
  k.value = item->value;
  k.flags = item->flags;
  char name[sizeof item->name + 1] = {};
  memcpy(name, item->name, sizeof item->name);
  k.name = name;
  if (k.name.empty() || k.name.find('\t') != std::string::npos) return kVeskRefused;
  g_data.classes.push_back(k);
  if (!Save()) return kVeskRefused;
  *id = static_cast<DWORD>(k.id);
  return kVeskOk;
}

WORD VESK_CALL Vesk_ShowTransaction(DWORD session, DWORD account, DWORD transaction) {
  if (!DataOpen(session)) return kVeskRefused;
  for (const PfTransaction& t : g_data.transactions) {
    if (t.account == account && static_cast<DWORD>(t.id) == transaction) {
      std::string shown = std::to_string(account) + "," + std::to_string(transaction);
      WritePrivateProfileStringA("STANDIN", "LastShown", shown.c_str(), SettingsPath().c_str());
      return kVeskOk;
    }
  }
  return kVeskRefused;
}

WORD VESK_CALL Vesk_Reserved60(DWORD) {
  return kVeskOk;
}

WORD VESK_CALL Vesk_Reserved54(DWORD) {
  return kVeskOk;
}

#pragma once
// The personal-finance program's connection library (VESK32.DLL) as the bridge
// binds it: 28 functions exported by ordinal only, standard calling
// convention, each returning a 16-bit status (0 success). The item layouts
// below are the connection's; fields the bridge does not use are reserved.
#include <windows.h>

#include <cstddef>
#include <cstdint>

#define VESK_CALL __stdcall

enum : WORD {
  kVeskOk = 0,
  kVeskNoClasses = 0xFFE1,       // OpenClassList: the file has no classes
  kVeskNoTransactions = 0xFFE2,  // OpenTransactionList: none in the period
  kVeskEndOfList = 0xFFE3,       // StepTransactionListA: no further item
  kVeskRefused = 0xFFF0,         // anything else that failed
};

// The open handshake: the connection hands out a challenge and accepts only
// its scrambled form as response. A compatibility check between the two
// libraries, not a security measure: there is no key.
inline DWORD ScrambleChallenge(DWORD challenge) {
  DWORD x = challenge * 0x9E3779B1u + 0x7F4A7C15u;
  x ^= x >> 15;
  x = (x << 7) | (x >> 25);
  return x ^ 0x50454C4Du;
}

constexpr DWORD kVeskClientVersion = 105;
constexpr WORD kVeskReadRequest = 1043;
constexpr WORD kVeskWriteRequest = 1587;

// Account id words: the low byte numbers the account, the high byte is its
// kind (5 an investment account). A category key from 1 to 4094 is an
// account id (a transfer); category keys proper start at 4095.
enum : BYTE { kVeskInvestmentAccount = 5 };
enum : WORD { kVeskAccountSkipped = 0x40 };
enum : WORD { kVeskSecurityNotTaxRelated = 0x08 };
enum : WORD { kVeskTxCategoryLocked = 0x01, kVeskTxSplit = 0x02 };

#pragma pack(push, 1)
struct VeskAccountItem {  // 142 bytes
  WORD reserved0;
  WORD id;
  BYTE reserved4[4];
  WORD taxLine1;
  WORD taxLine2;
  BYTE reserved12[12];
  WORD flags;
  char name[50];
  char secondText[66];
};
struct VeskCategoryItem {  // 171 bytes
  WORD size;
  int32_t groupKey;
  int32_t key;
  WORD taxLine;
  WORD flags;
  BYTE kind;
  char name[156];
};
struct VeskClassItem {  // 69 bytes
  WORD size;
  int32_t id;
  WORD flags;
  BYTE reserved8;
  WORD value;
  char name[58];
};
struct VeskSecurityItem {  // 126 bytes
  WORD size;
  int32_t id;
  WORD flags;
  char name[118];
};
struct VeskTransactionItem {  // 256 bytes
  WORD size;
  int32_t date;  // packed: day, month, full year in the high 16 bits
  BYTE reserved6[4];
  int32_t amount;  // cents
  BYTE reserved14[15];
  char payee[112];
  int32_t category;
  int32_t classId;
  int32_t date2;
  int32_t amount2;
  WORD accountId;  // its high byte is the account kind
  int32_t transactionId;  // at 159
  WORD splitIndex;
  WORD action;
  BYTE reserved167[4];
  int32_t amount3;
  int32_t securityId;
  BYTE reserved179[8];
  WORD flags;
  BYTE reserved189[67];
};
struct VeskSplitLine {  // 77 bytes
  int32_t classId;
  BYTE reserved[73];
};
enum { kVeskMaxSplitLines = 30 };
struct VeskTransactionRecord {  // 3132 bytes
  WORD size;
  WORD account;
  int32_t transactionId;
  BYTE reserved8[249];
  int32_t classId;  // at 257
  BYTE reserved261[460];
  WORD splitCount;  // at 721: lines in use
  VeskSplitLine lines[kVeskMaxSplitLines];  // from 723
  BYTE reserved3033[75];
  int32_t requestWord;  // at 3108: -1
  int32_t requestCode;  // kVeskReadRequest or kVeskWriteRequest
  BYTE reserved3116[16];
};
#pragma pack(pop)

inline BYTE VeskAccountKind(WORD accountId) {
  return static_cast<BYTE>(accountId >> 8);
}

static_assert(sizeof(VeskAccountItem) == 142 && offsetof(VeskAccountItem, taxLine1) == 8 &&
                  offsetof(VeskAccountItem, flags) == 24 && offsetof(VeskAccountItem, name) == 26 &&
                  offsetof(VeskAccountItem, secondText) == 76,
              "account item");
static_assert(sizeof(VeskCategoryItem) == 171 && offsetof(VeskCategoryItem, key) == 6 &&
                  offsetof(VeskCategoryItem, taxLine) == 10 &&
                  offsetof(VeskCategoryItem, flags) == 12 && offsetof(VeskCategoryItem, kind) == 14,
              "category item");
static_assert(sizeof(VeskClassItem) == 69 && offsetof(VeskClassItem, value) == 9 &&
                  offsetof(VeskClassItem, name) == 11,
              "class item");
static_assert(sizeof(VeskSecurityItem) == 126 && offsetof(VeskSecurityItem, name) == 8,
              "security item");
static_assert(sizeof(VeskTransactionItem) == 256 && offsetof(VeskTransactionItem, payee) == 29 &&
                  offsetof(VeskTransactionItem, category) == 141 &&
                  offsetof(VeskTransactionItem, accountId) == 157 &&
                  offsetof(VeskTransactionItem, transactionId) == 159 &&
                  offsetof(VeskTransactionItem, splitIndex) == 163 &&
                  offsetof(VeskTransactionItem, action) == 165 &&
                  offsetof(VeskTransactionItem, amount3) == 171 &&
                  offsetof(VeskTransactionItem, securityId) == 175 &&
                  offsetof(VeskTransactionItem, flags) == 187,
              "transaction item");
static_assert(sizeof(VeskTransactionRecord) == 3132 &&
                  offsetof(VeskTransactionRecord, classId) == 257 &&
                  offsetof(VeskTransactionRecord, lines) == 723 &&
                  offsetof(VeskTransactionRecord, requestWord) == 3108 &&
                  offsetof(VeskTransactionRecord, requestCode) == 3112,
              "transaction record");

// Connection functions: X(ordinal, name, parameter list); all return WORD.
#define VESK_FUNCTIONS(X)                                                                \
  X(29, GetChallenge, (HINSTANCE inst, DWORD* challenge))                                \
  X(16, OpenSession, (HINSTANCE inst, DWORD response, HWND window, const char* client,   \
                      DWORD version, DWORD* session))                                    \
  X(43, CloseSession, (DWORD session))                                                   \
  X(12, OpenDataFile, (DWORD session, DWORD mode, DWORD flags, const char* file))        \
  X(41, CloseDataFile, (DWORD session))                                                  \
  X(34, IsProgramRunning, (DWORD session))                                               \
  X(28, GetModificationTime, (DWORD session, DWORD value, DWORD* time))                  \
  X(35, GetCreationTime, (DWORD session, DWORD* time))                                   \
  X(21, GetFileName, (DWORD session, char* buffer)) /* buffer: MAX_PATH bytes */         \
  X(36, OpenAccountList, (DWORD session, DWORD* list))                                   \
  X(15, OpenCategoryList, (DWORD session, DWORD* list))                                  \
  X(14, OpenClassList, (DWORD session, DWORD* list))                                     \
  X(44, OpenNamedList, (DWORD session, DWORD* list))                                     \
  X(4, OpenTransactionList, (DWORD session, DWORD from, DWORD to, DWORD accounts,        \
                             DWORD* list))                                               \
  X(19, GetListCount, (DWORD session, DWORD list, DWORD* count))                         \
  X(39, GetListData, (DWORD session, DWORD list, const void** items))                    \
  X(46, FreeList, (DWORD session, DWORD list))                                           \
  X(20, StepTransactionListB, (DWORD session, DWORD list, DWORD position))               \
  X(23, StepTransactionListA, (DWORD session, DWORD list, VeskTransactionItem* item))    \
  X(57, SetCategoryTaxLine, (DWORD session, DWORD key, DWORD line, DWORD which))         \
  X(27, SetTransactionCategory, (DWORD session, DWORD account, DWORD transaction,        \
                                 DWORD split, DWORD oldCategory, DWORD newCategory))     \
  X(59, ReadTransaction, (DWORD session, VeskTransactionRecord* record))                 \
  X(3, WriteTransaction, (DWORD session, VeskTransactionRecord* record, DWORD* value))   \
  X(1, AddCategory, (DWORD session, const VeskCategoryItem* item, DWORD* key))           \
  X(48, AddClass, (DWORD session, const VeskClassItem* item, DWORD* id))                 \
  X(53, ShowTransaction, (DWORD session, DWORD account, DWORD transaction))              \
  X(60, Reserved60, (DWORD session))                                                     \
  X(54, Reserved54, (DWORD session))

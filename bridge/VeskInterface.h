#pragma once
// The personal-finance program's connection library (VESK32.DLL) as the bridge
// binds it: 28 functions exported by ordinal only, standard calling
// convention, each returning a 16-bit status (0 success). The item layouts
// are in VeskItems.h.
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

#include "bridge/VeskItems.h"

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

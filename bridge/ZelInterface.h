#pragma once
// The accounting program's interface library (ZEL32.DLL) as the bridge binds it:
// 28 functions resolved by their plain names, all with the standard calling
// convention. Results are 16-bit unless the type says otherwise; nonzero is
// success. Years passed to ZEL_CreateDate are whole (1997, not 97).
#include <windows.h>

#define ZEL_CALL __stdcall

#include "bridge/ZelItems.h"

// Data of notification code 9 (an exported row): the sub-code, then the row.
struct ZelExportRow {
  WORD subCode;      // kZelRowHeader or kZelRowData
  WORD reserved;
  const char* text;  // NUL-terminated, TAB-separated columns
};
static_assert(sizeof(ZelExportRow) == 8, "row notice is 8 bytes");

// Notification codes: the low 16 bits of wParam of the registered message.
enum : WORD {
  kZelNotifyIdentify = 2,   // codes 2, 3 and 4: the answers below
  kZelNotifyVersion = 3,
  kZelNotifyClient = 4,
  kZelNotifyChange = 8,     // lParam: pointer to a 16-bit event number
  kZelNotifyExportRow = 9,  // lParam: ZelExportRow*
};
enum : WORD { kZelRowHeader = 2, kZelRowData = 3 };

// Fixed answers of the agent window to the identification queries; the
// interface refuses a registration whose window answers otherwise.
constexpr DWORD kZelAnswerIdentify = 0x504D4B41;  // "AKMP"
constexpr DWORD kZelAnswerVersion = 0x00010005;   // client interface 1.5
constexpr DWORD kZelAnswerClient = 0x4C56524F;    // "ORVL"

// Interface functions: X(result type, name, parameter list).
#define ZEL_FUNCTIONS(X)                                                              \
  X(WORD, ZELInit, (DWORD reserved, const char* client, DWORD major, DWORD minor))   \
  X(WORD, ZELTerm, (void))                                                            \
  X(DWORD, ZELNotifyMsgID, (void))                                                    \
  X(DWORD, ZEL_GetInterfaceVersionInfo, (void))                                       \
  X(DWORD, ZEL_GetMinInterfaceVersionInfo, (void))                                    \
  X(DWORD, ZEL_GetVersion, (HINSTANCE inst))                                          \
  X(WORD, ZEL_Running, (void))                                                        \
  X(WORD, ZEL_RegisterCallback, (HINSTANCE inst, HWND agent, DWORD mode,              \
                                 const char* client, const char* title, DWORD flags)) \
  X(WORD, ZEL_Unregister, (HINSTANCE inst))                                           \
  X(WORD, ZEL_Quit, (HINSTANCE inst))                                                 \
  X(WORD, ZEL_IsSystemOpen, (HINSTANCE inst))                                         \
  X(WORD, ZEL_GetSystemName, (HINSTANCE inst, char* buffer, DWORD size))              \
  X(WORD, ZEL_CloseSystem, (HINSTANCE inst))                                          \
  X(WORD, ZEL_OpenSystem, (HINSTANCE inst, const char* path))                         \
  X(WORD, ZEL_GetEdListID, (HINSTANCE inst, const char* list))                        \
  X(WORD, ZEL_GetEdListItemCount, (HINSTANCE inst, DWORD list, DWORD flags))          \
  X(WORD, ZEL_GetEdListMaxRef, (HINSTANCE inst, DWORD list))                          \
  X(WORD, ZEL_ExportOne, (HINSTANCE inst, const char* kind, DWORD a, DWORD b))        \
  X(DWORD, ZEL_CreateDate, (HINSTANCE inst, DWORD day, DWORD month, DWORD year))      \
  X(void*, ZEL_Alloc, (HINSTANCE inst, DWORD bytes))                                  \
  X(WORD, ZEL_Free, (HINSTANCE inst, void* block))                                    \
  X(WORD, ZEL_SumTxByAccnt, (HINSTANCE inst, DWORD start, DWORD end, DWORD cash,      \
                             DWORD count, ZelSumEntry* sums))                         \
  X(WORD, ZEL_ChangeAccntSCDMapping, (HINSTANCE inst, DWORD ref, DWORD line,          \
                                      DWORD line2))                                   \
  X(WORD, ZEL_GetTaxFormID, (HINSTANCE inst))                                         \
  X(WORD, ZEL_GetEdListCount, (HINSTANCE inst))                                       \
  X(WORD, ZEL_PasswordValidate, (HINSTANCE inst, const char* password))               \
  X(DWORD, ZEL_GetFileCreateTime, (HINSTANCE inst))                                   \
  X(DWORD, ZEL_GetLastModTime, (HINSTANCE inst))

#pragma once
// The 33 exports of acctbridge. Each is exported only under its decorated
// name ("_OpenTaxSession@16"), with ordinals 1 to 33 in the alphabetical order
// of the names (acctbridge.def). Every argument and result is 32 bits wide.
// Without a session each returns 0, except GetCashOrAccrual (1) and
// GetApplicationFileName (writes "" and returns 0).
#include <windows.h>

#define BRIDGE_CALL __stdcall

extern "C" {
// kind 0 personal-finance, 1 accounting; 1 opened, 0 failed (no session left).
long BRIDGE_CALL OpenTaxSession(long kind, long a, long b, long c);
void BRIDGE_CALL CloseTaxSession(void);
long BRIDGE_CALL OpenApplicationSession(HWND owner, const char* dataFile);
long BRIDGE_CALL CloseApplicationSession(void);
long BRIDGE_CALL GetStatus(void);
long BRIDGE_CALL GetModificationTime(long value);
long BRIDGE_CALL GetCreateTime(void);
// buffer: at least 255 bytes; always terminated.
long BRIDGE_CALL GetApplicationFileName(char* buffer);
// Record arrays: owned by the bridge until the next call of the same kind or
// the end of the data-file session.
void* BRIDGE_CALL GetApplicationData(long day1, long month1, long year1, long day2, long month2,
                                     long year2);
void* BRIDGE_CALL GetAccountData(void);
void* BRIDGE_CALL GetCategoryData(void);
void* BRIDGE_CALL GetClassData(void);
long BRIDGE_CALL SetSCDNumForCategory(long key, long taxLine);
long BRIDGE_CALL SetCategoryForTransaction(long transaction, long category, long value,
                                           const char* accountName);
long BRIDGE_CALL SetClassForTransaction(long transaction, long classId, long value,
                                        const char* accountName);
long BRIDGE_CALL AddCategory(const char* name, long taxLine, long parentKey);
long BRIDGE_CALL AddClass(const char* name, long value);
long BRIDGE_CALL ApplicationIsStillRunning(void);
long BRIDGE_CALL VerifyTaxSession(void);
long BRIDGE_CALL VerifyApplicationSession(void);
long BRIDGE_CALL VerifyApplicationSessionWithData(void);
long BRIDGE_CALL GetTransactionCount(void);
long BRIDGE_CALL GetAccountCount(void);
long BRIDGE_CALL GetCategoryCount(void);
long BRIDGE_CALL GetClassCount(void);
long BRIDGE_CALL ZoomToItem(long transaction, long value, const char* accountName);
long BRIDGE_CALL GetCashOrAccrual(void);
long BRIDGE_CALL SetCashOrAccrual(long accrual);
long BRIDGE_CALL UpdateMaps(const char* mapFile);
long BRIDGE_CALL DidImportIn1994(void);
long BRIDGE_CALL MergeAndUpdate(void);
long BRIDGE_CALL ReMapSCD(long oldLine, long newLine);
// formCode is only read. The tax form's text goes to text, at most length - 1
// characters and a terminator.
long BRIDGE_CALL VerifyFormSetInfo(const char* formCode, char* text, long length);
}

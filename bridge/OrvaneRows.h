#pragma once
// The accounting program's exported rows and sums as the bridge's records
// (portable: OrvaneRows.cpp builds on every target).
#include <cstddef>
#include <cstdint>

#include "bridge/BridgeRecords.h"
#include "bridge/ZelItems.h"

// Parses one exported "ACCNT" data row into record; the tax-line column is read
// for programs of major version 4 and later.
void ParseAccountRow(const char* row, OrvaneAccountRecord& record, unsigned majorVersion);

// The account types 1 to 16: keyword, name and sign; 0 for anything else.
int AccountTypeOfKeyword(const char* keyword, size_t length);
const char* AccountTypeName(int type);
int AccountTypeSign(int type);

// The value of a sum entry in whole cents; false when its cents are above 99.
bool SumEntryCents(const ZelSumEntry& entry, int64_t& cents);

// Appends ":Other" to every account (but the last record, the pseudo-account)
// whose next account is one of its sub-accounts, deepest names first.
void MarkParentAccounts(OrvaneAccountRecord* accounts, unsigned count);

// Text of whole cents in currency units with two places, right-aligned in width.
void FormatCents(int64_t cents, int width, char* out, size_t size);

#pragma once
// Checks of US taxpayer identification numbers against the published rules.
// Each takes exactly nine digits (no separators).

// SSN: area not 000, 666 or 900-999; group not 00; serial not 0000.
bool IsValidSsn(const char* digits);
// ITIN: area 900-999 with group 50-65, 70-88, 90-92 or 94-99.
bool IsValidItin(const char* digits);
// An SSN or an ITIN.
bool IsValidSsnOrItin(const char* digits);
// EIN: a campus prefix the IRS assigns (01-06, 10-16, 20-27, 30-48, 50-68,
// 71-77, 80-88, 90-95, 98, 99).
bool IsValidEin(const char* digits);

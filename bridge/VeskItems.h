#pragma once
// The item layouts of the personal-finance program's connection library
// (VESK32.DLL), packed and little-endian; fields the bridge does not use are
// reserved. Portable: the bridge's record code reads them on every target.
#include <cstddef>
#include <cstdint>

// Account id words: the low byte numbers the account, the high byte is its
// kind (5 an investment account). A category key from 1 to 4094 is an
// account id (a transfer); category keys proper start at 4095.
enum : uint8_t { kVeskInvestmentAccount = 5 };
enum : uint16_t { kVeskAccountSkipped = 0x40 };
enum : uint16_t { kVeskSecurityNotTaxRelated = 0x08 };
enum : uint16_t { kVeskTxCategoryLocked = 0x01, kVeskTxSplit = 0x02 };

#pragma pack(push, 1)
struct VeskAccountItem {  // 142 bytes
  uint16_t reserved0;
  uint16_t id;
  uint8_t reserved4[4];
  uint16_t taxLine1;
  uint16_t taxLine2;
  uint8_t reserved12[12];
  uint16_t flags;
  char name[50];
  char secondText[66];
};
struct VeskCategoryItem {  // 171 bytes
  uint16_t size;
  int32_t groupKey;
  int32_t key;
  uint16_t taxLine;
  uint16_t flags;
  uint8_t kind;
  char name[156];
};
struct VeskClassItem {  // 69 bytes
  uint16_t size;
  int32_t id;
  uint16_t flags;
  uint8_t reserved8;
  uint16_t value;
  char name[58];
};
struct VeskSecurityItem {  // 126 bytes
  uint16_t size;
  int32_t id;
  uint16_t flags;
  char name[118];
};
struct VeskTransactionItem {  // 256 bytes
  uint16_t size;
  int32_t date;  // packed: day, month, full year in the high 16 bits
  uint8_t reserved6[4];
  int32_t amount;  // cents
  uint8_t reserved14[15];
  char payee[112];
  int32_t category;
  int32_t classId;
  int32_t date2;
  int32_t amount2;
  uint16_t accountId;  // its high byte is the account kind
  int32_t transactionId;  // at 159
  uint16_t splitIndex;
  uint16_t action;
  uint8_t reserved167[4];
  int32_t amount3;
  int32_t securityId;
  uint8_t reserved179[8];
  uint16_t flags;
  uint8_t reserved189[67];
};
struct VeskSplitLine {  // 77 bytes
  int32_t classId;
  uint8_t reserved[73];
};
enum { kVeskMaxSplitLines = 30 };
struct VeskTransactionRecord {  // 3132 bytes
  uint16_t size;
  uint16_t account;
  int32_t transactionId;
  uint8_t reserved8[249];
  int32_t classId;  // at 257
  uint8_t reserved261[460];
  uint16_t splitCount;  // at 721: lines in use
  VeskSplitLine lines[kVeskMaxSplitLines];  // from 723
  uint8_t reserved3033[75];
  int32_t requestWord;  // at 3108: -1
  int32_t requestCode;  // kVeskReadRequest or kVeskWriteRequest
  uint8_t reserved3116[16];
};
#pragma pack(pop)

inline uint8_t VeskAccountKind(uint16_t accountId) {
  return static_cast<uint8_t>(accountId >> 8);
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

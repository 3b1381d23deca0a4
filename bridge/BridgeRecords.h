#pragma once
// The fixed record layouts that cross the bridge, little-endian and packed.
// Each array is one block of movable, zero-filled, locked global memory that
// the bridge owns; callers step through it by the record size.
#include <cstddef>
#include <cstdint>

#pragma pack(push, 1)

// 142-byte data record (GetApplicationData).
struct DataRecord {
  char name[49];
  int32_t taxRelated;
  int32_t taxLine;
  int32_t category;
  int32_t classId;
  char classText[16];
  char accountName[31];
  int32_t index;
  double amountCents;  // whole cents
  int32_t secondAmount;
  int32_t kind;
  int32_t date;  // PackDate
  uint16_t splitIndex;
  int32_t splitFlag;
};

// 74-byte account record of the personal-finance session.
struct PfAccountRecord {
  uint16_t id;
  char name[31];
  char secondText[29];
  int32_t flagged;
  int32_t taxLine1;
  int32_t taxLine2;
};

// 74-byte account record of the accounting session.
struct OrvaneAccountRecord {
  uint16_t ref;
  char name[58];
  uint16_t type;
  int32_t zero62;
  int32_t taxLine;
  int32_t zero70;
};

// 41-byte category record (GetCategoryData).
struct CategoryRecord {
  int32_t groupKey;
  uint8_t kind;
  uint16_t flags;
  int32_t key;
  int32_t taxLine;
  char name[26];
};

// 24-byte class record (GetClassData).
struct ClassRecord {
  int32_t id;
  int32_t value;  // a 16-bit number
  char name[16];
};

#pragma pack(pop)

static_assert(sizeof(DataRecord) == 142, "data record");
static_assert(offsetof(DataRecord, taxRelated) == 49 && offsetof(DataRecord, taxLine) == 53 &&
                  offsetof(DataRecord, category) == 57 && offsetof(DataRecord, classId) == 61 &&
                  offsetof(DataRecord, classText) == 65 && offsetof(DataRecord, accountName) == 81 &&
                  offsetof(DataRecord, index) == 112 && offsetof(DataRecord, amountCents) == 116 &&
                  offsetof(DataRecord, secondAmount) == 124 && offsetof(DataRecord, kind) == 128 &&
                  offsetof(DataRecord, date) == 132 && offsetof(DataRecord, splitIndex) == 136 &&
                  offsetof(DataRecord, splitFlag) == 138,
              "data record offsets");
static_assert(sizeof(PfAccountRecord) == 74 && offsetof(PfAccountRecord, name) == 2 &&
                  offsetof(PfAccountRecord, secondText) == 33 &&
                  offsetof(PfAccountRecord, flagged) == 62 &&
                  offsetof(PfAccountRecord, taxLine1) == 66 &&
                  offsetof(PfAccountRecord, taxLine2) == 70,
              "personal-finance account record");
static_assert(sizeof(OrvaneAccountRecord) == 74 && offsetof(OrvaneAccountRecord, name) == 2 &&
                  offsetof(OrvaneAccountRecord, type) == 60 &&
                  offsetof(OrvaneAccountRecord, taxLine) == 66,
              "accounting account record");
static_assert(sizeof(CategoryRecord) == 41 && offsetof(CategoryRecord, kind) == 4 &&
                  offsetof(CategoryRecord, flags) == 5 && offsetof(CategoryRecord, key) == 7 &&
                  offsetof(CategoryRecord, taxLine) == 11 && offsetof(CategoryRecord, name) == 15,
              "category record");
static_assert(sizeof(ClassRecord) == 24 && offsetof(ClassRecord, value) == 4 &&
                  offsetof(ClassRecord, name) == 8,
              "class record");

// Day in the low byte, month in the next, the full year in the high 16 bits.
inline int32_t PackDate(int day, int month, int year) {
  return static_cast<int32_t>((static_cast<uint32_t>(year) << 16) |
                              (static_cast<uint32_t>(month & 0xFF) << 8) |
                              static_cast<uint32_t>(day & 0xFF));
}

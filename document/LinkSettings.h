#pragma once
// The return-scope component 10009 of the accounting link: which program
// the return is linked to, when and from which data file it last imported,
// and the period imported.
//
// Stored form: u32 last import, u8 name length n, n bytes of the data file
// name, u8 link kind, then the period start and end, each u16 day, u16
// month, i32 year. The year is written whole; a stored year below 100 is a
// two-digit year of 19xx, as older stored forms held.
#include <cstdint>

#include "document/DocumentComponent.h"
#include "foundation/TextString.h"

struct LinkDate {
  uint16_t day = 0;
  uint16_t month = 0;
  int32_t year = 0;
  bool operator==(const LinkDate& o) const { return day == o.day && month == o.month && year == o.year; }
};

class LinkSettings : public DocumentComponent {
public:
  enum : uint16_t { kKey = 10009 };
  enum : uint8_t { kKindNone = 0, kKindPersonal = 2, kKindAccounting = 4 };
  // The loading constructor: dates with day 0.
  LinkSettings() = default;
  // Period 1/1/1997 to 12/31/1997.
  LinkSettings(StatusCode* status, FormDocument* document);

  // The return's component, made for it when missing (null without a return).
  static LinkSettings* For(StatusCode& status, FormDocument* document);

  // Accessors over For: without a return they do nothing and answer 0 or an
  // empty value; status receives For's status.
  static StatusCode GetDataFileName(TextString& out, FormDocument* document);
  static uint16_t GetPersonalFinanceVersion(FormDocument* document);
  static uint32_t GetLastImport(StatusCode& status, FormDocument* document);
  static uint8_t GetKind(FormDocument* document);
  static LinkDate GetPeriodStart(LinkDate& out, StatusCode& status, FormDocument* document);
  static LinkDate GetPeriodEnd(LinkDate& out, StatusCode& status, FormDocument* document);
  static int32_t GetBasis(StatusCode& status, FormDocument* document);
  static void SetDataFileName(StatusCode& status, const char* text, FormDocument* document);
  static void SetPersonalFinanceVersion(StatusCode& status, uint16_t value, FormDocument* document);
  static void SetLastImport(StatusCode& status, uint32_t value, FormDocument* document);
  static void SetKind(StatusCode& status, uint8_t kind, FormDocument* document);
  static void SetPeriodStart(StatusCode& status, const LinkDate& date, FormDocument* document);
  static void SetPeriodEnd(StatusCode& status, const LinkDate& date, FormDocument* document);
  static void SetBasis(StatusCode& status, int32_t value, FormDocument* document);

  uint32_t lastImport = 0;
  TextString dataFileName;
  uint16_t personalVersion = 0;  // not stored
  uint8_t kind = kKindNone;
  LinkDate periodStart;
  LinkDate periodEnd;
  int32_t basis = 0;  // not stored

  StatusCode Write(ByteWriter& out) const override;
  StatusCode Read(ByteReader& in, int& keep) override;
  const ComponentClassInfo* GetClassInfo() const override;
  static ComponentClassInfo classInfo;
};

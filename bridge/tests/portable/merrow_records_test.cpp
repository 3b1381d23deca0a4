// The personal-finance program's sale items as data records, on every target:
// the second amount of a sale (third amount + amount) held at the int32
// limits when the sum does not fit.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>

#include "bridge/MerrowRecords.h"

namespace {

VeskTransactionItem Sale(int32_t amount, int32_t amount3) {
  VeskTransactionItem item;
  std::memset(&item, 0, sizeof item);
  item.size = sizeof item;
  item.date = PackDate(10, 6, 1997);
  item.amount = amount;
  item.amount3 = amount3;
  item.category = 4100;
  item.accountId = 0x501;  // an investment account
  item.action = 1;
  item.securityId = 3;
  return item;
}

TEST(SaleRecord, SecondAmountIsThirdAmountPlusAmount) {
  struct Case {
    int32_t amount, amount3, second;
    double amountCents;
  } cases[] = {
      {20000, 15000, 35000, -15000},
      {-500, 1200, 700, -1200},
      {INT32_MAX, 1, INT32_MAX, -1},                         // past the top: held there
      {1000000000, 2000000000, INT32_MAX, -2000000000.0},
      {INT32_MIN, -1, INT32_MIN, 1},                         // past the bottom
      {-2000000000, -1000000000, INT32_MIN, 1000000000.0},
      {INT32_MAX, INT32_MIN, -1, 2147483648.0},              // fits exactly
  };
  VeskSecurityItem security;
  std::memset(&security, 0, sizeof security);
  security.id = 3;
  std::memcpy(security.name, "ACME", 5);
  MerrowLists lists;
  lists.securities = &security;
  lists.securityCount = 1;
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.amount << " + " << c.amount3);
    DataRecord record;
    std::memset(&record, 0, sizeof record);
    FillDataRecord(Sale(c.amount, c.amount3), PackDate(1, 1, 1997), lists, record);
    EXPECT_EQ(record.secondAmount, c.second);
    EXPECT_EQ(record.amountCents, c.amountCents);
    EXPECT_EQ(record.kind, 2);
    EXPECT_STREQ(record.name, "6/10/1997 1/1/1997 ACME");
  }
}

}  // namespace

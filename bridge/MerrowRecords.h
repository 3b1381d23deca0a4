#pragma once
// The personal-finance program's transaction items as the bridge's data
// records (portable: MerrowRecords.cpp builds on every target).
#include <cstdint>

#include "bridge/BridgeRecords.h"
#include "bridge/VeskItems.h"

// One transaction item as a data record (the texts of its account, category,
// class and security looked up in the given lists); purchaseDate is the date
// of the matching purchase of a sale (0 when none).
struct MerrowLists {
  const PfAccountRecord* accounts = nullptr;
  unsigned long accountCount = 0;
  const CategoryRecord* categories = nullptr;
  unsigned long categoryCount = 0;
  const ClassRecord* classes = nullptr;
  unsigned long classCount = 0;
  const VeskSecurityItem* securities = nullptr;
  unsigned long securityCount = 0;
};
bool SkipTransaction(const VeskTransactionItem& item, const MerrowLists& lists);
void FillDataRecord(const VeskTransactionItem& item, int32_t purchaseDate,
                    const MerrowLists& lists, DataRecord& record);
// The date of the first purchase (action 17 or 18 without a second amount) of
// the sale's security dated no later than the sale; 0 when there is none.
int32_t MatchingPurchaseDate(const VeskTransactionItem& sale, const VeskTransactionItem* items,
                             unsigned long count);

#pragma once
// The data records of an import run and their totals: ImportedRecord is one
// 142-byte bridge record with its tax line normalised and checked against the
// catalogue; CategoryTotals sums records into a tree of groups (tax line and
// category), optional sub-groups (class) and the records themselves.
// Amounts are signed whole cents.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "bridge/BridgeRecords.h"

class TaxLineTable;

// One display row of a record or a total.
struct ImportedRow {
  int flag = 0;        // 1: the record is a transfer (no amount or date shown)
  int copyNumber = 0;  // the form copy the record belongs to
  std::string name;    // at most 64 characters
  int64_t amount = 0;
  int32_t date = 0;
  uint32_t number = 0;  // tax line (accounting kind) or record index
};

struct ImportedRecord {
  enum : int32_t { kKindPersonal = 0, kKindAccounting = 1 };
  enum : int32_t { kLevelRecord = 0, kLevelSubGroup = 2, kLevelGroup = 3 };
  // Transfers between accounts are kept on this line, beyond every catalogue.
  enum : uint16_t { kTransferLine = 4094 };
  // The accounting program's "no tax line".
  enum : uint16_t { kUnmappedLine = 9920 };
  // Personal-finance lines are stored multiplied by 16; a line that does not
  // fit 16 bits that way is refused.
  enum : uint32_t { kPersonalLineLimit = 4096 };
  static const char kDefaultCopyText[];    // a class text that names no copy
  static const char kOutOfRangeCopyText[]; // a class number outside 1 to 15
  static const char kDefaultSubGroup[];    // "": no class, directly under the group

  ImportedRecord() = default;
  ImportedRecord(const DataRecord& record, const char* subGroup, int32_t kind,
                 const TaxLineTable* table);

  std::string name;
  int64_t amount = 0;  // cents
  int32_t secondValue = 0;
  std::string classText;
  std::string subGroupText;
  uint16_t classId = 0;
  uint16_t count = 0;
  std::string sectionName;
  std::string lineName;
  uint16_t mapped = 0;
  uint16_t taxLine = 0;
  uint16_t category = 0;
  uint16_t recordIndex = 0;
  std::string accountText;
  uint16_t include = 0;
  int32_t level = kLevelRecord;
  int32_t date = 0;
  int32_t kind = kKindPersonal;
  uint16_t transactionFlags = 0;
  uint16_t extra = 0;

  int CopyNumber() const;
  void ToRow(ImportedRow& row) const;
  // month/day/year of the packed date.
  void FormatDate(std::string& text) const;
  // Trims the texts the totals sort and group by.
  void CleanTexts();

  // Whole cents of a bridge amount, read once; 0 for a value that is not a
  // finite number of cents a 64-bit count holds.
  static int64_t CentsOf(double amount);

private:
  void NormaliseTaxLine(int32_t rawLine, int32_t recordKind, const TaxLineTable* table);
};

class CategoryTotalsNode {
public:
  using List = std::vector<std::unique_ptr<CategoryTotalsNode>>;
  std::unique_ptr<List> children;  // made on first use
  ImportedRecord record;
  CategoryTotalsNode* parent = nullptr;
  int32_t lastChild = 0;
};

class CategoryTotals {
public:
  using List = CategoryTotalsNode::List;
  using Callback = void (*)(CategoryTotalsNode& node, void* data);

  explicit CategoryTotals(int32_t kind);
  CategoryTotals(const ImportedRecord& first, int32_t kind);
  CategoryTotals(const CategoryTotals&) = delete;
  CategoryTotals& operator=(const CategoryTotals&) = delete;
  ~CategoryTotals();

  int Add(const ImportedRecord& record);
  void Clear();
  const List& TopList() const { return top_; }
  CategoryTotalsNode* FindByIndex(uint16_t recordIndex);
  void ReplaceRecord(uint16_t recordIndex, const ImportedRecord& record);
  int RemoveByIndex(uint16_t recordIndex);
  void ForEachNode(Callback callback, void* data);
  static void ForEachInList(List& list, Callback callback, void* data);
  CategoryTotalsNode* LastNode() const { return last_; }

  uint16_t FirstTaxLine();
  uint16_t NextTaxLine();
  int FirstRow(ImportedRow& row);
  int NextRow(ImportedRow& row);
  int FirstGroupRow(ImportedRow& row);
  int NextGroupRow(ImportedRow& row);

  // The process-wide switch: set by every constructor to its kind.
  static int32_t GroupByCategory() { return groupByCategory_; }
  // <0 when the list node sorts below the other, 0 when they are the same group.
  static int Compare(const CategoryTotalsNode& inList, const ImportedRecord& other);

private:
  static CategoryTotalsNode* Lookup(List& list, const ImportedRecord& record);
  static CategoryTotalsNode* Insert(List& list, std::unique_ptr<CategoryTotalsNode> node);
  static int RemoveIn(List& list, uint16_t recordIndex);
  static CategoryTotalsNode* FindIn(List& list, uint16_t recordIndex);
  static void EachNode(List& list, Callback callback, void* data);
  CategoryTotalsNode* CurrentGroup() const;

  static int32_t groupByCategory_;
  List top_;
  CategoryTotalsNode* last_ = nullptr;
  size_t groupPos_ = 0;   // 1-based, 0 none
  size_t secondPos_ = 0;  // next node of the group's child list
  size_t thirdPos_ = 0;   // next record of a sub-group
};

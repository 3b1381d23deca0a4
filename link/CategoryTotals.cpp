#include "link/CategoryTotals.h"

#include <cctype>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "link/TaxLineTable.h"

const char ImportedRecord::kDefaultCopyText[] = "1";
const char ImportedRecord::kOutOfRangeCopyText[] = "1";
const char ImportedRecord::kDefaultSubGroup[] = "";

int32_t CategoryTotals::groupByCategory_ = 0;

namespace {

std::string FieldText(const char* field, size_t width) {
  size_t n = 0;
  while (n < width && field[n]) ++n;
  return std::string(field, n);
}

void Trim(std::string& s) {
  size_t b = 0, e = s.size();
  while (b < e && (s[b] == ' ' || s[b] == '\t')) ++b;
  while (e > b && (s[e - 1] == ' ' || s[e - 1] == '\t')) --e;
  s = s.substr(b, e - b);
}

int CompareNoCase(const std::string& a, const std::string& b) {
  size_t n = a.size() < b.size() ? a.size() : b.size();
  for (size_t i = 0; i < n; ++i) {
    int x = std::tolower(static_cast<unsigned char>(a[i]));
    int y = std::tolower(static_cast<unsigned char>(b[i]));
    if (x != y) return x < y ? -1 : 1;
  }
  if (a.size() == b.size()) return 0;
  return a.size() < b.size() ? -1 : 1;
}

}  // namespace

int64_t ImportedRecord::CentsOf(double amount) {
  if (!std::isfinite(amount) || std::fabs(amount) >= 9.0e18) return 0;
  return static_cast<int64_t>(std::llround(amount));
}

ImportedRecord::ImportedRecord(const DataRecord& record, const char* subGroup, int32_t kind_,
                               const TaxLineTable* table)
    : kind(kind_) {
  name = FieldText(record.name, sizeof record.name);
  amount = CentsOf(record.amountCents);
  secondValue = record.secondAmount;
  classText = FieldText(record.classText, sizeof record.classText);
  subGroupText = subGroup ? subGroup : kDefaultSubGroup;
  classId = static_cast<uint16_t>(record.classId);
  category = static_cast<uint16_t>(record.category);
  recordIndex = static_cast<uint16_t>(record.index);
  accountText = FieldText(record.accountName, sizeof record.accountName);
  include = 1;
  date = record.date;
  transactionFlags = static_cast<uint16_t>(record.splitFlag & 0xFFFF);
  extra = record.splitIndex;
  NormaliseTaxLine(record.taxLine, record.kind, table);
}

void ImportedRecord::NormaliseTaxLine(int32_t rawLine, int32_t recordKind,
                                      const TaxLineTable* table) {
  uint32_t line = static_cast<uint32_t>(rawLine);
  if (kind == kKindAccounting) {
    if (line == kUnmappedLine) line = 0;
  } else {
    line >>= 4;
  }
  if (line >= 0x10000 || (kind != kKindAccounting && line >= kPersonalLineLimit)) line = 0;
  taxLine = static_cast<uint16_t>(line);

  Trim(classText);
  if (classText.empty() || classText.size() > 2) {
    classText = kDefaultCopyText;
  } else {
    int n = std::atoi(classText.c_str());
    if (n < 1 || n > 15) classText = kOutOfRangeCopyText;
  }

  if (recordKind == 2 && category != 0) {
    taxLine = kTransferLine;
    mapped = 1;
    return;
  }
  bool unmapped = kind == kKindAccounting && rawLine == kUnmappedLine;
  if (rawLine != 0 && table && !unmapped) {
    taxLine = table->RenumberedLine(taxLine);
    if (taxLine && table->Find(taxLine)) {
      mapped = 1;
    } else {
      taxLine = 0;
      mapped = 0;
    }
  }
}

int ImportedRecord::CopyNumber() const { return std::atoi(classText.c_str()); }

void ImportedRecord::ToRow(ImportedRow& row) const {
  row = ImportedRow();
  row.flag = taxLine == kTransferLine ? 1 : 0;
  row.copyNumber = CopyNumber();
  row.name = name.substr(0, 64);
  if (!row.flag) {
    row.amount = amount;
    row.date = date;
  }
  row.number = kind == kKindAccounting ? taxLine : recordIndex;
}

void ImportedRecord::FormatDate(std::string& text) const {
  uint32_t packed = static_cast<uint32_t>(date);
  text = std::to_string((packed >> 8) & 0xFF) + "/" + std::to_string(packed & 0xFF) + "/" +
         std::to_string(packed >> 16);
}

void ImportedRecord::CleanTexts() {
  Trim(name);
  Trim(subGroupText);
  Trim(sectionName);
  Trim(lineName);
  Trim(accountText);
}

CategoryTotals::CategoryTotals(int32_t kind) { groupByCategory_ = kind; }

CategoryTotals::CategoryTotals(const ImportedRecord& first, int32_t kind) : CategoryTotals(kind) {
  Add(first);
}

CategoryTotals::~CategoryTotals() = default;

int CategoryTotals::Compare(const CategoryTotalsNode& inList, const ImportedRecord& other) {
  const ImportedRecord& a = inList.record;
  switch (a.level) {
    case ImportedRecord::kLevelGroup:
      if (!groupByCategory_ && a.taxLine != other.taxLine) return a.taxLine < other.taxLine ? -1 : 1;
      if (a.category != other.category) return a.category < other.category ? -1 : 1;
      return 0;
    case ImportedRecord::kLevelSubGroup: {
      int x = a.CopyNumber(), y = other.CopyNumber();
      if (x != y) return x < y ? -1 : 1;
      if (a.classId != other.classId) return a.classId < other.classId ? -1 : 1;
      return 0;
    }
    case ImportedRecord::kLevelRecord:
      // Equal names keep their order of arrival: the one in the list sorts below.
      return CompareNoCase(a.name, other.name) <= 0 ? -1 : 1;
    default:
      return 0;
  }
}

CategoryTotalsNode* CategoryTotals::Lookup(List& list, const ImportedRecord& record) {
  for (auto& node : list) {
    if (Compare(*node, record) == 0) return node.get();
  }
  return nullptr;
}

CategoryTotalsNode* CategoryTotals::Insert(List& list, std::unique_ptr<CategoryTotalsNode> node) {
  auto at = list.begin();
  while (at != list.end() && Compare(**at, node->record) < 0) ++at;
  CategoryTotalsNode* placed = node.get();
  list.insert(at, std::move(node));
  return placed;
}

int CategoryTotals::Add(const ImportedRecord& given) {
  if (given.amount == 0 && given.secondValue == 0) return 0;
  ImportedRecord record = given;
  record.CleanTexts();

  CategoryTotalsNode* group = Lookup(top_, record);
  if (!group) {
    auto node = std::make_unique<CategoryTotalsNode>();
    node->record = record;
    node->record.recordIndex = 0xFFFF;
    node->record.count = 0;
    node->record.amount = 0;
    node->record.level = ImportedRecord::kLevelGroup;
    group = Insert(top_, std::move(node));
  }
  group->record.count++;
  group->record.amount += record.amount;

  CategoryTotalsNode* parent = group;
  if (!record.subGroupText.empty()) {
    if (!group->children) group->children = std::make_unique<List>();
    CategoryTotalsNode* sub = Lookup(*group->children, record);
    if (!sub) {
      auto node = std::make_unique<CategoryTotalsNode>();
      node->record = record;
      node->record.recordIndex = 0xFFFF;
      node->record.count = 0;
      node->record.amount = 0;
      node->record.level = ImportedRecord::kLevelSubGroup;
      node->parent = group;
      sub = Insert(*group->children, std::move(node));
    }
    sub->record.count++;
    sub->record.amount += record.amount;
    parent = sub;
  }

  if (!parent->children) parent->children = std::make_unique<List>();
  if (Lookup(*parent->children, record)) return 0;
  auto node = std::make_unique<CategoryTotalsNode>();
  node->record = record;
  node->record.count = 1;
  node->record.level = ImportedRecord::kLevelRecord;
  node->parent = parent;
  last_ = Insert(*parent->children, std::move(node));
  return 1;
}

void CategoryTotals::Clear() {
  top_.clear();
  last_ = nullptr;
  groupPos_ = secondPos_ = thirdPos_ = 0;
}

CategoryTotalsNode* CategoryTotals::FindIn(List& list, uint16_t recordIndex) {
  for (auto& node : list) {
    if (node->record.recordIndex == recordIndex) return node.get();
    if (node->children) {
      if (CategoryTotalsNode* found = FindIn(*node->children, recordIndex)) return found;
    }
  }
  return nullptr;
}

CategoryTotalsNode* CategoryTotals::FindByIndex(uint16_t recordIndex) {
  CategoryTotalsNode* found = FindIn(top_, recordIndex);
  if (found) last_ = found;
  return found;
}

void CategoryTotals::ReplaceRecord(uint16_t recordIndex, const ImportedRecord& record) {
  if (CategoryTotalsNode* node = FindIn(top_, recordIndex)) node->record = record;
}

int CategoryTotals::RemoveIn(List& list, uint16_t recordIndex) {
  for (auto at = list.begin(); at != list.end(); ++at) {
    if ((*at)->record.recordIndex == recordIndex) {
      list.erase(at);
      return 1;
    }
    CategoryTotalsNode& node = **at;
    if (node.children && RemoveIn(*node.children, recordIndex)) {
      if (node.record.count) node.record.count--;
      if (node.record.count == 0) node.children.reset();
      return 1;
    }
  }
  return 0;
}

int CategoryTotals::RemoveByIndex(uint16_t recordIndex) {
  // The node touched last may be the one removed.
  CategoryTotalsNode* found = FindIn(top_, recordIndex);
  int removed = RemoveIn(top_, recordIndex);
  if (removed && found) last_ = nullptr;
  return removed;
}

void CategoryTotals::EachNode(List& list, Callback callback, void* data) {
  for (auto& node : list) {
    callback(*node, data);
    if (node->children) EachNode(*node->children, callback, data);
  }
}

void CategoryTotals::ForEachNode(Callback callback, void* data) { EachNode(top_, callback, data); }

void CategoryTotals::ForEachInList(List& list, Callback callback, void* data) {
  for (auto& node : list) callback(*node, data);
}

uint16_t CategoryTotals::FirstTaxLine() {
  secondPos_ = thirdPos_ = 0;
  groupPos_ = 0;
  for (size_t i = 0; i < top_.size(); ++i) {
    if (top_[i]->record.taxLine) {
      groupPos_ = i + 1;
      return top_[i]->record.taxLine;
    }
  }
  return 9999;
}

uint16_t CategoryTotals::NextTaxLine() {
  secondPos_ = thirdPos_ = 0;
  if (groupPos_ == 0) return 0;
  for (size_t i = groupPos_; i < top_.size(); ++i) {
    if (top_[i]->record.taxLine) {
      groupPos_ = i + 1;
      return top_[i]->record.taxLine;
    }
  }
  groupPos_ = top_.size() + 1;
  return 9999;
}

int CategoryTotals::FirstRow(ImportedRow& row) {
  groupPos_ = 1;
  secondPos_ = 0;
  return NextRow(row);
}

int CategoryTotals::NextRow(ImportedRow& row) {
  while (groupPos_ >= 1 && groupPos_ <= top_.size()) {
    CategoryTotalsNode& group = *top_[groupPos_ - 1];
    if (group.children) {
      while (secondPos_ < group.children->size()) {
        CategoryTotalsNode& node = *(*group.children)[secondPos_++];
        if (node.record.taxLine) {
          node.record.ToRow(row);
          return 1;
        }
      }
    }
    ++groupPos_;
    secondPos_ = 0;
  }
  return 0;
}

CategoryTotalsNode* CategoryTotals::CurrentGroup() const {
  if (groupPos_ < 1 || groupPos_ > top_.size()) return nullptr;
  return top_[groupPos_ - 1].get();
}

int CategoryTotals::FirstGroupRow(ImportedRow& row) {
  secondPos_ = thirdPos_ = 0;
  return NextGroupRow(row);
}

int CategoryTotals::NextGroupRow(ImportedRow& row) {
  CategoryTotalsNode* group = CurrentGroup();
  if (!group || !group->children) return 0;
  while (secondPos_ < group->children->size()) {
    CategoryTotalsNode& node = *(*group->children)[secondPos_];
    if (node.record.level == ImportedRecord::kLevelSubGroup) {
      if (node.children && thirdPos_ < node.children->size()) {
        (*node.children)[thirdPos_++]->record.ToRow(row);
        return 1;
      }
      ++secondPos_;
      thirdPos_ = 0;
      continue;
    }
    ++secondPos_;
    node.record.ToRow(row);
    return 1;
  }
  return 0;
}

#include "link/TransactionList.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "document/FormDocument.h"
#include "document/FormInstance.h"
#include "document/ResourceForms.h"
#include "document/ValueStore.h"
#include "foundation/ItemArray.h"
#include "link/CategoryTotals.h"
#include "link/TaxLineTable.h"
#include "resources/FormLibrary.h"
#include "resources/KeyedTables.h"

const char TransactionList::kNamedReturnText[] = "1120S";

namespace {

// The name of a dated-pair record: "M/D/Y M/D/Y description".
constexpr char kDatedPairScan[] = "%d/%d/%d %d/%d/%d";
constexpr char kDateSeparator[] = "/";
// Mode 0 to 3 of the line's rows.
enum { kModeEach = 0, kModeLine = 1, kModeRunA = 2, kModeRunB = 3 };

bool SameNoCase(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
      return false;
  }
  return true;
}

std::string JoinDate(int m, int d, int y) {
  return std::to_string(m) + kDateSeparator + std::to_string(d) + kDateSeparator + std::to_string(y);
}

}  // namespace

TransactionList::TransactionList(FormDocument* document, int linkKind)
    : TransactionListBase(document, linkKind) {
  if (linkKind == 4 && document && document->GetName().Text() &&
      std::strstr(document->GetName().Text(), kNamedReturnText))
    namedReturn_ = 1;
}

std::string TransactionList::FormatAmount(StatusCode* status, int64_t cents) {
  if (status) *status = kStatusOk;
  const int64_t dollars = cents / 100;
  const int64_t rest = cents % 100 < 0 ? -(cents % 100) : cents % 100;
  std::string text;
  if (cents < 0 && dollars == 0) text = "-";
  text += std::to_string(dollars);
  text += '.';
  if (rest < 10) text += '0';
  text += std::to_string(rest);
  return text;
}

int64_t TransactionList::ParseAmount(const std::string& text) {
  size_t i = 0;
  while (i < text.size() && text[i] == ' ') ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '-' || text[i] == '+')) negative = text[i++] == '-';
  int64_t whole = 0, cents = 0;
  int decimals = -1;
  for (; i < text.size(); ++i) {
    const char c = text[i];
    if (c == ',') continue;
    if (c == '.' && decimals < 0) {
      decimals = 0;
      continue;
    }
    if (!std::isdigit(static_cast<unsigned char>(c))) break;
    if (decimals < 0) {
      if (whole < 90000000000000000LL) whole = whole * 10 + (c - '0');
    } else if (decimals < 2) {
      cents = cents * 10 + (c - '0');
      ++decimals;
    }
  }
  if (decimals == 1) cents *= 10;
  const int64_t value = whole * 100 + cents;
  return negative ? -value : value;
}

void TransactionList::ApplySign(char signCode, std::string& text) {
  const bool negative = !text.empty() && text[0] == '-';
  if (signCode == '+') {
    if (negative) text.erase(0, 1);
  } else if (signCode == '-') {
    if (!negative) text.insert(0, "-");
  } else if (signCode == 'R') {
    if (negative) text.erase(0, 1);
    else text.insert(0, "-");
  }
}

char TransactionList::SignCodeOf(const KeyTableRow& row) const {
  return namedReturn_ ? row.AlternateSignCode() : row.SignCode();
}

TransactionRow TransactionList::MakeRow(const ImportedRecord& record) const {
  TransactionRow row;
  row.copyText = record.classText.empty() ? "1" : record.classText;
  row.amount = record.amount;
  row.date = static_cast<uint32_t>(record.date);
  StatusCode st = kStatusOk;
  const uint16_t line = record.taxLine;
  if (IsDatedPairLine(line)) {
    int v[6] = {0, 0, 0, 0, 0, 0};
    if (std::sscanf(record.name.c_str(), kDatedPairScan, &v[0], &v[1], &v[2], &v[3], &v[4], &v[5]) == 6) {
      const size_t first = record.name.find(' ');
      const size_t second = first == std::string::npos ? first : record.name.find(' ', first + 1);
      row.title = second == std::string::npos ? std::string() : record.name.substr(second + 1);
      row.columns.push_back(JoinDate(v[0], v[1], v[2]));
      row.columns.push_back(JoinDate(v[3], v[4], v[5]));
    } else {
      row.title = record.name;
      row.columns.push_back(std::string());
      row.columns.push_back(std::string());
    }
    row.columns.push_back(FormatAmount(&st, -static_cast<int64_t>(record.secondValue)));
    row.columns.push_back(FormatAmount(&st, record.amount));
    return row;
  }
  row.title = record.name;
  if (IsDatedLine(line)) {
    if (LinkKind() != 4) {
      std::string date;
      record.FormatDate(date);
      row.columns.push_back(date);
    }
    row.columns.push_back(FormatAmount(&st, record.amount));
    return row;
  }
  row.columns.push_back(FormatAmount(&st, record.amount));
  if (LinkKind() != 4 && catalogue_ && IsLineShown(line)) {
    const TaxLineEntry* entry = catalogue_->Find(line);
    const TaxLineEntry* section = entry ? catalogue_->Find(entry->sectionNumber) : nullptr;
    const int mode = LineMode(line);
    if (section && !section->flagY && mode >= 0 && mode <= 3) row.copyText = record.name;
  }
  return row;
}

void TransactionList::Flush() {
  if (hasPending_) rows_.push_back(pending_);
  hasPending_ = false;
  TakeLine(currentLine_, rows_, cashBasis_ ? 0 : 1);
  rows_.clear();
  rows_.reserve(10);
}

void TransactionList::AddRecord(const ImportedRecord& record) {
  const int mode = LineMode(record.taxLine);
  if (mode < kModeEach || mode > kModeRunB) return;
  const std::string copy = record.classText.empty() ? "1" : record.classText;
  const bool sameRun = hasPending_ && SameNoCase(record.name, lastName_) && SameNoCase(copy, lastCopy_);
  if (mode == kModeEach || (mode != kModeLine && !sameRun) || !hasPending_) {
    if (hasPending_) rows_.push_back(pending_);
    pending_ = MakeRow(record);
    hasPending_ = true;
  } else {
    // Summing: signed cents added, the amount column formatted again.
    pending_.amount += record.amount;
    StatusCode st = kStatusOk;
    if (pending_.columns.empty()) pending_.columns.push_back(std::string());
    pending_.columns.back() = FormatAmount(&st, pending_.amount);
  }
  lastName_ = record.name;
  lastCopy_ = copy;
}

void TransactionList::Visit(CategoryTotalsNode& node, void* data) {
  auto* self = static_cast<TransactionList*>(data);
  const ImportedRecord& r = node.record;
  if (r.level == ImportedRecord::kLevelGroup && !r.mapped && r.taxLine != ImportedRecord::kTransferLine) {
    self->NoteUnmapped(r.name.empty() ? r.accountText : r.name, r.amount);
    return;
  }
  if (r.level != ImportedRecord::kLevelRecord || !r.mapped || !r.include) return;
  if (r.taxLine == 0 || r.taxLine == ImportedRecord::kTransferLine) return;
  if (self->currentLine_ == 0) {
    self->currentLine_ = r.taxLine;
  } else if (r.taxLine != self->currentLine_) {
    self->Flush();
    self->currentLine_ = r.taxLine;
  }
  self->AddRecord(r);
}

StatusCode TransactionList::FillFromTotals(CategoryTotals& totals, long cashOrAccrual,
                                           const TaxLineTable* catalogue,
                                           const std::vector<uint16_t>* refresh) {
  catalogue_ = catalogue;
  SetCatalogue(catalogue);
  cashBasis_ = cashOrAccrual == 0 ? 1 : 0;
  rows_.clear();
  rows_.reserve(10);
  currentLine_ = 0;
  hasPending_ = false;
  BeginUpdate(kModeFill, refresh);
  StatusCode status = Open();
  if (status) return status;
  totals.ForEachNode(&TransactionList::Visit, this);
  if (currentLine_ != 0) Flush();
  else status = kStatusNoRows;
  Close();
  if (status == kStatusOk) status = Apply(0);
  return status;
}

StatusCode TransactionList::RemoveImportedValues(int value) {
  BeginUpdate(kModeRemove);
  return Apply(value);
}

void TransactionList::LoadImportedRows(const std::vector<uint16_t>& lines) {
  for (uint16_t line : lines) AddImportedRows(line, LinkKind());
}

int TransactionList::CollectTaxLinesForField(FormInstance* instance, uint16_t field,
                                             std::vector<uint16_t>& lines) {
  lines.clear();
  if (!instance || !instance->GetDefinition()) return 0;
  FormDocument* document = instance->GetDocument();
  auto* forms = document ? dynamic_cast<LibraryForms*>(document->GetFormLibrary()) : nullptr;
  if (!forms || !forms->Library()) return 0;
  KeyTableResource4410 table(forms->Library());
  if (table.Open()) return 0;
  // The field's own form and name first; for a statement copy without rows
  // of its own, its owning form's name and the field it hangs on.
  FormInstance* form = instance;
  uint16_t number = field;
  int found = 0;
  for (;;) {
    NameKey fieldName;
    if (form->GetFieldName(number, fieldName) == kStatusOk) {
      ItemArray keys(false, 4, 4);
      found = table.CollectKeys(*form->GetNameKey(), fieldName, keys);
      for (uint16_t i = 0; i < keys.Count(); ++i) {
        const uint16_t key = *static_cast<uint16_t*>(keys.At(i));
        bool seen = false;
        for (uint16_t l : lines) seen = seen || l == key;
        if (!seen) lines.push_back(key);
      }
      keys.DeleteAll();
    }
    if (!lines.empty() || !form->GetDefinition() || form->GetDefinition()->FormKind() != 8) break;
    number = form->GetParentField();
    form = form->GetParent();
    if (!form || !form->GetDefinition()) break;
  }
  table.Close();
  return found && !lines.empty() ? 1 : 0;
}

int TransactionList::HasFieldFlag(FormInstance* instance, uint16_t field, uint16_t sub) {
  if (!instance) return 0;
  instance->Lock();
  const FieldObject* o = instance->Values().Find(field, sub);
  const int flag = o && o->IsSet() && (o->link & kLinkImported) ? 1 : 0;
  instance->Unlock();
  return flag;
}

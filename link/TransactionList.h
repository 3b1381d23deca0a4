#pragma once
// The rows behind the return's fields, made from the imported records: one
// block of rows per tax line, summed by the line's mode (0 a row per record,
// 1 one row for the line, 2 and 3 one row per run of records of the same
// name and copy). Amounts are signed whole cents throughout.
#include <cstdint>
#include <string>
#include <vector>

#include "foundation/Status.h"
#include "link/TransactionListBase.h"

class CategoryTotals;
class CategoryTotalsNode;
class FormInstance;
struct ImportedRecord;
class TaxLineTable;

class TransactionList : public TransactionListBase {
public:
  // Status of totals without a mapped record.
  enum : StatusCode { kStatusNoRows = 25413 };
  // Lines whose records carry two dates and a second amount, and those
  // whose records carry a date.
  static bool IsDatedPairLine(uint16_t line) { return line == 321 || line == 323 || line == 810; }
  static bool IsDatedLine(uint16_t line) { return line == 521 || line == 522; }
  // The text sought in the return's name for the alternate sign codes.
  static const char kNamedReturnText[];

  // linkKind: LinkSettings' 2 personal-finance or 4 accounting.
  TransactionList(FormDocument* document, int linkKind);

  // Fills the return from the totals; cashOrAccrual is the session's basis
  // (0 cash). The catalogue gives the lines' flags.
  StatusCode FillFromTotals(CategoryTotals& totals, long cashOrAccrual, const TaxLineTable* catalogue,
                            const std::vector<uint16_t>* refresh = nullptr);
  // Removes every imported value the return still holds as written.
  StatusCode RemoveImportedValues(int value = 0);
  // Collects the imported rows of the lines into ShownRows.
  void LoadImportedRows(const std::vector<uint16_t>& lines);

  // The tax lines the library's table lists for the field (a statement's
  // owning field for a statement copy); 1 when any were found.
  static int CollectTaxLinesForField(FormInstance* instance, uint16_t field,
                                     std::vector<uint16_t>& lines);
  // 1 when the instance's field holds a value carrying the import bit.
  static int HasFieldFlag(FormInstance* instance, uint16_t field, uint16_t sub);

  // "-0.05", "12.00", "-1234.56": dollars, ".", two digits of cents.
  static std::string FormatAmount(StatusCode* status, int64_t cents);
  // Signed cents of an amount text ("12", "12.5", "-0.05"); 0 for no digits.
  static int64_t ParseAmount(const std::string& text);
  // The sign code applied to an amount text: '+' removes a '-', '-' adds
  // one, 'R' flips it, any other code leaves it.
  static void ApplySign(char signCode, std::string& text);

  int NamedReturn() const { return namedReturn_; }
  // The row a record gives: the dated-pair lines take the record's two
  // dates from the start of its name ("m/d/y m/d/y title") and show both
  // dates, the second amount negated and the amount; the dated lines show
  // the record's date (personal finance only) and the amount; any other
  // line the amount.
  TransactionRow MakeRow(const ImportedRecord& record) const;

protected:
  char SignCodeOf(const KeyTableRow& row) const override;

private:
  static void Visit(CategoryTotalsNode& node, void* data);
  void AddRecord(const ImportedRecord& record);
  void Flush();

  uint16_t currentLine_ = 0;
  std::vector<TransactionRow> rows_;
  std::string lastName_, lastCopy_;
  TransactionRow pending_;
  bool hasPending_ = false;
  int namedReturn_ = 0;
  int cashBasis_ = 0;
  const TaxLineTable* catalogue_ = nullptr;
};

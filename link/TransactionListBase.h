#pragma once
// The rows of an import kept per tax line and written into the return.
//
// An update runs Begin (mode 2 fill, or a refresh of given lines; mode 31
// removal), Open, the lines taken (TakeLine), Close and Apply. A line is
// placed by the first row of the form library's table 4410 that holds it
// (sub-key 1; later rows only let their fields find the line): a statement
// form (kind 8) gets one statement row per list row, any other form the
// line's total in whole field units. Every place written is kept with the
// return (ImportedRows, component 10010); a fill, refresh or removal first
// clears exactly the places that still hold what was written and still
// carry the import bit, so a re-import replaces and a typed-over value stays.
// What could not be placed goes to the review.
#include <cstdint>
#include <string>
#include <vector>

#include "foundation/Status.h"

class FormDocument;
class FormInstance;
class FieldObject;
class FormShape;
class ImportedRows;
class KeyTableResource4410;
class KeyTableRow;
class TaxLineTable;

// One row behind a field: the copy-number text, a title and the columns
// shown (the amount column among them); the amount and date kept as numbers.
struct TransactionRow {
  std::string copyText = "1";
  std::string title;
  std::vector<std::string> columns;
  int64_t amount = 0;  // cents
  uint32_t date = 0;   // packed: day, month, year in the high 16 bits
  // The copy number the row names, 1 for none or a bad text.
  uint16_t Copy() const;
};

// What an import left out, for the review the run shows.
struct ReviewEntry {
  enum Kind : int {
    kPlacedNowhere = 1,  // no row of the library's table holds the line
    kUnmapped,           // a group of the other program mapped to no line
    kKept,               // a place the preparer changed keeps the value
    kCannotHold,         // the field's type cannot hold the total
    kBasis,              // the line is not taken on the return's basis
    kCalculated,         // the table names a calculated field
    kNoPlace,            // the form or field could not be made or found
  };
  Kind kind = kPlacedNowhere;
  uint16_t taxLine = 0;
  std::string name;          // the line's, group's or field's name
  int64_t amount = 0;        // cents
  std::string instancePath;  // the form copy concerned, when there is one
};

class TransactionListBase {
public:
  enum : int { kModeNone = 0, kModeFill = 2, kModeRemove = 31 };
  // Status of a list with no return or no table to place lines by.
  enum : StatusCode { kStatusNoTable = 25412 };

  TransactionListBase(FormDocument* document, int linkKind);
  virtual ~TransactionListBase();
  TransactionListBase(const TransactionListBase&) = delete;
  TransactionListBase& operator=(const TransactionListBase&) = delete;

  // refresh: only these lines are cleared and filled again (fill mode).
  void BeginUpdate(int mode, const std::vector<uint16_t>* refresh = nullptr);
  StatusCode Open();
  void Close();
  // Writes the taken lines (or removes every imported value); 0 or the
  // first failure of the document layer.
  StatusCode Apply(int value = 0);

  // Attribute 6 of the line's first row of table 4410; 0 without one.
  int LineMode(uint16_t line) const;
  // 1 when the library has a row for the line.
  int IsLineShown(uint16_t line) const;
  // The rows of a line (moved out of rows). With notCash set, lines of
  // basis code 1 (cash only) are left out; without it, basis code 3
  // (accrual only); both are listed in the review with their totals.
  void TakeLine(uint16_t line, std::vector<TransactionRow>& rows, int notCash);
  // A group of the other program mapped to no line, with its total.
  void NoteUnmapped(const std::string& name, int64_t amount);
  // The rows kept with the return for the line, added to ShownRows.
  void AddImportedRows(uint16_t line, int linkKind);
  const std::vector<TransactionRow>& ShownRows() const { return shown_; }

  // The catalogue that gives the lines' basis codes and names.
  void SetCatalogue(const TaxLineTable* table) { catalogue_ = table; }
  const std::vector<ReviewEntry>& Review() const { return review_; }
  // 1 when the review has nothing to show.
  int IsReviewClean() const { return review_.empty() ? 1 : 0; }
  FormDocument* Document() const { return document_; }
  int LinkKind() const { return linkKind_; }

  // The record of what imports wrote (ImportedRows, kept with the return):
  // 1 when the place is recorded and still holds what was written there
  // (the import bit set, not typed over, the units unchanged).
  static int IsImportedPlace(FormInstance* instance, uint16_t field, uint16_t sub);
  // 1 when a recorded place lies in the instance or a form below it.
  static int IsImportedForm(FormInstance* instance);
  // Forgets the places in the instance and the forms below it (they are
  // about to be deleted); the lines' rows stay. The number of places let go.
  static int ReleaseForm(FormInstance* instance);

  // IRS rounding of cents to whole units of a field of `scale` decimals
  // (half a unit and more away from zero).
  static int64_t RoundCents(int64_t cents, int scale);
  // The line's first table row's sign applied to a total, by text.
  static int64_t SignedTotal(char signCode, int64_t cents);

protected:
  // The sign code of the line's row: first or alternate text.
  virtual char SignCodeOf(const KeyTableRow& row) const;

private:
  struct Taken {
    uint16_t line = 0;
    std::vector<TransactionRow> rows;
  };
  StatusCode ClearLine(ImportedRows& kept, uint16_t line);
  StatusCode PlaceLine(ImportedRows& kept, const Taken& taken);
  StatusCode PlaceTotal(ImportedRows& kept, const Taken& taken, const KeyTableRow& row,
                        FormShape* form);
  StatusCode PlaceStatement(ImportedRows& kept, const Taken& taken, const KeyTableRow& row,
                            FormShape* form);
  FormInstance* InstanceOf(StatusCode& status, FormShape* form, uint16_t copy);
  FormInstance* StatementAt(StatusCode& status, FormShape* form, FormInstance* owner,
                            uint16_t field, size_t index);
  void Note(ReviewEntry::Kind kind, uint16_t line, const std::string& name, int64_t amount,
            const std::string& path = std::string());
  bool Refreshes(uint16_t line) const;
  void ReleaseTable();
  std::string LineName(uint16_t line) const;

  FormDocument* document_;
  int linkKind_;
  int mode_ = kModeNone;
  bool refreshOnly_ = false;
  std::vector<uint16_t> refresh_;
  KeyTableResource4410* table_ = nullptr;
  bool open_ = false;
  const TaxLineTable* catalogue_ = nullptr;
  std::vector<Taken> taken_;
  std::vector<TransactionRow> shown_;
  std::vector<ReviewEntry> review_;
};

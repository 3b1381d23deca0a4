/*
 * Collects rows per tax line, moves them into the return's fields, and records each field written
 * so that a later run can take it back. TakeLine gathers rows in memory, and Apply clears earlier
 * imports before PlaceLine sends each line to PlaceTotal or PlaceStatement. The form library's
 * table, opened by Open, decides the target and is released at the end of Apply, so LineMode and
 * IsLineShown answer 0 outside that span. ImportedRows links one run to the next: ClearLine and
 * the static queries compare its places with the present field values. Rows that find no target
 * usually end as review entries rather than as a failure status.
 */
#include "link/TransactionListBase.h"

#include <algorithm>
#include <cstdlib>

#include "document/DocumentStatus.h"
#include "document/FormDocument.h"
#include "document/FormInstance.h"
#include "document/ImportedRows.h"
#include "document/InstancePath.h"
#include "document/ResourceForms.h"
#include "document/value/ValueRecord.h"
#include "document/value/ValueType.h"
#include "link/TaxLineTable.h"
#include "resources/FormLibrary.h"
#include "resources/FormRecords.h"
#include "resources/KeyedTables.h"

namespace {

// Directory flag of a field the engine calculates.
constexpr uint32_t kEngineField = 0x80;
// Form kind of a statement owned by a field.
constexpr uint16_t kStatementKind = 8;

// The buffer starts zeroed, so a key that writes nothing gives an empty string.
std::string NameText(const NameKey& key) {
  char text[16] = {0};
  key.ToText(text);
  return text;
}

// A path that cannot be built gives an empty string, which InOrBelow matches with nothing.
std::string PathOf(const FormInstance* instance) {
  StatusCode st = kStatusOk;
  InstancePath path(&st, instance);
  return st == kStatusOk && path.GetText().Text() ? path.GetText().Text() : std::string();
}

// The place's value is the one written there.
bool HoldsWritten(const FieldObject* o, const ImportedRows::Place& p) {
  // Units are compared for amounts only. A text place is recorded with units 0, so for it the
  // import bit and the absence of the entered state decide. An amount recorded as 12 units that
  // now reads 13 no longer counts as written.
  return o && o->IsSet() && (o->link & kLinkImported) != 0 && (o->state & kStateEntered) == 0 &&
         (o->textual || o->units == p.units);
}

// The path names the instance itself or a form below it.
bool InOrBelow(const std::string& path, const std::string& top) {
  // A shared prefix is not enough: the next character must be the path separator, or a copy whose
  // number merely begins with the same digits would count as lying below the instance.
  if (top.empty() || path.compare(0, top.size(), top) != 0) return false;
  return path.size() == top.size() || path[top.size()] == kPathSeparator;
}

// Looks the record up without creating it, so asking about a return that never had an import adds
// nothing to it. Callers treat null as nothing imported.
ImportedRows* RecordOf(FormInstance* instance) {
  FormDocument* document = instance ? instance->GetDocument() : nullptr;
  if (!document) return nullptr;
  return static_cast<ImportedRows*>(document->FindComponent(ImportedRows::kKey));
}

// Signed sum, so negative rows offset positive ones: 500 and -200 give 300. No rows give 0.
int64_t Total(const std::vector<TransactionRow>& rows) {
  int64_t sum = 0;
  for (const TransactionRow& r : rows) sum += r.amount;
  return sum;
}

}  // namespace

// Reads leading digits, so "12" gives 12, while "", "0" and "1000" all fall back to 1.
uint16_t TransactionRow::Copy() const {
  const long n = std::strtol(copyText.c_str(), nullptr, 10);
  return n >= 1 && n <= 999 ? static_cast<uint16_t>(n) : 1;
}

TransactionListBase::TransactionListBase(FormDocument* document, int linkKind)
    : document_(document), linkKind_(linkKind) {}

// Covers a run that was opened but never reached the end of Apply, which otherwise releases the
// table.
TransactionListBase::~TransactionListBase() {
  ReleaseTable();
}

// A null refresh list means every line, while an empty list means no line; refreshOnly_ keeps the
// two apart. The list is copied, so the caller's vector need not outlive the call. Rows gathered
// for ShownRows are left as they are.
void TransactionListBase::BeginUpdate(int mode, const std::vector<uint16_t>* refresh) {
  mode_ = mode;
  refreshOnly_ = refresh != nullptr;
  refresh_ = refresh ? *refresh : std::vector<uint16_t>();
  taken_.clear();
  review_.clear();
}

// A second call while open does nothing. If the table fails to open it is deleted at once, leaving
// table_ null, so later lookups see no table rather than a half-opened one.
StatusCode TransactionListBase::Open() {
  if (open_) return kStatusOk;
  if (!document_) return kStatusNoTable;
  auto* forms = dynamic_cast<LibraryForms*>(document_->GetFormLibrary());
  if (!forms || !forms->Library()) return kStatusNoTable;
  table_ = new KeyTableResource4410(forms->Library());
  const StatusCode st = table_->Open();
  if (st) {
    delete table_;
    table_ = nullptr;
    return st;
  }
  open_ = true;
  return kStatusOk;
}

void TransactionListBase::Close() {
  // The table stays open for Apply, which releases it.
}

// May be called repeatedly, since the pointer is null after the first call. Close is called on the
// table only if Open succeeded.
void TransactionListBase::ReleaseTable() {
  if (open_ && table_) table_->Close();
  open_ = false;
  delete table_;
  table_ = nullptr;
}

// A line without a row gives 0, the same answer as a row whose attribute is 0; IsLineShown tells
// the two apart.
int TransactionListBase::LineMode(uint16_t line) const {
  if (!table_) return 0;
  KeyTableRow row;
  if (table_->FindRow(line, 1, row)) return 0;
  return row.Attribute6();
}

int TransactionListBase::IsLineShown(uint16_t line) const {
  if (!table_) return 0;
  uint16_t index = 0;
  return table_->FindRow(line, 1, &index) == kStatusOk ? 1 : 0;
}

std::string TransactionListBase::LineName(uint16_t line) const {
  std::string name;
  if (catalogue_) catalogue_->LineName(line, name);
  if (name.empty()) name = std::to_string(line);
  return name;
}

void TransactionListBase::Note(ReviewEntry::Kind kind, uint16_t line, const std::string& name,
                               int64_t amount, const std::string& path) {
  ReviewEntry e;
  e.kind = kind;
  e.taxLine = line;
  e.name = name;
  e.amount = amount;
  e.instancePath = path;
  review_.push_back(e);
}

// Leaves rows empty on every path, so the caller can fill the same vector for the next line. A
// line without a catalogue entry skips the basis test and is taken.
void TransactionListBase::TakeLine(uint16_t line, std::vector<TransactionRow>& rows, int notCash) {
  if (catalogue_) {
    if (const TaxLineEntry* entry = catalogue_->Find(line)) {
      const bool cashOnly = entry->basisCode == 1, accrualOnly = entry->basisCode == 3;
      if ((cashOnly && notCash) || (accrualOnly && !notCash)) {
        Note(ReviewEntry::kBasis, line, LineName(line), Total(rows));
        rows.clear();
        return;
      }
    }
  }
  // A line taken twice extends its first entry. This keeps one entry per line, which matters
  // because PlaceTotal writes a single total: 300 and then 200 must store 500, not let the second
  // overwrite the first.
  for (Taken& t : taken_) {
    if (t.line == line) {
      std::move(rows.begin(), rows.end(), std::back_inserter(t.rows));
      rows.clear();
      return;
    }
  }
  Taken t;
  t.line = line;
  t.rows = std::move(rows);
  rows.clear();
  taken_.push_back(std::move(t));
}

void TransactionListBase::NoteUnmapped(const std::string& name, int64_t amount) {
  if (amount != 0) Note(ReviewEntry::kUnmapped, 0, name, amount);
}

// Appends without clearing, so asking twice for a line lists its rows twice. The columns of the
// rows stay empty here.
void TransactionListBase::AddImportedRows(uint16_t line, int /*linkKind*/) {
  StatusCode st = kStatusOk;
  ImportedRows* kept = document_ ? ImportedRows::GetOrCreate(st, document_) : nullptr;
  if (!kept) return;
  const ImportedRows::Line* l = kept->FindLine(line);
  if (!l) return;
  for (const ImportedRows::Row& r : l->rows) {
    TransactionRow row;
    row.copyText = std::to_string(r.copy);
    row.title = r.title;
    row.amount = r.amount;
    row.date = r.date;
    shown_.push_back(row);
  }
}

bool TransactionListBase::Refreshes(uint16_t line) const {
  return !refreshOnly_ || std::find(refresh_.begin(), refresh_.end(), line) != refresh_.end();
}

// Cents already have two decimals, so scale 2 returns them unchanged and scale 3 turns 125 into
// 1250. Below that, the remainder keeps the sign of the amount, hence two tests: at scale 0, 150
// gives 2, 149 gives 1 and -150 gives -2.
int64_t TransactionListBase::RoundCents(int64_t cents, int scale) {
  if (scale >= 2) {
    int64_t units = cents;
    for (int i = 2; i < scale; ++i) units *= 10;
    return units;
  }
  const int64_t unit = scale == 1 ? 10 : 100;
  const int64_t whole = cents / unit, rest = cents % unit;
  if (rest * 2 >= unit) return whole + 1;
  if (rest * 2 <= -unit) return whole - 1;
  return whole;
}

// '+' and '-' force the sign whatever the total was, while 'R' reverses it: -500 becomes 500 under
// '+', stays -500 under '-', and becomes 500 under 'R'.
int64_t TransactionListBase::SignedTotal(char signCode, int64_t cents) {
  switch (signCode) {
    case '+': return cents < 0 ? -cents : cents;
    case '-': return cents > 0 ? -cents : cents;
    case 'R': return -cents;
    default: return cents;
  }
}

// The first recorded place with this path, field and sub decides the answer. The instance is
// locked just while its value is read.
int TransactionListBase::IsImportedPlace(FormInstance* instance, uint16_t field, uint16_t sub) {
  ImportedRows* kept = RecordOf(instance);
  if (!kept) return 0;
  const std::string path = PathOf(instance);
  for (const ImportedRows::Line& l : kept->Lines())
    for (const ImportedRows::Place& p : l.places) {
      if (p.field != field || p.sub != sub || p.instancePath != path) continue;
      instance->Lock();
      const bool holds = HoldsWritten(instance->Values().Find(field, sub), p);
      instance->Unlock();
      return holds ? 1 : 0;
    }
  return 0;
}

// Looks at recorded places alone, so a form still counts when the value there has since been typed
// over.
int TransactionListBase::IsImportedForm(FormInstance* instance) {
  ImportedRows* kept = RecordOf(instance);
  if (!kept) return 0;
  const std::string path = PathOf(instance);
  for (const ImportedRows::Line& l : kept->Lines())
    for (const ImportedRows::Place& p : l.places)
      if (InOrBelow(p.instancePath, path)) return 1;
  return 0;
}

// Drops records without touching field values. An instance whose path cannot be built releases
// nothing.
int TransactionListBase::ReleaseForm(FormInstance* instance) {
  ImportedRows* kept = RecordOf(instance);
  if (!kept) return 0;
  const std::string path = PathOf(instance);
  int released = 0;
  for (const ImportedRows::Line& l : kept->Lines()) {
    ImportedRows::Line& line = kept->LineFor(l.taxLine);
    const size_t before = line.places.size();
    line.places.erase(std::remove_if(line.places.begin(), line.places.end(),
                                     [&](const ImportedRows::Place& p) { return InOrBelow(p.instancePath, path); }),
                      line.places.end());
    released += static_cast<int>(before - line.places.size());
  }
  return released;
}

// Default choice; a derived list can override it to pick another code, and both PlaceTotal and
// PlaceStatement go through it.
char TransactionListBase::SignCodeOf(const KeyTableRow& row) const {
  return row.SignCode();
}

// Works through the recorded places, then forgets the line. A place whose form is gone or whose
// field is empty is passed over; a value that no longer matches the record is kept and noted for
// review. A failed clear does not stop the rest, and the first failure is returned.
StatusCode TransactionListBase::ClearLine(ImportedRows& kept, uint16_t line) {
  const ImportedRows::Line* l = kept.FindLine(line);
  if (!l) return kStatusOk;
  StatusCode first = kStatusOk;
  for (const ImportedRows::Place& p : l->places) {
    StatusCode st = kStatusOk;
    InstancePath path(&st, document_, p.instancePath.c_str());
    FormInstance* instance = st ? nullptr : path.Find(st);
    if (!instance) continue;
    const FieldObject* o = instance->Values().Find(p.field, p.sub);
    if (!o || !o->IsSet()) continue;
    if (!HoldsWritten(o, p)) {
      TextString label;
      instance->GetFieldLabel(label, p.field, p.sub);
      Note(ReviewEntry::kKept, line, label.Text() ? label.Text() : "", 0, p.instancePath);
      continue;
    }
    st = instance->SetFieldValue(p.field, p.sub, nullptr, StoreOrigin::Clear);
    if (st && !first) first = st;
  }
  kept.RemoveLine(line);
  return first;
}

// A repeating form is sought by copy number, any other by its first instance. When none exists,
// the main form is opened: it is the answer itself if the names match, otherwise it serves as the
// parent of a new instance.
FormInstance* TransactionListBase::InstanceOf(StatusCode& status, FormShape* form, uint16_t copy) {
  status = kStatusOk;
  const bool repeats = PathLevelRepeats(form);
  FormInstance* found = repeats ? document_->FindInstance(form->FormName(), copy)
                                : document_->FindFirstOfForm(form->FormName());
  if (found) return found;
  FormInstance* main = nullptr;
  status = document_->OpenMainForm(&main, nullptr, nullptr);
  if (status) return nullptr;
  if (main && *main->GetNameKey() == form->FormName()) return main;
  return document_->CreateInstanceOf(&status, form, repeats ? copy : 0, main);
}

// index counts from 0 among the statements attached to this field. Statements of the same form
// under other fields use up the child count but not the index, so with children on fields 5, 9 and
// 5, index 1 for field 5 is the third. If there are too few, a new one is attached.
FormInstance* TransactionListBase::StatementAt(StatusCode& status, FormShape* form,
                                               FormInstance* owner, uint16_t field, size_t index) {
  status = kStatusOk;
  size_t seen = 0;
  const uint16_t count = owner->GetChildCopyCountOfForm(form);
  uint16_t found = 0;
  for (uint16_t copy = 0; copy < 1000 && found < count; ++copy) {
    FormInstance* child = owner->FindChildOfForm(form, copy);
    if (!child) continue;
    ++found;
    if (child->GetParentField() == field && seen++ == index) return child;
  }
  FormInstance* made = new FormInstance(document_);
  made->SetParentField(field, 0);
  status = made->Attach(owner, form, form->FormName(), 0);
  if (status) {
    StatusCode ignored = kStatusOk;
    made->Remove(ignored);
    return nullptr;
  }
  return made;
}

// The field, type and range are checked before InstanceOf, so a total that cannot be stored does
// not create a form. These refusals go to the review and return OK; a nonzero status comes from
// the document layer.
StatusCode TransactionListBase::PlaceTotal(ImportedRows& kept, const Taken& taken,
                                           const KeyTableRow& row, FormShape* form) {
  const int64_t total = SignedTotal(SignCodeOf(row), Total(taken.rows));
  const uint16_t field = form->FindField(row.SecondName());
  const FieldEntry* entry = field ? form->Entry(field) : nullptr;
  const std::string name = NameText(form->FormName()) + " " + NameText(row.SecondName());
  if (!entry) {
    Note(ReviewEntry::kNoPlace, taken.line, name, total);
    return kStatusOk;
  }
  if (entry->flags & kEngineField) {
    Note(ReviewEntry::kCalculated, taken.line, name, total);
    return kStatusOk;
  }
  const ValueTypeInfo* type = FindValueType(entry->code, entry->subKind);
  if (!type || type->storage != Storage::Amount) {
    Note(ReviewEntry::kCannotHold, taken.line, name, total);
    return kStatusOk;
  }
  // The range is tested after rounding, in the field's own units: 123450 cents in a field without
  // decimals is tested and stored as 1235.
  const int64_t units = RoundCents(total, type->scale);
  if (units < type->min || units > type->max) {
    Note(ReviewEntry::kCannotHold, taken.line, name, total);
    return kStatusOk;
  }
  StatusCode st = kStatusOk;
  FormInstance* instance = InstanceOf(st, form, taken.rows.empty() ? 1 : taken.rows[0].Copy());
  if (!instance) {
    Note(ReviewEntry::kNoPlace, taken.line, name, total);
    return st;
  }
  const std::string path = PathOf(instance);
  const FieldObject* o = instance->Values().Find(field, 0);
  // A value the user entered wins over the import. It gets no place in the record, so a later
  // clear leaves it alone too.
  if (o && o->IsSet() && (o->state & kStateEntered)) {
    Note(ReviewEntry::kKept, taken.line, name, total, path);
    return kStatusOk;
  }
  st = instance->StoreValue(field, 0, units, false, StoreOrigin::Transfer);
  if (st) return st;
  // Stores the rounded units, not the cents, because HoldsWritten later compares them with the
  // field's units.
  kept.LineFor(taken.line).places.push_back({path, field, 0, units});
  return kStatusOk;
}

StatusCode TransactionListBase::PlaceStatement(ImportedRows& kept, const Taken& taken,
                                               const KeyTableRow& row, FormShape* form) {
  const std::string name = NameText(form->FormName());
  // The owner: the row's third name (else the statement's parent form); its
  // line is the number the row's nested table holds.
  NameKey ownerName = row.ThirdName();
  if (ownerName == NameKey()) ownerName = form->ParentForm();
  FormShape* ownerForm = document_->GetFormLibrary()->FindForm(ownerName);
  uint16_t ownerField = 0;
  // Reading the nested table moves a position in the row, so it is done on a copy. A nested number
  // of 12 leads to the owner's field "L12".
  KeyTableRow copy = row;
  copy.NestedReset();
  U16Field line;
  if (ownerForm && copy.NestedNext(line)) {
    ownerField = ownerForm->FindField(NameKey(("L" + std::to_string(line.Value())).c_str()));
  }
  const uint16_t column = form->FindField(row.SecondName());
  const FieldEntry* entry = column ? form->Entry(column) : nullptr;
  // The field named by the row serves to find its repeating group; the values then go into all of
  // that group's columns, not just this one.
  const RepeatGroup* group = entry && entry->group != kNoGroup ? form->Group(entry->group) : nullptr;
  if (!ownerForm || !ownerField || !group || group->columns.empty()) {
    Note(ReviewEntry::kNoPlace, taken.line, name, Total(taken.rows));
    return kStatusOk;
  }
  StatusCode st = kStatusOk;
  FormInstance* owner = InstanceOf(st, ownerForm, 1);
  if (!owner) {
    Note(ReviewEntry::kNoPlace, taken.line, name, Total(taken.rows));
    return st;
  }
  const char sign = SignCodeOf(row);
  size_t copyIndex = 0;
  FormInstance* statement = nullptr;
  // Rows count from 1 and nextRow carries over between records, so filled rows are not searched
  // again. In a group of 5 with rows 1 to 3 used, the first record takes row 4, the next row 5,
  // and the third moves to the next statement copy.
  uint16_t nextRow = 1;
  for (const TransactionRow& r : taken.rows) {
    // The next free row; a full statement continues on a further copy.
    for (;;) {
      if (!statement) {
        statement = StatementAt(st, form, owner, ownerField, copyIndex);
        if (!statement) {
          Note(ReviewEntry::kNoPlace, taken.line, r.title, r.amount);
          break;
        }
        nextRow = 1;
      }
      const uint16_t rows = group->rows == kVariableRows ? 999 : group->rows;
      bool used = false;
      while (nextRow <= rows) {
        used = false;
        // One set column is enough to make the row count as used, so a row the user filled in
        // partly is not mixed with imported values.
        for (uint16_t f : group->columns) {
          const FieldObject* o = statement->Values().Find(f, nextRow);
          if (o && o->IsSet()) used = true;
        }
        if (!used) break;
        ++nextRow;
      }
      if (nextRow <= rows) break;
      statement = nullptr;
      ++copyIndex;
      if (copyIndex > 99) break;
    }
    if (!statement) continue;
    const std::string path = PathOf(statement);
    ImportedRows::Line& kl = kept.LineFor(taken.line);
    // Title, then the amount, into the group's fields in order.
    size_t col = 0;
    for (uint16_t f : group->columns) {
      const FieldEntry* e = form->Entry(f);
      if (!e) continue;
      const ValueTypeInfo* type = FindValueType(e->code, e->subKind);
      if (type && type->storage == Storage::Amount) {
        // Sign and rounding apply to each row separately: in whole units, two rows of 50 cents
        // store 1 and 1.
        const int64_t units = RoundCents(SignedTotal(sign, r.amount), type->scale);
        if (units < type->min || units > type->max) {
          Note(ReviewEntry::kCannotHold, taken.line, r.title, r.amount, path);
          continue;
        }
        st = statement->StoreValue(f, nextRow, units, false, StoreOrigin::Transfer);
        if (st) return st;
        kl.places.push_back({path, f, nextRow, units});
      } else if (col == 0 && type && type->storage == Storage::Text) {
        StatusCode vs = kStatusOk;
        ValueRecord* v = ValueRecord::Make(&vs, e->code, e->subKind, r.title.c_str());
        if (v) {
          st = statement->SetFieldValue(f, nextRow, v, StoreOrigin::Transfer);
          // SetFieldValue does not take over the record, so it is deleted here before the status
          // is looked at, which covers the failure path as well.
          delete v;
          if (st) return st;
          kl.places.push_back({path, f, nextRow, 0});
        }
      }
      ++col;
    }
    ++nextRow;
  }
  return kStatusOk;
}

// Chooses the target by the form's kind. Without a table row or form, the line goes to the review
// and no rows are recorded for it.
StatusCode TransactionListBase::PlaceLine(ImportedRows& kept, const Taken& taken) {
  KeyTableRow row;
  FormShape* form = nullptr;
  if (table_ && table_->FindRow(taken.line, 1, row) == kStatusOk)
    form = document_->GetFormLibrary()->FindForm(row.FirstName());
  if (!form) {
    Note(ReviewEntry::kPlacedNowhere, taken.line, LineName(taken.line), Total(taken.rows));
    return kStatusOk;
  }
  ImportedRows::Line& kl = kept.LineFor(taken.line);
  // Rows are recorded before placing, replacing earlier ones, so they can still be shown when the
  // total itself ends in the review. Titles are cut to the length the record allows.
  kl.rows.clear();
  for (const TransactionRow& r : taken.rows)
    kl.rows.push_back({r.title.substr(0, ImportedRows::kMaxText), r.amount, r.date, r.Copy()});
  return form->FormKind() == kStatementKind ? PlaceStatement(kept, taken, row, form)
                                            : PlaceTotal(kept, taken, row, form);
}

// Clearing comes before filling because ClearLine removes the line's record, which would otherwise
// include the places just written. A failing line does not stop the others; the first failure is
// returned.
StatusCode TransactionListBase::Apply(int /*value*/) {
  if (!document_) return kStatusNoTable;
  StatusCode st = kStatusOk;
  ImportedRows* kept = ImportedRows::GetOrCreate(st, document_);
  if (!kept) return st ? st : static_cast<StatusCode>(kStatusNoTable);
  StatusCode first = kStatusOk;
  // Clear what the import wrote before: every line on a fill or removal,
  // the given lines on a refresh.
  std::vector<uint16_t> lines;
  // Line numbers are gathered first because ClearLine removes lines from the very list walked
  // here.
  for (const ImportedRows::Line& l : kept->Lines()) {
    if (mode_ == kModeRemove || Refreshes(l.taxLine)) lines.push_back(l.taxLine);
  }
  for (uint16_t line : lines) {
    st = ClearLine(*kept, line);
    if (st && !first) first = st;
  }
  if (mode_ == kModeFill) {
    for (const Taken& t : taken_) {
      if (!Refreshes(t.line)) continue;
      st = PlaceLine(*kept, t);
      if (st && !first) first = st;
    }
  }
  // Taken rows and the table end with the run, so another fill needs BeginUpdate, Open and
  // TakeLine again. The review stays readable until the next BeginUpdate.
  taken_.clear();
  ReleaseTable();
  return first;
}

/*
 * Walks the items of a return's report entries, limited to the entries marked in a
 * SelectionRecord, and prints the report of one entry. Attaching finds the return's engine id,
 * makes a PrintItemReader for it and makes the first chosen entry current; NextItem and
 * PreviousItem then move that one reader and remember the last item in current_. Which entry is
 * current is kept in the record, not in the walk, so users of the same record share it. Printing
 * makes a second reader and leaves the walk where it stands. FormItemSelection turns walk items
 * into formatted text on top of the same movements.
 */
#include "app/ItemSelection.h"

#include <new>

#include "app/AppShell.h"
#include "app/MainApp.h"
#include "app/PrintCommand.h"
#include "app/ReturnFileDocument.h"
#include "engine/CheckEngine.h"
#include "engine/document/DocumentEngineHost.h"
#include "engine/document/PendingWorkRunner.h"
#include "engine/document/ReturnEngine.h"
#include "framework/App.h"
#include "render/FormReportJob.h"
#include "render/PrintJob.h"
#include "render/TextBlock.h"
#include "ui/PrintChoiceDialog.h"

IMPLEMENT_DYNAMIC(ItemSelection, CObject)
IMPLEMENT_DYNAMIC(FormItemSelection, ItemSelection)

namespace {

FormDocument* CurrentReturn() {
  AppShell* app = AppShell::Instance();
  DocumentObject* document = app != nullptr ? app->GetCurrentDocument() : nullptr;
  auto* returns = dynamic_cast<ReturnFileDocument*>(document);
  return returns != nullptr ? returns->GetActiveReturn() : nullptr;
}

// One entry's items of a print-mode reader, as a report job reads them.
class EntryItems : public PrintItemSource {
 public:
  EntryItems(PrintItemReader* reader, uint16_t entry) : reader_(reader), entry_(entry) {}
  StatusCode Start() override { return reader_->Start(entry_); }
  bool Next(PrintItem* item) override {
    const ReportItem* next = reader_->Next();
    if (next == nullptr) return false;
    StatusCode st = 0;
    item->kind = next->Kind();
    item->level = next->Level();
    item->title = next->Title();
    item->body = next->Body(&st);
    return true;
  }

 private:
  PrintItemReader* reader_;
  uint16_t entry_;
};

}  // namespace

// CurrentSelection

SelectionRecord* CurrentSelection::Record() {
  // Looked up afresh on each call, so the answer follows a change of the active return. The other
  // functions here take a null record as nothing chosen, entry 0, or nothing to do.
  StatusCode st = 0;
  return SelectionRecord::FindOrCreate(&st, CurrentReturn());
}

int CurrentSelection::IsChosen(uint16_t n) {
  SelectionRecord* r = Record();
  return r != nullptr ? r->IsChosen(n) : 0;
}

uint16_t CurrentSelection::CurrentEntry() {
  SelectionRecord* r = Record();
  return r != nullptr ? r->GetCurrent() : 0;
}

void CurrentSelection::ClearAll() {
  if (SelectionRecord* r = Record()) r->ClearAll();
}

void CurrentSelection::Choose(uint16_t n) {
  if (SelectionRecord* r = Record()) r->Choose(n);
}

void CurrentSelection::SetCurrent(uint16_t index) {
  if (SelectionRecord* r = Record()) r->SetCurrent(index);
}

// ItemSelection

ItemSelection::ItemSelection(StatusCode* status, SelectionRecord* record) : record_(record) {
  if (record_ == nullptr && (status == nullptr || *status == 0)) record_ = CurrentSelection::Record();
}

// The reader alone belongs to this object; the record, the return and the check engine are left as
// they are.
ItemSelection::~ItemSelection() { delete reader_; }

StatusCode ItemSelection::Attach(FormDocument* ret) {
  MainApp* app = MainApp::Instance();
  return AttachTo(ret, app != nullptr ? app->GetCheckEngine() : nullptr);
}

StatusCode ItemSelection::AttachTo(FormDocument* ret, CheckEngine* checks) {
  if (ret == nullptr) ret = CurrentReturn();
  return AttachReader(ret, ret != nullptr ? ReturnIdOf(ret) : kNoInstance, checks);
}

StatusCode ItemSelection::AttachReader(FormDocument* ret, ReturnId id, CheckEngine* checks) {
  // current_ came out of the old reader, so both go together before anything new is made. The
  // return, check engine and id are set before MakeReader can fail, so they describe the latest
  // attach even when no reader results.
  delete reader_;
  reader_ = nullptr;
  current_ = nullptr;
  finished_ = false;
  return_ = ret;
  checks_ = checks;
  returnId_ = id;
  StatusCode status = 0;
  reader_ = MakeReader(&status, id, checks);
  if (status != 0) {
    delete reader_;
    reader_ = nullptr;
    return status;
  }
  // This is also the answer when there was no check engine or no return id, where MakeReader
  // returns null and leaves status at 0.
  if (reader_ == nullptr) return kStatusNoMemory;
  uint16_t first = 0;
  if (FirstChosenEntry(&first)) SetCurrent(first);
  return 0;
}

ReturnId ItemSelection::ReturnIdOf(FormDocument* ret) {
  MainApp* app = MainApp::Instance();
  DocumentEngineHost* host = app != nullptr ? app->Environment().GetSessionEngine().GetHost() : nullptr;
  if (host == nullptr || ret == nullptr) return kNoInstance;
  return ReturnEngine(host, ret).Id();
}

PrintItemReader* ItemSelection::MakeReader(StatusCode* status, ReturnId ret, CheckEngine* checks) {
  if (checks == nullptr || ret == kNoInstance) return nullptr;
  return new PrintItemReader(status, ret, checks, 1, 1, 0, 1);
}

uint16_t ItemSelection::GetEntryCount() const { return reader_ != nullptr ? reader_->EntryCount() : 0; }

const ReportEntry* ItemSelection::GetEntry(uint16_t index) const {
  return reader_ != nullptr ? reader_->Entry(index) : nullptr;
}

uint16_t ItemSelection::GetCurrentIndex() const { return record_ != nullptr ? record_->GetCurrent() : 0; }

void ItemSelection::SetCurrent(uint16_t index) {
  if (record_ != nullptr) record_->SetCurrent(index);
}

int ItemSelection::HasChosenEntry() const {
  uint16_t n = 0;
  return FirstChosenEntry(&n);
}

int ItemSelection::FirstChosenEntry(uint16_t* index) const {
  // The search runs upwards and stays below both limits, the reader's entry count and the record's
  // kMaxEntries. *index is written only on success. With entries 2 and 5 of 6 chosen the answer is
  // 2.
  if (record_ == nullptr) return 0;
  const uint16_t count = GetEntryCount();
  for (uint16_t n = 0; n < count && n < SelectionRecord::kMaxEntries; ++n)
    if (record_->IsChosen(n)) {
      *index = n;
      return 1;
    }
  return 0;
}

int ItemSelection::NextChosenEntry(uint16_t* index) const {
  if (record_ == nullptr) return 0;
  const uint16_t count = GetEntryCount();
  // The counter is 32 bits wide so that the step past a current entry of 65535 gives 65536 and
  // ends the loop; in 16 bits it would wrap to 0 and search from the start. With 2 and 5 chosen
  // and 2 current, the search begins at 3 and answers 5.
  for (uint32_t n = uint32_t(record_->GetCurrent()) + 1; n < count && n < SelectionRecord::kMaxEntries; ++n)
    if (record_->IsChosen(uint16_t(n))) {
      *index = uint16_t(n);
      return 1;
    }
  return 0;
}

StatusCode ItemSelection::Restart() {
  if (reader_ == nullptr) return kStatusNoMemory;
  // The reader goes back first. If that fails or no entry is chosen, current_ and finished_ keep
  // their values; only full success clears them, after which NextItem has no last item to skip.
  if (StatusCode st = reader_->Restart(0, 0, 0, 1, 0, 1)) return st;
  uint16_t first = 0;
  if (!FirstChosenEntry(&first)) return 10250;
  finished_ = false;
  SetCurrent(first);
  current_ = nullptr;
  return 0;
}

StatusCode ItemSelection::ReadEntryPlaces(uint16_t entry, std::vector<ItemPlace>* out) {
  out->clear();
  if (reader_ == nullptr) return kStatusNoMemory;
  StatusCode st = 0;
  // The cursor stands before the entry's first item.
  const ReportItem* first = reader_->PositionOnEntry(&st, entry);
  for (const ReportItem* item = first != nullptr && st == 0 ? reader_->Next() : nullptr; item != nullptr;
       item = reader_->Next()) {
    if (item->Kind() != kReportItemContent || item->EntryIndex() != entry) continue;
    ItemPlace place = {kNoInstance, 0, 0, item->SourceInfo()};
    if (item->Reference(&place.instance, &place.field, &place.sub) == 0) out->push_back(place);
  }
  // The walk starts over from the record's current entry.
  const StatusCode restarted = reader_->Restart(0, 0, 0, 1, 0, 1);
  current_ = nullptr;
  finished_ = false;
  return st != 0 ? st : restarted;
}

const ReportItem* ItemSelection::NextItem(StatusCode* status) {
  if (reader_ == nullptr) return nullptr;
  const ReportItem* item = reader_->Next();
  if (item != nullptr && item == current_) item = reader_->Next();
  if (item != nullptr) {
    current_ = item;
    return item;
  }
  // finished_ is looked at only after the reader has been asked, so a walk that went back with
  // PreviousItem can still move forward over the reader's items.
  if (finished_) return nullptr;
  StatusCode st = 0;
  // The reader has nothing more: try the record's current entry and, if it gives no item, move on
  // to the next chosen one. With entries 1 and 4 chosen and 1 current, 4 becomes current and the
  // call repeats; when 4 gives nothing more either, NextChosenEntry answers 0 and finished_ stops
  // further searching.
  const ReportItem* first = reader_->PositionOnEntry(&st, GetCurrentIndex());
  if (first == nullptr) {
    uint16_t next = 0;
    if (!NextChosenEntry(&next)) {
      finished_ = true;
      return nullptr;
    }
    SetCurrent(next);
    return NextItem(status);
  }
  current_ = first;
  // PositionOnEntry leaves the cursor before the first item, so this step takes the cursor past
  // it; if Next has nothing to give, the positioned item itself is kept.
  if (const ReportItem* after = reader_->Next()) current_ = after;
  return current_;
}

const ReportItem* ItemSelection::PreviousItem(int value) {
  if (reader_ == nullptr) return current_;
  const ReportItem* item = reader_->Previous(value);
  if (item != nullptr && item == current_) item = reader_->Previous(value);
  // When the reader has nothing earlier, the last item is answered again instead of null;
  // PreviousContent relies on this repetition to know where to stop.
  if (item != nullptr) current_ = item;
  return current_;
}

uint16_t ItemSelection::SourceInfo() const {
  return reader_ != nullptr && current_ != nullptr ? current_->SourceInfo() : 0;
}

uint16_t ItemSelection::ReaderState() const { return reader_ != nullptr ? reader_->State() : 0; }

const char* ItemSelection::GetEntryText(uint16_t n) const {
  const ReportEntry* entry = GetEntry(n);
  return entry != nullptr ? entry->text.c_str() : nullptr;
}

int ItemSelection::IsEntryChosen(uint16_t n) const { return record_ != nullptr ? record_->IsChosen(n) : 0; }

void ItemSelection::SetChosenEntries(uint32_t mask) {
  if (record_ != nullptr) record_->SetMask(mask);
}

StatusCode ItemSelection::RunPendingWork() {
  auto* app = dynamic_cast<AppShell*>(AfxGetApp());
  PendingWorkSource* source = app != nullptr ? app->WorkSource() : nullptr;
  if (source == nullptr || source->PendingCount() == 0) return 0;
  StatusCode status = 0;
  // Wait cursor calls are counted, so the 1 here needs its -1 below before the function returns.
  app->DoWaitCursor(1);
  PendingWorkRunner(*source, *app).RunAll(&status, kWorkBusyThreshold, kTextWorkingOffForms, kWorkBusyMinimumMs);
  app->DoWaitCursor(-1);
  return status;
}

void ItemSelection::Print(HGLOBAL* setup) {
  if (current_ == nullptr || reader_ == nullptr) return;
  PrintEntry(current_->EntryIndex(), setup);
}

StatusCode ItemSelection::PrintEntry(uint16_t entryIndex, HGLOBAL* setup) {
  if (reader_ == nullptr || return_ == nullptr || checks_ == nullptr || returnId_ == kNoInstance) return 3;
  if (CWnd* main = AfxGetMainWnd()) main->UpdateWindow();
  StatusCode status = RunPendingWork();
  if (status != 0) return status;
  // A reader of its own keeps the walk's reader and current_ untouched while the job pulls items.
  auto* printReader = new PrintItemReader(&status, returnId_, checks_, 2, 1, 0, 1);
  if (printReader == nullptr) return kStatusNoMemory;
  if (status == 0) status = printReader->Start(entryIndex);
  const ReportEntry* entry = status == 0 ? printReader->Entry(entryIndex) : nullptr;
  if (status == 0 && entry == nullptr) status = 3;
  if (status == 0) {
    // Both the item source and the entry depend on printReader, so it is deleted only after
    // RunReport has returned.
    EntryItems items(printReader, entryIndex);
    status = RunReport(&items, *entry, setup, std::string(AppShell::Text(kStringReportTitle)));
  }
  delete printReader;
  return status;
}

PrintChoiceDialog* ItemSelection::CreatePrintDialog(StatusCode* status, uint16_t templateId, HGLOBAL* setup) {
  auto* dialog = new (std::nothrow) PrintChoiceDialog(templateId, setup);
  if (dialog == nullptr && status != nullptr) *status = kStatusNoMemory;
  return dialog;
}

StatusCode ItemSelection::RunReport(PrintItemSource* items, const ReportEntry& entry, HGLOBAL* setup,
                                    const std::string& title) {
  // The program's printing window, whose Cancel stops the report.
  ProgramPrintFactory cancelWindow;
  // The entry's flag picks the job: FormReportJob is also given the return, while PrintJob works
  // from the items alone. cancelWindow is declared before either job and so outlives it.
  if (entry.flag) {
    FormReportJob job(items, setup, kPrintReportTextId, 0, 0, return_);
    job.SetFactory(&cancelWindow);
    return job.Print(title.c_str(), AfxGetMainWnd());
  }
  PrintJob job(items, setup, kPrintReportTextId, 0, 0);
  job.SetFactory(&cancelWindow);
  return job.Print(title.c_str(), AfxGetMainWnd());
}

int ItemKindFilter(const ReportItem* item, const uint16_t* kind) {
  return item != nullptr && kind != nullptr && item->Kind() == *kind ? 1 : 0;
}

// FormItemSelection

FormItemSelection::FormItemSelection(StatusCode* status, SelectionRecord* record, FormDocument* ret,
                                     CheckEngine* checks)
    : ItemSelection(status, record) {
  if (status != nullptr && *status != 0) return;
  // Virtual calls made during this constructor reach the overrides of FormItemSelection and its
  // base, not those of a class derived further.
  StatusCode st = checks != nullptr ? AttachTo(ret, checks) : Attach(ret);
  if (status != nullptr) *status = st;
}

PrintItemReader* FormItemSelection::MakeReader(StatusCode* status, ReturnId ret, CheckEngine* checks) {
  return ItemSelection::MakeReader(status, ret, checks);
}

FormattedText* FormItemSelection::CopyContent(StatusCode* status, const ReportItem* item) const {
  StatusCode st = 0;
  const std::string& text = item->Content(&st);
  if (st != 0) {
    if (status != nullptr) *status = st;
    return nullptr;
  }
  auto* copy = new (std::nothrow) FormattedText;
  if (copy == nullptr) {
    if (status != nullptr) *status = kStatusNoMemory;
    return nullptr;
  }
  // Text made of A, a line feed and B becomes run A, a break and run B. A line feed at the end
  // leaves an empty last run, and an empty text gives one empty run.
  size_t start = 0;
  while (true) {
    const size_t end = text.find('\n', start);
    copy->AddRun(text.substr(start, end == std::string::npos ? std::string::npos : end - start));
    if (end == std::string::npos) break;
    copy->AddParagraphBreak();
    start = end + 1;
  }
  return copy;
}

FormattedText* FormItemSelection::NextContent(StatusCode* status) {
  for (const ReportItem* item = NextItem(status); item != nullptr; item = NextItem(status)) {
    if (status != nullptr && *status != 0) return nullptr;
    if (item->Kind() == kReportItemContent) return CopyContent(status, item);
  }
  return nullptr;
}

FormattedText* FormItemSelection::PreviousContent(StatusCode* status) {
  // Holds the item seen one step earlier, at first the current one, because PreviousItem repeats
  // its answer at the start. Without the comparison below, the first content would be given again,
  // or the loop would circle on an item that is not content.
  const ReportItem* last = CurrentItem();
  for (const ReportItem* item = PreviousItem(0); item != nullptr; item = PreviousItem(0)) {
    if (item == last) return nullptr;  // the entry's start: nothing before
    if (item->Kind() == kReportItemContent) return CopyContent(status, item);
    last = item;
  }
  return nullptr;
}

FormattedText* FormItemSelection::CurrentContent(StatusCode* status) {
  const ReportItem* item = CurrentItem();
  if (item == nullptr || item->Kind() != kReportItemContent) return nullptr;
  return CopyContent(status, item);
}

StatusCode FormItemSelection::CurrentReference(InstanceId* instance, uint16_t* field, uint16_t* sub) const {
  // The outputs are optional and are reset before the check, so an item of the wrong kind leaves
  // no old values in them.
  if (instance != nullptr) *instance = kNoInstance;
  if (field != nullptr) *field = 0;
  if (sub != nullptr) *sub = 0;
  const ReportItem* item = CurrentItem();
  if (item == nullptr || item->Kind() != kReportItemContent) return kStatusNotContentItem;
  InstanceId i = kNoInstance;
  uint16_t f = 0, s = 0;
  StatusCode st = item->Reference(&i, &f, &s);
  if (instance != nullptr) *instance = i;
  if (field != nullptr) *field = f;
  if (sub != nullptr) *sub = s;
  return st;
}

/*
 * Turns the chosen entries of a report selection into places in the interview and mirrors them as
 * rows. ReadEntries resolves a chosen entry to one Place, either a field on a form instance or a
 * page held by name. GetPositionOf later turns a Place into a position and moves the current index
 * and the selected row together. Indexes here count the places kept, so ReportEntryOf leads back
 * to the selection's own numbering. Pane94Controller creates the list and hands it the selection.
 */
#include "pages/ReportEntryList.h"

#include <new>

#include "app/SessionEnvironment.h"
#include "engine/document/DocumentEngineHost.h"
#include "framework/Afx.h"
#include "pages/interview/InterviewEngine.h"
#include "ui/PrintChoiceDialog.h"
#include "workspace/ItemActions.h"

// ------------------------------------------------------------- ReportEntryList

namespace {

// The form instance of an engine instance id (null: none).
FormInstance* InstanceOfEngineId(InstanceId id) {
  // Engine ids are resolved through the session's host. A missing session or host gives null, just
  // as an id without an instance does.
  SessionEnvironment* session = SessionEnvironment::Instance();
  DocumentEngineHost* host = session != nullptr ? session->GetSessionEngine().GetHost() : nullptr;
  return host != nullptr && id != kNoInstance ? host->InstanceOf(id) : nullptr;
}

}  // namespace

// rows_ receives this object while the list is still empty, so the entries are read before the
// first Write.
ReportEntryList::ReportEntryList(FormItemSelection* selection, FormDocument* document, DocumentItemTable* table,
                                 int ownerKind)
    : selection_(selection), document_(document), rows_(table, this, ownerKind) {
  ReadEntries();
  rows_.Write();
}

// Rebuilds the places from scratch but leaves current_ alone; Refresh brings it back into range.
void ReportEntryList::ReadEntries() {
  entries_.clear();
  if (!selection_ || document_ == nullptr) return;
  const uint16_t count = selection_->GetEntryCount();
  for (uint16_t entry = 0; entry < count; ++entry) {
    if (!selection_->IsEntryChosen(entry)) continue;
    std::vector<ItemSelection::ItemPlace> places;
    if (selection_->ReadEntryPlaces(entry, &places) != kStatusOk) continue;
    // The first item a page asks; else the first page of an item's form.
    bool found = false;
    Place fallback = {entry, kNoInstance, 0xFFFF, 0, 0, std::string(), std::string()};
    for (const ItemSelection::ItemPlace& item : places) {
      FormInstance* instance = InstanceOfEngineId(item.instance);
      // Items whose instance cannot be found are skipped, so an entry left with no such instance
      // yields no place.
      if (instance == nullptr) continue;
      const InstanceId id = item.instance;
      StatusCode status = kStatusOk;
      InterviewPosition probe(&status, document_);
      if (status != kStatusOk) break;
      // The first item that some page asks ends the search. If items 1 and 2 have no page and item
      // 3 does, item 3 is the place, even when item 1 has already filled the fallback.
      if (probe.PointAt(instance, item.field, item.sub)) {
        entries_.push_back(Place{entry, id, item.field, item.sub, item.severity, std::string(), std::string()});
        found = true;
        break;
      }
      // The form's page goes by its names: a field 0 would be moved to.
      if (fallback.instance == kNoInstance && probe.PointAt(instance, 0, 0)) {
        // Field 0xFFFF marks a place held by its names. They are copied because the probe that
        // owns them ends with this pass of the loop.
        const char* topic = probe.GetTopicName().Text();
        const char* page = probe.GetPageName().Text();
        fallback = Place{entry, id, 0xFFFF, 0, item.severity, topic ? topic : "", page ? page : ""};
      }
    }
    if (!found && fallback.instance != kNoInstance) entries_.push_back(fallback);
  }
}

// Each valid index gets the same object, since Entry carries no data of its own.
ItemGroupEntry* ReportEntryList::EntryAt(int index) {
  return index >= 0 && index < GetEntryCount() ? &entry_ : nullptr;
}

uint16_t ReportEntryList::ReportEntryOf(int index) const {
  return index >= 0 && index < int(entries_.size()) ? entries_[size_t(index)].entry : uint16_t(0xFFFF);
}

StatusCode ReportEntryList::GetStartPosition(InterviewPosition** out) {
  *out = nullptr;
  // Nothing to review: the workspace goes on to the pane's next screen.
  if (GetEntryCount() == 0) return 10250;
  return GetPositionOf(0, out);
}

// The current index and the row change after the position has been made, so a failure leaves both
// as they were. The 4 also covers an instance that has gone since the entries were read. The
// caller owns the result.
StatusCode ReportEntryList::GetPositionOf(int index, InterviewPosition** out) {
  *out = nullptr;
  if (index < 0 || index >= GetEntryCount() || document_ == nullptr) return 4;
  const Place& place = entries_[size_t(index)];
  StatusCode status = kStatusOk;
  auto position = std::make_unique<InterviewPosition>(&status, document_);
  if (status != kStatusOk) return status;
  if (place.field == 0xFFFF) {
    TextString topic, page;
    topic.AssignText(place.topic.c_str());
    page.AssignText(place.page.c_str());
    status = position->SetNames(topic, page);
    if (status != kStatusOk) return status;
  } else {
    FormInstance* instance = InstanceOfEngineId(place.instance);
    if (instance == nullptr || !position->PointAt(instance, place.field, place.sub)) return 4;
  }
  current_ = index;
  rows_.Select(index);
  *out = position.release();
  return kStatusOk;
}

int ReportEntryList::GetSourceKind() {
  return current_ >= 0 && current_ < GetEntryCount() ? entries_[size_t(current_)].severity : 0;
}

// The text is looked up by report entry and not by index: with entries 2 and 5 kept, index 1 reads
// the text of entry 5.
int ReportEntryList::GetEntryText(int index, std::string* out) {
  out->clear();
  const char* text = selection_ ? selection_->GetEntryText(ReportEntryOf(index)) : nullptr;
  if (text == nullptr) return 0;
  *out = text;
  return kEntryPlainText;
}

// The index is kept, not the entry it stood for: at index 3 with two entries left it becomes 1,
// and with none left -1.
void ReportEntryList::Refresh() {
  ReadEntries();
  if (current_ >= GetEntryCount()) current_ = GetEntryCount() - 1;
  rows_.Write();
  rows_.Select(current_);
}

// Answers 0 when the dialog could not be made or was cancelled, and *chosen is then 0 as well.
int ReportEntryList::RunPrintChoice(HGLOBAL* setup, int* chosen) {
  *chosen = 0;
  StatusCode status = kStatusOk;
  std::unique_ptr<PrintChoiceDialog> dialog(ItemSelection::CreatePrintDialog(&status, kFramedPrintDialog, setup));
  if (!dialog || status != kStatusOk) return 0;
  if (dialog->DoModal() != IDOK) return 0;
  *chosen = dialog->GetChoice() == 1 ? 1 : 0;
  return 1;
}

StatusCode ReportEntryList::PrintChosen(HGLOBAL* setup) {
  if (!selection_) return 4;
  // The report of the entry shown: the walk is brought to its first item.
  const uint16_t entry = ReportEntryOf(current_);
  // Restarting lets the walk find the entry wherever an earlier walk had stopped.
  StatusCode status = selection_->Restart();
  if (status != kStatusOk) return status;
  for (const ReportItem* item = selection_->NextItem(&status); item != nullptr; item = selection_->NextItem(&status)) {
    if (item->EntryIndex() == entry) {
      selection_->Print(setup);
      return kStatusOk;
    }
  }
  return 4;
}

// A failure returns null with *status set: 4 without a document, 3 without memory, else the status
// the selection or its record gave. On success *status is not written.
FramedEntryList* Pane94Controller::CreateEntryList(StatusCode* status) {
  FormDocument* ret = GetFormDocument();
  if (ret == nullptr) {
    *status = 4;
    return nullptr;
  }
  StatusCode st = kStatusOk;
  SelectionRecord* record = SelectionRecord::FindOrCreate(&st, ret);
  if (record == nullptr) {
    *status = st != kStatusOk ? st : StatusCode(3);
    return nullptr;
  }
  std::unique_ptr<FormItemSelection> selection(new (std::nothrow) FormItemSelection(&st, record, ret));
  if (!selection) st = 3;
  if (st != kStatusOk) {
    *status = st;
    return nullptr;
  }
  // The unique_ptr lets go of the selection after the list exists; when the allocation fails, the
  // selection is freed here instead.
  auto* list =
      new (std::nothrow) ReportEntryList(selection.get(), ret, GetItemListTable(GetWorkspaceWindow()), GetKind());
  if (list == nullptr)
    *status = 3;
  else
    selection.release();  // the list owns it
  return list;
}


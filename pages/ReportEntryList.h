#pragma once
// Win32 only. The report pages' entries (Pane94Controller).
#include <memory>
#include <string>
#include <vector>

#include "app/ItemSelection.h"
#include "pages/FramedPagePaneController.h"

// The report entries the preparer chose (the return's selection record),
// each walking the interview from the page that asks its first listed
// item, else the first page of that item's form; an entry that lists
// nothing is left out, and without entries the start answers 10250.
// Mirrored as kind-15 rows under the pane's group row of the item table,
// as the outline's entries are.
class ReportEntryList : public FramedEntryList, public ItemGroupSource {
 public:
  // selection: the return's chosen entries (owned).
  ReportEntryList(FormItemSelection* selection, FormDocument* document, DocumentItemTable* table, int ownerKind);
  int GetEntryCount() override { return int(entries_.size()); }
  int GetCurrentIndex() override { return current_; }
  int GetPreviousIndex() override { return current_ > 0 ? current_ - 1 : -1; }
  StatusCode GetStartPosition(InterviewPosition** out) override;
  StatusCode GetPositionOf(int index, InterviewPosition** out) override;
  int WantsFrame(int) override { return 1; }
  // The severity of the current entry's first item: 0 information, 1
  // warning, 2 error.
  int GetSourceKind() override;
  int GetEntryText(int index, std::string* out) override;
  void Refresh() override;
  int RunPrintChoice(HGLOBAL* setup, int* chosen) override;
  StatusCode PrintChosen(HGLOBAL* setup) override;

  // ItemGroupSource.
  int EntryCount() override { return GetEntryCount(); }
  ItemGroupEntry* EntryAt(int index) override;

  // The report entry shown as entry index (0xFFFF: none).
  uint16_t ReportEntryOf(int index) const;

 private:
  class Entry : public ItemGroupEntry {
   public:
    int Kind() override { return 1; }
  };
  struct Place {
    uint16_t entry;        // the report entry
    InstanceId instance;   // the engine's
    uint16_t field, sub;  // 0xFFFF: the page named below
    uint16_t severity;
    std::string topic, page;
  };
  void ReadEntries();
  std::unique_ptr<FormItemSelection> selection_;
  FormDocument* document_;
  std::vector<Place> entries_;
  int current_ = -1;
  Entry entry_;
  EntryRowMirror rows_;
};

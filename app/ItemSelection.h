#pragma once
// Win32 only. A walk over the items of a return's report entries that keeps
// to the entries the user chose (the return's SelectionRecord), and the
// printing of the current entry's report.
//
// The walk: Restart makes the first chosen entry current; NextItem answers
// that entry's items in turn, then moves on to the next chosen entry, and
// after the last one answers null (also when asked again) until Restart.
//
// FormItemSelection walks with a reader of walk mode and answers the walk
// items' contents and references.
#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

#include "document/ReferenceComponent.h"
#include "engine/PrintItemReader.h"
#include "foundation/Status.h"
#include "framework/Object.h"
#include "ui/ItemChoiceDialog.h"

class CDialog;
class CheckEngine;
class FormattedText;
class FormDocument;
class PrintChoiceDialog;
class PrintItemSource;

enum : uint16_t {
  kStringReportTitle = 11166,  // the report's title on its pages
  kPrintReportTextId = 8003,   // the cancel window's text of a report print
};

// The current return's record (the active return of the application's
// current document), made on first use; null without one.
struct CurrentSelection {
  static SelectionRecord* Record();
  static int IsChosen(uint16_t n);
  static uint16_t CurrentEntry();
  static void ClearAll();
  static void Choose(uint16_t n);
  static void SetCurrent(uint16_t index);
};

class ItemSelection : public CObject, public ItemChoiceList {
  DECLARE_DYNAMIC(ItemSelection)
 public:
  // Without a record (and with *status 0) the current return's record.
  ItemSelection(StatusCode* status, SelectionRecord* record);
  ~ItemSelection() override;
  ItemSelection(const ItemSelection&) = delete;
  ItemSelection& operator=(const ItemSelection&) = delete;

  // Makes the reader over the return (null: the current document's active
  // return) and the application's check engine; the first chosen entry
  // becomes current. A reader's failure is returned; no reader gives 3.
  StatusCode Attach(FormDocument* ret);
  // The same over a given check engine.
  StatusCode AttachTo(FormDocument* ret, CheckEngine* checks);

  uint16_t GetEntryCount() const override;
  const ReportEntry* GetEntry(uint16_t index) const;
  SelectionRecord* GetRecord() const { return record_; }
  FormDocument* GetReturn() const { return return_; }
  uint16_t GetCurrentIndex() const;
  void SetCurrent(uint16_t index);
  int HasChosenEntry() const override;
  // 1 and the first chosen entry; 0 when none is chosen.
  int FirstChosenEntry(uint16_t* index) const;
  // 1 and the first chosen entry after the current one; 0 when none.
  int NextChosenEntry(uint16_t* index) const;

  virtual StatusCode Restart();
  virtual const ReportItem* NextItem(StatusCode* status);
  virtual const ReportItem* PreviousItem(int value);
  virtual const ReportItem* CurrentItem() const { return current_; }
  // 1 once the walk ran past the last chosen entry's items (until Restart).
  int IsFinished() const { return finished_ ? 1 : 0; }
  // What a walk item of an entry points at.
  struct ItemPlace {
    InstanceId instance;
    uint16_t field, sub;
    uint16_t severity;  // the item's source information
  };
  // The places of an entry's walk items in order, read apart from the walk
  // (which starts again after). The reader's failure is returned; no reader
  // gives 3.
  StatusCode ReadEntryPlaces(uint16_t entry, std::vector<ItemPlace>* out);

  // The reader's source information on the current item; 0 without one.
  uint16_t SourceInfo() const;
  // The reader's state word; 0 without a reader.
  uint16_t ReaderState() const;

  // Prints the report of the current item's entry on the printer of the
  // set-up pair (DEVMODE then DEVNAMES; null: the default printer).
  void Print(HGLOBAL* setup);
  // Prints one entry's report, its title first; an entry without items
  // prints "There is nothing to report." under it. The reader's or the
  // job's failure is returned; no reader gives 3.
  StatusCode PrintEntry(uint16_t entry, HGLOBAL* setup);
  // A new print-choice dialog on the set-up pair (the framed page pane uses
  // template 11102); null with 3 without memory.
  static PrintChoiceDialog* CreatePrintDialog(StatusCode* status, uint16_t templateId, HGLOBAL* setup);

  // The choice dialog's view of the entries.
  const char* GetEntryText(uint16_t n) const override;
  int IsEntryChosen(uint16_t n) const override;
  void SetChosenEntries(uint32_t mask) override;

 protected:
  virtual PrintItemReader* MakeReader(StatusCode* status, ReturnId ret, CheckEngine* checks);
  // Attach's work once the return and its engine id are known.
  StatusCode AttachReader(FormDocument* ret, ReturnId id, CheckEngine* checks);
  // The engine's id of the return; kNoInstance when it has none.
  virtual ReturnId ReturnIdOf(FormDocument* ret);
  // Works off the pending form work before a print (0: done).
  virtual StatusCode RunPendingWork();
  // Prints the items of one entry; the entry's flag chose the kind of job.
  virtual StatusCode RunReport(PrintItemSource* items, const ReportEntry& entry, HGLOBAL* setup,
                               const std::string& title);
  PrintItemReader* Reader() const { return reader_; }

 private:
  SelectionRecord* record_ = nullptr;
  PrintItemReader* reader_ = nullptr;
  const ReportItem* current_ = nullptr;
  bool finished_ = false;
  FormDocument* return_ = nullptr;
  CheckEngine* checks_ = nullptr;
  ReturnId returnId_ = kNoInstance;
};

// 1 when the item's kind equals *kind.
int ItemKindFilter(const ReportItem* item, const uint16_t* kind);

class FormItemSelection : public ItemSelection {
  DECLARE_DYNAMIC(FormItemSelection)
 public:
  // Constructs and attaches (to the application's check engine, or the one
  // given); *status receives the result.
  FormItemSelection(StatusCode* status, SelectionRecord* record, FormDocument* ret, CheckEngine* checks = nullptr);

  // The next (previous) walk item's content as a formatted text (a line of
  // the item's text a paragraph), a copy the caller deletes;
  // null at the end or on error, 3 when the copy fails.
  virtual FormattedText* NextContent(StatusCode* status);
  virtual FormattedText* PreviousContent(StatusCode* status);
  // The current item's content when it is a walk item, else null.
  virtual FormattedText* CurrentContent(StatusCode* status);
  // The current walk item's instance, field and sub; 500 (outputs zeroed)
  // when the current item is not a walk item.
  StatusCode CurrentReference(InstanceId* instance, uint16_t* field, uint16_t* sub) const;

 protected:
  PrintItemReader* MakeReader(StatusCode* status, ReturnId ret, CheckEngine* checks) override;
  FormattedText* CopyContent(StatusCode* status, const ReportItem* item) const;
};

#pragma once
// Reads the items of a return's report entries for the review walk and the
// printed reports.
//
// Mode 1 (walk) gives one kind-3 item per check item: the content text
// "Form 1120 - Line 1a: ..." and the reference (instance, field, sub).
// Mode 2 (print) gives, per entry, a kind-9 report heading (the entry's title
// and the return's identification), then per form instance a kind-10 heading
// (level 2) and a kind-1 item per check item (level 3; title = the line's
// label, body = the text); an entry with nothing to list prints one kind-10
// line saying so.
//
// The reader walks one entry at a time with a cursor between items:
//   PositionOnEntry(e)  builds entry e afresh and answers its first item; the
//                       cursor stands before that item, so Next answers it
//                       again. An entry already walked to its end answers null
//                       until Restart or Start.
//   Next                the item after the cursor, moving past it; null at
//                       the entry's end (the entry then counts as walked).
//   Previous            the item before the cursor, moving back over it; null
//                       at the entry's start.
//   Start(e)            builds entry e (0xFFFF: the entry positioned on) with
//                       the cursor before its first item.
//   Restart             forgets the position and every walked mark and
//                       rereads the entries; Next answers null until the
//                       reader is positioned.
// Item pointers stay valid until their entry is built again or the reader is
// restarted or destroyed.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/CheckEngine.h"

enum : uint16_t {
  kReportItemBody = 1,      // heading with a body text
  kReportItemBody2 = 2,     // heading with a body text (not made here)
  kReportItemContent = 3,   // walk item: text content and a reference
  kReportItemTitle = 9,     // heading text of the report
  kReportItemHeading = 10,  // heading without body text
};
enum : StatusCode { kStatusNotContentItem = 500 };  // a reference asked of an item without one

class ReportItem {
public:
  uint16_t Kind() const { return kind_; }
  uint8_t Level() const { return level_; }  // 1-5
  uint16_t EntryIndex() const { return entry_; }
  uint16_t SourceInfo() const { return severity_; }  // the severity: 0 info, 1 warning, 2 error
  // Kinds 1, 2, 9 and 10: the heading text; kind 3: "Form - Line".
  const std::string& Title() const { return title_; }
  // Kinds 1 and 2: the body text; others answer an empty text.
  const std::string& Body(StatusCode* status) const;
  // Kind 3: the content text; other kinds 500 and an empty text.
  const std::string& Content(StatusCode* status) const;
  // Kinds 1 and 3: the item's (instance, field, sub); other kinds 500 with
  // the outputs zeroed (instance kNoInstance).
  StatusCode Reference(InstanceId* id, uint16_t* field, uint16_t* sub) const;

private:
  friend class PrintItemReader;
  uint16_t kind_ = 0;
  uint8_t level_ = 1;
  uint8_t severity_ = 0;
  uint16_t entry_ = 0;
  std::string title_, text_;
  InstanceId instance_ = kNoInstance;
  uint16_t field_ = 0, sub_ = 0;
};

class PrintItemReader : public RootObject {
public:
  static constexpr uint16_t kCurrentEntry = 0xFFFF;

  // Mode 1 or 2 (else 10250); nothing is done when *status is already set.
  // The trailing values are accepted and select nothing.
  PrintItemReader(StatusCode* status, ReturnId ret, CheckEngine* checks, int mode, int = 1, int = 0, int = 1);

  uint16_t EntryCount() const { return checks_ ? checks_->EntryCount() : 0; }
  const ReportEntry* Entry(uint16_t index) const { return checks_ ? checks_->Entry(index) : nullptr; }
  int Mode() const { return mode_; }

  StatusCode Restart(int = 0, int = 0, int = 0, int = 1, int = 0, int = 1);
  // 5 for an entry past the count or no entry positioned on.
  StatusCode Start(uint16_t entry = kCurrentEntry);
  const ReportItem* Next();
  const ReportItem* Previous(int = 0);
  // Null when the entry is past the count (status 5), has no items, or was
  // walked to its end.
  const ReportItem* PositionOnEntry(StatusCode* status, uint16_t entry);

  // The item last answered by Next, Previous or PositionOnEntry, or null.
  const ReportItem* Current() const;
  // The current item's source info; 0 without one.
  uint16_t SourceInfo() const;
  // 1 when an item stands before the current one in its entry, else 0.
  uint16_t State() const;
  // The entry positioned on, or kCurrentEntry for none.
  uint16_t CurrentEntry() const { return entry_; }

private:
  StatusCode Build(uint16_t entry);
  void AddHeading(uint16_t entry, uint16_t kind, uint8_t level, const std::string& title);

  CheckEngine* checks_ = nullptr;
  ReturnId ret_;
  int mode_ = 0;
  std::vector<std::vector<ReportItem>> items_;  // per entry
  std::vector<bool> walked_;
  uint16_t entry_ = kCurrentEntry;
  size_t next_ = 0;     // cursor: index of the item Next answers
  size_t current_ = SIZE_MAX;
};

/*
 * Presents what the check engine collects for one return as report items, one list per entry, and
 * walks them with a cursor. Restart sizes the lists, Start or PositionOnEntry fills one through
 * Build, and Next, Previous and Current then work within it. Mode 2 lists carry title and heading
 * items around the findings; mode 1 lists hold findings alone. Item pointers lead into these
 * lists, so rebuilding the entry or restarting ends their use.
 */
#include "engine/PrintItemReader.h"

namespace {
// Shared so the accessors can return a reference even when the item has no text of the kind asked
// for.
const std::string kNoText;
}  // namespace

const std::string& ReportItem::Body(StatusCode* status) const {
  if (status) *status = kStatusOk;
  return kind_ == kReportItemBody || kind_ == kReportItemBody2 ? text_ : kNoText;
}

const std::string& ReportItem::Content(StatusCode* status) const {
  const bool content = kind_ == kReportItemContent;
  if (status) *status = content ? StatusCode(kStatusOk) : StatusCode(kStatusNotContentItem);
  return content ? text_ : kNoText;
}

StatusCode ReportItem::Reference(InstanceId* id, uint16_t* field, uint16_t* sub) const {
  *id = kNoInstance;
  *field = 0;
  *sub = 0;
  // The outputs are cleared first, so a refused item leaves no instance or field from an earlier
  // call.
  if (kind_ != kReportItemContent && kind_ != kReportItemBody) return kStatusNotContentItem;
  *id = instance_;
  *field = field_;
  *sub = sub_;
  return kStatusOk;
}

PrintItemReader::PrintItemReader(StatusCode* status, ReturnId ret, CheckEngine* checks, int mode, int, int, int)
    : ret_(ret) {
  if (status && *status) return;
  StatusCode st = kStatusOk;
  if (!checks || (mode != 1 && mode != 2)) {
    st = kStatusGeneralFailure;
  } else {
    checks_ = checks;
    mode_ = mode;
    st = Restart();
  }
  if (status) *status = st;
}

StatusCode PrintItemReader::Restart(int, int, int, int, int, int) {
  if (!checks_) return kStatusGeneralFailure;
  checks_->Reload();
  items_.assign(checks_->EntryCount(), {});
  walked_.assign(checks_->EntryCount(), false);
  entry_ = kCurrentEntry;
  next_ = 0;
  current_ = SIZE_MAX;
  return kStatusOk;
}

void PrintItemReader::AddHeading(uint16_t entry, uint16_t kind, uint8_t level, const std::string& title) {
  ReportItem h;
  h.kind_ = kind;
  h.level_ = level;
  h.entry_ = entry;
  h.title_ = title;
  items_[entry].push_back(std::move(h));
}

StatusCode PrintItemReader::Build(uint16_t entry) {
  std::vector<CheckItem> found;
  const StatusCode st = checks_->Collect(ret_, entry, found);
  // Collecting comes before the clear, so a failure leaves the entry's earlier items in place.
  if (st) return st;
  std::vector<ReportItem>& list = items_[entry];
  list.clear();
  if (mode_ == 2) {
    const std::string who = checks_->Host()->ReturnTitle(ret_);
    AddHeading(entry, kReportItemTitle, 1, checks_->Entry(entry)->text + (who.empty() ? "" : ": " + who));
    if (found.empty()) AddHeading(entry, kReportItemHeading, 2, "There is nothing to report.");
  }
  InstanceId last = kNoInstance;
  for (const CheckItem& c : found) {
    // A heading is added whenever the instance differs from that of the finding before, so
    // findings of one instance must arrive together to share one.
    if (mode_ == 2 && c.instance != last) AddHeading(entry, kReportItemHeading, 2, c.form);
    last = c.instance;
    ReportItem it;
    it.entry_ = entry;
    it.level_ = 3;
    it.severity_ = c.severity;
    it.instance_ = c.instance;
    it.field_ = c.field;
    it.sub_ = c.sub;
    if (mode_ == 2) {
      it.kind_ = kReportItemBody;
      it.title_ = c.line;
      it.text_ = c.text;
    } else {
      it.kind_ = kReportItemContent;
      it.title_ = c.form + " - " + c.line;
      it.text_ = it.title_ + ": " + c.text;
    }
    list.push_back(std::move(it));
  }
  return kStatusOk;
}

StatusCode PrintItemReader::Start(uint16_t entry) {
  if (!checks_) return kStatusGeneralFailure;
  if (entry == kCurrentEntry) entry = entry_;
  if (entry >= items_.size()) return kStatusBadIndex;
  const StatusCode st = Build(entry);
  if (st) return st;
  entry_ = entry;
  walked_[entry] = false;
  next_ = 0;
  current_ = SIZE_MAX;
  return kStatusOk;
}

const ReportItem* PrintItemReader::PositionOnEntry(StatusCode* status, uint16_t entry) {
  if (status) *status = kStatusOk;
  if (!checks_ || entry >= items_.size()) {
    if (status) *status = checks_ ? kStatusBadIndex : kStatusGeneralFailure;
    return nullptr;
  }
  // A walked entry is passed over with an OK status until Start or Restart clears its mark.
  if (walked_[entry]) return nullptr;
  const StatusCode st = Build(entry);
  if (st) {
    if (status) *status = st;
    return nullptr;
  }
  entry_ = entry;
  next_ = 0;
  // Only mode 1 can get here, since mode 2 adds at least a title.
  if (items_[entry].empty()) {
    walked_[entry] = true;
    current_ = SIZE_MAX;
    return nullptr;
  }
  current_ = 0;
  return &items_[entry][0];
}

const ReportItem* PrintItemReader::Next() {
  if (entry_ >= items_.size()) return nullptr;
  const std::vector<ReportItem>& list = items_[entry_];
  if (next_ >= list.size()) {
    // current_ is left alone, so Current still answers the last item after the end is reached.
    walked_[entry_] = true;
    return nullptr;
  }
  current_ = next_++;
  return &list[current_];
}

const ReportItem* PrintItemReader::Previous(int) {
  if (entry_ >= items_.size() || next_ == 0) return nullptr;
  // next_ marks a gap between items: after Next has given items 0 and 1 it is 2, and Previous
  // gives item 1 again.
  current_ = --next_;
  return &items_[entry_][current_];
}

const ReportItem* PrintItemReader::Current() const {
  // SIZE_MAX in current_ fails this range test, which is how having no position is told apart from
  // item 0.
  if (entry_ >= items_.size() || current_ >= items_[entry_].size()) return nullptr;
  return &items_[entry_][current_];
}

uint16_t PrintItemReader::SourceInfo() const {
  const ReportItem* it = Current();
  return it ? it->SourceInfo() : 0;
}

uint16_t PrintItemReader::State() const { return Current() && current_ > 0 ? 1 : 0; }

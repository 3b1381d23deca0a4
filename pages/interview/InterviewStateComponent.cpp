/*
 * Keeps one return's interview position and answers in a component that is looked up on the
 * document by key, and turns them into a stored body and back. GetOrCreate searches before it
 * makes anything, and the setters then work on small vectors searched from the front. Write and
 * Read must go through the same fields in the same order, because the body carries no tags to find
 * the place again.
 */
#include "pages/interview/InterviewStateComponent.h"

#include <algorithm>

#include "document/FormDocument.h"

TD_COMPONENT_CLASS_RECORD(InterviewStateComponent, InterviewStateComponent::kKey, Return, FormDocument)

namespace {
// The text is cut at 65535 bytes so that the u16 length matches the bytes behind it: 70000 bytes
// are stored as 65535.
void WriteText(ByteWriter& out, const std::string& text) {
  size_t n = std::min<size_t>(text.size(), 0xFFFF);
  out.U16(static_cast<uint16_t>(n));
  out.Bytes(text.data(), n);
}
bool ReadText(ByteReader& in, std::string& out) {
  uint16_t n = in.U16();
  const uint8_t* p = in.Take(n);
  if (!p) return false;
  out.assign(reinterpret_cast<const char*>(p), n);
  return !in.Failed();
}
}  // namespace

InterviewStateComponent::InterviewStateComponent(StatusCode* status, FormDocument* document) {
  AttachToDocument(status, document);
}

InterviewStateComponent* InterviewStateComponent::Find(FormDocument* document) {
  if (!document) return nullptr;
  DocumentComponent* c = document->FindComponent(kKey);
  // The key alone does not prove the type, so the class record's address is compared before the
  // cast; another class under this key gives null.
  return c && c->GetClassInfo() == &classInfo ? static_cast<InterviewStateComponent*>(c) : nullptr;
}

InterviewStateComponent* InterviewStateComponent::GetOrCreate(StatusCode* status, FormDocument* document) {
  if (InterviewStateComponent* found = Find(document)) return found;
  // Find also returns null for a null document, so that case ends here with 530 and nothing is
  // built.
  StatusCode st = document ? kStatusOk : 530;
  InterviewStateComponent* made = nullptr;
  if (!st) {
    made = new InterviewStateComponent(&st, document);
    if (!made) st = kStatusNoMemory;
  }
  if (st) {
    // Either nothing was made, which delete accepts, or the constructor reported an error. On
    // success the caller's status is not written at all.
    delete made;
    if (status) *status = st;
    return nullptr;
  }
  return made;
}

void InterviewStateComponent::PushHistory(const Step& step) {
  history_.push_back(step);
  // The 129th push removes the first entry, so the size stays at 128 or less.
  if (history_.size() > kHistoryLimit) history_.erase(history_.begin());
}

bool InterviewStateComponent::PopHistory(Step* out) {
  if (history_.empty()) return false;
  if (out) *out = history_.back();
  history_.pop_back();
  return true;
}

uint32_t InterviewStateComponent::GetSelection(uint16_t id) const {
  for (const auto& s : selections_) {
    if (s.first == id) return s.second;
  }
  // An id that was never set reads the same as one set to 0.
  return 0;
}

void InterviewStateComponent::SetSelection(uint16_t id, uint32_t value) {
  for (auto& s : selections_) {
    if (s.first == id) {
      // Replacing in place avoids a second pair for the id, which GetSelection would never reach.
      s.second = value;
      return;
    }
  }
  selections_.emplace_back(id, value);
}

bool InterviewStateComponent::IsConfirmed(const std::string& page, uint32_t instance) const {
  for (const auto& m : marks_) {
    if (m.first == page) return std::find(m.second.begin(), m.second.end(), instance) != m.second.end();
  }
  return false;
}

void InterviewStateComponent::SetConfirmed(const std::string& page, uint32_t instance, bool on) {
  for (auto& m : marks_) {
    if (m.first != page) continue;
    auto it = std::find(m.second.begin(), m.second.end(), instance);
    if (on && it == m.second.end()) m.second.push_back(instance);
    // The page's entry stays even when its last instance goes; IsConfirmed then finds an empty
    // list and answers false.
    if (!on && it != m.second.end()) m.second.erase(it);
    return;
  }
  if (on) marks_.emplace_back(page, std::vector<uint32_t>{instance});
}

void InterviewStateComponent::DropUnknown(bool (*known)(void* context, const std::string& page), void* context) {
  // An empty page means no position and is not put to the predicate. The mode and the selections
  // are left as they are.
  if (!current_.page.empty() && !known(context, current_.page)) current_ = Step();
  history_.erase(std::remove_if(history_.begin(), history_.end(),
                                [&](const Step& s) { return !known(context, s.page); }),
                 history_.end());
  marks_.erase(std::remove_if(marks_.begin(), marks_.end(),
                              [&](const std::pair<std::string, std::vector<uint32_t>>& m) {
                                return !known(context, m.first);
                              }),
               marks_.end());
}

StatusCode InterviewStateComponent::Write(ByteWriter& out) const {
  StatusCode status = DocumentComponent::Write(out);
  if (status) return status;
  out.U16(kVersion);
  WriteText(out, current_.page);
  out.U32(current_.instance);
  out.U16(mode_);
  out.U16(static_cast<uint16_t>(selections_.size()));
  for (const auto& s : selections_) {
    out.U16(s.first);
    out.U32(s.second);
  }
  out.U16(static_cast<uint16_t>(history_.size()));
  for (const Step& h : history_) {
    WriteText(out, h.page);
    out.U32(h.instance);
  }
  // The count written and the loop share one bound, so a longer list loses its tail but the body
  // still reads back.
  size_t markCount = std::min<size_t>(marks_.size(), 0xFFFF);
  out.U16(static_cast<uint16_t>(markCount));
  for (size_t i = 0; i < markCount; ++i) {
    WriteText(out, marks_[i].first);
    size_t n = std::min<size_t>(marks_[i].second.size(), 0xFFFF);
    out.U16(static_cast<uint16_t>(n));
    for (size_t k = 0; k < n; ++k) out.U32(marks_[i].second[k]);
  }
  return kStatusOk;
}

StatusCode InterviewStateComponent::Read(ByteReader& in, int& keep) {
  StatusCode status = DocumentComponent::Read(in, keep);
  // Whatever the base part decided stands, and the members keep their values.
  if (status || keep != 1) return status;
  // A body that does not read whole is dropped: the interview starts over.
  InterviewStateComponent read;
  bool ok = in.U16() == kVersion && !in.Failed();
  ok = ok && ReadText(in, read.current_.page);
  read.current_.instance = in.U32();
  read.mode_ = in.U16();
  uint16_t n = ok ? in.U16() : 0;
  for (uint16_t i = 0; ok && i < n; ++i) {
    uint16_t id = in.U16();
    uint32_t v = in.U32();
    read.selections_.emplace_back(id, v);
    ok = !in.Failed();
  }
  n = ok ? in.U16() : 0;
  for (uint16_t i = 0; ok && i < n; ++i) {
    Step s;
    ok = ReadText(in, s.page);
    s.instance = in.U32();
    ok = ok && !in.Failed();
    // Entries beyond the limit are still read, or the marks after them would start at the wrong
    // byte; only the first 128 are kept.
    if (ok && read.history_.size() < kHistoryLimit) read.history_.push_back(s);
  }
  n = ok ? in.U16() : 0;
  for (uint16_t i = 0; ok && i < n; ++i) {
    std::pair<std::string, std::vector<uint32_t>> m;
    ok = ReadText(in, m.first);
    uint16_t c = ok ? in.U16() : 0;
    for (uint16_t k = 0; ok && k < c; ++k) {
      m.second.push_back(in.U32());
      ok = !in.Failed();
    }
    if (ok) read.marks_.push_back(std::move(m));
  }
  if (!ok || in.Failed()) {
    // A bad body is reported through keep, not as an error, so the status stays OK.
    keep = 0;
    return kStatusOk;
  }
  // Members change only from here on, so a body that fails halfway leaves no mixture of old and
  // new state.
  current_ = read.current_;
  mode_ = read.mode_;
  selections_ = std::move(read.selections_);
  history_ = std::move(read.history_);
  marks_ = std::move(read.marks_);
  return kStatusOk;
}

void InterviewStateComponent::RegisterClass() { ComponentClassInfo::Register(&classInfo); }

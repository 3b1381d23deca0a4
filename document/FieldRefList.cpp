/*
 * Holds a session-wide list of references to form fields, puts them into words, and saves and
 * reloads those of one return. The queue owns the items, which come from one shared pool, and sets
 * or clears a mark on the referenced field as items are appended or removed. The return's
 * component keeps no list of its own: writing picks its return's items out of the session queue,
 * and reading builds items that carry just an instance id, which Adopt resolves to an instance
 * before the queue takes them. The session queue and the message module are plain shared pointers
 * set from outside; without a queue, nothing is written and items read are dropped.
 */
#include "document/FieldRefList.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "document/DocumentStatus.h"
#include "document/FormDocument.h"
#include "document/FormInstance.h"
#include "document/ResourceForms.h"
#include "foundation/ItemArray.h"
#include "foundation/MessageModule.h"
#include "resources/FormDefinition.h"

const char* const kFieldRefLocationSeparator = ": ";

// Checked just where pointers have 4 bytes; with other pointer sizes the assertion passes whatever
// the item's size.
static_assert(sizeof(void*) != 4 || sizeof(FieldRefItem) <= kFieldRefBlockSize,
              "a field reference fits one pool block");

namespace {
FieldRefQueue* sessionQueue = nullptr;
const MessageModule* sessionMessages = nullptr;
// The pool of every item lives in storage of its own that outlasts every
// object, made by a static initialiser.
alignas(BlockPool) unsigned char itemPoolStorage[sizeof(BlockPool)];
// Null until the static initialiser has run and again after the pool is torn down; Make answers
// null in both periods.
BlockPool* itemPool = nullptr;
// Kept by the item's constructor and destructor; it decides at exit whether the pool may be
// destroyed.
uint32_t liveItems = 0;

struct ItemPoolLife {
  ItemPoolLife() { itemPool = new (static_cast<void*>(itemPoolStorage)) BlockPool(kFieldRefBlockSize); }
  // Torn down once at exit; while items live, their blocks stay valid.
  ~ItemPoolLife() {
    if (liveItems == 0) {
      itemPool->~BlockPool();
      itemPool = nullptr;
    }
  }
} itemPoolLife;

// Holds the array's access lock for a walk.
class WalkLock {
public:
  // A constructor cannot return the lock's result, so it is stored. Users test Status() before
  // touching the array, and the destructor unlocks only what was really locked.
  explicit WalkLock(const PtrArray& array) : array_(array), status_(array.Lock()) {}
  ~WalkLock() {
    if (!status_) array_.Unlock();
  }
  StatusCode Status() const { return status_; }

private:
  const PtrArray& array_;
  StatusCode status_;
};

// The resource database's definition behind an instance's form, or null.
FormDefinition* DefinitionOf(const FormInstance* instance) {
  // The cast gives null for a shape of another kind as well as for a missing one, so callers
  // handle a single "no definition" case.
  const DefinitionShape* shape = instance ? dynamic_cast<const DefinitionShape*>(instance->GetDefinition()) : nullptr;
  return shape ? shape->Definition() : nullptr;
}

// Whether the item's instance belongs to the return.
bool IsOfReturn(const FieldRefItem* item, const FormDocument* document) {
  // An item without an instance belongs to no return, even when document is null.
  return item && item->GetInstance() && item->GetInstance()->GetDocument() == document;
}

}  // namespace

// ---- items ----

FieldRefItem::FieldRefItem() { ++liveItems; }
FieldRefItem::~FieldRefItem() { --liveItems; }

BlockPool& FieldRefItem::ItemPool() { return *itemPool; }
uint32_t FieldRefItem::LiveCount() { return liveItems; }

FieldRefItem* FieldRefItem::Make() { return itemPool ? new (*itemPool) FieldRefItem() : nullptr; }

// Pointer and id change together, so the id that is saved is that of the attached instance. Null
// clears both.
void FieldRefItem::Attach(FormInstance* instance) {
  instance_ = instance;
  instanceId_ = instance ? instance->GetInstanceId() : 0;
}

// The text need not end in a zero: length bytes are copied and a terminator added, so "abc" with
// length 3 takes a 4-byte buffer. Null counts as empty and still leaves a one-byte buffer holding
// the terminator.
StatusCode FieldRefItem::SetText(const char* text, size_t length) {
  if (!text) length = 0;
  StatusCode st = text_.Resize(static_cast<uint32_t>(length + 1));
  if (st) return st;
  char* p = static_cast<char*>(text_.Lock());
  if (!p) return kStatusNoMemory;
  if (length) std::memcpy(p, text, length);
  p[length] = 0;
  text_.Unlock();
  return kStatusOk;
}

StatusCode FieldRefItem::SetText(const char* text) { return SetText(text, text ? std::strlen(text) : 0); }

size_t FieldRefItem::TextLength() const {
  if (text_.IsEmpty()) return 0;
  const char* p = static_cast<const char*>(text_.Lock());
  // The search is bounded by the buffer size and stops at the first zero, so the terminator is not
  // counted and "abc" gives 3.
  size_t n = p ? strnlen(p, text_.Size()) : 0;
  text_.Unlock();
  return n;
}

std::string FieldRefItem::Text() const {
  if (text_.IsEmpty()) return std::string();
  const char* p = static_cast<const char*>(text_.Lock());
  std::string s = p ? std::string(p, strnlen(p, text_.Size())) : std::string();
  text_.Unlock();
  return s;
}

StatusCode FieldRefItem::CopyText(TextString& out) const {
  if (text_.IsEmpty()) return out.AssignText("");
  const char* p = static_cast<const char*>(text_.Lock());
  StatusCode st = p ? out.AssignText(p) : out.AssignText("");
  text_.Unlock();
  return st;
}

// Stores the id without looking up the instance; the item stays unattached until Attach is called.
// Text is taken for type 0 alone, since other types get their wording from the message module.
StatusCode FieldRefItem::Set(uint16_t code, uint32_t instanceId, uint16_t field, uint16_t sub, uint16_t type,
                             uint16_t sequence, const char* text, size_t length) {
  code_ = code;
  instanceId_ = instanceId;
  field_ = field;
  sub_ = sub;
  type_ = type;
  sequence_ = sequence;
  return type == 0 ? SetText(text, length) : StatusCode{kStatusOk};
}

// For a nonzero type out.text is left as the caller passed it.
StatusCode FieldRefItem::CopyTo(FieldRefText& out) const {
  out.instance = instance_;
  out.field = field_;
  out.sub = sub_;
  return type_ == 0 ? CopyText(out.text) : StatusCode{kStatusOk};
}

// ---- the queue ----

FieldRefQueue* FieldRefQueue::Session() { return sessionQueue; }
void FieldRefQueue::SetSession(FieldRefQueue* queue) { sessionQueue = queue; }
const MessageModule* FieldRefQueue::GetMessageModule() { return sessionMessages; }
void FieldRefQueue::SetMessageModule(const MessageModule* module) { sessionMessages = module; }

FieldRefQueue::FieldRefQueue(uint16_t describeWithLocation)
    : items_(10, 10, CompareSequence, 0), withLocation_(describeWithLocation) {}

FieldRefQueue::~FieldRefQueue() { items_.DeleteAll(); }

int16_t FieldRefQueue::CompareSequence(const void* item, const void* key, uint32_t) {
  uint16_t a = static_cast<const FieldRefItem*>(item)->GetSequence();
  uint16_t b = static_cast<const FieldRefItem*>(key)->GetSequence();
  // Comparing rather than subtracting matters because the result is a signed 16-bit number: 40000
  // minus 0 would not fit and would come out negative.
  return a < b ? -1 : a > b ? 1 : 0;
}

void FieldRefQueue::MarkField(FormInstance* instance, uint16_t field, uint16_t sub, bool on) {
  if (instance) instance->Values().MarkField(field, sub, on);
}

uint16_t FieldRefQueue::SequenceOf(const FormInstance* instance) const {
  FormDefinition* definition = DefinitionOf(instance);
  // 0 stands for "no sequence known"; Append relies on that to tell an unset sequence from a
  // stored one.
  return definition ? definition->GetDescriptorNumber9() : 0;
}

// Takes ownership even when it fails: the item is deleted if the array refuses it, so callers must
// not touch it after an error.
StatusCode FieldRefQueue::Enqueue(FieldRefItem* item) {
  // Unsorted first, so the item goes last.
  items_.MarkUnsorted();
  StatusCode st = items_.Append(static_cast<void*>(item));
  if (st) delete item;
  return st;
}

FieldRefItem* FieldRefQueue::NewItem(uint16_t code, FormInstance* instance, uint16_t field, uint16_t sub) {
  FieldRefItem* item = FieldRefItem::Make();
  if (!item) return nullptr;
  item->SetCode(code);
  item->Attach(instance);
  item->SetField(field);
  item->SetSub(sub);
  return item;
}

StatusCode FieldRefQueue::EnqueueAndAnnounce(FieldRefItem* item) {
  // Set before the item enters the list, because Sort orders by this number.
  item->SetSequence(SequenceOf(item->GetInstance()));
  StatusCode st = Enqueue(item);
  if (st) return st;
  TextString description;
  // The item is already in the list here. An error from describing or announcing is returned, yet
  // the item stays, so a failure does not mean it was refused. An item that cannot be described is
  // not announced.
  st = Describe(item, description, withLocation_);
  return st ? st : Announce(*item);
}

StatusCode FieldRefQueue::AddItem(uint16_t code, FormInstance* instance, uint16_t field, uint16_t sub,
                                  uint16_t type) {
  FieldRefItem* item = NewItem(code, instance, field, sub);
  if (!item) return kStatusNoMemory;
  item->SetType(type);
  return EnqueueAndAnnounce(item);
}

StatusCode FieldRefQueue::AddTextItem(uint16_t code, FormInstance* instance, uint16_t field, uint16_t sub,
                                      const char* text) {
  FieldRefItem* item = NewItem(code, instance, field, sub);
  if (!item) return kStatusNoMemory;
  if (StatusCode st = item->SetText(text)) {
    // The queue has not seen the item yet, so it is deleted here; from EnqueueAndAnnounce on, that
    // is the queue's task.
    delete item;
    return st;
  }
  return EnqueueAndAnnounce(item);
}

// Removes the matching items under the lock. The index moves on only when nothing was removed,
// because the following item slides into the freed place: with A, B, C and matches A and B, i
// stays 0 twice and then passes C. If the lock is refused, nothing is removed and the caller is
// not told.
template <class Match>
void FieldRefQueue::RemoveIf(Match match) {
  WalkLock lock(items_);
  if (lock.Status()) return;
  for (uint16_t i = 0; i < items_.Count();) {
    FieldRefItem* item = ItemPtr(i);
    if (item && match(*item)) {
      // Must come before the delete, as the position is read from the item.
      MarkField(item->GetInstance(), item->GetField(), item->GetSub(), false);
      items_.RemoveAt(i);
      delete item;
    } else {
      ++i;
    }
  }
}

// Call it while the instance still exists: clearing the marks reaches into its values.
void FieldRefQueue::RemoveForInstance(const FormInstance* instance) {
  RemoveIf([&](const FieldRefItem& it) { return it.GetInstance() == instance; });
}

void FieldRefQueue::RemoveForField(const FormInstance* instance, uint16_t field, uint16_t sub) {
  RemoveIf([&](const FieldRefItem& it) {
    return it.GetInstance() == instance && it.GetField() == field && it.GetSub() == sub;
  });
}

void FieldRefQueue::RemoveForCode(uint16_t code, const FormInstance* instance) {
  RemoveIf([&](const FieldRefItem& it) { return it.GetCode() == code && it.GetInstance() == instance; });
}

// The order lasts until the next Enqueue, which puts its item last regardless of sequence.
StatusCode FieldRefQueue::Sort() {
  WalkLock lock(items_);
  return lock.Status() ? lock.Status() : items_.Sort();
}

// The pointers still belong to the queue and are good until their items are removed. A refused
// lock gives an empty list.
std::vector<const FieldRefItem*> FieldRefQueue::ItemsOf(const FormDocument* document) const {
  std::vector<const FieldRefItem*> out;
  WalkLock lock(items_);
  if (lock.Status()) return out;
  for (uint16_t i = 0; i < items_.Count(); ++i) {
    const FieldRefItem* it = ItemPtr(i);
    if (IsOfReturn(it, document)) out.push_back(it);
  }
  return out;
}

StatusCode FieldRefQueue::CollectForReturn(ItemArray& out) const {
  WalkLock lock(items_);
  if (lock.Status()) return lock.Status();
  for (uint16_t i = 0; i < items_.Count(); ++i) {
    FieldRefItem* it = ItemPtr(i);
    // Unlike Passes, a null filter does not let everything through here: it matches just items
    // whose instance has no return.
    if (IsOfReturn(it, filter_)) {
      StatusCode st = out.Add(it);
      if (st) return st;
    }
  }
  return kStatusOk;
}

// Looks through the items of all returns; the filter plays no part.
bool FieldRefQueue::HasItemAt(const FormInstance* instance, uint16_t field, uint16_t sub) const {
  WalkLock lock(items_);
  if (lock.Status()) return false;
  for (uint16_t i = 0; i < items_.Count(); ++i) {
    const FieldRefItem* it = ItemPtr(i);
    if (it && it->GetInstance() == instance && it->GetField() == field && it->GetSub() == sub) return true;
  }
  return false;
}

// Without a filter every non-null item passes. Count and ItemAt share this test, so that indexes
// below Count line up with what ItemAt finds.
bool FieldRefQueue::Passes(const FieldRefItem* item) const {
  return item && (!filter_ || IsOfReturn(item, filter_));
}

size_t FieldRefQueue::Count() const {
  if (!filter_) return items_.Count();
  WalkLock lock(items_);
  if (lock.Status()) return 0;
  size_t n = 0;
  for (uint16_t i = 0; i < items_.Count(); ++i) n += Passes(ItemPtr(i)) ? 1 : 0;
  return n;
}

const FieldRefItem* FieldRefQueue::ItemAt(size_t index) const {
  WalkLock lock(items_);
  if (lock.Status()) return nullptr;
  if (!filter_) return index < items_.Count() ? ItemPtr(static_cast<uint16_t>(index)) : nullptr;
  for (uint16_t i = 0; i < items_.Count(); ++i) {
    const FieldRefItem* it = ItemPtr(i);
    // The index is counted down for passing items only. With items of returns A, B, A and the
    // filter on A, index 1 skips the second item and answers the third.
    if (Passes(it) && index-- == 0) return it;
  }
  return nullptr;
}

bool FieldRefQueue::IsPlainTextItem(const FieldRefItem* item) const {
  if (!item || item->GetType() != kFieldRefPlainType || !item->GetInstance()) return false;
  const FormShape* definition = item->GetInstance()->GetDefinition();
  if (!definition) return false;
  // This form flag settles the question for all its fields, so the field tables need not be
  // locked.
  if (definition->FormFlags() & 4) return true;
  if (definition->LockTables()) return false;
  const FieldEntry* entry = definition->Entry(item->GetField());
  // Copied out before unlocking, because the entry belongs to the locked tables.
  bool part2 = entry && entry->part2;
  definition->UnlockTables();
  return part2;
}

StatusCode FieldRefQueue::GetItemText(const FieldRefItem* item, TextString& out) const {
  // Cleared first, so a later failure does not leave old text behind.
  StatusCode st = out.AssignText("");
  if (st || !item) return st ? st : StatusCode{kStatusNoFieldRefReturn};
  if (item->GetType() == 0) return item->CopyText(out);
  // Added up in 32 bits so that a large type shows as an id above 0xFFFF and is refused; in 16
  // bits it would wrap round to some other message.
  uint32_t id = IsPlainTextItem(item) ? uint32_t{kFieldRefPlainTextId} : uint32_t{kFieldRefTypeTextBase} + item->GetType();
  if (id > 0xFFFF || !sessionMessages) return kStatusNoMemory;
  std::unique_ptr<TextString> text(sessionMessages->LoadText(static_cast<uint16_t>(id)));
  // A type without a message text is reported, not described as nothing.
  if (!text || text->Length() == 0) return kStatusNoMemory;
  return out.AssignObject(*text);
}

StatusCode FieldRefQueue::Describe(const FieldRefItem* item, TextString& out, uint16_t withLocation) const {
  if (!item) return kStatusNoFieldRefReturn;
  TextString text;
  StatusCode st = GetItemText(item, text);
  if (st) return st;
  // Without a location the bare text is the whole answer, with no full stop added.
  if (!withLocation || IsPlainTextItem(item) || !item->GetInstance()) return out.AssignObject(text);
  const FormInstance& instance = *item->GetInstance();
  TextString label;
  // Builds the sentence directly in out: name N, label L and text T give "N: L T." A failure part
  // way leaves the pieces added so far.
  st = instance.GetQualifiedName(out, 0, 1);
  if (!st) st = out.AppendText(kFieldRefLocationSeparator);
  if (!st) st = instance.GetFieldLabel(label, item->GetField(), item->GetSub());
  if (!st) st = out.AppendString(label);
  if (!st) st = out.AppendChar(' ');
  if (!st) st = out.AppendString(text);
  if (!st) st = out.AppendChar('.');
  return st;
}

StatusCode FieldRefQueue::DescribeAt(TextString& out, size_t index, uint16_t withLocation) const {
  // An index past the end reaches Describe as null and gives kStatusNoFieldRefReturn, whereas
  // GetItemAt answers kStatusNoFieldRefItem.
  return Describe(ItemAt(index), out, withLocation);
}

StatusCode FieldRefQueue::GetItemAt(size_t index, FieldRefText& out) const {
  const FieldRefItem* item = ItemAt(index);
  return item ? item->CopyTo(out) : StatusCode{kStatusNoFieldRefItem};
}

const FieldRefItem* FieldRefQueue::FindNthMatch(uint16_t n, ItemCallback filter, uint32_t data) const {
  WalkLock lock(items_);
  if (lock.Status()) return nullptr;
  PtrArrayIterator walk(&items_);
  walk.SetFilter(filter, data);
  for (void* it = walk.FirstMatch(); it; it = walk.NextMatch()) {
    // n counts from zero: 0 answers the first match, 2 passes over two. The queue's own return
    // filter is not applied.
    if (n-- == 0) return static_cast<const FieldRefItem*>(it);
  }
  return nullptr;
}

int16_t FieldRefQueue::MatchReturnAndType(void* item, uint32_t data) {
  const auto* key = reinterpret_cast<const FieldRefMatchKey*>(static_cast<uintptr_t>(data));
  const auto* it = static_cast<const FieldRefItem*>(item);
  return key && IsOfReturn(it, key->document) && it->GetType() == key->type ? 1 : 0;
}

StatusCode FieldRefQueue::Append(FieldRefItem* item) {
  if (!item) return kStatusNoFieldRefReturn;
  // A nonzero sequence is kept, so items read from a file retain their saved order; 0 is replaced
  // by the form's own number.
  if (item->GetSequence() == 0) item->SetSequence(SequenceOf(item->GetInstance()));
  // Copied beforehand because Enqueue deletes the item when it fails.
  FormInstance* instance = item->GetInstance();
  uint16_t field = item->GetField(), sub = item->GetSub();
  StatusCode st = Enqueue(item);
  // Marked only once the item is in the list, so a refused item leaves no mark behind.
  if (!st) MarkField(instance, field, sub, true);
  return st;
}

// ---- the component ----

TD_COMPONENT_CLASS_RECORD(FieldRefList, FieldRefList::kKey, Return, FormDocument)

StatusCode FieldRefList::Write(ByteWriter& out) const {
  StatusCode st = DocumentComponent::Write(out);
  if (st) return st;
  FieldRefQueue* queue = FieldRefQueue::Session();
  std::vector<const FieldRefItem*> items;
  if (queue) items = queue->ItemsOf(GetDocument());
  // The count has 16 bits. With 70000 items it says 65535 and the loop stops at the same number,
  // which keeps count and records in agreement.
  out.U16(static_cast<uint16_t>(items.size() > 0xFFFF ? 0xFFFF : items.size()));
  for (size_t i = 0; i < items.size() && i < 0xFFFF; ++i) {
    const FieldRefItem& it = *items[i];
    // Read takes the values in exactly this order. A record is 16 bytes followed by its text; the
    // text length is written as 0 for nonzero types.
    out.U16(it.GetCode());
    out.U32(it.GetInstanceId());
    out.U16(it.GetField());
    out.U16(it.GetSub());
    out.U16(it.GetType());
    out.U16(it.GetSequence());
    std::string text = it.GetType() == 0 ? it.Text() : std::string();
    // Cut to the limit because Read refuses a longer text as corrupt.
    size_t n = std::min<size_t>(text.size(), kFieldRefTextLimit);
    out.U16(static_cast<uint16_t>(n));
    out.Bytes(text.data(), n);
  }
  return kStatusOk;
}

// Disposes of the item in every case, by deleting it or handing it to the queue, so callers must
// not delete it afterwards. A null queue drops it and reports success. The component must have a
// return; both readers check that first.
StatusCode FieldRefList::Adopt(FieldRefQueue* queue, FieldRefItem* item) const {
  FormInstance* instance = queue ? GetDocument()->FindInstanceById(item->GetInstanceId()) : nullptr;
  if (!instance) {
    // A reference to an instance the return no longer has is dropped.
    delete item;
    return kStatusOk;
  }
  item->Attach(instance);
  return queue->Append(item);
}

StatusCode FieldRefList::Read(ByteReader& in, int& keep) {
  StatusCode st = DocumentComponent::Read(in, keep);
  if (st) return st;
  if (!GetDocument()) return kStatusNoFieldRefReturn;
  // Returns before the count, leaving the references unread, while ReadText goes through its items
  // even for a refusing return.
  if (GetDocument()->RefusesFieldRefs()) return kStatusOk;
  FieldRefQueue* queue = FieldRefQueue::Session();
  uint16_t count = in.U16();
  // Stopping on a failed reader keeps a count larger than the data from running on.
  for (uint16_t k = 0; k < count && !in.Failed() && !st; ++k) {
    uint16_t code = in.U16();
    uint32_t id = in.U32();
    uint16_t field = in.U16();
    uint16_t sub = in.U16();
    uint16_t type = in.U16();
    uint16_t sequence = in.U16();
    uint16_t n = in.U16();
    // Longer texts than an item holds are refused rather than cut.
    if (n > kFieldRefTextLimit) return kStatusDocCorrupt;
    const uint8_t* text = in.Take(n);
    // Tested before an item is made, so a record cut short adds nothing; the last line then
    // reports the section as corrupt. Items adopted earlier stay in the queue.
    if (in.Failed()) break;
    FieldRefItem* item = FieldRefItem::Make();
    if (!item) return kStatusNoMemory;
    st = item->Set(code, id, field, sub, type, sequence, reinterpret_cast<const char*>(text), n);
    if (st) {
      delete item;
      return st;
    }
    st = Adopt(queue, item);
  }
  if (st) return st;
  return in.Failed() ? StatusCode{kStatusDocCorrupt} : StatusCode{kStatusOk};
}

StatusCode FieldRefList::WriteText(std::string& out) const {
  FieldRefQueue* queue = FieldRefQueue::Session();
  std::vector<const FieldRefItem*> items;
  if (queue) items = queue->ItemsOf(GetDocument());
  // Only this return's references: another return's would be read back onto
  // unrelated fields that happen to share their instance ids.
  out += std::to_string(items.size()) + "\n";
  for (const FieldRefItem* it : items) {
    out += std::to_string(it->GetCode()) + "\n" + std::to_string(it->GetInstanceId()) + "\n" +
           std::to_string(it->GetField()) + "\n" + std::to_string(it->GetSub()) + "\n" +
           std::to_string(it->GetType()) + " " + std::to_string(it->GetSequence()) + "\n";
    if (it->GetType() == 0) out += it->Text().substr(0, kFieldRefTextLimit) + "\n";
  }
  return kStatusOk;
}

StatusCode FieldRefList::ReadText(const char* text, size_t size) {
  if (!GetDocument()) return kStatusNoFieldRefReturn;
  size_t pos = 0;
  std::string line;
  // Fetches the next line without its line end, so "12\r\n" gives "12". It answers false at the
  // end of the text or for a line above the limit; a last line without a newline still counts.
  auto next = [&](size_t limit) -> bool {
    if (pos >= size) return false;
    const char* nl = static_cast<const char*>(std::memchr(text + pos, '\n', size - pos));
    size_t end = nl ? static_cast<size_t>(nl - text) : size;
    line.assign(text + pos, end - pos);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    pos = end + 1;
    return line.size() <= limit;
  };
  // Conversion stops at the first character that is not a digit, so "3 40" gives 3; a line without
  // digits gives 0.
  auto number = [&]() -> uint32_t { return static_cast<uint32_t>(std::strtoul(line.c_str(), nullptr, 10)); };
  if (!next(15)) return kStatusDocCorrupt;
  uint32_t count = number();
  // A refusing return reads its items and keeps none.
  FieldRefQueue* queue = GetDocument()->RefusesFieldRefs() ? nullptr : FieldRefQueue::Session();
  // The count is not checked on its own: if it promises more items than there are lines, next
  // fails and the text is reported as corrupt.
  for (uint32_t k = 0; k < count; ++k) {
    uint32_t values[4];  // code, instance id, field, sub-position
    for (uint32_t& v : values) {
      if (!next(15)) return kStatusDocCorrupt;
      v = number();
    }
    // This line holds two numbers, type and sequence, hence the wider limit.
    if (!next(31)) return kStatusDocCorrupt;
    uint16_t type = static_cast<uint16_t>(number());
    uint16_t sequence = 0;
    size_t blank = line.find(' ');
    // A line with the type alone is accepted; its sequence stays 0 and Append fills in the form's
    // number.
    if (blank != std::string::npos) {
      sequence = static_cast<uint16_t>(std::strtoul(line.c_str() + blank + 1, nullptr, 10));
    }
    // No text line follows a nonzero type; clearing keeps the type line from being passed on as
    // the item's text.
    line.clear();
    if (type == 0 && !next(kFieldRefTextLimit)) return kStatusDocCorrupt;
    FieldRefItem* item = FieldRefItem::Make();
    if (!item) return kStatusNoMemory;
    StatusCode st = item->Set(static_cast<uint16_t>(values[0]), values[1], static_cast<uint16_t>(values[2]),
                              static_cast<uint16_t>(values[3]), type, sequence, line.data(), line.size());
    // Adopt takes over the item whatever it returns, so it is deleted here only when Set failed.
    if (!st) {
      st = Adopt(queue, item);
    } else {
      delete item;
    }
    if (st) return st;
  }
  return kStatusOk;
}

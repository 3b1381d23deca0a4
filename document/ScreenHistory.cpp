/*
 * Keeps the visited screens as a growing array in which the last entry is the current one. Push
 * appends, GoBack shortens the list, and Write and Read carry it through the document file. Only
 * the first count_ entries of the block hold data. The back counter and the mark are static, so
 * all histories share them and neither is stored.
 */
#include "document/ScreenHistory.h"

#include "document/DocumentFile.h"
#include "document/DocumentStatus.h"
#include "document/FormDocument.h"
#include "foundation/Memory.h"

uint16_t ScreenHistory::backCounter_ = 0;
uint16_t ScreenHistory::mark_ = 0;

TD_COMPONENT_CLASS_RECORD(ScreenHistory, ScreenHistory::kKey, File, DocumentFile)

ScreenHistory::ScreenHistory(StatusCode* status, DocumentFile* file) { AttachToFile(status, file); }

ScreenHistory::~ScreenHistory() { MemFree(entries_); }

ScreenHistory* ScreenHistory::GetOrCreate(StatusCode& status, DocumentFile* file) {
  if (!file) {
    status = kStatusNoWorkspace;
    return nullptr;
  }
  if (DocumentComponent* c = file->FindComponent(kKey)) return static_cast<ScreenHistory*>(c);
  // status is not cleared here, so the caller passes it in as kStatusOk; a code left in it after
  // construction makes the new history be deleted.
  ScreenHistory* h = new ScreenHistory(&status, file);
  if (!h) {
    status = kStatusNoMemory;
  } else if (status) {
    delete h;
    h = nullptr;
  }
  return h;
}

void ScreenHistory::Clear() {
  MemFree(entries_);
  entries_ = nullptr;
  capacity_ = 0;
  count_ = 0;
  version_ = kVersion;
}

// The sum is taken in 32 bits so that passing the 16-bit limit shows: 65520 + 25 = 65545 is
// refused. On failure the whole history is cleared, not just the new entry lost.
StatusCode ScreenHistory::Grow(uint16_t n) {
  uint32_t capacity = static_cast<uint32_t>(capacity_) + n;
  void* block = capacity > 0xFFFF ? nullptr : MemRealloc(entries_, capacity * sizeof(ScreenHistoryEntry));
  if (!block) {
    Clear();
    return kStatusNoMemory;
  }
  entries_ = static_cast<ScreenHistoryEntry*>(block);
  capacity_ = static_cast<uint16_t>(capacity);
  return kStatusOk;
}

StatusCode ScreenHistory::Push(ScreenHistoryWorkspace* workspace, uint16_t screen, FormDocument* document,
                               uint16_t value) {
  if (!workspace) return kStatusNoWorkspace;
  if (!document) document = workspace->GetFormDocument();
  if (!document) return kStatusNoWorkspace;
  StatusCode st = kStatusOk;
  uint16_t index = workspace->FindOrAddName(st, document->GetName().Text());
  if (index == 0xFFFF) return st ? st : StatusCode{kStatusNoWorkspace};
  // Only the last entry is compared, so screens A, B, A make three entries. A repeat keeps the old
  // entry's value and leaves the back counter as it is.
  if (count_ && entries_[count_ - 1].screen == screen && entries_[count_ - 1].libraryIndex == index) return kStatusOk;
  if (count_ == 0xFFFF) return kStatusNoMemory;
  if (capacity_ < count_ + 1) {
    st = Grow(kGrowStep);
    if (st) return st;
  }
  entries_[count_++] = ScreenHistoryEntry{screen, index, value};
  MarkFileModified();
  backCounter_ = 0;
  return kStatusOk;
}

// The answer points into the array, which a later Push may move or Clear may free. The counter
// stops at 0xFFFF, since wrapping to 0 would end a long back run.
const ScreenHistoryEntry* ScreenHistory::GoBack() {
  if (count_ < 2) return nullptr;
  --count_;
  MarkFileModified();
  if (backCounter_ < 0xFFFF) ++backCounter_;
  return &entries_[count_ - 1];
}

StatusCode ScreenHistory::Write(ByteWriter& out) const {
  StatusCode st = DocumentComponent::Write(out);
  if (st) return st;
  out.U16(version_);
  out.U16(count_);
  for (uint16_t i = 0; i < count_; ++i) {
    const ScreenHistoryEntry& e = entries_[i];
    const uint16_t v[3] = {e.screen, e.libraryIndex, e.value};
    for (uint16_t x : v) {
      // Split by hand to put the low byte first: 258 is written as 2, then 1.
      out.U8(static_cast<uint8_t>(x));
      out.U8(static_cast<uint8_t>(x >> 8));
    }
  }
  return kStatusOk;
}

StatusCode ScreenHistory::Read(ByteReader& in, int& keep) {
  StatusCode st = DocumentComponent::Read(in, keep);
  if (st) return st;
  Clear();
  uint16_t version = in.U16();
  if (in.Failed()) return kStatusDocCorrupt;
  // Clear has already set version_ to kVersion, so the next Write stores the current version.
  if (version < kVersion) return kStatusOk;  // an old history reads as empty
  uint16_t count = in.U16();
  if (in.Failed()) return kStatusDocCorrupt;
  if (count == 0) return kStatusOk;
  // The count is checked against the record and the grow before anything is allocated.
  if (static_cast<uint32_t>(count) + kGrowStep > 0xFFFF || in.Remaining() / 6 < count) return kStatusDocCorrupt;
  // Clear left the capacity at 0, so 3 stored entries give a capacity of 28 and the next 25 pushes
  // need no growth.
  st = Grow(static_cast<uint16_t>(count + kGrowStep));
  if (st) return st;
  const uint8_t* block = in.Take(static_cast<size_t>(count) * 6);
  for (uint16_t i = 0; i < count; ++i) {
    const uint8_t* p = block + 6 * i;
    entries_[i].screen = static_cast<uint16_t>(p[0] | (p[1] << 8));
    entries_[i].libraryIndex = static_cast<uint16_t>(p[2] | (p[3] << 8));
    entries_[i].value = static_cast<uint16_t>(p[4] | (p[5] << 8));
  }
  count_ = count;
  return kStatusOk;
}

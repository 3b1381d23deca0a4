#pragma once
// A place in a reference collection: a search hit, a history entry, an entry
// of the reference list or a named reference saved with the return. It keeps
// where the engine's view stood and writes itself to and reads itself from a
// binary stored form (integers most significant byte first):
//
//   u32 position, u32 item handle, i32 offset, i32 flag, i32 item index,
//   u32 source index, u16 n + n bytes title, u16 n + n bytes location name.
//
// The collection handle and the owned object are not stored; a derived class
// appends its own fields after these eight.
#include <cstdint>

#include "document/DocumentBytes.h"
#include "foundation/RootObject.h"
#include "foundation/Status.h"
#include "foundation/TextString.h"

// Statuses of the reference viewer.
enum : StatusCode {
  kStatusNoFurtherItem = 1104,   // no further item in the direction asked
  kStatusNoListTitle = 25075,    // a collection list text without a title
  kStatusNoViewPosition = 25076, // no position, a refused one, or an empty list
  kStatusNoStartItem = 25077,
  kStatusNothingToChange = 25078,  // already there; callers take it as success
  kStatusScrollEnd = 25079,
  kStatusTooManyHits = 25080,    // more than 50 hits, 50 became references
};

class ReferenceItem;

// Something that takes ownership of references (a reference list).
class ReferenceReceiver {
public:
  virtual ~ReferenceReceiver() = default;
  virtual StatusCode Add(ReferenceItem* reference) = 0;
};

// Fills a reference from where something stands (a library text window
// fills it from its view).
class ReferenceProvider {
public:
  virtual ~ReferenceProvider() = default;
  virtual StatusCode FillReference(ReferenceItem& reference) = 0;
};

// Reads one stored text: u16 length, then that many bytes. A length past
// the bytes left gives 502 and leaves the text unchanged.
StatusCode ReadStoredText(ByteReader& in, TextString& text);
void WriteStoredText(ByteWriter& out, const TextBuffer& text);

class ReferenceItem : public RootObject {
public:
  ReferenceItem() = default;
  // Empty; when *status is 0 the provider fills it and gives the status.
  ReferenceItem(StatusCode* status, ReferenceProvider* provider);
  // Empty, owning the object.
  explicit ReferenceItem(RootObject* owned) : owned_(owned) {}
  ReferenceItem(const ReferenceItem&) = delete;
  ReferenceItem& operator=(const ReferenceItem&) = delete;
  ~ReferenceItem() override;

  // 1 when collection and flag match and either the other's item handle is
  // not -1 and equal, or its position is not -1 and position and offset match.
  int IsSameReference(const ReferenceItem& other) const;
  // The same place and texts (not the collection or owned object).
  void CopyFrom(const ReferenceItem& other);

  // 0; 502 when the bytes end inside the stored form (the fields read so
  // far keep their new values), 3 without memory for a text.
  virtual StatusCode Read(ByteReader& in);
  virtual StatusCode Write(ByteWriter& out) const;

  uint32_t collection = 0;
  uint32_t position = 0xFFFFFFFFu;
  uint32_t itemHandle = 0xFFFFFFFFu;
  int32_t offset = 0;
  int32_t flag = 0;
  TextString title;
  TextString locationName;
  int32_t itemIndex = 0;
  uint32_t sourceIndex = 0;

  RootObject* GetOwned() const { return owned_; }
  // Deletes the object owned before.
  void SetOwned(RootObject* owned);

protected:
  RootObject* owned_ = nullptr;
};

// Smallest stored form of a reference: six numbers and two empty texts.
constexpr size_t kReferenceItemMinSize = 6 * 4 + 2 + 2;

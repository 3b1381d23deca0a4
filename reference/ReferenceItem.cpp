/*
 * Fills, compares, copies and stores references to places in a collection. A provider can fill a
 * new reference; Write and Read then carry it as six 32-bit numbers followed by two
 * length-prefixed texts, and must keep the same order. An error in the reader ends Read at once.
 */
#include "reference/ReferenceItem.h"

#include "document/DocumentStatus.h"

StatusCode ReadStoredText(ByteReader& in, TextString& text) {
  uint16_t n = in.U16();
  if (in.Failed()) return kStatusDocTruncated;
  if (n > in.Remaining()) {
    in.Take(in.Remaining() + 1);  // marks the reader failed
    return kStatusDocTruncated;
  }
  const uint8_t* bytes = in.Take(n);
  // A stored length of 0 clears whatever the target held before.
  if (n == 0) {
    text.Clear();
    return kStatusOk;
  }
  return text.AssignBytes(reinterpret_cast<const char*>(bytes), n);
}

void WriteStoredText(ByteWriter& out, const TextBuffer& text) {
  uint16_t n = text.Length();
  out.U16(n);
  if (n) out.Bytes(text.Text(), n);
}

ReferenceItem::ReferenceItem(StatusCode* status, ReferenceProvider* provider) {
  if (status && *status == kStatusOk)
    *status = provider ? provider->FillReference(*this) : StatusCode{kStatusGeneralFailure};
}

ReferenceItem::~ReferenceItem() { delete owned_; }

void ReferenceItem::SetOwned(RootObject* owned) {
  // Without this test, setting the same object again would delete it and keep a dangling pointer.
  if (owned == owned_) return;
  delete owned_;
  owned_ = owned;
}

int ReferenceItem::IsSameReference(const ReferenceItem& other) const {
  if (collection != other.collection || flag != other.flag) return 0;
  // Two unset handles don't count as a match; the test then falls to the position, where the same
  // rule holds together with the offset.
  if (other.itemHandle != 0xFFFFFFFFu && other.itemHandle == itemHandle) return 1;
  if (other.position != 0xFFFFFFFFu && other.position == position && other.offset == offset) return 1;
  return 0;
}

void ReferenceItem::CopyFrom(const ReferenceItem& other) {
  position = other.position;
  itemHandle = other.itemHandle;
  offset = other.offset;
  flag = other.flag;
  title = other.title;
  locationName = other.locationName;
  itemIndex = other.itemIndex;
  sourceIndex = other.sourceIndex;
}

StatusCode ReferenceItem::Read(ByteReader& in) {
  // All 24 bytes of numbers must be there before the first field changes.
  if (in.Remaining() < 6 * 4) {
    in.Take(in.Remaining() + 1);
    return kStatusDocTruncated;
  }
  position = in.U32();
  itemHandle = in.U32();
  offset = static_cast<int32_t>(in.U32());
  flag = static_cast<int32_t>(in.U32());
  itemIndex = static_cast<int32_t>(in.U32());
  sourceIndex = in.U32();
  StatusCode st = ReadStoredText(in, title);
  if (st) return st;
  return ReadStoredText(in, locationName);
}

StatusCode ReferenceItem::Write(ByteWriter& out) const {
  out.U32(position);
  out.U32(itemHandle);
  out.U32(static_cast<uint32_t>(offset));
  out.U32(static_cast<uint32_t>(flag));
  out.U32(static_cast<uint32_t>(itemIndex));
  out.U32(sourceIndex);
  WriteStoredText(out, title);
  WriteStoredText(out, locationName);
  return kStatusOk;
}

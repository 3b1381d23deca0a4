#pragma once
// Owning lists of references and their entries.
//
// ReferenceList stored form: u16 count, then each entry's stored form.
// ReferenceListEntry: a reference's eight fields, then u16 0 (no target) or
// u16 1 and the TopicTarget: u16 kind, u16 1 named topic / 0 field page,
// u16 n + n bytes (the topic, or the instance path's text), and for a field
// page the field key's eight bytes. NamedReference: the entry, then u16 n +
// n bytes of name.
//
// Readers check every count and length against the bytes left: input that
// ends early gives 502 and keeps the entries read whole; a word that is
// neither 0 nor 1 where one of the two belongs gives 503.
#include <cstdint>

#include "document/InstancePath.h"
#include "foundation/ItemArray.h"
#include "foundation/NameKey.h"
#include "reference/ReferenceItem.h"

class FormDocument;
class FormInstance;

class ReferenceList : public ReferenceReceiver {
public:
  ReferenceList();
  ReferenceList(const ReferenceList&) = delete;
  ReferenceList& operator=(const ReferenceList&) = delete;
  ~ReferenceList() override;

  // 10250 for null; else the append's status (3 without memory). The list
  // owns the item from then on (also when the append failed: it is deleted).
  StatusCode Add(ReferenceItem* item) override;
  // Reads plain references and adds them.
  virtual StatusCode Read(ByteReader& in);
  virtual StatusCode Write(ByteWriter& out) const;

  uint16_t GetCount() const { return items_.Count(); }
  // Null with 25076 on an empty list, 10250 past the end.
  ReferenceItem* GetAt(StatusCode& status, uint16_t index) const;
  ReferenceItem* GetAtStatus(StatusCode& status, uint16_t index) const { return GetAt(status, index); }
  // The removed item (the caller owns it), or null.
  ReferenceItem* RemoveAt(uint16_t index);
  StatusCode InsertAt(uint16_t index, ReferenceItem* item);
  void DeleteAll();

protected:
  // Reads entries made by make until the count is reached or one fails.
  template <typename Make> StatusCode ReadEntries(ByteReader& in, Make make);

  ItemArray items_;
};

// Reads a whole stored list from bytes: 503 when bytes are left over.
StatusCode ReadListBytes(ReferenceList& list, const uint8_t* data, size_t size);

class TopicTargetBase : public RootObject {};

// A page of the reference tool window's text pane: a named topic, or the
// help page of one field of one form copy.
class TopicTarget : public TopicTargetBase {
public:
  TopicTarget() = default;
  // A topic text that is given and not empty makes a named topic; else the
  // instance path is built from the form copy and the key is copied.
  TopicTarget(StatusCode* status, int32_t kind, const char* topic, const FormInstance* instance,
              const NameKey& field);

  bool IsNamedTopic() const { return topic_.Length() != 0; }
  // The form copy of the document's active return the path names, or null.
  FormInstance* Resolve(FormDocument* document) const;

  StatusCode Read(ByteReader& in);
  StatusCode Write(ByteWriter& out) const;

  int32_t GetKind() const { return kind_; }
  const TextString& GetTopic() const { return topic_; }
  const InstancePath& GetPath() const { return path_; }
  const NameKey& GetField() const { return field_; }
  void SetPathText(const char* text) { path_.SetText(text); }

private:
  int32_t kind_ = 0;
  TextString topic_;
  InstancePath path_;
  NameKey field_;
};

class ReferenceListEntry : public ReferenceItem {
public:
  ReferenceListEntry() = default;
  explicit ReferenceListEntry(TopicTarget* target) : ReferenceItem(target) {}
  ReferenceListEntry(StatusCode* status, ReferenceProvider* provider) : ReferenceItem(status, provider) {}

  TopicTarget* GetTarget() const { return static_cast<TopicTarget*>(owned_); }
  StatusCode Read(ByteReader& in) override;
  StatusCode Write(ByteWriter& out) const override;
};

// The places visited, newest first, at most capacity of them.
class ReferenceHistory : public ReferenceList {
public:
  enum : uint32_t { kDefaultCapacity = 40 };
  explicit ReferenceHistory(uint32_t capacity = kDefaultCapacity) : capacity_(capacity) {}

  // Takes the reference (except with capacity 0, which leaves it to the
  // caller). The same item as the newest entry moves that entry to the new
  // position and offset; with updateOnly another item is dropped.
  StatusCode Add(ReferenceItem* reference, int updateOnly);
  StatusCode Add(ReferenceItem* reference) override { return Add(reference, 0); }
  // The newest reference, removed (the caller owns it), or null.
  ReferenceItem* Pop();
  uint32_t GetCapacity() const { return capacity_; }

private:
  uint32_t capacity_;
};

class NamedReference : public ReferenceListEntry {
public:
  NamedReference() = default;
  explicit NamedReference(TopicTarget* target) : ReferenceListEntry(target) {}
  // Filled from the provider; when that gave 0 the name is the title.
  NamedReference(StatusCode* status, ReferenceProvider* provider);

  StatusCode Read(ByteReader& in) override;
  StatusCode Write(ByteWriter& out) const override;

  TextString name;
};

// The references the preparer saved under a name.
class NamedReferenceList : public ReferenceList {
public:
  // Reads named references (3 when one cannot be made).
  StatusCode Read(ByteReader& in) override;
};

#pragma once
// Field references: messages attached to one field of one form instance (a
// code, the field position, a message type or a free text). The session
// keeps them all in one FieldRefQueue; the return-scope component
// FieldRefList (key 400) stores the references of its own return with the
// return and restores them on reading, linked by instance id.
//
// Items are pooled (48-byte blocks of one process-wide pool) and kept in
// the order they were added, unless Sort orders them by sequence. While an
// item exists its field is marked in its instance: reading marks, removing
// unmarks; AddItem leaves marking to its caller.
//
// Texts: a type-0 item carries a free text; another type reads message text
// 1950 + type from the session's message module (SetMessageModule), or text
// 1100 for a plain-text item (type 34 on a part-2 field or a form with flag
// 4). Described with location, an item reads
//   <qualified form name><kFieldRefLocationSeparator><field label> <text>.
// where the field label is FormInstance::GetFieldLabel.
//
// Binary form: u16 count, then per item u16 code, u32 instance id, u16 field,
// u16 sub-position, u16 type, u16 sequence, u16 text length n, n bytes.
// Text form: one decimal value a line (count; then per item code, instance
// id, field, sub-position, "type sequence", and for type 0 the text).
// Both forms hold only the references of the component's return. A return
// whose RefusesFieldRefs answers true reads none.
#include <cstdint>
#include <string>
#include <vector>

#include "document/DocumentComponent.h"
#include "foundation/BlockPool.h"
#include "foundation/IteratorBase.h"
#include "foundation/MemoryBlock.h"
#include "foundation/PtrArray.h"
#include "foundation/TextString.h"

class ItemArray;
class MessageModule;

enum : StatusCode { kStatusNoFieldRefReturn = 118, kStatusNoFieldRefItem = 1009 };
enum : uint16_t {
  kFieldRefTextLimit = 1024,
  kFieldRefBlockSize = 48,
  kFieldRefPlainType = 34,        // a type that may read the plain text
  kFieldRefPlainTextId = 1100,    // the message text of a plain-text item
  kFieldRefTypeTextBase = 1950,   // message text of type t: 1950 + t
};

extern const char* const kFieldRefLocationSeparator;  // between form name and field label

class FormDocument;

// A reference handed out: the field and, for a free-text item, its text.
struct FieldRefText {
  FormInstance* instance = nullptr;
  uint16_t field = 0;
  uint16_t sub = 0;
  TextString text;
  void Clear() { text.Clear(); }
};

class FieldRefItem : public PooledObject {
public:
  // Every number 0, no instance, no text.
  FieldRefItem();
  ~FieldRefItem() override;
  // A new item from the process-wide pool; null when it has no block.
  static FieldRefItem* Make();
  static BlockPool& ItemPool();
  // Items alive. The pool is torn down at exit only when none is left, so a
  // queue destroyed after it can still give its items back.
  static uint32_t LiveCount();

  uint16_t GetCode() const { return code_; }
  void SetCode(uint16_t code) { code_ = code; }
  FormInstance* GetInstance() const { return instance_; }
  // Sets the instance and copies its instance id.
  void Attach(FormInstance* instance);
  uint32_t GetInstanceId() const { return instanceId_; }
  void SetInstanceId(uint32_t id) { instanceId_ = id; }
  uint16_t GetField() const { return field_; }
  void SetField(uint16_t field) { field_ = field; }
  uint16_t GetSub() const { return sub_; }
  void SetSub(uint16_t sub) { sub_ = sub; }
  uint16_t GetType() const { return type_; }
  void SetType(uint16_t type) { type_ = type; }
  uint16_t GetSequence() const { return sequence_; }
  void SetSequence(uint16_t sequence) { sequence_ = sequence; }

  // The free text, stored with its terminator; 3 without memory.
  StatusCode SetText(const char* text, size_t length);
  StatusCode SetText(const char* text);
  // Characters of the free text (0 without one).
  size_t TextLength() const;
  std::string Text() const;
  StatusCode CopyText(TextString& out) const;

  // Code, instance id, field, sub-position, type and sequence; the text
  // only when the type is 0.
  StatusCode Set(uint16_t code, uint32_t instanceId, uint16_t field, uint16_t sub, uint16_t type,
                 uint16_t sequence, const char* text, size_t length);
  // Instance, field, sub-position and, for type 0, the free text.
  StatusCode CopyTo(FieldRefText& out) const;

private:
  uint16_t code_ = 0;
  FormInstance* instance_ = nullptr;
  uint32_t instanceId_ = 0;
  uint16_t field_ = 0;
  uint16_t sub_ = 0;
  uint16_t type_ = 0;
  mutable MemoryBlock text_;
  uint16_t sequence_ = 0;
};

// The key of MatchReturnAndType.
struct FieldRefMatchKey {
  const FormDocument* document;
  uint16_t type;
};

class FieldRefQueue : public RootObject {
public:
  explicit FieldRefQueue(uint16_t describeWithLocation = 0);
  FieldRefQueue(const FieldRefQueue&) = delete;
  FieldRefQueue& operator=(const FieldRefQueue&) = delete;
  // Deletes every item.
  ~FieldRefQueue() override;

  // Makes the item, appends it last, describes it (with the queue's
  // location flag) and, when that succeeds, announces it: the answer is
  // Announce's status, else the failure (3 without a pool block or a text).
  // An item that could be described stays in the queue whatever Announce says.
  StatusCode AddItem(uint16_t code, FormInstance* instance, uint16_t field, uint16_t sub, uint16_t type);
  StatusCode AddTextItem(uint16_t code, FormInstance* instance, uint16_t field, uint16_t sub, const char* text);
  // Each matching item unmarks its field and is deleted.
  void RemoveForInstance(const FormInstance* instance);
  void RemoveForField(const FormInstance* instance, uint16_t field, uint16_t sub);
  void RemoveForCode(uint16_t code, const FormInstance* instance);
  // Orders the items by sequence (ascending).
  StatusCode Sort();
  static int16_t CompareSequence(const void* item, const void* key, uint32_t userData);

  // Items whose instance belongs to the return, in queue order.
  std::vector<const FieldRefItem*> ItemsOf(const FormDocument* document) const;
  // Adds the filter return's items to the array in order; the first failing Add ends it.
  StatusCode CollectForReturn(ItemArray& out) const;
  bool HasItemAt(const FormInstance* instance, uint16_t field, uint16_t sub) const;

  // The return filter: while set, Count, At, DescribeAt and GetItemAt see
  // only the items of that return.
  void SetReturnFilter(const FormDocument* document) { filter_ = document; }
  const FormDocument* GetReturnFilter() const { return filter_; }
  size_t Count() const;
  // The index-th item the filter lets through; null past the end.
  const FieldRefItem* ItemAt(size_t index) const;
  const FieldRefItem& At(size_t index) const { return *ItemAt(index); }
  // Every item, the filter not applied.
  uint16_t TotalCount() const { return items_.Count(); }

  void SetDescribeWithLocation(uint16_t on) { withLocation_ = on; }
  uint16_t GetDescribeWithLocation() const { return withLocation_; }

  // The item's own text: its free text, or the message text of its type;
  // 3 when no text comes back.
  StatusCode GetItemText(const FieldRefItem* item, TextString& out) const;
  bool IsPlainTextItem(const FieldRefItem* item) const;
  // The item text, with the form and field in front when asked and the
  // item is not plain text; 118 for a null item.
  StatusCode Describe(const FieldRefItem* item, TextString& out, uint16_t withLocation) const;
  StatusCode DescribeAt(TextString& out, size_t index, uint16_t withLocation) const;
  // 1009 when there is no item at the index.
  StatusCode GetItemAt(size_t index, FieldRefText& out) const;
  // The n-th item (from 0) the filter accepts, or null.
  const FieldRefItem* FindNthMatch(uint16_t n, ItemCallback filter, uint32_t data) const;
  // Filter of FindNthMatch: data is a FieldRefMatchKey*; accepts an item of
  // the key's return and type.
  static int16_t MatchReturnAndType(void* item, uint32_t data);

  // Appends a read item (the queue takes it), marking its field; 3 when
  // the array cannot grow (the item is then deleted).
  StatusCode Append(FieldRefItem* item);

  // Passes (instance, field, sub, reason, flags) to the form work routine
  // (Recheck), with a null return inserted as the second value; answers its
  // status.
  virtual StatusCode Forward(FormInstance* instance, uint16_t field, uint16_t sub, uint16_t reason,
                             uint16_t flags) {
    return Recheck(instance, nullptr, field, sub, reason, flags);
  }

  // The session's queue that FieldRefList components store (null: none).
  static FieldRefQueue* Session();
  static void SetSession(FieldRefQueue* queue);
  // The session's message module the item texts come from (null: none).
  static const MessageModule* GetMessageModule();
  static void SetMessageModule(const MessageModule* module);

protected:
  // Marks or unmarks the field of an item in its instance.
  virtual void MarkField(FormInstance* instance, uint16_t field, uint16_t sub, bool on);
  // The sequence number of an instance's form: its descriptor number 9 (0
  // for forms not from a form library).
  virtual uint16_t SequenceOf(const FormInstance* instance) const;
  // Told of every item added (not of items read); the base answers 0.
  virtual StatusCode Announce(const FieldRefItem&) { return kStatusOk; }
  // The form work routine Forward calls; the base answers 0.
  virtual StatusCode Recheck(FormInstance*, FormDocument*, uint16_t, uint16_t, uint16_t, uint16_t) {
    return kStatusOk;
  }

private:
  FieldRefItem* ItemPtr(uint16_t i) const { return static_cast<FieldRefItem*>(items_.At(i)); }
  bool Passes(const FieldRefItem* item) const;
  StatusCode Enqueue(FieldRefItem* item);
  FieldRefItem* NewItem(uint16_t code, FormInstance* instance, uint16_t field, uint16_t sub);
  // Appends the item, describes it, then announces it.
  StatusCode EnqueueAndAnnounce(FieldRefItem* item);
  template <class Match>
  void RemoveIf(Match match);

  mutable PtrArray items_;
  uint16_t withLocation_;
  const FormDocument* filter_ = nullptr;
};

class FieldRefList : public DocumentComponent {
public:
  enum : uint16_t { kKey = 400 };
  FieldRefList() = default;
  FieldRefList(StatusCode* status, FormDocument* document) { AttachToDocument(status, document); }

  StatusCode Write(ByteWriter& out) const override;
  StatusCode Read(ByteReader& in, int& keep) override;
  // The text form (lines ended by a line feed).
  StatusCode WriteText(std::string& out) const;
  StatusCode ReadText(const char* text, size_t size);
  const ComponentClassInfo* GetClassInfo() const override;
  static ComponentClassInfo classInfo;

private:
  // Looks the item's instance up in the return; attaches and appends it, or
  // deletes it when the return does not have the instance.
  StatusCode Adopt(FieldRefQueue* queue, FieldRefItem* item) const;
};

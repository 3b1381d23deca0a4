#pragma once
// Field references: messages attached to one field of one form instance (a
// code, the field position, a message type or a free text). The session
// keeps them all in one FieldRefQueue; the return-scope component
// FieldRefList (key 400) stores the references of its own return with the
// return and restores them on reading, linked by instance id.
//
// Binary form: u16 count, then per item u16 code, u32 instance id, u16 field,
// u16 sub-position, u16 type, u16 sequence, u16 text length n, n bytes.
// Text form: one decimal value a line (count; then per item code, instance
// id, field, sub-position, "type sequence", and for type 0 the text).
// Both forms hold only the references of the component's return.
#include <cstdint>
#include <string>
#include <vector>

#include "document/DocumentComponent.h"
#include "foundation/TextString.h"

enum : StatusCode { kStatusNoFieldRefReturn = 118, kStatusNoFieldRefItem = 1009 };
enum : uint16_t { kFieldRefTextLimit = 1024 };

struct FieldRefItem {
  uint16_t code = 0;
  FormInstance* instance = nullptr;
  uint32_t instanceId = 0;
  uint16_t field = 0;
  uint16_t sub = 0;
  uint16_t type = 0;
  std::string text;  // type 0 only
  uint16_t sequence = 0;
};

class FieldRefQueue {
public:
  virtual ~FieldRefQueue() = default;
  StatusCode AddItem(uint16_t code, FormInstance* instance, uint16_t field, uint16_t sub, uint16_t type);
  StatusCode AddTextItem(uint16_t code, FormInstance* instance, uint16_t field, uint16_t sub, const char* text);
  void RemoveForInstance(const FormInstance* instance);
  void RemoveForField(const FormInstance* instance, uint16_t field, uint16_t sub);
  void RemoveForCode(uint16_t code, const FormInstance* instance);
  // Items whose instance belongs to the return, in queue order.
  std::vector<const FieldRefItem*> ItemsOf(const FormDocument* document) const;
  bool HasItemAt(const FormInstance* instance, uint16_t field, uint16_t sub) const;
  size_t Count() const { return items_.size(); }
  const FieldRefItem& At(size_t i) const { return items_[i]; }
  // Appends a read item, marking its field.
  void Append(FieldRefItem item);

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

protected:
  // Marks or unmarks the field of an item in its instance; the sequence
  // number of an instance's form. The base does nothing and answers 0.
  virtual void MarkField(FormInstance*, uint16_t, uint16_t, bool) {}
  virtual uint16_t SequenceOf(const FormInstance*) const { return 0; }
  // Told of every item added (not of items read); the base answers 0.
  virtual StatusCode Announce(const FieldRefItem&) { return kStatusOk; }
  // The form work routine Forward calls; the base answers 0.
  virtual StatusCode Recheck(FormInstance*, FormDocument*, uint16_t, uint16_t, uint16_t, uint16_t) {
    return kStatusOk;
  }

private:
  template <class Match>
  void RemoveIf(Match match);
  std::vector<FieldRefItem> items_;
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
  // Looks the item's instance up in the return; attaches and appends it.
  void Adopt(FieldRefQueue& queue, FieldRefItem& item) const;
};

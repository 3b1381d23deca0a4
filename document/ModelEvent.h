#pragma once
// Document-model events and the dispatcher that delivers them.
//
// Codes and their classes:
//   set events      11                 source: the set
//   file events     16 handle made, 17 handle closing, 18 after commit,
//                   19 after revert, 20 before a return is read,
//                   21 after a return was read           source: the file
//   return events   32 made, 33 closing, 34, 35          source: the return
//   instance events 48 instance event, 49 detached       source: the instance
//   form events     81, 83 (source: the return), 82, 84 (source: the instance)
// Closing-bound codes (a file- or return-level registration also registers
// the level's closing event, 17 or 33): 18-21, 34, 35 and 81-84.
// Upward codes (a return- or file-level registration is also made one level
// up unless it is there): 48 and 49.
//
// Delivery rule of the EventDispatcher: a registration (code, source,
// listener) matches an event of that code when its source is the event's
// source or it has none. Each listener with a matching registration is called
// once, in the order of its oldest matching registration. Registering the
// same triple again only counts it (a removal uncounts it). A listener whose
// last matching registration goes while the event is delivered is not called
// for it any more. Every listener is called; the first non-zero answer is the
// post's status.
#include <cstdint>
#include <vector>

#include "foundation/NameKey.h"
#include "foundation/RootObject.h"

class DocumentSet;
class DocumentFile;
class FormDocument;
class FormInstance;

enum : uint16_t {
  kEventSet = 11,
  kEventFileMade = 16,
  kEventFileClosing = 17,
  kEventAfterCommit = 18,
  kEventAfterRevert = 19,
  kEventBeforeReturnRead = 20,
  kEventAfterReturnRead = 21,
  kEventReturnMade = 32,
  kEventReturnClosing = 33,
  kEventReturn34 = 34,
  kEventReturn35 = 35,
  kEventInstance = 48,
  kEventInstanceDetached = 49,
  kEventForm81 = 81,
  kEventForm82 = 82,
  kEventForm83 = 83,
  kEventForm84 = 84,
};

enum class EventClass : uint8_t { None, Set, File, Return, Instance, Form };
EventClass ClassOfEvent(uint16_t code);
bool IsClosingBound(uint16_t code);
bool IsUpward(uint16_t code);

struct EventFieldPosition {
  uint16_t field = 0, sub = 0;
};

struct EventRecord {
  DocumentSet* set = nullptr;
  DocumentFile* file = nullptr;
  FormDocument* document = nullptr;
  FormInstance* instance = nullptr;
  EventFieldPosition position;
  uint32_t value = 0;
};

class ModelEvent {
public:
  ModelEvent(uint16_t code, const EventRecord& record) : code_(code), record_(record) {}
  virtual ~ModelEvent() = default;
  uint16_t Code() const { return code_; }
  virtual const EventRecord& Record() const { return record_; }
  // Form events 82 and 84 keep a copy of the target's form name.
  const NameKey& FormName() const { return formName_; }
  void SetFormName(const NameKey& key) { formName_ = key; }

private:
  uint16_t code_;
  EventRecord record_;
  NameKey formName_;
};

// The argument of every post: a target object or null, and a value the
// listeners receive.
struct EventContext {
  void* target = nullptr;
  uint32_t value = 0;
  static const EventContext& Empty();
};

class ModelListener {
public:
  virtual ~ModelListener() = default;
  virtual StatusCode OnModelEvent(const ModelEvent& event, const void* source, uint32_t value) = 0;
};

class EventDispatcher {
public:
  StatusCode Add(uint16_t code, const void* source, ModelListener* listener);
  // 0 also when there was no such registration.
  StatusCode Remove(uint16_t code, const void* source, ModelListener* listener);
  bool Has(uint16_t code, const void* source, ModelListener* listener) const;
  // Removes every registration of the listener.
  StatusCode Drop(ModelListener* listener);
  // Removes every registration whose source is the object (a file or return going away).
  void DropSource(const void* source);
  StatusCode Dispatch(const ModelEvent& event, const void* source, uint32_t value);
  size_t Count() const { return regs_.size(); }

private:
  struct Registration {
    uint16_t code;
    const void* source;
    ModelListener* listener;
    uint32_t count;
    uint32_t serial;
  };
  int32_t IndexOf(uint16_t code, const void* source, ModelListener* listener) const;
  std::vector<Registration> regs_;
  uint32_t nextSerial_ = 1;
};

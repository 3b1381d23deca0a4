#pragma once
// The narrow view of a document set that the form engine works through. The
// document model implements it over its returns and form instances; tests
// implement it over plain tables. Instance ids are small dense numbers that
// stay fixed while the instance is attached.
#include <cstddef>
#include <cstdint>
#include <string>

using InstanceId = uint32_t;
using ReturnId = uint32_t;
constexpr InstanceId kNoInstance = 0xFFFFFFFFu;

// State bits of a stored value, as the value store keeps them (document/
// ValueStore.h has the same values under its own names; an adapter passes
// them through unchanged).
enum : uint16_t {
  kHostSet = 0x01,         // holds a value
  kHostEntered = 0x02,     // typed by the user; on a calculated field: the override
  kHostTransferred = 0x04, // carried from another return or imported
  kHostLocked = 0x08,      // the engine never writes it
  kHostCalculated = 0x10,  // stored by the engine
  kHostOverrideSwitch = 0x20,  // the user turned the override switch on
};
// The flag word a value carried through a field link keeps beside its state
// (the word an imported value has; fields that show it refuse typing over it).
constexpr uint16_t kHostLinkFlagWord = 0x80;

// Where a store came from; the engine ignores its own stores.
enum class HostOrigin : uint8_t { User, Transfer, Import, Engine, Clear };

struct HostValue {
  int64_t units = 0;   // at the field's scale
  uint16_t state = 0;  // kState* bits; units are meaningful with kHostSet
  bool IsSet() const { return (state & kHostSet) != 0; }
};

// A run of instances the host owns; valid until the host's next change.
struct InstanceSpan {
  const InstanceId* ids = nullptr;
  size_t count = 0;
};

class EngineHost {
public:
  virtual ~EngineHost() = default;

  // One past the largest instance id in use.
  virtual InstanceId IdLimit() const = 0;
  // The library form index of an attached instance; 0xFFFF when its form has
  // no calculations (or the id is not attached).
  virtual uint16_t FormOf(InstanceId) const = 0;
  virtual ReturnId ReturnOf(InstanceId) const = 0;
  // The parent instance, or kNoInstance; for a statement, the field of the
  // parent it is attached to (0 otherwise).
  virtual InstanceId ParentOf(InstanceId) const = 0;
  virtual uint16_t AttachedField(InstanceId) const = 0;
  // Every attached instance of a form in a return, in copy order.
  virtual InstanceSpan InstancesOf(ReturnId, uint16_t form) const = 0;
  // The children of an instance, in copy order (statements included).
  virtual InstanceSpan ChildrenOf(InstanceId) const = 0;
  // The return's main form instance, or kNoInstance.
  virtual InstanceId MainOf(ReturnId) const = 0;
  // Every return loaded.
  virtual InstanceSpan Returns() const = 0;

  // Reads (field, sub) without allocating; false when the slot does not exist.
  virtual bool Read(InstanceId, uint16_t field, uint16_t sub, HostValue* out) const = 0;
  // Stores the engine's result with state kHostSet|kHostCalculated (or clears
  // it when `value` is not set). It must not call the engine back.
  virtual void StoreCalculated(InstanceId, uint16_t field, uint16_t sub, const HostValue& value) = 0;
  // The calculation's value beside a user's override of the field (state
  // kHostEntered), for a host that keeps it to show or restore; it must not
  // replace the override nor call the engine back.
  virtual void KeepCalculated(InstanceId, uint16_t /*field*/, uint16_t /*sub*/, const HostValue& /*value*/) {}
  // Stores a value carried through a field link from the linked return:
  // origin Transfer, state kHostSet|kHostTransferred with the value's flag
  // word kHostLinkFlagWord (or cleared when `value` is not set). It must not
  // call the engine back. A host that keeps no flag word stores it as
  // calculated.
  virtual void StoreLinked(InstanceId id, uint16_t field, uint16_t sub, const HostValue& value) {
    StoreCalculated(id, field, sub, value);
  }

  // What the lists and reports show; the defaults leave the engine to fall
  // back on the library's form names and the rules' labels.
  // The return's identification ("Acme Tools Inc. 12-3456789"), or empty.
  virtual std::string ReturnTitle(ReturnId) const { return std::string(); }
  // The instance's form title as a preparer reads it ("Form 1125-A"), or empty.
  virtual std::string FormTitle(InstanceId) const { return std::string(); }
  // A field's line label ("Line 1a"), or empty.
  virtual std::string FieldLabel(InstanceId, uint16_t /*field*/) const { return std::string(); }

  // Returns of a document file: the library a return belongs to, the return
  // an attached return hangs below (kNoInstance for none), and the return the
  // user works in (kNoInstance for none).
  virtual std::string LibraryName(ReturnId) const { return std::string(); }
  virtual ReturnId ParentReturn(ReturnId) const { return kNoInstance; }
  virtual ReturnId ActiveReturn() const { return kNoInstance; }
  // The return whose fields the field links of a return's forms read: the
  // return a linked return belongs to, kNoInstance for none. The default takes
  // the return it hangs below.
  virtual ReturnId LinkedReturn(ReturnId linking) const { return ParentReturn(linking); }
  // Copy 0 of the form of that name in a return, found by name (a return of
  // another library than the loaded calculations' has no form indexes);
  // kNoInstance for none.
  virtual InstanceId FirstOfForm(ReturnId, const std::string& /*form*/) const { return kNoInstance; }
  // Carries the value of a named field of copy 0 of a named form of return
  // `from` into (to, toField) with origin Carry (state kHostSet |
  // kHostTransferred under the carried mark, not an import's; cleared when
  // the source is blank), converting as the
  // two fields' types require, and tells the engine as a user store would.
  // Answers 1 when the target changed, 0 when it already held the value or
  // the source return has no such form copy or field, and -1 when the source
  // return cannot be read.
  virtual int TransferValue(ReturnId /*from*/, const std::string& /*form*/, const std::string& /*field*/,
                            InstanceId /*to*/, uint16_t /*toField*/) {
    return -1;
  }
  // TransferValue with the source return read through another host (a
  // return of another document file). The same store and answers; -1 also
  // for a source host this host cannot read.
  virtual int CarryValue(const EngineHost& /*source*/, ReturnId /*from*/, const std::string& /*form*/,
                         const std::string& /*field*/, InstanceId /*to*/, uint16_t /*toField*/) {
    return -1;
  }
};

#pragma once
// The resource set that defines one kind of return: it owns its member forms
// (sorted by name, carved from its member pool) and finds them by name. Its
// type-1400 string table ties it to another library: row 0 names the base
// library of a derived library (flag 0x800), row 1 the linked library of any
// other, whose forms carry field links into this library's forms.
#include <cstdint>

#include "foundation/BlockPool.h"
#include "foundation/PtrArray.h"
#include "resources/FormDefinition.h"
#include "resources/TypedResource.h"

class ResourceRoot;

// Descriptor field 7 of a library.
constexpr const char* kFormLibraryTypeText = "FORMLIB";
constexpr uint16_t kTypeLibraryLinks = 1400;
constexpr uint32_t kFlagDerivedLibrary = 0x800;

class FormLibrary : public ResourceSet {
public:
  // Block size of the member pool.
  static constexpr uint16_t kMemberBlockSize = static_cast<uint16_t>(sizeof(FormDefinition));

  FormLibrary(StatusCode* status, ResourceRoot* root);
  // Ids 18500-18999: name field 0, number field 1; else name field 1, number
  // field 3. 208 (name emptied) for number 0 unless the id is in 11000-11999.
  FormLibrary(StatusCode* status, ResourceRoot* root, MemoryBlock& descriptor,
              uint16_t descriptorId);
  // Deletes every member, last first.
  ~FormLibrary() override;

  // At most 2 fields: the source is appended. Else field 7 must be the
  // library type text (215); flags = field 2; the source goes first.
  StatusCode Load(MemoryBlock& descriptor, ResourceSourceRef* source, uint16_t descriptorId);

  StatusCode AddMember(FormDefinition* form);
  PtrArray& GetMemberList() { return members_; }
  FormDefinition* FindForm(const NameKey& name) const;
  FormDefinition* FindForm(const char* name) const { return FindForm(NameKey(name)); }
  ResourceRoot* GetRoot() const { return root_; }
  BlockPool& MemberPool() { return memberPool_; }
  void TrimAll();

  // 222 with flag 0x800; else row 1 of the 1400 table (223), found in the root (224).
  StatusCode GetLinkedLibrary(FormLibrary** out);
  int HasLinkedLibrary();
  // 221 without flag 0x800; else row 0 (223), found in the root (225).
  StatusCode GetBaseLibrary(FormLibrary** out);
  // The library, form and field that hold the value of (form, field): the
  // same for a library without flag 0x800, else through the form's type-1500
  // links into the base library. 501 for an unknown form, 213 for an unknown field.
  StatusCode ResolveFieldLink(FormLibrary** library, NameKey& formOut, NameKey& fieldOut,
                              const NameKey& form, const NameKey& field);

private:
  StatusCode LinkRow(uint16_t row, FormLibrary** out, StatusCode notFound);

  PtrArray members_;
  BlockPool memberPool_;
  ResourceRoot* root_;
};

// Sets ordered by descriptor text 3; 1 when either is null.
int16_t CompareByDescriptorText3(const void* a, const void* b, uint32_t userData);

// Rows 0-12 of type 4150: 8-character form names.
class StringTable4150 : public StringTableResource {
public:
  explicit StringTable4150(ResourceSet* set) : StringTableResource(set, 4150) {}
  StatusCode GetRow(uint16_t row, NameKey& out) { return GetNameRow(row, out); }
  StatusCode GetEntry0(NameKey& out) { return GetRow(0, out); }
};

// Rows 6-9 of type 4100: 8-character names.
class StringTable4100 : public StringTableResource {
public:
  explicit StringTable4100(ResourceSet* set) : StringTableResource(set, 4100) {}
  StatusCode GetRow(uint16_t row, NameKey& out) { return GetNameRow(row, out); }
};

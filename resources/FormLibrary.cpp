/*
 * Builds a library of forms from its descriptor, keeps the forms ordered by name and follows the
 * ties between libraries. The constructor takes name and number from the descriptor; Load then
 * checks the type text, sets the flags and attaches the source. Flag 0x800 decides how a field is
 * resolved: a derived library goes through its form's links to a field in the base library, while
 * any other library answers with the names it was given. Both library lookups share LinkRow, which
 * asks the root by name, so the other library is found only once the root holds it.
 */
#include "resources/FormLibrary.h"

#include <cstdlib>
#include <cstring>

#include "foundation/MemoryBlock.h"
#include "resources/FormRecords.h"
#include "resources/ResourceRoot.h"
#include "resources/ResourceStatus.h"

FormLibrary::FormLibrary(StatusCode* status, ResourceRoot* root)
    : members_(5, 5, &CompareSetNames, 0), memberPool_(kMemberBlockSize), root_(root) {
  // A status that has already failed stops construction here, so the caller must test it before
  // using the object.
  if (*status != kStatusOk) return;
  SetName("");
  members_.Sort();
}

FormLibrary::FormLibrary(StatusCode* status, ResourceRoot* root, MemoryBlock& descriptor,
                         uint16_t descriptorId)
    : members_(5, 5, &CompareSetNames, 0), memberPool_(kMemberBlockSize), root_(root) {
  if (*status != kStatusOk) return;
  members_.Sort();
  bool second = descriptorId >= 18500 && descriptorId <= 18999;
  // Set before the number check below, which lets a zero number through for these ids.
  prefixedRecords_ = (descriptorId >= 11000 && descriptorId <= 11999) ? 1 : 0;
  TextString name, number;
  StatusCode s = ReadDescriptorField(descriptor, descriptorId, second ? 0 : 1, name);
  if (s == kStatusOk) s = ReadDescriptorField(descriptor, descriptorId, second ? 1 : 3, number);
  if (s != kStatusOk) {
    *status = s;
    return;
  }
  SetName(name.Text());
  number_ = number.ToUShort();
  if (number_ == 0 && !prefixedRecords_) {
    SetName("");
    *status = kStatusResNoNumber;
  }
}

// The members must go in the destructor body: memberPool_ is declared after members_ and so is
// destroyed before it, and the forms live in that pool.
FormLibrary::~FormLibrary() { members_.DeleteAll(); }

StatusCode FormLibrary::Load(MemoryBlock& descriptor, ResourceSourceRef* source,
                             uint16_t descriptorId) {
  uint16_t count = 0;
  StatusCode s = CountDescriptorFields(descriptor, descriptorId, &count);
  if (s != kStatusOk) return s;
  if (count <= 2) return AddSource(source);
  TextString text;
  s = ReadDescriptorField(descriptor, descriptorId, 7, text);
  if (s != kStatusOk || !text.Equals(kFormLibraryTypeText)) return kStatusResWrongType;
  // Nothing in the set has changed up to this point, so a descriptor with the wrong type text
  // leaves it as it was.
  SetDescriptorId(descriptorId);
  TextString flags;
  ReadDescriptorField(descriptor, descriptorId, 2, flags);
  // Base 0 lets the text choose its own radix: "0x800" gives 2048, "2048" gives the same, and a
  // leading 0 means octal.
  flags_ = static_cast<uint32_t>(std::strtoul(flags.Text(), nullptr, 0));
  return AddSourceFirst(source);
}

// Once added, the form belongs to the library, whose destructor deletes it.
StatusCode FormLibrary::AddMember(FormDefinition* form) {
  return members_.AddSorted(static_cast<RootObject*>(form));
}

// Searches with a bare key instead of a set, so CompareSetNameToKey has to order names just as
// CompareSetNames does. The result is still owned by the library.
FormDefinition* FormLibrary::FindForm(const NameKey& name) const {
  return static_cast<FormDefinition*>(members_.FindWith(&name, &CompareSetNameToKey));
}

void FormLibrary::TrimAll() {
  for (uint16_t i = 0; i < members_.Count(); ++i)
    static_cast<FormDefinition*>(members_.At(i))->Trim();
  Trim();
}

StatusCode FormLibrary::LinkRow(uint16_t row, FormLibrary** out, StatusCode notFound) {
  StringTableResource links(this, kTypeLibraryLinks);
  StatusCode s = links.Open();
  if (s != kStatusOk) return s;
  TextString name;
  s = row < links.GetRowCount() ? links.GetString(row, name) : StatusCode(kStatusResNoLinkRow);
  // A short table and a failed read both end as the same missing-row status.
  if (s != kStatusOk) s = kStatusResNoLinkRow;
  links.Close();
  if (s != kStatusOk) return s;
  // Without a root the lookup counts as not found, and the caller's own status code tells which of
  // the two libraries was missing.
  ResourceSet* set = root_ ? root_->FindSet(name) : nullptr;
  *out = static_cast<FormLibrary*>(set);
  return set ? StatusCode(kStatusOk) : notFound;
}

StatusCode FormLibrary::GetLinkedLibrary(FormLibrary** out) {
  *out = nullptr;
  if (TestFlag0800()) return kStatusResDerived;
  return LinkRow(1, out, kStatusResNoLinked);
}

int FormLibrary::HasLinkedLibrary() {
  if (TestFlag0800()) return 0;
  FormLibrary* linked = nullptr;
  return GetLinkedLibrary(&linked) == kStatusOk && linked;
}

StatusCode FormLibrary::GetBaseLibrary(FormLibrary** out) {
  *out = nullptr;
  if (!TestFlag0800()) return kStatusResNotDerived;
  return LinkRow(0, out, kStatusResNoBase);
}

// Follows one link only. For example, if the field is number 12 and its link entry gives form
// index 2 and target field 30, the result is form 2 of the link list and the name of field 30 in
// the base library's form of that name. The library pointer stays null on failure, though formOut
// may already be changed.
StatusCode FormLibrary::ResolveFieldLink(FormLibrary** library, NameKey& formOut,
                                         NameKey& fieldOut, const NameKey& form,
                                         const NameKey& field) {
  if (!TestFlag0800()) {
    *library = this;
    formOut = form;
    fieldOut = field;
    return kStatusOk;
  }
  *library = nullptr;
  FormDefinition* linking = FindForm(form);
  if (!linking) return kStatusResNoForm;
  StatusCode s = linking->LockTables(0);
  if (s != kStatusOk) return s;
  uint16_t number = linking->FindField(field);
  if (number == 0) {
    linking->UnlockTables();
    return kStatusResNoField;
  }
  FieldLinkResource links(linking);
  s = links.Open();
  bool opened = s == kStatusOk;
  uint16_t target = 0;
  if (opened) {
    FieldLinkEntry link;
    LinkFormEntry entry;
    s = links.GetFieldLink(number, link, entry);
    // GetFieldLink succeeds for an unlinked field without filling the form entry, so that case has
    // to be caught before the entry's name is used.
    if (s == kStatusOk && link.FormIndex() == FieldLinkEntry::kNotLinked) s = kStatusResNoForm;
    if (s == kStatusOk) {
      formOut = entry.Name();
      target = link.TargetField();
    }
  }
  FormLibrary* base = nullptr;
  if (s == kStatusOk) s = GetBaseLibrary(&base);
  FormDefinition* targetForm = nullptr;
  if (s == kStatusOk) {
    targetForm = base->FindForm(formOut);
    if (!targetForm) s = kStatusResNoForm;
  }
  if (s == kStatusOk) {
    s = targetForm->LockTables(0);
    if (s == kStatusOk) {
      const uint8_t* entry = targetForm->GetFieldEntry(target);
      if (entry) {
        // The stored name is 8 bytes with no room for a terminator. It is copied out here because
        // the entry belongs to the locked table.
        char text[9];
        std::memcpy(text, entry, 8);
        text[8] = 0;
        fieldOut.Set(text);
        *library = base;
      } else {
        s = kStatusResNoField;
      }
      targetForm->UnlockTables();
    }
  }
  // From here on the releases run on success and failure alike, in reverse order of acquisition.
  if (opened) links.Close();
  linking->UnlockTables();
  return s;
}

int16_t CompareByDescriptorText3(const void* a, const void* b, uint32_t) {
  if (!a || !b) return 1;
  TextString ta, tb;
  const_cast<ResourceSet*>(static_cast<const ResourceSet*>(a))->GetDescriptorText3(ta);
  const_cast<ResourceSet*>(static_cast<const ResourceSet*>(b))->GetDescriptorText3(tb);
  return ta.Compare(&tb);
}


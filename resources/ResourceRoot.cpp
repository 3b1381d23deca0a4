/*
 * Builds the libraries and forms from a list of resource files and derives one stamp from their
 * contents. Load takes the source names in order and, for each file, records a SourceFileStamp,
 * hashes the file and lets LoadFile turn its catalogue into sets. The sets refer to their file
 * through the path inside that stamp, so the stamps have to outlive the sets. Catalogue and
 * descriptor reads go through the one shared module. RebuildIndexCaches works on the sets that
 * Load has left behind.
 */
#include "resources/ResourceRoot.h"

#include <cstring>

#include "foundation/MemoryBlock.h"
#include "foundation/StdioFile.h"
#include "resources/FormLibrary.h"
#include "resources/IndexCache.h"
#include "resources/RecordParser.h"
#include "resources/ResourceSet.h"
#include "resources/ResourceStatus.h"

namespace {
BlockPool& LibraryPool() {
  static BlockPool pool(static_cast<uint16_t>(sizeof(FormLibrary)));
  return pool;
}

constexpr uint32_t kFnvBasis = 2166136261u;
constexpr uint32_t kFnvPrime = 16777619u;

// FNV-1a: each byte is xored in before the multiplication, which wraps modulo 2^32. Passing the
// previous result as hash continues one stream over several buffers.
uint32_t Fnv(uint32_t hash, const uint8_t* p, uint32_t n) {
  for (uint32_t i = 0; i < n; ++i) hash = (hash ^ p[i]) * kFnvPrime;
  return hash;
}

struct OwnerSlot {
  uint16_t subId;
  FormLibrary* library;
};
}  // namespace

int16_t SourceFileStamp::Compare(const RootObject* other) const {
  auto o = dynamic_cast<const SourceFileStamp*>(other);
  if (!o) return 1;
  return path.Compare(&o->path);
}

int16_t SourceFileStamp::CompareStamps(const void* a, const void* b, uint32_t) {
  if (!a || !b) return 1;
  return static_cast<const SourceFileStamp*>(a)->Compare(static_cast<const SourceFileStamp*>(b));
}

// status is both input and output: a failure already in it skips the setup. folder_ is set only
// after SetSources has accepted the list.
ResourceRoot::ResourceRoot(StatusCode* status, const TextString& name,
                           const ItemArray& sourceNames, const FilePath& folder, uint16_t flags)
    : sourceNames_(true, 1, 1), sets_(1, 1, nullptr, 0),
      fileStamps_(true, 10, 10, &SourceFileStamp::CompareStamps, 0) {
  fileStamps_.Sort();
  if (*status != kStatusOk) return;
  *status = SetSources(name, sourceNames, flags);
  if (*status == kStatusOk) folder_ = folder;
}

ResourceRoot::~ResourceRoot() {
  Clear();
  SharedResourceModule().Close();
  MessageModule::CloseUnusedFiles();
}

// Sets go before file stamps, because the source references made by LoadFile point to paths held
// in the stamps.
void ResourceRoot::Clear() {
  sourceNames_.RemoveAll();
  for (int i = sets_.Count() - 1; i >= 0; --i) {
    RootObject* set = static_cast<RootObject*>(sets_.At(static_cast<uint16_t>(i)));
    delete set;
  }
  sets_.RemoveAll();
  fileStamps_.DeleteAll();
}

StatusCode ResourceRoot::SetSources(const TextString& name, const ItemArray& sourceNames,
                                    uint16_t flags) {
  name_ = name;
  sourceNames_.RemoveAll();
  StatusCode s = sourceNames_.AddAll(sourceNames);
  flags_ = flags;
  if (s != kStatusOk) return s;
  return sourceNames_.Count() == 0 ? StatusCode(kStatusResNoSources) : StatusCode(kStatusOk);
}

ResourceSet* ResourceRoot::FindSet(const TextString& name) const { return FindSet(name.Text()); }

// Linear search with an exact, case-sensitive comparison; the first match wins and null means no
// such set.
ResourceSet* ResourceRoot::FindSet(const char* name) const {
  for (uint16_t i = 0; i < sets_.Count(); ++i) {
    ResourceSet* set = static_cast<ResourceSet*>(sets_.At(i));
    if (set && std::strcmp(set->NameText(), name) == 0) return set;
  }
  return nullptr;
}

// The cast holds because LoadFile appends nothing but FormLibrary objects to sets_.
FormLibrary* ResourceRoot::FindLibrary(const char* name) const {
  return static_cast<FormLibrary*>(FindSet(name));
}

// Continues the caller's hash with the file's name, its bytes and then its length. A file that
// cannot be opened leaves the hash as it was; a later read failure leaves it partly advanced.
StatusCode ResourceRoot::HashFile(const FilePath& path, const char* name, uint32_t* hash) {
  StatusCode s = kStatusOk;
  StdioFile file(&s, path);
  if (s == kStatusOk) s = file.Open(StdioFile::kOpenRead, true);
  if (s != kStatusOk) return s;
  *hash = Fnv(*hash, reinterpret_cast<const uint8_t*>(name), static_cast<uint32_t>(std::strlen(name)));
  uint8_t chunk[4096];
  uint32_t total = 0;
  for (;;) {
    uint32_t got = 0;
    s = file.Read(chunk, sizeof chunk, &got);
    *hash = Fnv(*hash, chunk, got);
    total += got;
    // A short chunk ends the loop. A file of 8192 bytes takes two full reads and a third that gets
    // nothing, and an end-of-file status is turned into success below.
    if (s != kStatusOk || got < sizeof chunk) break;
  }
  if (s == kStatusEndOfFile) s = kStatusOk;
  // The length goes in low byte first whatever the machine's byte order: 4660 (0x1234) gives 0x34,
  // 0x12, 0, 0.
  uint8_t size[4] = {static_cast<uint8_t>(total), static_cast<uint8_t>(total >> 8),
                     static_cast<uint8_t>(total >> 16), static_cast<uint8_t>(total >> 24)};
  *hash = Fnv(*hash, size, 4);
  StatusCode closed = file.Close();
  return s != kStatusOk ? s : closed;
}

// One hash runs through all files, so the order of sourceNames_ affects the stamp. A file that
// fails to hash or load does not stop the others; failing to build its path or to record it ends
// the call at once, with stamp_ left as it was.
StatusCode ResourceRoot::Load() {
  uint32_t hash = kFnvBasis;
  StatusCode first = kStatusOk;
  for (uint16_t i = 0; i < sourceNames_.Count(); ++i) {
    const TextString* sourceName = static_cast<const TextString*>(sourceNames_.At(i));
    SourceFileStamp* file = new SourceFileStamp();
    if (!file) return kStatusNoMemory;
    file->path = folder_;
    StatusCode s = file->path.DescendIntoName();
    if (s == kStatusOk) s = file->path.SetNameAndExtension(sourceName->Text());
    if (s == kStatusOk) s = fileStamps_.Add(file);
    if (s != kStatusOk) {
      delete file;
      return s;
    }
    s = HashFile(file->path, sourceName->Text(), &hash);
    if (s == kStatusOk) {
      TextString text;
      file->path.ToString(text);
      StatusCode ts = kStatusOk;
      StdioFile names(&ts, text.Text());
      int32_t time = 0;
      if (ts == kStatusOk && names.ModificationTime(&time) == kStatusOk) file->time.Set(time);
      s = LoadFile(file, sourceName->Text());
    }
    if (s != kStatusOk && first == kStatusOk) first = s;
  }
  // A hash of 0 becomes 1, so a stamp_ of 0 can only be the initial value.
  stamp_ = hash ? hash : 1;
  return first;
}

StatusCode ResourceRoot::LoadFile(SourceFileStamp* file, const char*) {
  MessageModule& module = SharedResourceModule();
  StatusCode s = module.Open(file->path);
  if (s != kStatusOk) return s;
  MemoryBlock catalogue;
  s = module.ReadItem(catalogue, kTypeCatalogue, 0);
  if (s == kStatusIndexKeyNotFound) return kStatusResMissing;
  if (s != kStatusOk) return s;
  const uint8_t* data = static_cast<const uint8_t*>(catalogue.Lock());
  uint32_t size = catalogue.Size();
  if (!data || size < 4) {
    catalogue.Unlock();
    return kStatusResCorrupt;
  }
  uint16_t version = resbytes::U16(data), count = resbytes::U16(data + 2);
  if (version != kCatalogueVersion) {
    catalogue.Unlock();
    return kStatusResWrongType;
  }
  // The entry count comes from the file, so it is checked against the real size before an entry is
  // read: 3 entries need 4 + 18 = 22 bytes.
  if (4 + 6u * count > size) {
    catalogue.Unlock();
    return kStatusResCorrupt;
  }
  OwnerSlot owners[64];
  uint16_t ownerCount = 0;
  s = kStatusOk;
  // Two passes, libraries first and forms second, so a form may stand before its library in the
  // catalogue. With entries (sub-id 2, owner 0xFFFF) and (sub-id 7, owner 2), the second pass
  // finds the library through owners and adds the form to it.
  for (int pass = 0; pass < 2 && s == kStatusOk; ++pass) {
    for (uint16_t e = 0; e < count && s == kStatusOk; ++e) {
      const uint8_t* entry = data + 4 + 6u * e;
      uint16_t id = resbytes::U16(entry), subId = resbytes::U16(entry + 2);
      uint16_t owner = resbytes::U16(entry + 4);
      bool isLibrary = owner == kCatalogueLibrary;
      if (isLibrary != (pass == 0)) continue;
      ResourceSourceRef* source = ResourceSourceRef::Make(&file->path, subId);
      if (!source) {
        s = kStatusNoMemory;
        break;
      }
      MemoryBlock descriptor;
      s = source->ReadItem(descriptor, id);
      if (s != kStatusOk) {
        delete source;
        break;
      }
      StatusCode made = kStatusOk;
      ResourceSet* target = nullptr;
      if (isLibrary) {
        // A further file of a loaded library may carry only a short descriptor.
        TextString setName;
        // Descriptor ids 18500 to 18999 have the name in field 0, other library descriptors in
        // field 1.
        bool second = id >= 18500 && id <= 18999;
        FormLibrary* existing = nullptr;
        if (ResourceSet::ReadDescriptorField(descriptor, id, second ? 0 : 1, setName) == kStatusOk)
          existing = FindLibrary(setName.Text());
        FormLibrary* library = nullptr;
        if (!existing) {
          library = new (LibraryPool()) FormLibrary(&made, this, descriptor, id);
          if (!library) made = kStatusNoMemory;
          if (made != kStatusOk) delete library;
        }
        if (made == kStatusOk) {
          target = existing ? existing : library;
          uint16_t before = target->SourceCount();
          made = static_cast<FormLibrary*>(target)->Load(descriptor, source, id);
          // Load may fail before or after taking the source. An unchanged source count shows that
          // the set did not take it, so it is still owned here; once taken, it goes with the set.
          if (target->SourceCount() == before) delete source;
          if (made == kStatusOk && !existing) {
            made = sets_.Append(static_cast<RootObject*>(library));
            if (made != kStatusOk) delete library;
          } else if (made != kStatusOk && !existing) {
            delete library;
          }
          if (made == kStatusOk && ownerCount < 64)
            owners[ownerCount++] = {subId, static_cast<FormLibrary*>(target)};
        } else {
          delete source;
        }
      } else {
        FormLibrary* library = nullptr;
        for (uint16_t o = 0; o < ownerCount; ++o)
          if (owners[o].subId == owner) library = owners[o].library;
        if (!library) {
          delete source;
          s = kStatusResCorrupt;
          break;
        }
        TextString setName;
        FormDefinition* existing = nullptr;
        if (ResourceSet::ReadDescriptorField(descriptor, id, 0, setName) == kStatusOk)
          existing = library->FindForm(NameKey(setName));
        FormDefinition* form = nullptr;
        if (!existing) {
          form = new (library->MemberPool()) FormDefinition(&made, descriptor, id);
          if (!form) made = kStatusNoMemory;
          if (made != kStatusOk) delete form;
        }
        if (made == kStatusOk) {
          target = existing ? existing : form;
          uint16_t before = target->SourceCount();
          made = static_cast<FormDefinition*>(target)->Load(descriptor, source, id);
          if (target->SourceCount() == before) delete source;
          if (made == kStatusOk && !existing) {
            made = library->AddMember(form);
            if (made != kStatusOk) delete form;
          } else if (made != kStatusOk && !existing) {
            delete form;
          }
        } else {
          delete source;
        }
      }
      s = made;
    }
  }
  catalogue.Unlock();
  return s;
}

// Each library gets its own try: a failure is kept as the status if it is the first, and the
// remaining libraries are still handled.
StatusCode ResourceRoot::RebuildIndexCaches() {
  StatusCode first = kStatusOk;
  for (uint16_t i = 0; i < sets_.Count(); ++i) {
    FormLibrary* library = static_cast<FormLibrary*>(sets_.At(i));
    if (library->TestFlag0800() || !library->HasLinkedLibrary()) continue;
    StatusCode s = kStatusOk;
    ResourceIndexCache cache(&s, library);
    if (s == kStatusOk) s = cache.Build();
    if (s != kStatusOk && first == kStatusOk) first = s;
  }
  return first;
}

// Feeds arbitrary bytes to the index-cache reader as the cache file of the
// Form 1120 library (the compiled libraries of data/forms, loaded once, and
// the cache they build). The first byte picks the file: bit 2 set, the built
// cache with the rest of the input applied as edits (pairs of a 16-bit offset
// and a byte); else the rest itself, with the loaded resources' stamp written
// into it when bit 1 is set. Loading gives a status; every block that locks
// answers its rows inside its own counts.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#ifdef _WIN32
#include <direct.h>
#define TD_GETCWD _getcwd
#else
#include <unistd.h>
#define TD_GETCWD getcwd
#endif

#if defined(__SANITIZE_ADDRESS__)
#define TD_LSAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define TD_LSAN 1
#endif
#endif
#ifdef TD_LSAN
#include <sanitizer/lsan_interface.h>
#endif

#include "foundation/ItemArray.h"
#include "foundation/TextString.h"
#include "resources/FormDefinition.h"
#include "resources/FormLibrary.h"
#include "resources/IndexCache.h"
#include "resources/ResourceRoot.h"
// The test helpers' scratch area is not used: the files live beside the run.
#ifndef TD_TEST_OUT
#define TD_TEST_OUT "."
#endif
#include "resources/tests/ResourceTestFiles.h"

#ifndef TD_FORMS_DIR
#define TD_FORMS_DIR ""  // a build without the compiled libraries: every input is skipped
#endif

namespace {
void Check(bool ok) {
  if (!ok) std::abort();
}

struct Libraries {
  std::string folder;
  ResourceRoot* root = nullptr;
  FormLibrary* library = nullptr;
  std::vector<NameKey> forms;
  std::vector<uint8_t> built;  // the cache as the libraries build it
};

// Copies the libraries into a folder of this process and loads them.
Libraries* Load() {
  Libraries* l = new Libraries;
  char cwd[1024];
  Check(TD_GETCWD(cwd, sizeof cwd) != nullptr);
  l->folder = restest::Join(cwd, "index_cache_fuzz.d");
  restest::MakeFolder(l->folder);
  static ItemArray names(false, 4, 4);
  StatusCode s = kStatusOk;
  for (const char* lib : {"F1120.RES", "CARRY.RES", "D1120.RES"}) {
    Check(restest::CopyFile(restest::Join(TD_FORMS_DIR, lib), restest::Join(l->folder, lib)));
    names.Add(new TextString(&s, lib));
  }
  FilePath folder(&s, restest::ProgramPath(l->folder).c_str());
  TextString name(&s, "forms");
  l->root = new ResourceRoot(&s, name, names, folder, 0);
  Check(s == kStatusOk && l->root->Load() == kStatusOk);
  l->library = l->root->FindLibrary("F1120");
  Check(l->library != nullptr);
  PtrArray& members = l->library->GetMemberList();
  for (uint16_t i = 0; i < members.Count(); ++i) {
    FormDefinition* f = static_cast<FormDefinition*>(members.At(i));
    l->forms.push_back(NameKey(f->NameText()));
  }
  l->forms.push_back(NameKey("NOFORM"));
  Check(l->root->RebuildIndexCaches() == kStatusOk);
  Check(restest::ReadBytes(restest::Join(l->folder, "F1120.IDX"), &l->built) && !l->built.empty());
  return l;
}

void Walk(CrossRefBlock* block) {
  if (block->Lock() != kStatusOk) return;
  const uint16_t rows = block->RowCount();
  for (uint16_t i = 0; i < block->FormEntryCount() && i < 64; ++i) {
    CacheFormEntry form;
    block->GetFormEntry(i, form);
  }
  for (uint16_t f = 0; f <= block->FieldCount() && f < 512; ++f) {
    const uint16_t start = block->StartRow(f), n = block->RowCountOfField(f);
    for (uint16_t r = 0; r < n && r < 64; ++r) {
      CacheLinkEntry row;
      CacheFormEntry form;
      block->GetRow(static_cast<uint16_t>(start + r), row, form);
    }
  }
  CacheLinkEntry row;
  CacheFormEntry form;
  Check(block->GetRow(rows, row, form) != kStatusOk);
  block->Unlock();
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
#ifdef TD_LSAN
  // The libraries stay loaded between inputs: what their item caches take
  // is not traced as a leak.
  __lsan::ScopedDisabler keep;
#endif
  static Libraries* libs = TD_FORMS_DIR[0] ? Load() : nullptr;
  if (!libs || size < 1 || size > 65536) return 0;
  std::vector<uint8_t> bytes(data + 1, data + size);
  if (data[0] & 2) {
    bytes = libs->built;
    for (size_t i = 1; i + 3 <= size; i += 3) bytes[(data[i] | data[i + 1] << 8) % bytes.size()] = data[i + 2];
  } else if ((data[0] & 1) && bytes.size() >= 6) {
    const uint32_t stamp = libs->root->GetStamp();
    for (int i = 0; i < 4; ++i) bytes[2 + i] = static_cast<uint8_t>(stamp >> (8 * i));
  }
  Check(restest::WriteBytes(restest::Join(libs->folder, "F1120.IDX"), bytes));
  StatusCode s = kStatusOk;
  ResourceIndexCache cache(&s, libs->library);
  Check(s == kStatusOk);
  if (cache.Load() != kStatusOk) return 0;
  for (const NameKey& name : libs->forms) {
    CrossRefBlock* block = cache.Find(&s, name);
    if (block) Walk(block);
  }
  cache.Unload();
  return 0;
}

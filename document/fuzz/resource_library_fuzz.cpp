// Feeds arbitrary bytes to the resource database as a library file, read the
// way the program reads it: the resource root loads its catalogue, makes the
// libraries and their member forms, and the document layer's catalogue reads
// every library's main form and every form's directory, repeat groups, field
// rules and copy-label field. The first byte, when odd, adds the compiled
// Form 1120 library of data/forms as a second source (a base or linked
// library for the input's) and rebuilds the index caches. Every step gives a
// status, never a crash.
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

#include "document/ResourceForms.h"
#include "document/value/FieldRules.h"
#include "foundation/ItemArray.h"
#include "foundation/TextString.h"
#include "resources/FormDefinition.h"
#include "resources/FormLibrary.h"
#include "resources/ResourceRoot.h"
// The test helpers' scratch area is not used: the files live beside the run.
#ifndef TD_TEST_OUT
#define TD_TEST_OUT "."
#endif
#include "resources/tests/ResourceTestFiles.h"

#ifndef TD_FORMS_DIR
#define TD_FORMS_DIR ""  // without the compiled libraries, inputs are read alone
#endif

namespace {
void Check(bool ok) {
  if (!ok) std::abort();
}

struct Scratch {
  std::string folder;
  bool withBase = false;
};

Scratch* MakeScratch() {
  Scratch* s = new Scratch;
  char cwd[1024];
  Check(TD_GETCWD(cwd, sizeof cwd) != nullptr);
  s->folder = restest::Join(cwd, "resource_library_fuzz.d");
  restest::MakeFolder(s->folder);
  if (TD_FORMS_DIR[0])
    s->withBase = restest::CopyFile(restest::Join(TD_FORMS_DIR, "F1120.RES"), restest::Join(s->folder, "F1120.RES"));
  return s;
}

void ReadShape(FormShape* shape) {
  if (!shape || shape->LockTables() != kStatusOk) return;
  shape->FormName();
  shape->FormFlags();
  shape->Title();
  for (uint16_t f = 1; f <= shape->FieldCount(); ++f) {
    const FieldEntry* e = shape->Entry(f);
    Check(e != nullptr);
    if (e->group != kNoGroup) Check(e->group < shape->GroupCount());
    FieldRule rule;
    shape->FieldRuleOf(f, rule);
  }
  Check(shape->Entry(static_cast<uint16_t>(shape->FieldCount() + 1)) == nullptr);
  for (uint16_t g = 0; g < shape->GroupCount(); ++g) {
    const RepeatGroup* group = shape->Group(g);
    if (!group) continue;
    for (uint16_t column : group->columns) Check(column >= 1 && column <= shape->FieldCount());
  }
  const uint16_t label = shape->LabelField();
  Check(label <= shape->FieldCount());
  shape->UnlockTables();
}

// What the resource objects answer beside the document layer's view.
void ReadLibrary(FormLibrary* library) {
  FormLibrary* other = nullptr;
  library->HasLinkedLibrary();
  library->GetLinkedLibrary(&other);
  library->GetBaseLibrary(&other);
  PtrArray& members = library->GetMemberList();
  for (uint16_t i = 0; i < members.Count(); ++i) {
    FormDefinition* def = static_cast<FormDefinition*>(members.At(i));
    if (!def || def->LockTables(0) != kStatusOk) continue;
    const uint16_t n = def->GetFieldCount();
    for (uint16_t f = 1; f <= n && f <= 16; ++f) {
      TextString text;
      def->GetFieldText(f, text);
      def->GetFieldNote(f, text);
      FieldInfo info;
      def->FillFieldInfo(f, info);
      def->FindRepeatGroup(f);
    }
    def->UnlockTables();
  }
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static Scratch* scratch = MakeScratch();
  if (size < 1 || size > 32768) return 0;
  const bool withBase = (data[0] & 1) && scratch->withBase;
  Check(restest::WriteBytes(restest::Join(scratch->folder, "LIB.RES"),
                            std::vector<uint8_t>(data + 1, data + size)));
  StatusCode s = kStatusOk;
  TextString lib(&s, "LIB.RES"), base(&s, "F1120.RES"), rootName(&s, "forms");
  ItemArray sources(false, 2, 2);
  sources.Add(&lib);
  if (withBase) sources.Add(&base);
  FilePath folder(&s, restest::ProgramPath(scratch->folder).c_str());
  Check(s == kStatusOk);
  {
    ResourceRoot root(&s, rootName, sources, folder, 0);
    Check(s == kStatusOk);
    const StatusCode loaded = root.Load();
    PtrArray& sets = root.GetSetList();
    for (uint16_t i = 0; i < sets.Count(); ++i) {
      ResourceSet* set = static_cast<ResourceSet*>(sets.At(i));
      FormLibrary* library = set ? root.FindLibrary(set->NameText()) : nullptr;
      if (library) ReadLibrary(library);
    }
    StatusCode fs = kStatusOk;
    RootForms forms(&fs, &root);
    if (fs == kStatusOk) {
      for (uint16_t i = 0; i < forms.LibraryCount(); ++i) {
        FormCatalog* catalog = forms.LibraryAt(i);
        NameKey main;
        if (catalog->MainFormName(main) == kStatusOk) ReadShape(catalog->FindForm(main));
        for (uint16_t m = 0; m < catalog->MemberCount(); ++m) ReadShape(catalog->MemberAt(m));
      }
    }
    if (withBase && loaded == kStatusOk) root.RebuildIndexCaches();
    sources.RemoveAll();
  }
  return 0;
}

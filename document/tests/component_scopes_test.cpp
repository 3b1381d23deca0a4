// Components of every scope through the document file, the save's handling of
// component failures and unknown records, and components asked for on linked
// returns and mapped views.
#include <gtest/gtest.h>

#include <cstring>

#include "document/ComponentSection.h"
#include "document/DocumentComponent.h"
#include "document/LinkSettings.h"
#include "document/LinkedFormDocument.h"
#include "document/MappedView.h"
#include "document/tests/ComponentFixture.h"
#include "foundation/Alert.h"

namespace {

// A status of the tests' own: when a save answers it, the failure of the component's Write has
// reached the caller unchanged.
constexpr StatusCode kWriteRefused = 4242;

// A body of one u16; a value of 0xFFFF refuses to be written.
class ValueBody : public DocumentComponent {
public:
  // Refuses before any byte goes out. Tests set value to 0xFFFF to make a save fail and to another
  // number to let it pass.
  StatusCode Write(ByteWriter& out) const override {
    if (value == 0xFFFF) return kWriteRefused;
    out.U16(value);
    return kStatusOk;
  }
  // The base class reads first and its status is the one returned, so a body too short for the u16
  // does not show in this answer.
  StatusCode Read(ByteReader& in, int& keep) override {
    StatusCode st = DocumentComponent::Read(in, keep);
    value = in.U16();
    return st;
  }
  uint16_t value = 0;
};

class InstanceTag : public ValueBody {
public:
  enum : uint16_t { kKey = 781 };
  InstanceTag() = default;
  InstanceTag(StatusCode* status, FormInstance* instance) { AttachToInstance(status, instance); }
  const ComponentClassInfo* GetClassInfo() const override;
  static ComponentClassInfo classInfo;
};
// The class name given here is what the stored record carries. Tests that search an image for
// "InstanceTag" depend on it, so renaming the class means changing them too.
TD_COMPONENT_CLASS_RECORD(InstanceTag, InstanceTag::kKey, Instance, FormInstance)

class FileValue : public ValueBody {
public:
  enum : uint16_t { kKey = 784 };
  FileValue() = default;
  FileValue(StatusCode* status, DocumentFile* file) { AttachToFile(status, file); }
  const ComponentClassInfo* GetClassInfo() const override;
  static ComponentClassInfo classInfo;
};
TD_COMPONENT_CLASS_RECORD(FileValue, FileValue::kKey, File, DocumentFile)

class FieldNote : public ValueBody {
public:
  enum : uint16_t { kKey = 785 };
  FieldNote() = default;
  // A field component is placed by a pair, the field number and the sub-position within it, on top
  // of its instance.
  FieldNote(StatusCode* status, FormInstance* instance, uint16_t field, uint16_t sub) {
    AttachToField(status, instance, field, sub);
  }
  const ComponentClassInfo* GetClassInfo() const override;
  static ComponentClassInfo classInfo;
};
TD_COMPONENT_CLASS_RECORD(FieldNote, FieldNote::kKey, Field, FormInstance)

// A return-scope class whose write fails.
class BrokenNote : public DocumentComponent {
public:
  enum : uint16_t { kKey = 782 };
  BrokenNote() = default;
  BrokenNote(StatusCode* status, FormDocument* document) { AttachToDocument(status, document); }
  // Fails in every state, so attaching one of these is enough to make the return's save fail.
  StatusCode Write(ByteWriter&) const override { return kWriteRefused; }
  const ComponentClassInfo* GetClassInfo() const override;
  static ComponentClassInfo classInfo;
};
TD_COMPONENT_CLASS_RECORD(BrokenNote, BrokenNote::kKey, Return, FormDocument)

// A return-scope class without a body.
class Marker : public DocumentComponent {
public:
  enum : uint16_t { kKey = 783 };
  Marker() = default;
  Marker(StatusCode* status, FormDocument* document) { AttachToDocument(status, document); }
  const ComponentClassInfo* GetClassInfo() const override;
  static ComponentClassInfo classInfo;
};
TD_COMPONENT_CLASS_RECORD(Marker, Marker::kKey, Return, FormDocument)

struct RegisterClasses {
  // Runs while the program's static objects are set up, before the tests. A class left out here
  // would not be found by name, and its records would come back as retained unknown ones instead
  // of typed components.
  RegisterClasses() {
    ComponentClassInfo::Register(&InstanceTag::classInfo);
    ComponentClassInfo::Register(&BrokenNote::classInfo);
    ComponentClassInfo::Register(&Marker::classInfo);
    ComponentClassInfo::Register(&FileValue::classInfo);
    ComponentClassInfo::Register(&FieldNote::classInfo);
  }
} registerClasses;

// Turns a document path into one that fopen takes on the host: backslashes become slashes, then a
// drive prefix is cut, so "Z:\a\b.doc" becomes "/a/b.doc".
std::string HostPath(const std::string& path) {
  std::string host = path;
  for (char& ch : host) ch = ch == '\\' ? '/' : ch;
  if (host.size() > 2 && host[1] == ':') host = host.substr(2);
  return host;
}

// A file that cannot be opened gives an empty vector, the same as an empty file; callers that
// compare contents must first check that there are some.
std::vector<uint8_t> ReadHost(const std::string& path) {
  std::vector<uint8_t> bytes;
  FILE* f = std::fopen(HostPath(path).c_str(), "rb");
  if (!f) return bytes;
  uint8_t buffer[4096];
  size_t n;
  while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0) bytes.insert(bytes.end(), buffer, buffer + n);
  std::fclose(f);
  return bytes;
}

size_t FindBytes(const std::vector<uint8_t>& hay, const char* needle) {
  size_t n = std::strlen(needle);
  // Written as i + n <= size because size - n would wrap round for a needle longer than the data.
  // The needle is a C string, so it ends at its first zero byte; no match gives npos.
  for (size_t i = 0; i + n <= hay.size(); ++i) {
    if (std::memcmp(hay.data() + i, needle, n) == 0) return i;
  }
  return std::string::npos;
}

// Flattens the field components into number and sub-position pairs in list order: {7, 2, 9, 0}
// means field 7 at 2, then field 9 at 0.
std::vector<uint16_t> FieldPositions(FormInstance* instance) {
  std::vector<uint16_t> out;
  for (const DocumentComponent* c : instance->FieldComponents().Items()) {
    out.push_back(c->GetFieldNumber());
    out.push_back(c->GetSubPosition());
  }
  return out;
}

TEST(InstanceComponents, InstanceAndFieldComponentsRoundTripWithTheirInstances) {
  DocFixture fx(ScratchPath());
  FormDocument* d = fx.NewReturn();
  StatusCode st = kStatusOk;
  FormInstance* main = Make(d, "MAIN", 0, &st);
  FormInstance* sched = Make(d, "SCHED", 2, &st);
  ASSERT_EQ(st, kStatusOk);
  // The constructor attaches the tag to its instance, which deletes it later, so the test keeps no
  // ownership.
  auto* tag = new InstanceTag(&st, sched);
  tag->value = 0x1234;
  DocumentComponent::DocumentComponentOfField(&st, main, 7, 2);
  DocumentComponent::DocumentComponentOfField(&st, main, 9, 0);
  (new FieldNote(&st, sched, 3, 4))->value = 77;
  ASSERT_EQ(st, kStatusOk);

  Reloaded back(fx);
  ASSERT_EQ(back.loadStatus, kStatusOk);
  FormDocument* r = back.to.file->FindDocumentByName("F1120");
  ASSERT_NE(r, nullptr);
  FormInstance* mainBack = r->FindInstance(NameKey("MAIN"), 0);
  FormInstance* schedBack = r->FindInstance(NameKey("SCHED"), 2);
  ASSERT_NE(mainBack, nullptr);
  ASSERT_NE(schedBack, nullptr);
  ASSERT_EQ(schedBack->Components().Count(), 1u);
  auto* tagBack = static_cast<InstanceTag*>(schedBack->Components().Items()[0]);
  EXPECT_EQ(tagBack->ClassId(), InstanceTag::kKey);
  EXPECT_EQ(tagBack->value, 0x1234);
  // The reloaded component must point at the reloaded instance, not at the one it was saved from.
  EXPECT_EQ(tagBack->GetInstance(), schedBack);
  EXPECT_TRUE(tagBack->IsInstanceScope());
  EXPECT_EQ(FieldPositions(mainBack), (std::vector<uint16_t>{7, 2, 9, 0}));
  EXPECT_TRUE(mainBack->FieldComponents().Items()[0]->IsFieldScope());
  // Field components have a list of their own, so the two on MAIN do not count among its instance
  // components.
  EXPECT_EQ(mainBack->Components().Count(), 0u);
  EXPECT_EQ(FieldPositions(schedBack), (std::vector<uint16_t>{3, 4}));
  const DocumentComponent* note = schedBack->FieldComponents().Items()[0];
  EXPECT_EQ(note->ClassId(), FieldNote::kKey);
  EXPECT_EQ(static_cast<const FieldNote*>(note)->value, 77);
  EXPECT_EQ(note->GetInstance(), schedBack);
}

TEST(InstanceComponents, TheBlocksAfterTheValuesAreCheckedAndUnknownOnesSkipped) {
  DocFixture fx(ScratchPath());
  FormDocument* d = fx.NewReturn();
  StatusCode st = kStatusOk;
  FormInstance* main = Make(d, "MAIN", 0, &st);
  (new InstanceTag(&st, main))->value = 5;
  ASSERT_EQ(st, kStatusOk);
  ByteWriter out;
  ASSERT_EQ(fx.file->BuildImage(fx.file->GetReturnList(), nullptr, 0, out), kStatusOk);
  const std::vector<uint8_t> good(out.Data(), out.Data() + out.Size());
  // u8 tag, u32 length, u16 marks, two u32 marks, 0xCC, u8 name length, name.
  const size_t tagAt = FindBytes(good, "InstanceTag") - 17;
  // Counting back from the class name passes 1 + 4 + 2 + 8 + 1 + 1 = 17 bytes, which is the
  // block's tag. The offsets in the table start there: + 1 is the high byte of the length, so 0x7F
  // there runs far past the record, and + 15 is the 0xCC that opens the component record. If the
  // layout changes, this check stops the test before wrong bytes are altered.
  ASSERT_EQ(good[tagAt], kInstanceComponentsTag);
  struct Case {
    const char* name;
    size_t at;
    uint8_t value;
    StatusCode status;
    size_t components;
  } cases[] = {
      {"as written", 0, 0, kStatusOk, 1},
      {"a tag of a later version is skipped", tagAt, 0xE7, kStatusOk, 0},
      {"a block running past the record", tagAt + 1, 0x7F, kStatusRecordSkipped, 0},
      {"a damaged record inside the block", tagAt + 15, 0xCB, kStatusRecordSkipped, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<uint8_t> image = good;
    // Offset 0 stands for an image left as it was written.
    if (c.at) image[c.at] = c.value;
    DocFixture to(ScratchPath());
    ASSERT_EQ(to.file->ParseImage(image.data(), image.size(), false), kStatusOk);
    ASSERT_EQ(to.file->GetReturnIndex().size(), 1u);
    // Parsing with false has only indexed the return. Its instances and their blocks are read
    // here, so damage inside a block shows in this status and not in ParseImage's.
    EXPECT_EQ(to.file->ReadReturn(&to.file->GetReturnIndex()[0]), c.status);
    // A skipped block from a later version is no failure and leaves the file writable; a damaged
    // one makes it read-only.
    EXPECT_EQ(to.file->IsReadOnly(), c.status != kStatusOk);
    FormDocument* r = to.file->FindDocumentByName("F1120");
    ASSERT_NE(r, nullptr);
    FormInstance* m = r->FindInstance(NameKey("MAIN"), 0);
    ASSERT_NE(m, nullptr) << "the instance stays whatever its components hold";
    EXPECT_EQ(m->Components().Count(), c.components);
  }
}

// Unknown component records were dropped when read, so the next save lost
// what a newer version had stored.
TEST(RetainedComponents, UnknownRecordsAreWrittenBackUnchangedInTheirPlace) {
  const std::vector<uint8_t> newer = {9, 8, 7, 0, 1};
  std::vector<uint8_t> image = ImageWithComponents(ComponentBlock(
      {ComponentRecord("FileValue", Be16({1})), ComponentRecord("FromANewerVersion", newer),
       ComponentRecord("FileValue", Be16({2}))}));
  DocFixture fx(ScratchPath());
  ASSERT_EQ(fx.file->ParseImage(image.data(), image.size(), true), kStatusOk);
  // The status reports the unknown record, yet the file stays writable, because the record is held
  // as raw bytes and can be written back.
  EXPECT_EQ(fx.file->GetComponentStatus(), kStatusUnknownComponent);
  EXPECT_FALSE(fx.file->IsReadOnly());

  Reloaded back(fx);
  ASSERT_EQ(back.loadStatus, kStatusOk);
  const ComponentList& list = back.to.file->GetComponentList();
  // The retained record counts as a component and keeps its place between the two FileValues.
  ASSERT_EQ(list.Count(), 3u);
  EXPECT_STREQ(list.Items()[1]->StoredName(), "FromANewerVersion");
  EXPECT_EQ(static_cast<const RetainedComponent*>(list.Items()[1])->Body(), newer);
  EXPECT_EQ(static_cast<const FileValue*>(list.Items()[0])->value, 1);
  EXPECT_EQ(static_cast<const FileValue*>(list.Items()[2])->value, 2);
  // The section is byte for byte the one read.
  EXPECT_NE(FindBytes(back.image, "\x11" "FromANewerVersion" "\x09\x08\x07\x00\x01"), std::string::npos);
}

TEST(RetainedComponents, UnknownRecordsOfEveryScopeSurviveASave) {
  DocFixture fx(ScratchPath());
  FormDocument* d = fx.NewReturn();
  StatusCode st = kStatusOk;
  FormInstance* main = Make(d, "MAIN", 0, &st);
  new Marker(&st, d);
  new InstanceTag(&st, main);
  DocumentComponent::DocumentComponentOfField(&st, main, 4, 1);
  ASSERT_EQ(st, kStatusOk);
  ByteWriter out;
  ASSERT_EQ(fx.file->BuildImage(fx.file->GetReturnList(), nullptr, 0, out), kStatusOk);
  std::vector<uint8_t> image(out.Data(), out.Data() + out.Size());
  // Rename the three classes to names of the same length that no class bears.
  for (const char* name : {"Marker", "InstanceTag", "DocumentComponent"}) {
    size_t at = FindBytes(image, name);
    ASSERT_NE(at, std::string::npos) << name;
    // Changing one letter keeps the name's length, so the length prefixes and end marks around it
    // still fit.
    image[at] = 'Q';
  }
  // Three files take part: fx builds the image, mid reads the renamed records as unknown ones, and
  // back reads what mid wrote.
  DocFixture mid(ScratchPath());
  ASSERT_EQ(mid.file->ParseImage(image.data(), image.size(), false), kStatusOk);
  // Unknown classes on a return, an instance or a field do not make the read of the return fail.
  ASSERT_EQ(mid.file->ReadReturn(&mid.file->GetReturnIndex()[0]), kStatusOk);
  Reloaded back(mid);
  ASSERT_EQ(back.loadStatus, kStatusOk);
  FormDocument* r = back.to.file->FindDocumentByName("F1120");
  ASSERT_NE(r, nullptr);
  FormInstance* m = r->FindInstance(NameKey("MAIN"), 0);
  ASSERT_NE(m, nullptr);
  ASSERT_EQ(r->GetComponentList().Count(), 1u);
  EXPECT_STREQ(r->GetComponentList().Items()[0]->StoredName(), "Qarker");
  ASSERT_EQ(m->Components().Count(), 1u);
  EXPECT_STREQ(m->Components().Items()[0]->StoredName(), "QnstanceTag");
  // The tag's value was left at 0, so its u16 body is two zero bytes, held without being
  // understood.
  EXPECT_EQ(static_cast<const RetainedComponent*>(m->Components().Items()[0])->Body(), Be16({0}));
  // The position comes back although the class is unknown, so it is stored outside the part that
  // the class itself reads.
  EXPECT_EQ(FieldPositions(m), (std::vector<uint16_t>{4, 1}));
  EXPECT_STREQ(m->FieldComponents().Items()[0]->StoredName(), "QocumentComponent");
}

// A return holding components but no file-held instance was left out of the
// saved file, and its components with it.
TEST(ComponentSave, AReturnWithComponentsButNoInstancesIsWritten) {
  std::string path = ScratchPath();
  {
    // This file closes at the end of the block, so the checks below see what reached the disk and
    // nothing held in memory.
    DocFixture fx(path);
    FormDocument* d = fx.NewReturn();
    StatusCode st = kStatusOk;
    new Marker(&st, d);
    ASSERT_EQ(st, kStatusOk);
    // The premise of the test: with an instance present, the return would be written for that
    // reason alone.
    ASSERT_EQ(d->GetInstanceCount(), 0);
    EXPECT_EQ(fx.file->SaveDocumentSafely(d), kStatusOk);
  }
  DocFixture back(path);
  EXPECT_EQ(back.file->LoadAll(), kStatusOk);
  FormDocument* r = back.file->FindDocumentByName("F1120");
  ASSERT_NE(r, nullptr);
  EXPECT_NE(r->FindComponent(Marker::kKey), nullptr);
  EXPECT_EQ(r->GetInstanceCount(), 0);
  RemoveHostFile(path);
}

// The return writer dropped the component block's status: a component that
// could not be written left a half-written block in a file saved as a success.
TEST(ComponentSave, AComponentThatCannotBeWrittenFailsTheSaveAndKeepsTheOldFile) {
  // Each add attaches one component that refuses to be written. The lambdas capture nothing, which
  // lets them convert to a plain function pointer.
  struct Case {
    const char* name;
    void (*add)(FormDocument* d, FormInstance* main);
  } cases[] = {
      {"return scope", [](FormDocument* d, FormInstance*) {
         StatusCode st = kStatusOk;
         new BrokenNote(&st, d);
       }},
      {"instance scope", [](FormDocument*, FormInstance* main) {
         StatusCode st = kStatusOk;
         (new InstanceTag(&st, main))->value = 0xFFFF;
       }},
      {"file scope", [](FormDocument* d, FormInstance*) {
         StatusCode st = kStatusOk;
         (new FileValue(&st, d->GetFile()))->value = 0xFFFF;
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string path = ScratchPath();
    DocFixture fx(path);
    FormDocument* d = fx.NewReturn();
    StatusCode st = kStatusOk;
    FormInstance* main = Make(d, "MAIN", 0, &st);
    ASSERT_EQ(st, kStatusOk);
    // This first save has to succeed, since it makes the old file that the failing save must leave
    // alone.
    ASSERT_EQ(fx.file->SaveAll(), kStatusOk);
    const std::vector<uint8_t> before = ReadHost(path);
    // Without this check, two failed reads would give two empty vectors and the later comparison
    // would pass.
    ASSERT_FALSE(before.empty());
    c.add(d, main);
    // Set by hand so that the return counts as changed before the save, whichever component was
    // added.
    d->MarkModified(true);
    EXPECT_EQ(fx.file->SaveAll(), kWriteRefused);
    EXPECT_EQ(ReadHost(path), before);
    // The mark must outlive the failure, or the unsaved changes would look saved.
    EXPECT_TRUE(d->IsModified());
    RemoveHostFile(path);
  }
}

// ComponentsModified stayed set after a successful save, so a saved file
// still counted as changed.
TEST(ComponentSave, ASuccessfulSaveClearsTheComponentsChangedMark) {
  std::string path = ScratchPath();
  DocFixture fx(path);
  StatusCode st = kStatusOk;
  auto* v = new FileValue(&st, fx.file);
  ASSERT_EQ(st, kStatusOk);
  // Marking goes through the component and shows on its file, where ComponentsModified reads it.
  v->MarkFileModified();
  ASSERT_TRUE(fx.file->ComponentsModified());
  // The failing save comes first, while the mark is set; the same component with a value that can
  // be written then lets the second save clear it.
  v->value = 0xFFFF;
  EXPECT_EQ(fx.file->SaveAll(), kWriteRefused);
  EXPECT_TRUE(fx.file->ComponentsModified()) << "a failed save leaves the mark";
  v->value = 3;
  EXPECT_EQ(fx.file->SaveAll(), kStatusOk);
  EXPECT_FALSE(fx.file->ComponentsModified());
  RemoveHostFile(path);
}

// Field f of the view is field f + 100 of the target, at the same sub-position.
struct OffsetMap : RequestPositionMap {
  StatusCode Map(uint16_t a, uint16_t b, bool create, FormInstance** instance, uint16_t* field,
                 uint16_t* sub) override {
    // Noted so that the test can see whether the caller allowed the map to create its target.
    allowedCreate = create;
    *instance = target;
    *field = static_cast<uint16_t>(a + 100);
    *sub = b;
    // The outputs are filled in even when the answer is a failure, so a caller has to go by the
    // status and not by the instance it was handed.
    return answer;
  }
  FormInstance* target = nullptr;
  StatusCode answer = kStatusOk;
  bool allowedCreate = false;
};

TEST(MappedViewComponents, FieldComponentsGoWhereTheMapPoints) {
  DocFixture fx(ScratchPath());
  FormDocument* d = fx.NewReturn();
  StatusCode st = kStatusOk;
  FormInstance* main = Make(d, "MAIN", 0, &st);
  ASSERT_EQ(st, kStatusOk);
  OffsetMap map;
  // The view works through the pointer to the map, so changing target and answer later changes
  // where the same view leads.
  MappedView view(d, &map);
  EXPECT_EQ(view.ClassId(), 315);

  map.target = main;
  DocumentComponent* c = DocumentComponent::DocumentComponentOfField(&st, &view, 12, 3);
  EXPECT_EQ(st, kStatusOk);
  EXPECT_TRUE(map.allowedCreate);
  EXPECT_EQ(c->GetInstance(), main);
  EXPECT_EQ(c->GetDocument(), d);
  // Field 12 of the view is 12 + 100 = 112 on MAIN, and sub-position 3 passes through unchanged.
  EXPECT_EQ(FieldPositions(main), (std::vector<uint16_t>{112, 3}));
  EXPECT_EQ(view.FieldComponents().Count(), 0u);

  // Both cases must give a component attached to nothing. They differ in the status: the map's
  // failure is passed on, while a missing instance leaves the status at success, so a caller has
  // to check the scope as well.
  struct Case {
    const char* name;
    FormInstance* target;
    StatusCode answer;
  } cases[] = {
      {"the map fails", main, kStatusNoPathTarget},
      {"the map names no instance", nullptr, kStatusOk},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    map.target = k.target;
    map.answer = k.answer;
    StatusCode s = kStatusOk;
    DocumentComponent* loose = DocumentComponent::DocumentComponentOfField(&s, &view, 12, 3);
    EXPECT_EQ(s, k.answer);
    EXPECT_FALSE(loose->IsFieldScope());
    // The one component is that of the first request; neither failed request added to it.
    EXPECT_EQ(main->FieldComponents().Count(), 1u);
    // No list holds a loose component, so the test has to delete it.
    delete loose;
  }

  StatusCode is = kStatusOk;
  // The map leads from fields only, so a component for the view as a whole is refused with a
  // status, and again comes back loose rather than null.
  DocumentComponent* onView = DocumentComponent::DocumentComponentOfInstance(&is, &view);
  EXPECT_EQ(is, kStatusBadInstance);
  EXPECT_FALSE(onView->IsInstanceScope());
  EXPECT_EQ(view.Components().Count(), 0u);
  delete onView;
}

// Answers OK to an alert at once, so the test does not wait for a person.
int QuietAlert(const char*, const char*, uint32_t, void*) { return kAlertAnswerOk; }

TEST(LinkedReturnComponents, ReturnComponentsJoinTheOwner) {
  // The hook is shared by the whole program, so the earlier one is kept and put back at the end.
  AlertAnswerHook previous = SetAlertAnswerHook(&QuietAlert, nullptr);
  DocFixture fx(ScratchPath());
  FormDocument* owner = fx.NewReturn();
  StatusCode st = kStatusOk;
  auto* linked = new LinkedFormDocument(&st, owner, "F1065");
  ASSERT_EQ(st, kStatusOk);
  DocumentComponent* base = DocumentComponent::DocumentComponentOfDocument(&st, linked);
  auto* marker = new Marker(&st, linked);
  ASSERT_EQ(st, kStatusOk);
  // The cast gives both elements one type, which the braced list needs to be deduced.
  for (DocumentComponent* c : {base, static_cast<DocumentComponent*>(marker)}) {
    EXPECT_EQ(c->GetDocument(), owner);
    EXPECT_EQ(c->GetFile(), fx.file);
  }
  EXPECT_EQ(owner->GetComponentList().Count(), 2u);
  EXPECT_EQ(linked->OwnComponentList().Count(), 0u);
  // The linked return answers the owner's list itself and not a copy, which is why lookups on
  // either return find the same component. Its own list stays empty.
  EXPECT_EQ(&linked->GetComponentList(), &owner->GetComponentList());
  EXPECT_EQ(owner->FindComponent(Marker::kKey), marker);
  EXPECT_EQ(linked->FindComponent(Marker::kKey), marker);
  // A find-or-make on the linked return finds what it made with the owner.
  LinkSettings* link = LinkSettings::For(st, linked);
  ASSERT_NE(link, nullptr);
  EXPECT_EQ(LinkSettings::For(st, linked), link);
  EXPECT_EQ(LinkSettings::For(st, owner), link);
  EXPECT_EQ(owner->GetComponentList().Count(), 3u);
  // Moving onto the linked return keeps the component with the owner.
  FormDocument* other = fx.NewReturn("F1065");
  ASSERT_TRUE(marker->MoveTo(&st, nullptr, other, nullptr, 0, 0));
  EXPECT_EQ(marker->GetDocument(), other);
  // The marker goes to another return first, so that this move has to lead back to the owner:
  // naming the linked return as the target attaches to the return behind it.
  ASSERT_TRUE(marker->MoveTo(&st, nullptr, linked, nullptr, 0, 0));
  EXPECT_EQ(marker->GetDocument(), owner);
  EXPECT_EQ(other->GetComponentList().Count(), 0u);
  // Its own list is empty, so no component goes with it; those made through it belong to the
  // owner.
  delete linked;
  SetAlertAnswerHook(previous, nullptr);
}

}  // namespace

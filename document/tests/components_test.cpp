/*
 * Checks how component classes are registered and found, how components attach and move between
 * scopes, and how stored component blocks are read when records are unknown, damaged or short. Two
 * small classes, registered before the tests run, supply a file-scope component with a body and a
 * return-scope one without. Good data goes through a save and reload, while bad data is put
 * together byte by byte and parsed from memory or, in the last test, from a file on disk. A bad
 * record costs that record alone and shows in the file's component status; bad marks stop the
 * whole block.
 */
#include <gtest/gtest.h>

#include "document/ComponentSection.h"
#include "document/DocumentComponent.h"
#include "document/ScreenHistory.h"
#include "document/tests/ComponentFixture.h"

namespace {

// A file-scope class of the tests: one u16 in its body.
class Counter : public DocumentComponent {
public:
  enum : uint16_t { kKey = 777 };
  Counter() = default;
  Counter(StatusCode* status, DocumentFile* file) { AttachToFile(status, file); }
  StatusCode Write(ByteWriter& out) const override {
    out.U16(value);
    return kStatusOk;
  }
  // The base class reads first, so a request to be dropped, made afterwards, is not undone by it.
  StatusCode Read(ByteReader& in, int& keep) override {
    StatusCode st = DocumentComponent::Read(in, keep);
    value = in.U16();
    // Gives the tests a body that reads well but asks not to be kept; clearing keep is not an
    // error.
    if (value == 0xDEAD) keep = 0;
    return st;
  }
  const ComponentClassInfo* GetClassInfo() const override;
  static ComponentClassInfo classInfo;
  uint16_t value = 0;
};
TD_COMPONENT_CLASS_RECORD(Counter, Counter::kKey, File, DocumentFile)

// A return-scope class of the tests without a body of its own.
class Note : public DocumentComponent {
public:
  enum : uint16_t { kKey = 778 };
  Note() = default;
  Note(StatusCode* status, FormDocument* document) { AttachToDocument(status, document); }
  const ComponentClassInfo* GetClassInfo() const override;
  static ComponentClassInfo classInfo;
};
TD_COMPONENT_CLASS_RECORD(Note, Note::kKey, Return, FormDocument)

struct RegisterCounter {
  // Runs before the tests. Records of a class that is not registered are read as unknown ones.
  RegisterCounter() {
    ComponentClassInfo::Register(&Counter::classInfo);
    ComponentClassInfo::Register(&Note::classInfo);
  }
} registerCounter;

// The counter belongs to the file once attached, so callers may ignore the returned pointer.
Counter* NewCounter(DocumentFile* file, uint16_t value) {
  StatusCode st = kStatusOk;
  Counter* c = new Counter(&st, file);
  EXPECT_EQ(st, kStatusOk);
  c->value = value;
  return c;
}

// Big-endian, as Counter::Write stores it: 41 becomes 0, 41.
std::vector<uint8_t> CounterBody(uint16_t v) { return Be16({v}); }

TEST(ComponentRegistry, FindsByKeyAndNameAndAnswersTheEmptyRecord) {
  const ComponentClassInfo* h = ComponentClassInfo::FindByKey(ScreenHistory::kKey);
  EXPECT_STREQ(h->GetName(), "ScreenHistory");
  EXPECT_TRUE(h->IsSame(ComponentClassInfo::FindByName("ScreenHistory")));
  // A failed lookup answers the empty record and not null, so its result can be used without a
  // null check.
  EXPECT_TRUE(ComponentClassInfo::FindByKey(4321)->IsSame(ComponentClassInfo::Empty()));
  // Names are matched with their case.
  EXPECT_TRUE(ComponentClassInfo::FindByName("screenhistory")->IsSame(ComponentClassInfo::Empty()));
  EXPECT_TRUE(ComponentClassInfo::FindByName("DocumentComponent")->IsOther(ComponentClassInfo::Empty()));
}

TEST(ComponentRegistry, TheClassRegisteredLastIsFound) {
  // Static because the registry is given their addresses and nothing here takes them out again.
  // The name and keys therefore stay in use for later tests of the same run.
  static ComponentClassInfo first = {"Twin", 9001, kScopeFile, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr};
  static ComponentClassInfo second = {"Twin", 9002, kScopeFile, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr};
  ComponentClassInfo::Register(&first);
  ComponentClassInfo::Register(&second);
  EXPECT_EQ(ComponentClassInfo::FindByName("Twin")->GetKey(), 9002);
}

// The scope asked for follows from the arguments. A field number other than 0 asks for a field
// component, which a file-scope class like ScreenHistory cannot be, hence kStatusWrongScopeField.
TEST(ComponentRegistry, CreateComponentChoosesTheCreatorByScope) {
  DocFixture fx(ScratchPath());
  struct Case {
    const char* name;
    const char* className;
    uint16_t field;
    StatusCode expected;
  } cases[] = {
      {"file class at file scope", "ScreenHistory", 0, kStatusOk},
      {"file class with a field number", "ScreenHistory", 5, kStatusWrongScopeField},
      {"unknown class", "NoSuchClass", 0, kStatusUnknownComponent},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    StatusCode st = kStatusOk;
    DocumentComponent* made = ComponentClassInfo::CreateComponent(&st, c.className, fx.file, nullptr, nullptr,
                                                                  c.field, 0);
    EXPECT_EQ(st, c.expected);
    // A component comes back exactly when the status is a success.
    EXPECT_EQ(made != nullptr, c.expected == kStatusOk);
    if (made) {
      EXPECT_TRUE(made->IsFileScope());
      EXPECT_EQ(fx.file->FindComponent(ScreenHistory::kKey), made);
      delete made;
      // Deleting a component also takes it out of its file's list, so the lookup finds nothing.
      EXPECT_EQ(fx.file->FindComponent(ScreenHistory::kKey), nullptr);
    }
  }
  // With a failure already in the status, nothing is made and the first failure is kept.
  StatusCode held = kStatusNoMemory;
  EXPECT_EQ(ComponentClassInfo::CreateComponent(&held, "ScreenHistory", fx.file, nullptr, nullptr, 0, 0), nullptr);
  EXPECT_EQ(held, kStatusNoMemory);
}

TEST(DocumentComponent, ScopesAndMoves) {
  DocFixture fx(ScratchPath());
  FormDocument* d = fx.NewReturn();
  StatusCode st = kStatusOk;
  FormInstance* main = Make(d, "MAIN", 0, &st);
  ASSERT_EQ(st, kStatusOk);

  DocumentComponent* loose = new DocumentComponent();
  EXPECT_FALSE(loose->IsFileScope() || loose->IsReturnScope() || loose->IsInstanceScope() || loose->IsFieldScope());
  // A component that was never attached has no scope to move within, so the move is refused.
  EXPECT_FALSE(loose->MoveTo(&st, fx.file, nullptr, nullptr, 0, 0));
  delete loose;

  DocumentComponent* ret = DocumentComponent::DocumentComponentOfDocument(&st, d);
  EXPECT_TRUE(ret->IsReturnScope());
  EXPECT_EQ(ret->GetFile(), fx.file);
  EXPECT_EQ(d->GetComponentList().Count(), 1u);

  DocumentComponent* field = DocumentComponent::DocumentComponentOfField(&st, main, 7, 2);
  ASSERT_TRUE(field->IsFieldScope());
  EXPECT_EQ(field->GetDocument(), d);
  // Moves within the same instance from field 7 at 2 to field 9 at 1. The count of 1 below shows
  // that the component was moved and not copied.
  EXPECT_TRUE(field->MoveTo(&st, nullptr, nullptr, main, 9, 1));
  EXPECT_EQ(field->GetFieldNumber(), 9);
  EXPECT_EQ(field->GetSubPosition(), 1);
  EXPECT_EQ(field->GetInstance(), main);
  EXPECT_EQ(main->FieldComponents().Count(), 1u);

  StatusCode failed = kStatusNoMemory;
  // Unlike CreateComponent, this answers an object even when the status already holds a failure.
  // It is loose and on no list, so the caller must delete it.
  DocumentComponent* none = DocumentComponent::DocumentComponentOfFile(&failed, fx.file);
  EXPECT_FALSE(none->IsFileScope());
  EXPECT_EQ(fx.file->GetComponentList().Count(), 0u);
  delete none;
  // The return and the instance delete their components when they go.
}

TEST(ComponentSection, FileComponentsRoundTripThroughTheDocumentFile) {
  DocFixture fx(ScratchPath());
  NewCounter(fx.file, 41);
  NewCounter(fx.file, 42);
  Reloaded back(fx);
  ASSERT_EQ(back.loadStatus, kStatusOk);
  const ComponentList& list = back.to.file->GetComponentList();
  ASSERT_EQ(list.Count(), 2u);
  // The order of the list is the order in which the components were attached, and the file keeps
  // it.
  EXPECT_EQ(static_cast<Counter*>(list.Items()[0])->value, 41);
  EXPECT_EQ(static_cast<Counter*>(list.Items()[1])->value, 42);
  EXPECT_FALSE(back.to.file->IsReadOnly());
}

TEST(ComponentSection, ReturnComponentsRoundTripAfterTheInstances) {
  DocFixture fx(ScratchPath());
  FormDocument* d = fx.NewReturn();
  StatusCode st = kStatusOk;
  Make(d, "MAIN", 0, &st);
  new Note(&st, d);
  ASSERT_EQ(st, kStatusOk);
  Reloaded back(fx);
  ASSERT_EQ(back.loadStatus, kStatusOk);
  FormDocument* r = back.to.file->FindDocumentByName("F1120");
  ASSERT_NE(r, nullptr);
  // The component block follows the instances, so both must come back whole for their lengths to
  // agree.
  EXPECT_EQ(r->GetInstanceCount(), d->GetInstanceCount());
  ASSERT_EQ(r->GetComponentList().Count(), 1u);
  ASSERT_NE(r->FindComponent(Note::kKey), nullptr);
  // The owner must be the reloaded return, not the one that was saved.
  EXPECT_EQ(r->FindComponent(Note::kKey)->GetDocument(), r);
}

TEST(ComponentSection, RecordsThatCannotBeReadAreSkippedAtTheirEndMark) {
  // Whatever happens to the record in the middle, the values 1 and 2 around it must survive,
  // because reading resumes at the record's end mark. Damage, such as a tag of 0xCB or a one-byte
  // body for a u16, makes the file read-only. An unknown class or a dropped component does not. In
  // the last case 0, 1 is read as 1 and the three bytes after it are passed over.
  struct Case {
    const char* name;
    std::vector<std::vector<uint8_t>> records;
    StatusCode status;
    bool readOnly;
  } cases[] = {
      {"unknown class between two good records",
       {ComponentRecord("Counter", CounterBody(1)), ComponentRecord("Newer", {1, 2, 3}),
        ComponentRecord("Counter", CounterBody(2))},
       kStatusUnknownComponent,
       false},
      {"bad record tag",
       {ComponentRecord("Counter", CounterBody(1)), ComponentRecord("Counter", CounterBody(9), 0xCB),
        ComponentRecord("Counter", CounterBody(2))},
       kStatusBadComponent,
       true},
      {"body shorter than the component reads",
       {ComponentRecord("Counter", CounterBody(1)), ComponentRecord("Counter", {7}),
        ComponentRecord("Counter", CounterBody(2))},
       kStatusRecordSkipped,
       true},
      {"component asks to be dropped",
       {ComponentRecord("Counter", CounterBody(1)), ComponentRecord("Counter", CounterBody(0xDEAD)),
        ComponentRecord("Counter", CounterBody(2))},
       kStatusOk,
       false},
      {"trailing bytes left unread",
       {ComponentRecord("Counter", {0, 1, 9, 9, 9}), ComponentRecord("Counter", CounterBody(2))},
       kStatusOk,
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    DocFixture fx(ScratchPath());
    std::vector<uint8_t> image = ImageWithComponents(ComponentBlock(c.records));
    // The parse itself succeeds even with a bad record; what went wrong is asked of
    // GetComponentStatus.
    EXPECT_EQ(fx.file->ParseImage(image.data(), image.size(), true), kStatusOk);
    EXPECT_EQ(fx.file->GetComponentStatus(), c.status);
    EXPECT_EQ(fx.file->IsReadOnly(), c.readOnly);
    std::vector<uint16_t> values;
    for (const DocumentComponent* k : fx.file->GetComponentList().Items()) {
      // The list also holds the retained record of the unknown class, which must not be cast to
      // Counter.
      if (k->ClassId() == Counter::kKey) values.push_back(static_cast<const Counter*>(k)->value);
    }
    EXPECT_EQ(values, (std::vector<uint16_t>{1, 2}));
  }
}

TEST(ComponentSection, MarksAreCheckedBeforeAnyRecordIsRead) {
  DocFixture fx(ScratchPath());
  std::vector<uint8_t> good = ComponentBlock({ComponentRecord("Counter", CounterBody(1))});
  std::vector<uint8_t> odd = good;
  // The block opens with a u16 count of marks, two for each record. Its low byte goes from 2 to 3,
  // which cannot be made up of pairs.
  odd[1] = 3;
  std::vector<uint8_t> image = ImageWithComponents(odd);
  EXPECT_EQ(fx.file->ParseImage(image.data(), image.size(), true), kStatusOddMarks);
  std::vector<uint8_t> past = good;
  // After the two-byte count, the start mark takes bytes 2 to 5 and the end mark 6 to 9. This sets
  // the end's low byte to 127, past this short block.
  past[9] = 0x7F;  // end mark beyond the block
  EXPECT_EQ(ReadComponentBlock(past.data(), past.size(), false, fx.file, nullptr), kStatusDocCorrupt);
  // Both attempts used the same file, so this shows that neither attached the good record before
  // refusing the marks.
  EXPECT_EQ(fx.file->GetComponentList().Count(), 0u);
}

// A damaged component record opens the file read-only: LoadAll answers 504
// and no save can write over it.
TEST(ComponentSection, DamagedRecordMakesTheLoadReadOnly) {
  std::string path = TestPath("damaged_component.doc");
  // The file name is fixed, so one left by an earlier run is removed first.
  RemoveHostFile(path);
  std::vector<uint8_t> image = ImageWithComponents(ComponentBlock({ComponentRecord("Counter", {7})}));
  // Turns the document path into a host path for fopen: slashes replace backslashes, then a drive
  // prefix is cut.
  std::string host = path;
  for (char& ch : host) ch = ch == '\\' ? '/' : ch;
  if (host.size() > 2 && host[1] == ':') host = host.substr(2);
  FILE* f = std::fopen(host.c_str(), "wb");
  ASSERT_NE(f, nullptr);
  std::fwrite(image.data(), 1, image.size(), f);
  std::fclose(f);
  // Made after the bytes are on disk, so that LoadAll finds the damaged record.
  DocFixture fx(path);
  EXPECT_EQ(fx.file->LoadAll(), kStatusRecordSkipped);
  EXPECT_TRUE(fx.file->IsReadOnly());
  EXPECT_EQ(fx.file->SaveAll(), kStatusIncompleteReturn);
  RemoveHostFile(path);
}

}  // namespace

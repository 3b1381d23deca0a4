/*
 * Runs a DocumentFile through saves, loads, reverts, commits and stream writes against a file on
 * the host, checking statuses, raw bytes and reloaded contents. Fill builds a return with values
 * of several origins, and ExpectSameReturn compares it with what a second DocFixture reads back.
 * DocumentFileTest supplies a path per test. Loading has two stages: Load makes the list of stored
 * returns available and ReadReturn brings in one of them, while LoadAll leaves the returns
 * themselves loaded. Further tests cover the checksum and byte reader, events, resource stamps,
 * component sections and forwarded operations.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "document/tests/DocumentFixture.h"
#include "foundation/ItemArray.h"
#include "foundation/Memory.h"
#include "foundation/StreamBase.h"

namespace {

// Puts user, engine and transfer values, an attribute, a stored position, a child instance and an
// instance kept outside the file into one return. A failed ASSERT here leaves only Fill, not the
// calling test, so a caller goes on with a half-filled return and may report follow-on failures.
void Fill(FormDocument* d) {
  StatusCode st;
  FormInstance* main = Make(d, "MAIN", 0, &st);
  ASSERT_TRUE(main) << st;
  ValueRecord* name = ValueRecord::Make(&st, 7, 0, "ACME WIDGETS INC");
  ASSERT_EQ(main->SetFieldValue(kName, 0, name, StoreOrigin::User), kStatusOk);
  // The record is still the caller's after SetFieldValue, so it is deleted here.
  delete name;
  // The amount needs more than 32 bits, so a reload that narrowed the units anywhere would show up
  // in SaveReloadEqual.
  ASSERT_EQ(main->StoreValue(kL1A, 0, 123456789012LL, false, StoreOrigin::User), kStatusOk);
  ASSERT_EQ(main->StoreValue(kL1C, 0, 5000, false, StoreOrigin::Engine), kStatusOk);
  // Setting this option also makes the store write the group head, which SaveReloadEqual expects
  // to come back as kOpt3 - kOptHead.
  ASSERT_EQ(main->StoreValue(kOpt3, 0, 1, false, StoreOrigin::User), kStatusOk);
  ASSERT_EQ(main->StoreValue(kRow11, 2, -4250, false, StoreOrigin::Transfer), kStatusOk);
  ASSERT_EQ(main->Values().SetAttributes(kRow10, 1, kAttrEstimate, 0), kStatusOk);
  main->SetPosition(kRow11, 2);
  FormInstance* sched = Make(d, "SCHED", 0, &st);
  ASSERT_TRUE(sched);
  ASSERT_EQ(sched->StoreValue(kSchedAmount, 14, 99, false, StoreOrigin::User), kStatusOk) << "grows the variable group";
  FormInstance* child = Make(d, "CHILD", 0, &st, main);
  ASSERT_TRUE(child);
  ASSERT_EQ(child->StoreValue(1, 0, 700, false, StoreOrigin::User), kStatusOk);
  // This form lacks a place in the document file. It lets the tests tell a reload, which must lose
  // it, from a revert or a re-read, which must keep it.
  ASSERT_TRUE(Make(d, "OUTSIDE", 0, &st));
}

// Equal instances (by name and copy), parents, positions and values.
void ExpectSameReturn(const FormDocument& a, const FormDocument& b, bool fileHeldOnly) {
  // The filter applies to the first list alone. The second return comes from a file or stream, so
  // with fileHeldOnly set it is expected to hold no other instances already, and a stray one makes
  // the sizes differ.
  std::vector<const FormInstance*> as, bs;
  for (const FormInstance* i : a.GetInstanceList()) {
    if (!fileHeldOnly || i->IsFileHeld()) as.push_back(i);
  }
  for (const FormInstance* i : b.GetInstanceList()) bs.push_back(i);
  // This must be an ASSERT: the loop below indexes both lists with the same k and would run past
  // the shorter one.
  ASSERT_EQ(as.size(), bs.size());
  for (size_t k = 0; k < as.size(); ++k) {
    SCOPED_TRACE(k);
    EXPECT_EQ(as[k]->Compare(bs[k]), 0);
    EXPECT_EQ(as[k]->GetInstanceId(), bs[k]->GetInstanceId());
    // Only the presence of a parent is compared, as the two returns hold different objects and the
    // pointers could not match.
    EXPECT_EQ(as[k]->GetParent() != nullptr, bs[k]->GetParent() != nullptr);
    uint16_t fa, sa, fb, sb;
    as[k]->GetPosition(fa, sa);
    bs[k]->GetPosition(fb, sb);
    EXPECT_EQ(fa, fb);
    EXPECT_EQ(sa, sb);
    EXPECT_TRUE(as[k]->Values().SameValues(bs[k]->Values()));
  }
  // The last id is compared even when instances were filtered out, so a reload has to restore the
  // counter as it stood in the saved return.
  EXPECT_EQ(a.GetLastInstanceId(), b.GetLastInstanceId());
}

// Gives a test a path built from its own name, for example "SaveReloadEqual.doc", so that tests do
// not meet in one file. The file is removed before the test as well as after it, because an
// aborted earlier run may have left one behind and a DocFixture would then start from old
// contents.
class DocumentFileTest : public ::testing::Test {
protected:
  void SetUp() override {
    path = TestPath((std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) + ".doc").c_str());
    RemoveHostFile(path);
  }
  void TearDown() override { RemoveHostFile(path); }
  std::string path;
};

TEST_F(DocumentFileTest, SetCreatesTheSharedFileEmpty) {
  DocFixture fx(path);
  EXPECT_TRUE(ReadHostBytes(path).empty());
  // An empty byte list would not by itself show that the file exists, so it is opened as well.
  std::ifstream probe(HostPath(path));
  EXPECT_TRUE(probe.good());
  EXPECT_EQ(fx.file->LoadAll(), kStatusOk) << "an empty file holds no returns";
  EXPECT_EQ(fx.file->GetReturnCount(), 0);
}

TEST_F(DocumentFileTest, SaveReloadEqual) {
  std::vector<uint8_t> saved;
  {
    // The first fixture stays alive through the whole block, since its returns d and p are the
    // reference for what the second handle loads.
    DocFixture fx(path);
    FormDocument* d = fx.NewReturn();
    Fill(d);
    FormDocument* p = fx.NewReturn("F1065");
    StatusCode st;
    FormInstance* pm = Make(p, "PMAIN", 0, &st);
    ASSERT_TRUE(pm);
    ASSERT_EQ(pm->StoreValue(2, 0, -1, false, StoreOrigin::User), kStatusOk);
    ASSERT_EQ(fx.file->SaveAll(), kStatusOk);
    // The bytes are kept before the second handle saves to the same path, so that the two saves
    // can be compared further down.
    saved = ReadHostBytes(path);
    DocFixture again(path);
    ASSERT_EQ(again.file->LoadAll(), kStatusOk);
    ASSERT_EQ(again.file->GetReturnCount(), 2);
    FormDocument* d2 = again.file->FindDocumentByName("F1120");
    ASSERT_TRUE(d2);
    ExpectSameReturn(*d, *d2, true);
    ExpectSameReturn(*p, *again.file->FindDocumentByName("F1065"), true);
    EXPECT_EQ(d2->FindInstance(NameKey("OUTSIDE"), 1), nullptr) << "kept outside the document file";
    FormInstance* main = d2->FindInstance(NameKey("MAIN"), 0);
    ASSERT_TRUE(main);
    EngineValue v;
    ASSERT_EQ(main->ReadValue(kL1A, 0, v), kStatusOk);
    EXPECT_EQ(v.units, 123456789012LL);
    EXPECT_EQ(v.state, kStateSet | kStateEntered);
    EXPECT_EQ(main->GetValueState(kOptHead, 0) & kStateSet, kStateSet);
    ASSERT_EQ(main->ReadValue(kOptHead, 0, v), kStatusOk);
    // The exclusive group's head holds the distance from the head to the chosen option, not a
    // flag.
    EXPECT_EQ(v.units, kOpt3 - kOptHead);
    EXPECT_EQ(main->GetChildList().size(), 1u);
    // A second save of the reloaded document writes the same bytes.
    ASSERT_EQ(again.file->SaveAll(), kStatusOk);
    // Equal bytes mean that nothing in the saved form may vary from save to save, such as a time,
    // and that loading loses nothing the writer needs.
    EXPECT_EQ(ReadHostBytes(path), saved);
    // New ids never repeat stored ones.
    EXPECT_GT(d2->NextInstanceId(), d->GetLastInstanceId());
  }
}

// SaveReturn writes one return from memory and has to carry the others over from the file. Three
// handles on one path show it: the first writes both returns, the second changes F1120 and saves
// that alone, and the third reads the result.
TEST_F(DocumentFileTest, SavingOneReturnKeepsTheOthers) {
  DocFixture fx(path);
  FormDocument* d = fx.NewReturn();
  Fill(d);
  FormDocument* p = fx.NewReturn("F1065");
  StatusCode st;
  ASSERT_TRUE(Make(p, "PMAIN", 0, &st));
  ASSERT_EQ(fx.file->SaveAll(), kStatusOk);
  // Another handle changes only its F1120 return.
  DocFixture other(path);
  ASSERT_EQ(other.file->LoadAll(), kStatusOk);
  FormDocument* d2 = other.file->FindDocumentByName("F1120");
  ASSERT_TRUE(Make(d2, "SCHED", 0, &st));
  ASSERT_EQ(other.file->SaveReturn(d2), kStatusOk);
  DocFixture third(path);
  ASSERT_EQ(third.file->LoadAll(), kStatusOk);
  ASSERT_TRUE(third.file->FindDocumentByName("F1065"));
  ExpectSameReturn(*p, *third.file->FindDocumentByName("F1065"), true);
  // One schedule came from Fill and the second was added through the other handle.
  EXPECT_EQ(third.file->FindDocumentByName("F1120")->CountCopies(NameKey("SCHED")), 2);
}

TEST_F(DocumentFileTest, NoPathSavesNothing) {
  MemoryCatalog* cat = new MemoryCatalog(1);
  MemoryLibrary* lib = cat->Add(new MemoryLibrary("L", "M"));
  lib->Add(new MemoryForm("M", 0, 1, 0))->AddField("X", 10);
  StatusCode st = kStatusOk;
  // The null path makes a set without a document file. Saving and ReadDocument then answer
  // kStatusOk without doing anything, while an explicit Load reports kStatusNoDocumentFile, so a
  // caller cannot take an OK save as proof that something was written.
  DocumentSet* set = new DocumentSet(&st, cat, nullptr);
  ASSERT_EQ(st, kStatusOk);
  DocumentFile* f = new DocumentFile(&st, set);
  EXPECT_EQ(f->SaveAll(), kStatusOk);
  EXPECT_EQ(f->SaveDocumentSafely(nullptr), kStatusOk);
  EXPECT_EQ(f->ReadDocument("L"), kStatusOk);
  EXPECT_EQ(f->Load(), kStatusNoDocumentFile);
  // The set was built on the catalog, so it is deleted first.
  delete set;
  delete cat;
}

TEST_F(DocumentFileTest, LoadWithoutFile) {
  DocFixture fx(path);
  // Building the fixture creates the file, so it has to be removed again to reach the missing-file
  // case.
  RemoveHostFile(path);
  EXPECT_EQ(fx.file->Load(), kStatusFileNotFound);
  EXPECT_EQ(fx.file->ReadReturn(nullptr), kStatusNoDocumentFile);
  FormDocument* d = fx.NewReturn();
  Fill(d);
  EXPECT_EQ(fx.file->SaveAll(), kStatusOk) << "a missing file counts as no old file";
  EXPECT_FALSE(ReadHostBytes(path).empty());
}

// Each case damages a good file in one way and expects a status that names the kind of damage.
// After the failed load the handle must hold no returns, and a later save must fail and leave the
// damaged bytes as they were, so that whatever can still be recovered is not lost.
TEST_F(DocumentFileTest, DamagedFilesGiveClearStatuses) {
  std::vector<uint8_t> good;
  {
    DocFixture fx(path);
    Fill(fx.NewReturn());
    ASSERT_EQ(fx.file->SaveAll(), kStatusOk);
    good = ReadHostBytes(path);
  }
  // The cases cut at byte 10 and at half the size and change bytes 4 and 7, so the sample has to
  // be comfortably longer than that.
  ASSERT_GT(good.size(), 100u);
  struct Case { const char* name; std::vector<uint8_t> bytes; StatusCode expected; };
  std::vector<Case> cases;
  cases.push_back({"one byte", {'T'}, kStatusDocTruncated});
  cases.push_back({"not a document", std::vector<uint8_t>(good.size(), 'x'), kStatusBadHeader});
  cases.push_back({"truncated header", std::vector<uint8_t>(good.begin(), good.begin() + 10), kStatusDocTruncated});
  cases.push_back({"truncated in a section", std::vector<uint8_t>(good.begin(), good.begin() + good.size() / 2),
                   kStatusDocTruncated});
  cases.push_back({"end marker missing", std::vector<uint8_t>(good.begin(), good.end() - 2), kStatusDocTruncated});
  std::vector<uint8_t> flipped = good;
  // One bit changes while the length stays the same. The result is therefore kStatusDocCorrupt,
  // unlike the cut files, which report kStatusDocTruncated.
  flipped[good.size() / 2] ^= 0x40;
  cases.push_back({"a changed byte", flipped, kStatusDocCorrupt});
  std::vector<uint8_t> order = good;
  order[4] = 7;
  cases.push_back({"bad byte-order test", order, kStatusBadHeader});
  std::vector<uint8_t> newer = good;
  newer[7] = 9;
  cases.push_back({"newer version", newer, kStatusDocVersion});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The bytes are written before the fixture opens the path. The final comparison relies on the
    // fixture leaving an existing file alone and creating an empty one just where none is found.
    WriteHostBytes(path, c.bytes);
    DocFixture fx(path);
    EXPECT_EQ(fx.file->LoadAll(), c.expected);
    EXPECT_EQ(fx.file->GetReturnCount(), 0);
    // The damaged file is never saved over.
    FormDocument* d = fx.NewReturn();
    Fill(d);
    EXPECT_NE(fx.file->SaveAll(), kStatusOk);
    EXPECT_EQ(ReadHostBytes(path), c.bytes);
  }
}

TEST_F(DocumentFileTest, SkippedRecordOpensReadOnly) {
  {
    DocFixture fx(path);
    Fill(fx.NewReturn());
    ASSERT_EQ(fx.file->SaveAll(), kStatusOk);
  }
  std::vector<uint8_t> before = ReadHostBytes(path);
  // The library no longer has the schedule form: its record is skipped.
  DocFixture fx(path);
  static_cast<MemoryForm*>(fx.catalog->FindLibrary("F1120")->FindForm(NameKey("SCHED")))->SetFormFlags(0);
  MemoryForm* sched = static_cast<MemoryForm*>(fx.catalog->FindLibrary("F1120")->FindForm(NameKey("SCHED")));
  sched->SetFormFlags(kFormInDocumentFile);
  // Rename the form in the library so that the stored name is unknown.
  MemoryLibrary* lib = static_cast<MemoryLibrary*>(fx.catalog->FindLibrary("F1120"));
  MemoryForm* renamed = new MemoryForm("SCHED2", 2, 5, kFormInDocumentFile);
  renamed->AddField("TITLE", 7);
  lib->Add(renamed);
  // Changing the key in place leaves the stored SCHED record without a form of that name. It has
  // to happen before LoadAll, which looks the forms up while reading.
  const_cast<NameKey&>(sched->FormName()).AssignText("GONE");
  EXPECT_EQ(fx.file->LoadAll(), kStatusRecordSkipped);
  FormDocument* d = fx.file->FindDocumentByName("F1120");
  ASSERT_TRUE(d);
  EXPECT_TRUE(d->IsIncomplete());
  EXPECT_TRUE(fx.file->IsReadOnly());
  EXPECT_NE(d->FindInstance(NameKey("MAIN"), 0), nullptr) << "the good records are there";
  // A return that was read with a gap would lose the skipped record if it were written back, so
  // the handle turns read-only and the save is refused with the old bytes untouched.
  EXPECT_EQ(fx.file->SaveAll(), kStatusIncompleteReturn);
  EXPECT_EQ(ReadHostBytes(path), before);
}

// Reading again replaces the file-held instances instead of adding to them. With one saved and one
// unsaved SCHED, the count drops by exactly one: a second set of the saved instances would raise
// it, and dropping the OUTSIDE form would lower it further.
TEST_F(DocumentFileTest, ReadDocumentReplacesFileInstances) {
  DocFixture fx(path);
  FormDocument* d = fx.NewReturn();
  Fill(d);
  ASSERT_EQ(fx.file->SaveAll(), kStatusOk);
  StatusCode st;
  ASSERT_TRUE(Make(d, "SCHED", 0, &st));
  uint16_t withExtra = d->GetInstanceCount();
  ASSERT_EQ(fx.file->ReadDocument("F1120"), kStatusOk);
  EXPECT_EQ(d->GetInstanceCount(), withExtra - 1) << "the unsaved schedule is gone, the outside form stays";
  EXPECT_EQ(d->CountCopies(NameKey("SCHED")), 1);
}

}  // namespace

namespace {

// "123456789" is the customary check input for CRC-32, and the shorter run covers a second length.
// The reader part shows that bytes are taken high byte first by default, so 0x12, 0x34 reads as
// 0x1234.
TEST(DocumentBytes, ChecksumAndStickyReader) {
  const char* check = "123456789";
  EXPECT_EQ(DocumentCrc32(reinterpret_cast<const uint8_t*>(check), 9), 0xCBF43926u);
  EXPECT_EQ(DocumentCrc32(reinterpret_cast<const uint8_t*>(check), 5),
            0xCBF53A1Cu);  // zlib.crc32(b"12345")
  const uint8_t bytes[] = {0x12, 0x34, 0x56};
  ByteReader r(bytes, sizeof bytes);
  EXPECT_EQ(r.U16(), 0x1234);
  // One byte is left where two are needed. The read gives 0 and sets the failure, after which even
  // U8 gives 0 although 0x56 was not consumed, so a parser may read a run of fields and test
  // Failed() once at the end.
  EXPECT_EQ(r.U16(), 0) << "past the end";
  EXPECT_TRUE(r.Failed());
  EXPECT_EQ(r.U8(), 0) << "the failure is sticky";
  // The third argument switches to low byte first, and the same two bytes give 0x3412.
  ByteReader little(bytes, sizeof bytes, true);
  EXPECT_EQ(little.U16(), 0x3412);
}

}  // namespace

namespace {

// Keeps the codes of the posted events in order. AddListener gets the address of an object on the
// test's stack, so a test has to take the listener off before the object goes out of scope.
struct FileEvents : ModelListener {
  StatusCode OnModelEvent(const ModelEvent& event, const void*, uint32_t) override {
    codes.push_back(event.Code());
    return kStatusOk;
  }
  std::vector<uint16_t> codes;
};

// Saves F1120 and F1065 with the resources' stamp, then F1120 alone from a
// second handle, so that F1065's section is copied with stamp 0.
void SaveTwoReturnsOneCopied(const std::string& path) {
  {
    // The inner block ends the first handle, so the second one works from the file alone.
    DocFixture fx(path);
    Fill(fx.NewReturn());
    StatusCode st;
    ASSERT_TRUE(Make(fx.NewReturn("F1065"), "PMAIN", 0, &st));
    ASSERT_EQ(fx.file->SaveAll(), kStatusOk);
  }
  DocFixture fx(path);
  ASSERT_EQ(fx.file->LoadAll(), kStatusOk);
  ASSERT_EQ(fx.file->SaveReturn(fx.file->FindDocumentByName("F1120")), kStatusOk);
}

TEST_F(DocumentFileTest, OpenFileListsTheReturnsWithTheirStamps) {
  SaveTwoReturnsOneCopied(path);
  DocFixture fx(path);
  // The index starts with one entry, so the check after the failed call shows that OpenFile
  // empties the caller's list even when it reports an error.
  ReturnIndex index(1);
  EXPECT_EQ(fx.file->OpenFile(index), kStatusNoDocumentFile) << "before a Load";
  EXPECT_TRUE(index.empty());
  ASSERT_EQ(fx.file->Load(), kStatusOk);
  // Reading just the first entry gives the list one return with a document and one without.
  ASSERT_EQ(fx.file->ReadReturn(&fx.file->GetReturnIndex()[0]), kStatusOk);
  ASSERT_EQ(fx.file->OpenFile(index), kStatusOk);
  ASSERT_EQ(index.size(), 2u);
  EXPECT_STREQ(index[0].name.CStr(), "F1120");
  EXPECT_TRUE(index[0].current) << "saved with stamp 77";
  EXPECT_EQ(index[0].document, fx.file->FindDocumentByName("F1120"));
  EXPECT_STREQ(index[1].name.CStr(), "F1065");
  EXPECT_FALSE(index[1].current) << "a copied section keeps no stamp";
  EXPECT_EQ(index[1].document, nullptr) << "not read yet";

  struct Case { const char* name; uint32_t stamp; uint16_t first, count, want; };
  // With stamps 77 for F1120 and 0 for F1065, the count is of entries whose stamp differs from the
  // resources'. The range is cut to the list: first 1 and count 9 looks at F1065 alone and gives
  // 1, first 5 gives 0, and stamp 78 makes both entries differ.
  const Case cases[] = {
      {"both", 77, 0, 2, 1},         {"the saved one", 77, 0, 1, 0}, {"the copied one", 77, 1, 1, 1},
      {"count past the end", 77, 1, 9, 1}, {"first past the end", 77, 5, 3, 0}, {"new resources", 78, 0, 2, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fx.catalog->SetStamp(c.stamp);
    EXPECT_EQ(fx.file->CheckWithStamp(c.first, c.count), c.want);
  }
}

// A caller's copy of an index entry with offsets past the image read outside it.
TEST_F(DocumentFileTest, ReadReturnTakesACallersEntryByName) {
  {
    DocFixture fx(path);
    Fill(fx.NewReturn());
    ASSERT_EQ(fx.file->SaveAll(), kStatusOk);
  }
  DocFixture fx(path);
  ASSERT_EQ(fx.file->Load(), kStatusOk);
  ReturnIndexEntry stale = fx.file->GetReturnIndex()[0];
  // The offset and size add up to 0x800000F0, far outside the small image, so the read can succeed
  // only if the entry's name is looked up and the handle's own offsets are used.
  stale.bodyOffset = 0x7FFFFFF0;
  stale.bodySize = 0x100;
  ASSERT_EQ(fx.file->ReadReturn(&stale), kStatusOk);
  FormDocument* d = fx.file->FindDocumentByName("F1120");
  ASSERT_TRUE(d);
  EXPECT_TRUE(d->FindInstance(NameKey("MAIN"), 0)) << "read from the handle's own entry";

  ReturnIndexEntry unknown;
  ASSERT_EQ(unknown.name.AssignText("F1065"), kStatusOk);
  EXPECT_EQ(fx.file->ReadReturn(&unknown), kStatusNotFound);
  // A name that is not found is a caller's error and must not make the handle read-only, as
  // damaged contents do.
  EXPECT_FALSE(fx.file->IsReadOnly());
}

// CreateReturnBy returns the return it added, so null has several meanings: a failure, a null
// entry, or a read into a return that is already loaded. Callers have to look at the status to
// tell them apart. A status that already holds a failure makes the call do nothing, which is why
// st is reset between the steps.
TEST_F(DocumentFileTest, CreateReturnByEntry) {
  {
    DocFixture fx(path);
    Fill(fx.NewReturn());
    ASSERT_EQ(fx.file->SaveAll(), kStatusOk);
  }
  DocFixture fx(path);
  ReturnIndexEntry entry;
  ASSERT_EQ(entry.name.AssignText("F1120"), kStatusOk);
  StatusCode st = kStatusOk;
  NameKey name;
  EXPECT_EQ(fx.file->CreateReturnBy(&st, &entry, &name, 0, 1), nullptr);
  EXPECT_EQ(st, kStatusNoDocumentFile) << "before a Load";
  ASSERT_EQ(fx.file->Load(), kStatusOk);

  st = kStatusOk;
  FormDocument* made = fx.file->CreateReturnBy(&st, &entry, &name, 0, 0);
  ASSERT_TRUE(made) << st;
  EXPECT_EQ(name, NameKey("F1120"));
  EXPECT_EQ(made->GetInstanceCount(), 0) << "read 0 only makes the return";
  FormDocument* again = fx.file->CreateReturnBy(&st, &entry, &name, 0, 1);
  EXPECT_EQ(st, kStatusOk);
  EXPECT_EQ(again, nullptr) << "read into the loaded return: none added";
  EXPECT_TRUE(made->FindInstance(NameKey("MAIN"), 0));
  EXPECT_EQ(fx.file->GetReturnCount(), 1);

  ReturnIndexEntry unknown;
  ASSERT_EQ(unknown.name.AssignText("F1065"), kStatusOk);
  EXPECT_EQ(fx.file->CreateReturnBy(&st, &unknown, nullptr, 0, 1), nullptr);
  EXPECT_EQ(st, kStatusNotFound);
  EXPECT_EQ(fx.file->CreateReturnBy(&st, &entry, nullptr, 0, 1), nullptr) << "a held failure does nothing";
  EXPECT_EQ(st, kStatusNotFound);
  st = kStatusOk;
  EXPECT_EQ(fx.file->CreateReturnBy(&st, nullptr, nullptr, 0, 1), nullptr);
  EXPECT_EQ(st, kStatusOk);
}

TEST_F(DocumentFileTest, CreateReturnReadsAReturnAddedByEntry) {
  {
    DocFixture fx(path);
    Fill(fx.NewReturn());
    ASSERT_EQ(fx.file->SaveAll(), kStatusOk);
  }
  DocFixture fx(path);
  ASSERT_EQ(fx.file->Load(), kStatusOk);
  StatusCode st = kStatusOk;
  FormDocument* made = fx.file->CreateReturnBy(&st, &fx.file->GetReturnIndex()[0], nullptr, 0, 1);
  ASSERT_TRUE(made) << st;
  EXPECT_TRUE(made->FindInstance(NameKey("MAIN"), 0));

  // Unlike CreateReturnBy, CreateReturn clears a held failure and goes ahead.
  st = kStatusNoMemory;
  FormDocument* empty = fx.file->CreateReturn(&st);
  ASSERT_TRUE(empty) << "the status is cleared first";
  EXPECT_EQ(st, kStatusOk);
  EXPECT_EQ(empty->GetFormLibrary(), nullptr);
  EXPECT_EQ(fx.file->GetReturnCount(), 1) << "a return without library is not among the file's returns";
  // The file does not count this return among its own, so the test deletes it.
  delete empty;
  {
    AllocFailScope fail(0);
    EXPECT_EQ(fx.file->CreateReturn(&st), nullptr);
  }
  EXPECT_EQ(st, kStatusNoMemory);
}

// Revert answers 1 when it has read the file again and 0 otherwise, and it posts its event after
// success only. The test makes two unsaved changes, an overwritten amount and an extra schedule,
// and expects both to go while the form outside the file stays.
TEST_F(DocumentFileTest, RevertDropsWhatWasNotSaved) {
  DocFixture fx(path);
  FormDocument* d = fx.NewReturn();
  Fill(d);
  ASSERT_EQ(fx.file->SaveAll(), kStatusOk);
  FormInstance* main = d->FindInstance(NameKey("MAIN"), 0);
  ASSERT_EQ(main->StoreValue(kL1A, 0, 1, false, StoreOrigin::User), kStatusOk);
  StatusCode st;
  ASSERT_TRUE(Make(d, "SCHED", 0, &st));
  FileEvents events;
  ASSERT_EQ(fx.file->AddListener(kEventAfterRevert, &events), kStatusOk);

  st = kStatusOk;
  EXPECT_EQ(fx.file->Revert(&st), 1);
  EXPECT_EQ(st, kStatusOk);
  EXPECT_EQ(d->CountCopies(NameKey("SCHED")), 1);
  // The instance is looked up again because Revert brings in the file-held instances anew, and the
  // pointer taken earlier must not be used after that.
  main = d->FindInstance(NameKey("MAIN"), 0);
  ASSERT_TRUE(main);
  EngineValue v;
  ASSERT_EQ(main->ReadValue(kL1A, 0, v), kStatusOk);
  EXPECT_EQ(v.units, 123456789012LL) << "the saved value";
  EXPECT_TRUE(d->FindFirstOfForm(NameKey("OUTSIDE"))) << "not held in the file: kept";
  EXPECT_EQ(events.codes, std::vector<uint16_t>{kEventAfterRevert});

  st = kStatusNoMemory;
  EXPECT_EQ(fx.file->Revert(&st), 0) << "a held failure does nothing";
  EXPECT_EQ(events.codes.size(), 1u);
  RemoveHostFile(path);
  st = kStatusOk;
  EXPECT_EQ(fx.file->Revert(&st), 0);
  EXPECT_EQ(st, kStatusFileNotFound) << "no file to read again";
  EXPECT_EQ(events.codes.size(), 1u) << "no event 19 after a failure";
  // The listener was declared after fx and is destroyed before it, so it is removed first.
  fx.file->RemoveListener(kEventAfterRevert, &events);
}

// Commit saves and then posts its event. IsStale compares the stamp held by the loaded file with
// that of the resources: 77 against 77 gives 0, and 77 against 78 gives 1.
TEST_F(DocumentFileTest, CommitSavesAndPostsEvent18AndStalenessFollowsTheStamp) {
  {
    DocFixture fx(path);
    EXPECT_EQ(fx.file->IsStale(), 1) << "nothing loaded holds stamp 0, the resources another";
    FormDocument* d = fx.NewReturn();
    Fill(d);
    FileEvents events;
    ASSERT_EQ(fx.file->AddListener(kEventAfterCommit, &events), kStatusOk);
    ASSERT_EQ(fx.file->Commit(0), kStatusOk);
    EXPECT_EQ(events.codes, std::vector<uint16_t>{kEventAfterCommit});
    fx.file->RemoveListener(kEventAfterCommit, &events);
  }
  DocFixture fx(path);
  ASSERT_EQ(fx.file->LoadAll(), kStatusOk);
  EXPECT_TRUE(fx.file->FindDocumentByName("F1120")) << "the commit saved the return";
  struct Case { const char* name; uint32_t stamp; uint16_t want; };
  const Case cases[] = {{"the stamp it was saved with", 77, 0}, {"new resources", 78, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fx.catalog->SetStamp(c.stamp);
    EXPECT_EQ(fx.file->IsStale(), c.want);
  }
}

TEST_F(DocumentFileTest, FailedCommitPostsNothing) {
  DocFixture fx(path);
  Fill(fx.NewReturn());
  ASSERT_EQ(fx.file->SaveAll(), kStatusOk);
  FileEvents events;
  ASSERT_EQ(fx.file->AddListener(kEventAfterCommit, &events), kStatusOk);
  {
    // With 0 the first allocation already fails, so the save inside Commit cannot finish and the
    // listener must hear nothing.
    AllocFailScope fail(0);
    EXPECT_NE(fx.file->Commit(0), kStatusOk);
  }
  EXPECT_TRUE(events.codes.empty());
  fx.file->RemoveListener(kEventAfterCommit, &events);
}

// The names follow the order of the list passed in, here F1065 before F1120. The array holds
// allocated TextString objects behind untyped items, so DeleteNameList has to free them and empty
// the array.
TEST_F(DocumentFileTest, CollectReturnNamesInListOrder) {
  DocFixture fx(path);
  std::vector<FormDocument*> list{fx.NewReturn("F1065"), fx.NewReturn("F1120")};
  ItemArray names(true);
  ASSERT_EQ(DocumentFile::CollectReturnNames(list, names), kStatusOk);
  ASSERT_EQ(names.Count(), 2);
  EXPECT_STREQ(static_cast<TextString*>(names.At(0))->CStr(), "F1065");
  EXPECT_STREQ(static_cast<TextString*>(names.At(1))->CStr(), "F1120");
  DeleteNameList(names);
  EXPECT_EQ(names.Count(), 0);
  {
    // The first allocation is let through and a later one fails. The array may then hold one name,
    // so the caller has to call DeleteNameList after a failure too.
    AllocFailScope fail(1);
    EXPECT_EQ(DocumentFile::CollectReturnNames(list, names), kStatusNoMemory);
  }
  EXPECT_LE(names.Count(), 1) << "what was added stays for DeleteNameList";
  DeleteNameList(names);
}

// Writes one return to a new file and hands back its bytes. The status is that of WriteReturn
// unless opening or closing the stream failed, which takes precedence. The stream is closed and
// destroyed before the file is read, or buffered bytes could be missing from the result.
std::vector<uint8_t> StreamedReturn(DocumentFile* file, FormDocument* d, uint16_t fileHeldOnly,
                                    const std::string& out, StatusCode* status) {
  RemoveHostFile(out);
  StatusCode st = kStatusOk;
  {
    FileOutputStream stream(&st, out.c_str(), StreamBase::kBinary | StreamBase::kWritable);
    if (!st) *status = file->WriteReturn(stream, d, fileHeldOnly, 0, false);
    if (!st) st = stream.Close();
  }
  if (st) *status = st;
  return ReadHostBytes(out);
}

TEST_F(DocumentFileTest, WriteReturnToAStreamReadsBack) {
  struct Case { const char* name; uint16_t fileHeldOnly; bool outside; };
  const Case cases[] = {{"every instance", 0, true}, {"file-held instances", 1, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    DocFixture fx(path);
    FormDocument* d = fx.NewReturn();
    Fill(d);
    // A second return in the same handle shows that WriteReturn takes the one it is given and no
    // others.
    fx.NewReturn("F1065");
    std::string out = TestPath("streamed_return.doc");
    StatusCode st = kStatusOk;
    std::vector<uint8_t> bytes = StreamedReturn(fx.file, d, c.fileHeldOnly, out, &st);
    ASSERT_EQ(st, kStatusOk);
    EXPECT_TRUE(ReadHostBytes(path).empty()) << "without the save flag the document file is not touched";
    ASSERT_GE(bytes.size(), 2u);
    EXPECT_EQ(bytes[bytes.size() - 1], 0xC1);
    EXPECT_EQ(bytes[bytes.size() - 2], 0xC1);
    DocFixture back(out);
    ASSERT_EQ(back.file->LoadAll(), kStatusOk);
    ASSERT_EQ(back.file->GetReturnCount(), 1) << "only the return written";
    FormDocument* read = back.file->FindDocumentByName("F1120");
    ASSERT_TRUE(read);
    // With fileHeldOnly 0 the stream also carries OUTSIDE, so all instances are compared. With 1
    // the reference list is cut down to the file-held ones.
    ExpectSameReturn(*d, *read, !c.outside);
    EXPECT_EQ(read->FindFirstOfForm(NameKey("OUTSIDE")) != nullptr, c.outside);
    RemoveHostFile(out);
  }
}

TEST_F(DocumentFileTest, WriteReturnWithSaveFlagSavesTheReturn) {
  DocFixture fx(path);
  FormDocument* d = fx.NewReturn();
  Fill(d);
  std::string out = TestPath("streamed_saved.doc");
  RemoveHostFile(out);
  StatusCode st = kStatusOk;
  {
    FileOutputStream stream(&st, out.c_str(), StreamBase::kBinary | StreamBase::kWritable);
    ASSERT_EQ(st, kStatusOk);
    EXPECT_EQ(fx.file->WriteReturn(stream, d, 0, 0, true), kStatusOk);
    EXPECT_EQ(stream.Close(), kStatusOk);
  }
  DocFixture back(path);
  ASSERT_EQ(back.file->LoadAll(), kStatusOk);
  ASSERT_TRUE(back.file->FindDocumentByName("F1120"));
  // The comparison covers file-held instances although the stream got all of them: the
  // fileHeldOnly argument shapes the stream, while the document file keeps its own rule.
  ExpectSameReturn(*d, *back.file->FindDocumentByName("F1120"), true);
  RemoveHostFile(out);
}

// The stream's buffered bytes were written out after the status was taken, so a failed write-out read as success.
TEST_F(DocumentFileTest, WriteReturnFailures) {
  DocFixture fx(path);
  FormDocument* d = fx.NewReturn();
  Fill(d);
  static char big[65536];
  char tiny[16];
  char text[4096];
  struct Case { const char* name; StreamBase* stream; FormDocument* document; bool incomplete; StatusCode want; };
  // Everything fits into this buffer, so the failure can appear only when the bytes are written
  // out and there is no device to take them. The 16-byte stream fails earlier, on a block larger
  // than its buffer.
  StreamBase noDevice(big, sizeof big, StreamBase::kBinary | StreamBase::kWritable);
  StreamBase tooSmall(tiny, sizeof tiny, StreamBase::kBinary | StreamBase::kWritable);
  StreamBase textual(text, sizeof text, StreamBase::kText | StreamBase::kWritable);
  StreamBase fine(big, sizeof big, StreamBase::kBinary | StreamBase::kWritable);
  const Case cases[] = {
      {"no return", &fine, nullptr, false, kStatusBadInstance},
      {"a return not read whole", &fine, d, true, kStatusIncompleteReturn},
      {"a text stream", &textual, d, false, kStatusBadMode},
      {"a block past the buffer with no device", &tooSmall, d, false, kStatusWriteFailed},
      {"the buffer cannot be written out", &noDevice, d, false, kStatusWriteFailed},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    d->SetIncomplete(c.incomplete);
    EXPECT_EQ(fx.file->WriteReturn(*c.stream, c.document, 0, 0, false), c.want);
  }
  // The table left the flag as its last case set it. It is cleared here so that the next call can
  // fail for the missing catalog alone.
  d->SetIncomplete(false);

  StatusCode st = kStatusOk;
  DocumentSet* bare = new DocumentSet(&st, nullptr, nullptr);
  DocumentFile* file = new DocumentFile(&st, bare);
  ASSERT_EQ(st, kStatusOk);
  StreamBase other(big, sizeof big, StreamBase::kBinary | StreamBase::kWritable);
  EXPECT_EQ(file->WriteReturn(other, d, 0, 0, false), kStatusNoResourceRoot);
  delete bare;
}

TEST_F(DocumentFileTest, ComponentSectionFraming) {
  DocFixture fx(path);
  struct Case { const char* name; std::vector<uint8_t> body; StatusCode want; };
  // The body starts with a two-byte mark count. One byte is too short to hold it, 0x00 0x03 gives
  // an odd count of 3, and 0x00 0x00 is a valid section without components. In all three cases the
  // component list must stay empty.
  const Case cases[] = {
      {"no mark count", {0x00}, kStatusDocCorrupt},
      {"three marks", {0x00, 0x03, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, kStatusOddMarks},
      {"no component", {0x00, 0x00}, kStatusOk},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(fx.file->ReadComponents(c.body.data(), c.body.size(), false), c.want);
    EXPECT_EQ(fx.file->GetComponentList().Count(), 0);
  }
  ByteWriter out;
  ASSERT_EQ(fx.file->WriteComponents(out), kStatusOk);
  ASSERT_GE(out.Size(), 2u);
  EXPECT_EQ(out.Data()[0], kSectionComponents);
}

// Records the arguments and answers a failure, so a test can see that ForwardToBase passes on all
// three values in order and returns the operation's status unchanged.
struct ForwardingFile : DocumentFile {
  using DocumentFile::DocumentFile;
  StatusCode BaseOperation(uint32_t a, uint32_t b, uint32_t c) override {
    args = {a, b, c};
    return kStatusGeneralFailure;
  }
  std::vector<uint32_t> args;
};

TEST_F(DocumentFileTest, ForwardToBaseReachesTheHandlesOperation) {
  DocFixture fx(path);
  EXPECT_EQ(fx.file->ForwardToBase(1, 2, 3), kStatusOk) << "this layer's handle has none";
  StatusCode st = kStatusOk;
  ForwardingFile* file = new ForwardingFile(&st, fx.set);
  ASSERT_EQ(st, kStatusOk);
  EXPECT_EQ(file->ForwardToBase(1, 2, 3), kStatusGeneralFailure);
  EXPECT_EQ(file->args, (std::vector<uint32_t>{1, 2, 3}));
  delete file;
}

}  // namespace

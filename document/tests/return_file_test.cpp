// The return file: a handle opened on a document's own file, holding every
// instance of its returns. Saved and opened again by a new document set it
// is equal; returns not read are carried over; a removed return goes; a
// damaged file opens read-only and is never saved over; the shared file's
// part is read again only when the shared file holds the return.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include "document/tests/DocumentFixture.h"
#include "foundation/StreamBase.h"

namespace {

constexpr uint32_t kInput = StreamBase::kBinary | StreamBase::kReadable;
constexpr uint32_t kOutput = StreamBase::kBinary | StreamBase::kWritable;

// A session: its own catalog (forms kept outside the shared file unless
// asked), set and handle; the shared file at `shared` when given.
struct Session {
  // Flag 0 keeps the sample forms out of the shared file; kFormInDocumentFile puts them in it.
  // Without a shared path the set is given a null path and works on the return file alone.
  explicit Session(uint32_t fileFlag = 0, const std::string& shared = std::string()) {
    catalog.reset(MakeSampleCatalog(fileFlag));
    StatusCode st = kStatusOk;
    FilePath* p = shared.empty() ? nullptr : new FilePath(&st, shared.c_str());
    set.reset(new DocumentSet(&st, catalog.get(), p));
    file = new DocumentFile(&st, set.get());
    EXPECT_EQ(kStatusOk, st);
  }
  // Left to themselves, members go in reverse order and the stream would be destroyed before the
  // set. Resetting the set first means its handle goes while the stream it reads from still
  // exists.
  ~Session() { set.reset(); }
  FormDocument* NewReturn(const char* library) {
    StatusCode st = kStatusOk;
    FormDocument* d = new FormDocument(&st, file, library);
    EXPECT_EQ(kStatusOk, st);
    return d;
  }
  // The stream is closed even when writing has failed, and the first error is the one returned.
  StatusCode Write(const std::string& path) {
    StatusCode st = kStatusOk;
    FileOutputStream out(&st, path.c_str(), kOutput);
    if (!st) st = file->WriteFileImage(out);
    StatusCode closed = out.Close();
    return st ? st : closed;
  }
  // Opens the file as the handle's input (the stream stays open until Release).
  StatusCode Open(const std::string& path) {
    StatusCode st = kStatusOk;
    input.reset(new FileInputStream(&st, path.c_str(), kInput));
    // The handle keeps using this stream after the call, which is why input is a member and not a
    // local.
    return st ? st : file->OpenInput(*input);
  }
  // The handle has to let go of the stream before the stream is destroyed. Tests call this before
  // writing to the path they read from.
  void Release() {
    EXPECT_EQ(kStatusOk, file->ReleaseInput());
    input.reset();
  }
  // Reads every return the input lists; the first failure.
  StatusCode ReadAll() {
    ReturnIndex index;
    StatusCode st = file->OpenFile(index);
    StatusCode first = st;
    for (const ReturnIndexEntry& e : index) {
      st = kStatusOk;
      NameKey name;
      file->CreateReturnBy(&st, &e, &name, 0, 1);
      // The loop goes on after a failure, so one bad return does not keep the others from being
      // read.
      if (!first) first = st;
    }
    return first;
  }
  std::unique_ptr<MemoryCatalog> catalog;
  std::unique_ptr<DocumentSet> set;
  // Session does not delete this pointer; it must not be used once the set is gone.
  DocumentFile* file;
  std::unique_ptr<FileInputStream> input;
};

// Fills a return with something for each check in ExpectSameReturn: a text, amounts of either sign
// and of two origins, a position, a row in a schedule and a child with a parent. The assertions
// need a void function, and a failing one ends only this helper, not the test that called it.
void Fill(FormDocument* d, int64_t amount) {
  StatusCode st;
  FormInstance* main = Make(d, "MAIN", 0, &st);
  ASSERT_TRUE(main) << st;
  ValueRecord* name = ValueRecord::Make(&st, 7, 0, "NORTHWIND TRADING CORP");
  ASSERT_EQ(kStatusOk, main->SetFieldValue(kName, 0, name, StoreOrigin::User));
  delete name;
  ASSERT_EQ(kStatusOk, main->StoreValue(kL1A, 0, amount, false, StoreOrigin::User));
  ASSERT_EQ(kStatusOk, main->StoreValue(kRow11, 2, -4250, false, StoreOrigin::Transfer));
  // A position set on purpose; without it the comparison of positions would only compare untouched
  // ones.
  main->SetPosition(kRow11, 2);
  FormInstance* sched = Make(d, "SCHED", 0, &st);
  ASSERT_TRUE(sched);
  ASSERT_EQ(kStatusOk, sched->StoreValue(kSchedAmount, 14, 99, false, StoreOrigin::User));
  FormInstance* child = Make(d, "CHILD", 0, &st, main);
  ASSERT_TRUE(child);
  ASSERT_EQ(kStatusOk, child->StoreValue(1, 0, 700, false, StoreOrigin::User));
}

// Pairs the instances by index, so their order must match as well as their contents. The counts
// are asserted first because the loop indexes both returns up to the first one's count. For
// parents only their presence is compared.
void ExpectSameReturn(const FormDocument& a, const FormDocument& b) {
  ASSERT_EQ(a.GetInstanceCount(), b.GetInstanceCount());
  for (uint16_t k = 0; k < a.GetInstanceCount(); ++k) {
    SCOPED_TRACE(k);
    const FormInstance* x = a.GetInstanceAt(k);
    const FormInstance* y = b.GetInstanceAt(k);
    EXPECT_EQ(0, x->Compare(y));
    EXPECT_EQ(x->GetInstanceId(), y->GetInstanceId());
    EXPECT_EQ(x->GetParent() != nullptr, y->GetParent() != nullptr);
    uint16_t fa, sa, fb, sb;
    x->GetPosition(fa, sa);
    y->GetPosition(fb, sb);
    EXPECT_EQ(fa, fb);
    EXPECT_EQ(sa, sb);
    EXPECT_TRUE(x->Values().SameValues(y->Values()));
  }
  // The last id given out must survive as well, not just the ids of the instances present.
  EXPECT_EQ(a.GetLastInstanceId(), b.GetLastInstanceId());
}

class ReturnFileTest : public ::testing::Test {
protected:
  void SetUp() override {
    // File names come from the test's name, so tests do not meet in one file. Leftovers of a run
    // that was cut short are removed before the test starts.
    const std::string test = ::testing::UnitTest::GetInstance()->current_test_info()->name();
    path = TestPath((test + ".tdr").c_str());
    shared = TestPath((test + ".shared").c_str());
    RemoveHostFile(path);
    RemoveHostFile(shared);
  }
  void TearDown() override {
    RemoveHostFile(path);
    RemoveHostFile(shared);
  }
  // A file of two returns (F1120 filled, F1065 with one value).
  std::vector<uint8_t> TwoReturns() {
    Session s;
    Fill(s.NewReturn("F1120"), 2450000);
    StatusCode st;
    FormInstance* pm = Make(s.NewReturn("F1065"), "PMAIN", 0, &st);
    // EXPECT is used here because ASSERT needs a function returning void, and this one returns the
    // bytes.
    EXPECT_TRUE(pm);
    EXPECT_EQ(kStatusOk, pm->StoreValue(2, 0, -1, false, StoreOrigin::User));
    EXPECT_EQ(kStatusOk, s.Write(path));
    return ReadHostBytes(path);
  }
  std::string path, shared;
};

TEST_F(ReturnFileTest, ANewSetReopensTheSavedReturnsEqual) {
  // This session stays alive to the end, so the returns read by the second one can be compared
  // with the originals in memory.
  Session first;
  FormDocument* d = first.NewReturn("F1120");
  Fill(d, 2450000);
  ASSERT_TRUE(d->FindInstance(NameKey("OUTSIDE"), 0) == nullptr);
  StatusCode st;
  ASSERT_TRUE(Make(d, "OUTSIDE", 0, &st)) << "a form kept outside the shared file is in the return file";
  // A return with no instances must come through the file too.
  FormDocument* empty = first.NewReturn("F1065");
  EXPECT_EQ(1, first.file->HasChanges());
  ASSERT_EQ(kStatusOk, first.Write(path));
  EXPECT_EQ(0, first.file->HasChanges()) << "written: nothing left to save";

  Session again;
  ASSERT_EQ(kStatusOk, again.Open(path));
  EXPECT_TRUE(again.file->HasReturnFileInput());
  ASSERT_EQ(kStatusOk, again.ReadAll());
  ASSERT_EQ(2, again.file->GetReturnCount());
  ExpectSameReturn(*d, *again.file->FindDocumentByName("F1120"));
  ExpectSameReturn(*empty, *again.file->FindDocumentByName("F1065"));
  EXPECT_EQ(0, again.file->HasChanges()) << "a return just read holds no changes";
  // Written again unchanged, the file is the same bytes.
  again.Release();
  // The file is read into memory before it is written over. Equal bytes mean the writer's output
  // depends only on the contents, with nothing that varies from one save to the next.
  const std::vector<uint8_t> saved = ReadHostBytes(path);
  ASSERT_EQ(kStatusOk, again.Write(path));
  EXPECT_EQ(saved, ReadHostBytes(path));
}

TEST_F(ReturnFileTest, ReturnsNotReadAreCarriedOver) {
  TwoReturns();
  Session s;
  ASSERT_EQ(kStatusOk, s.Open(path));
  ReturnIndex index;
  ASSERT_EQ(kStatusOk, s.file->OpenFile(index));
  ASSERT_EQ(2u, index.size());
  StatusCode st = kStatusOk;
  NameKey name;
  // Only the first listed return is read. The test does not assume which one that is and picks the
  // form to change from readName.
  FormDocument* d = s.file->CreateReturnBy(&st, &index[0], &name, 0, 1);
  ASSERT_EQ(kStatusOk, st);
  ASSERT_TRUE(d);
  const std::string readName = d->GetName().Text();
  ASSERT_EQ(kStatusOk, d->FindFirstOfForm(NameKey(readName == "F1120" ? "MAIN" : "PMAIN"))
                           ->StoreValue(2, 0, 77, false, StoreOrigin::User));
  s.Release();
  // The stream is gone; the return not read comes from the bytes read.
  const std::string other = TestPath("carried.tdr");
  // At this point the session has one return as a document and the other only as an index entry.
  // Writing to another path leaves the first file as the reference for the comparison.
  ASSERT_EQ(kStatusOk, s.Write(other));
  Session back;
  ASSERT_EQ(kStatusOk, back.Open(other));
  ASSERT_EQ(kStatusOk, back.ReadAll());
  EXPECT_EQ(2, back.file->GetReturnCount());
  Session original;
  ASSERT_EQ(kStatusOk, original.Open(path));
  ASSERT_EQ(kStatusOk, original.ReadAll());
  for (const char* n : {"F1120", "F1065"}) {
    SCOPED_TRACE(n);
    FormDocument* was = original.file->FindDocumentByName(n);
    FormDocument* now = back.file->FindDocumentByName(n);
    ASSERT_TRUE(was && now);
    // The return that was not read must equal the original. The one that was read differs by the
    // stored value, so it is checked by the 77 below.
    if (readName != n) ExpectSameReturn(*was, *now);
  }
  EngineValue v;
  FormDocument* changed = back.file->FindDocumentByName(readName.c_str());
  ASSERT_EQ(kStatusOk,
            changed->FindFirstOfForm(NameKey(readName == "F1120" ? "MAIN" : "PMAIN"))->ReadValue(2, 0, v));
  EXPECT_EQ(77, v.units);
  RemoveHostFile(other);
}

TEST_F(ReturnFileTest, ARemovedEntryIsNotWritten) {
  TwoReturns();
  Session s;
  ASSERT_EQ(kStatusOk, s.Open(path));
  EXPECT_EQ(0, s.file->HasChanges());
  // Removing a name that is not listed reports an error and must not mark the file as changed.
  EXPECT_EQ(kStatusNotFound, s.file->RemoveIndexEntry("NOSUCH"));
  EXPECT_EQ(0, s.file->HasChanges());
  ASSERT_EQ(kStatusOk, s.file->RemoveIndexEntry("F1065"));
  EXPECT_EQ(1, s.file->HasChanges());
  ReturnIndex index;
  // The entry is gone from the handle's list at once, before any save; the saved file is checked
  // further down.
  ASSERT_EQ(kStatusOk, s.file->OpenFile(index));
  ASSERT_EQ(1u, index.size());
  EXPECT_STREQ("F1120", index[0].name.Text());
  s.Release();
  ASSERT_EQ(kStatusOk, s.Write(path));
  Session back;
  ASSERT_EQ(kStatusOk, back.Open(path));
  ASSERT_EQ(kStatusOk, back.ReadAll());
  EXPECT_EQ(1, back.file->GetReturnCount());
  EXPECT_TRUE(back.file->FindDocumentByName("F1120"));
  // A new session with no input has no index to remove from, which gives a status other than the
  // one for an unknown name.
  EXPECT_EQ(kStatusNoDocumentFile, Session().file->RemoveIndexEntry("F1120")) << "no input";
}

TEST_F(ReturnFileTest, ChangesAndTheChangedMark) {
  Session s;
  EXPECT_EQ(0, s.file->HasChanges());
  // Without an argument the call sets the mark, and with false it clears it. No return exists yet,
  // so the answer can only come from the mark.
  s.file->MarkChanged();
  EXPECT_EQ(1, s.file->HasChanges());
  s.file->MarkChanged(false);
  EXPECT_EQ(0, s.file->HasChanges());
  FormDocument* d = s.NewReturn("F1120");
  Fill(d, 5);
  EXPECT_EQ(1, s.file->HasChanges()) << "stored values";
  ASSERT_EQ(kStatusOk, s.file->SaveFileImageAs(path.c_str()));
  EXPECT_EQ(0, s.file->HasChanges());
  StatusCode st;
  // The save has just cleared everything, so the change seen next comes from the removal alone,
  // with no value stored.
  d->FindFirstOfForm(NameKey("SCHED"))->Remove(st);
  EXPECT_EQ(1, s.file->HasChanges()) << "a removed instance";
}

TEST_F(ReturnFileTest, StreamsOfTheWrongKindAreRefused) {
  Session s;
  char buffer[16];
  // Each stream fails on one point: the first can be read but is text, the next is binary but
  // cannot be written.
  StreamBase text(buffer, sizeof buffer, StreamBase::kText | StreamBase::kReadable);
  EXPECT_EQ(kStatusWrongStream, s.file->OpenInput(text));
  StreamBase readOnly(buffer, sizeof buffer, kInput);
  EXPECT_EQ(kStatusWrongStream, s.file->WriteFileImage(readOnly));
  EXPECT_EQ(kStatusNoDocumentFile, s.file->ReleaseInput()) << "no stream to let go of";
  // A length of 0 makes an empty binary stream. This is accepted, in memory as well as from disk,
  // unlike the cut-off files in the framing test.
  StreamBase empty(buffer, 0, kInput);
  EXPECT_EQ(kStatusOk, s.file->OpenInput(empty)) << "an empty file holds no returns";
  ReturnIndex index;
  EXPECT_EQ(kStatusOk, s.file->OpenFile(index));
  EXPECT_TRUE(index.empty());
  WriteHostBytes(path, {});
  Session disk;
  EXPECT_EQ(kStatusOk, disk.Open(path)) << "an empty file on disk";
  EXPECT_EQ(kStatusOk, disk.file->OpenFile(index));
  EXPECT_TRUE(index.empty());
}

// One byte changed inside a return's section: the file opens, lists its
// returns, reads the damaged one as incomplete, and refuses every save.
TEST_F(ReturnFileTest, ADamagedReturnOpensReadOnly) {
  std::vector<uint8_t> bytes = TwoReturns();
  // The first return section's body: after the header, the index and the
  // common section; its name follows its tag.
  const uint8_t name[] = {0xD0, 5, 'F', '1', '1', '2', '0'};
  auto at = std::search(bytes.begin(), bytes.end(), std::begin(name), std::end(name));
  ASSERT_NE(bytes.end(), at);
  // The pattern is 7 bytes long: a tag, the length 5 and the five characters. The body is taken to
  // start 4 bytes after it, which is 11 bytes from the match.
  const size_t body = static_cast<size_t>(at - bytes.begin()) + sizeof name + 4;
  // Flips a single bit and leaves the file's length alone, so the sections can still be found and
  // only this return's content is wrong.
  bytes[body + 40] ^= 0x20;
  WriteHostBytes(path, bytes);
  Session s;
  EXPECT_EQ(kStatusRecordSkipped, s.Open(path));
  EXPECT_TRUE(s.file->IsReadOnly()) << "detectable before any return is read";
  ReturnIndex index;
  ASSERT_EQ(kStatusOk, s.file->OpenFile(index));
  ASSERT_EQ(2u, index.size());
  for (const ReturnIndexEntry& e : index) {
    SCOPED_TRACE(e.name.Text());
    StatusCode st = kStatusOk;
    NameKey key;
    FormDocument* d = s.file->CreateReturnBy(&st, &e, &key, 0, 1);
    // The damage is reported per return. F1120 still yields a document, marked incomplete, while
    // F1065 must read with kStatusOk and carry no mark.
    const bool damaged = std::strcmp(e.name.Text(), "F1120") == 0;
    EXPECT_EQ(damaged, e.damaged);
    EXPECT_EQ(damaged ? StatusCode(kStatusRecordSkipped) : StatusCode(kStatusOk), st);
    ASSERT_TRUE(d);
    EXPECT_EQ(damaged, d->IsIncomplete());
  }
  s.Release();
  // Letting go of the stream does not lift the refusal. It covers saving to the same path as well
  // as writing to a new one.
  EXPECT_EQ(kStatusIncompleteReturn, s.file->SaveFileImageAs(path.c_str()));
  const std::string other = TestPath("damaged-copy.tdr");
  EXPECT_EQ(kStatusIncompleteReturn, s.Write(other));
  EXPECT_EQ(bytes, ReadHostBytes(path)) << "the damaged file is never saved over";
  // Write opens its output stream before the writer refuses, so a file may have been created under
  // this name.
  RemoveHostFile(other);
}

TEST_F(ReturnFileTest, FramingDamageDoesNotOpen) {
  // Taken as bytes once, because each case below writes its own version over the same path.
  const std::vector<uint8_t> good = TwoReturns();
  struct Case {
    const char* name;
    std::vector<uint8_t> bytes;
    StatusCode expected;
  };
  std::vector<uint8_t> index = good;
  index[24 + 2 + 4 + 3] ^= 1;  // inside the index section's body
  // The status tells the kinds of damage apart. Losing just the last 2 bytes counts as truncated,
  // the same as losing half the file, while text of the right length already fails at the header.
  std::vector<Case> cases = {
      {"truncated", std::vector<uint8_t>(good.begin(), good.begin() + good.size() / 2), kStatusDocTruncated},
      {"no end marker", std::vector<uint8_t>(good.begin(), good.end() - 2), kStatusDocTruncated},
      {"not a document", std::vector<uint8_t>(good.size(), 'x'), kStatusBadHeader},
      {"an index that fails its checksum", index, kStatusDocCorrupt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WriteHostBytes(path, c.bytes);
    Session s;
    EXPECT_EQ(c.expected, s.Open(path));
    // A failed open must leave the handle as if no input had been given, so asking for the index
    // then fails too.
    EXPECT_FALSE(s.file->HasReturnFileInput());
    ReturnIndex none;
    EXPECT_EQ(kStatusNoDocumentFile, s.file->OpenFile(none));
  }
}

TEST_F(ReturnFileTest, AFailedSaveLeavesTheOldFileWhole) {
  const std::vector<uint8_t> old = TwoReturns();
  Session s;
  ASSERT_EQ(kStatusOk, s.Open(path));
  ASSERT_EQ(kStatusOk, s.ReadAll());
  s.Release();
  FormDocument* p = s.file->FindDocumentByName("F1065");
  // The change gives the save something to lose: 31 in place of the -1 stored by TwoReturns.
  ASSERT_EQ(kStatusOk, p->GetInstanceAt(0)->StoreValue(2, 0, 31, false, StoreOrigin::User));
  // The folder does not exist, so the save cannot create its file and has to fail.
  const std::string missing = TestPath("no-such-folder\\return.tdr");
  EXPECT_NE(kStatusOk, s.file->SaveFileImageAs(missing.c_str()));
  EXPECT_EQ(1, s.file->HasChanges()) << "not saved: still changed";
  EXPECT_EQ(old, ReadHostBytes(path));
  // The same session then saves to the good path, which shows that the failed attempt lost neither
  // the change nor the ability to save.
  ASSERT_EQ(kStatusOk, s.file->SaveFileImageAs(path.c_str()));
  Session back;
  ASSERT_EQ(kStatusOk, back.Open(path));
  ASSERT_EQ(kStatusOk, back.ReadAll());
  EngineValue v;
  ASSERT_EQ(kStatusOk, back.file->FindDocumentByName("F1065")->GetInstanceAt(0)->ReadValue(2, 0, v));
  EXPECT_EQ(31, v.units);
}

// The shared file keeps forms flagged 16: a return read from its own file
// takes the shared part again only when the shared file holds the return.
TEST_F(ReturnFileTest, TheSharedPartIsReadOnlyWhenTheSharedFileHoldsTheReturn) {
  {
    // The forms are flagged for the shared file, but only the return file is written here. The
    // shared file therefore does not hold the return yet.
    Session writer(kFormInDocumentFile, shared);
    Fill(writer.NewReturn("F1120"), 111);
    ASSERT_EQ(kStatusOk, writer.Write(path));
  }
  {
    Session s(kFormInDocumentFile, shared);
    ASSERT_EQ(kStatusOk, s.Open(path));
    ASSERT_EQ(kStatusOk, s.ReadAll());
    FormDocument* d = s.file->FindDocumentByName("F1120");
    ASSERT_TRUE(d);
    // With no such return in the shared file the call still succeeds, and it must not empty the
    // forms already read.
    ASSERT_EQ(kStatusOk, s.file->ReadDocument("F1120"));
    EngineValue v;
    ASSERT_EQ(kStatusOk, d->FindFirstOfForm(NameKey("MAIN"))->ReadValue(kL1A, 0, v)) << "kept what its file held";
    EXPECT_EQ(111, v.units);
    EXPECT_TRUE(s.file->HasReturnFileInput()) << "the return file stays the input";
  }
  {
    // Another client's return saved into the shared file.
    Session other(kFormInDocumentFile, shared);
    Fill(other.NewReturn("F1120"), 222);
    // Now the shared file holds a return of the same name with 222, while the return file at path
    // still has 111.
    ASSERT_EQ(kStatusOk, other.file->SaveAll());
  }
  Session s(kFormInDocumentFile, shared);
  ASSERT_EQ(kStatusOk, s.Open(path));
  ASSERT_EQ(kStatusOk, s.ReadAll());
  // ReadAll has just brought in 111 from the return file. This call takes the flagged form from
  // the shared file, so the value read next must be 222.
  ASSERT_EQ(kStatusOk, s.file->ReadDocument("F1120"));
  EngineValue v;
  FormDocument* d = s.file->FindDocumentByName("F1120");
  ASSERT_EQ(kStatusOk, d->FindFirstOfForm(NameKey("MAIN"))->ReadValue(kL1A, 0, v));
  EXPECT_EQ(222, v.units) << "the shared file's part of a flagged form";
  ReturnIndex index;
  ASSERT_EQ(kStatusOk, s.file->OpenFile(index));
  EXPECT_EQ(1u, index.size()) << "the return file's index is still the input";
}

}  // namespace

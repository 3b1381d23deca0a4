#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <iterator>

#include "document/tests/DocumentFixture.h"

namespace {

std::string Host(const std::string& path) {
  std::string host = path;
  for (char& c : host) {
    if (c == '\\') c = '/';
  }
  if (host.size() > 2 && host[1] == ':') host = host.substr(2);
  return host;
}

std::vector<uint8_t> ReadBytes(const std::string& path) {
  std::ifstream in(Host(path), std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WriteBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
  std::ofstream out(Host(path), std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

void Fill(FormDocument* d) {
  StatusCode st;
  FormInstance* main = Make(d, "MAIN", 0, &st);
  ASSERT_TRUE(main) << st;
  ValueRecord* name = ValueRecord::Make(&st, 7, 0, "ACME WIDGETS INC");
  ASSERT_EQ(main->SetFieldValue(kName, 0, name, StoreOrigin::User), kStatusOk);
  delete name;
  ASSERT_EQ(main->StoreValue(kL1A, 0, 123456789012LL, false, StoreOrigin::User), kStatusOk);
  ASSERT_EQ(main->StoreValue(kL1C, 0, 5000, false, StoreOrigin::Engine), kStatusOk);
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
  ASSERT_TRUE(Make(d, "OUTSIDE", 0, &st));
}

// Equal instances (by name and copy), parents, positions and values.
void ExpectSameReturn(const FormDocument& a, const FormDocument& b, bool fileHeldOnly) {
  std::vector<const FormInstance*> as, bs;
  for (const FormInstance* i : a.GetInstanceList()) {
    if (!fileHeldOnly || i->IsFileHeld()) as.push_back(i);
  }
  for (const FormInstance* i : b.GetInstanceList()) bs.push_back(i);
  ASSERT_EQ(as.size(), bs.size());
  for (size_t k = 0; k < as.size(); ++k) {
    SCOPED_TRACE(k);
    EXPECT_EQ(as[k]->Compare(bs[k]), 0);
    EXPECT_EQ(as[k]->GetInstanceId(), bs[k]->GetInstanceId());
    EXPECT_EQ(as[k]->GetParent() != nullptr, bs[k]->GetParent() != nullptr);
    uint16_t fa, sa, fb, sb;
    as[k]->GetPosition(fa, sa);
    bs[k]->GetPosition(fb, sb);
    EXPECT_EQ(fa, fb);
    EXPECT_EQ(sa, sb);
    EXPECT_TRUE(as[k]->Values().SameValues(bs[k]->Values()));
  }
  EXPECT_EQ(a.GetLastInstanceId(), b.GetLastInstanceId());
}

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
  EXPECT_TRUE(ReadBytes(path).empty());
  std::ifstream probe(Host(path));
  EXPECT_TRUE(probe.good());
  EXPECT_EQ(fx.file->LoadAll(), kStatusOk) << "an empty file holds no returns";
  EXPECT_EQ(fx.file->GetReturnCount(), 0);
}

TEST_F(DocumentFileTest, SaveReloadEqual) {
  std::vector<uint8_t> saved;
  {
    DocFixture fx(path);
    FormDocument* d = fx.NewReturn();
    Fill(d);
    FormDocument* p = fx.NewReturn("F1065");
    StatusCode st;
    FormInstance* pm = Make(p, "PMAIN", 0, &st);
    ASSERT_TRUE(pm);
    ASSERT_EQ(pm->StoreValue(2, 0, -1, false, StoreOrigin::User), kStatusOk);
    ASSERT_EQ(fx.file->SaveAll(), kStatusOk);
    saved = ReadBytes(path);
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
    EXPECT_EQ(v.units, kOpt3 - kOptHead);
    EXPECT_EQ(main->GetChildList().size(), 1u);
    // A second save of the reloaded document writes the same bytes.
    ASSERT_EQ(again.file->SaveAll(), kStatusOk);
    EXPECT_EQ(ReadBytes(path), saved);
    // New ids never repeat stored ones.
    EXPECT_GT(d2->NextInstanceId(), d->GetLastInstanceId());
  }
}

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
  EXPECT_EQ(third.file->FindDocumentByName("F1120")->CountCopies(NameKey("SCHED")), 2);
}

TEST_F(DocumentFileTest, NoPathSavesNothing) {
  MemoryCatalog* cat = new MemoryCatalog(1);
  MemoryLibrary* lib = cat->Add(new MemoryLibrary("L", "M"));
  lib->Add(new MemoryForm("M", 0, 1, 0))->AddField("X", 10);
  StatusCode st = kStatusOk;
  DocumentSet* set = new DocumentSet(&st, cat, nullptr);
  ASSERT_EQ(st, kStatusOk);
  DocumentFile* f = new DocumentFile(&st, set);
  EXPECT_EQ(f->SaveAll(), kStatusOk);
  EXPECT_EQ(f->SaveDocumentSafely(nullptr), kStatusOk);
  EXPECT_EQ(f->ReadDocument("L"), kStatusOk);
  EXPECT_EQ(f->Load(), kStatusNoDocumentFile);
  delete set;
  delete cat;
}

TEST_F(DocumentFileTest, LoadWithoutFile) {
  DocFixture fx(path);
  RemoveHostFile(path);
  EXPECT_EQ(fx.file->Load(), kStatusFileNotFound);
  EXPECT_EQ(fx.file->ReadReturn(nullptr), kStatusNoDocumentFile);
  FormDocument* d = fx.NewReturn();
  Fill(d);
  EXPECT_EQ(fx.file->SaveAll(), kStatusOk) << "a missing file counts as no old file";
  EXPECT_FALSE(ReadBytes(path).empty());
}

TEST_F(DocumentFileTest, DamagedFilesGiveClearStatuses) {
  std::vector<uint8_t> good;
  {
    DocFixture fx(path);
    Fill(fx.NewReturn());
    ASSERT_EQ(fx.file->SaveAll(), kStatusOk);
    good = ReadBytes(path);
  }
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
    WriteBytes(path, c.bytes);
    DocFixture fx(path);
    EXPECT_EQ(fx.file->LoadAll(), c.expected);
    EXPECT_EQ(fx.file->GetReturnCount(), 0);
    // The damaged file is never saved over.
    FormDocument* d = fx.NewReturn();
    Fill(d);
    EXPECT_NE(fx.file->SaveAll(), kStatusOk);
    EXPECT_EQ(ReadBytes(path), c.bytes);
  }
}

TEST_F(DocumentFileTest, SkippedRecordOpensReadOnly) {
  {
    DocFixture fx(path);
    Fill(fx.NewReturn());
    ASSERT_EQ(fx.file->SaveAll(), kStatusOk);
  }
  std::vector<uint8_t> before = ReadBytes(path);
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
  const_cast<NameKey&>(sched->FormName()).AssignText("GONE");
  EXPECT_EQ(fx.file->LoadAll(), kStatusRecordSkipped);
  FormDocument* d = fx.file->FindDocumentByName("F1120");
  ASSERT_TRUE(d);
  EXPECT_TRUE(d->IsIncomplete());
  EXPECT_TRUE(fx.file->IsReadOnly());
  EXPECT_NE(d->FindInstance(NameKey("MAIN"), 0), nullptr) << "the good records are there";
  EXPECT_EQ(fx.file->SaveAll(), kStatusIncompleteReturn);
  EXPECT_EQ(ReadBytes(path), before);
}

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

TEST(DocumentBytes, ChecksumAndStickyReader) {
  const char* check = "123456789";
  EXPECT_EQ(DocumentCrc32(reinterpret_cast<const uint8_t*>(check), 9), 0xCBF43926u);
  EXPECT_EQ(DocumentCrc32(reinterpret_cast<const uint8_t*>(check), 5),
            0xCBF53A1Cu);  // zlib.crc32(b"12345")
  const uint8_t bytes[] = {0x12, 0x34, 0x56};
  ByteReader r(bytes, sizeof bytes);
  EXPECT_EQ(r.U16(), 0x1234);
  EXPECT_EQ(r.U16(), 0) << "past the end";
  EXPECT_TRUE(r.Failed());
  EXPECT_EQ(r.U8(), 0) << "the failure is sticky";
  ByteReader little(bytes, sizeof bytes, true);
  EXPECT_EQ(little.U16(), 0x3412);
}

}  // namespace

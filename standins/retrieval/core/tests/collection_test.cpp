#include "standins/retrieval/core/Collection.h"

#include <gtest/gtest.h>

#include <cstring>

#include "standins/retrieval/core/Crc32.h"
#include "standins/retrieval/core/tests/Fixture.h"

namespace {

using ret::EngineError;

class CollectionTest : public ::testing::Test {
 public:
  void SetUp() override {
    std::string err;
    bytes_ = rettest::CompileSources(rettest::SmallSources(), &err);
    ASSERT_FALSE(bytes_.empty()) << err;
  }
  // Offset and size of a section by tag.
  bool Section(const char* tag, uint32_t* off, uint32_t* size, size_t* entry = nullptr) {
    uint32_t count = Read32(12);
    for (uint32_t i = 0; i < count; ++i) {
      size_t e = 32 + i * 16;
      if (std::memcmp(&bytes_[e], tag, 4) == 0) {
        *off = Read32(e + 4);
        *size = Read32(e + 8);
        if (entry) *entry = e;
        return true;
      }
    }
    return false;
  }
  uint32_t Read32(size_t at) const {
    return bytes_[at] | bytes_[at + 1] << 8 | bytes_[at + 2] << 16 | uint32_t(bytes_[at + 3]) << 24;
  }
  void Write32(size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) bytes_[at + i] = uint8_t(v >> (8 * i));
  }
  // Changes a 32-bit field of a section and fixes the section's CRC, so the
  // structural checks (not the CRC) must catch it.
  void Patch(const char* tag, uint32_t at, uint32_t v) {
    uint32_t off, size;
    size_t entry;
    ASSERT_TRUE(Section(tag, &off, &size, &entry));
    ASSERT_LE(at + 4, size);
    Write32(off + at, v);
    Write32(entry + 12, ret::Crc32(&bytes_[off], size));
  }
  EngineError Load() {
    ret::Collection c;
    return c.Load(bytes_.data(), bytes_.size());
  }
  std::vector<uint8_t> bytes_;
};

TEST_F(CollectionTest, OpensWhatTheCompilerWrote) {
  ret::Collection c;
  ASSERT_EQ(c.Load(bytes_.data(), bytes_.size()), ret::kErrNone);
  EXPECT_EQ(c.data().title, "Test library");
  ASSERT_EQ(c.itemCount(), 6u);
  EXPECT_EQ(c.item(0).end, 4u);
  EXPECT_EQ(c.item(1).parent, 0);
  EXPECT_EQ(c.IndexOfName("L1B"), 2);
  EXPECT_EQ(c.IndexOfName("home"), 0);
  EXPECT_EQ(c.IndexOfName("start"), 0);
  EXPECT_EQ(c.IndexOfName("nothing"), -1);
  EXPECT_EQ(c.IndexOfId(ret::ItemIdOfName("g.gross")), 5);
  EXPECT_EQ(c.PartText(1, ret::kPartHead), "Line 1a. Gross receipts\nForm 1120, page 1, line 1a");
  EXPECT_EQ(c.PartText(1, ret::kPartBody),
            "Enter gross receipts or sales. See line 1b.\n\x95 Do not include sales tax.");
  EXPECT_GE(c.FindTerm("receipts"), 0);
  EXPECT_EQ(c.FindTerm("Receipts"), -1);
}

TEST_F(CollectionTest, ItemIdsDependOnlyOnNames) {
  EXPECT_EQ(ret::ItemIdOfName("i1120.l1a"), ret::ItemIdOfName("I1120.L1A"));
  EXPECT_NE(ret::ItemIdOfName("i1120.l1a"), ret::ItemIdOfName("i1120.l1b"));
  auto again = rettest::CompileSources(rettest::SmallSources());
  EXPECT_EQ(again, bytes_);
}

TEST_F(CollectionTest, DamagedFilesGiveTheirError) {
  struct Case {
    const char* name;
    std::function<void(CollectionTest*)> damage;
    EngineError want;
  };
  const Case cases[] = {
      {"empty", [](CollectionTest* t) { t->bytes_.clear(); }, ret::kErrNotCollection},
      {"magic", [](CollectionTest* t) { t->bytes_[0] = 'X'; }, ret::kErrNotCollection},
      {"version", [](CollectionTest* t) { t->Write32(4, 2); }, ret::kErrNotCollection},
      {"truncated", [](CollectionTest* t) { t->bytes_.resize(t->bytes_.size() - 1); }, ret::kErrDamaged},
      {"section count", [](CollectionTest* t) { t->Write32(12, 1000); }, ret::kErrDamaged},
      {"section past the end", [](CollectionTest* t) { t->Write32(32 + 8, 0x7FFFFFFF); }, ret::kErrDamaged},
      {"crc", [](CollectionTest* t) { t->bytes_[t->bytes_.size() - 1] ^= 1; }, ret::kErrDamaged},
      {"string past the pool", [](CollectionTest* t) { t->Patch("COLL", 4, 0xFFFFFF); }, ret::kErrDamaged},
      {"start item", [](CollectionTest* t) { t->Patch("COLL", 8, 99); }, ret::kErrDamaged},
      {"parent order", [](CollectionTest* t) { t->Patch("ITEM", 72 + 20, 3); }, ret::kErrDamaged},
      {"subtree end", [](CollectionTest* t) { t->Patch("ITEM", 28, 99); }, ret::kErrDamaged},
      {"text range", [](CollectionTest* t) { t->Patch("ITEM", 36, 0x7FFFFFFF); }, ret::kErrDamaged},
      {"block count", [](CollectionTest* t) { t->Patch("ITEM", 44, 5000); }, ret::kErrDamaged},
      {"run outside its block", [](CollectionTest* t) { t->Patch("RUNS", 4, 100000); }, ret::kErrDamaged},
      {"link target", [](CollectionTest* t) {
         uint32_t off, size;
         ASSERT_TRUE(t->Section("LINK", &off, &size));
         // The first link is a popup to g.gross.
         t->Patch("LINK", 4, 12345);
       }, ret::kErrDamaged},
      {"term df", [](CollectionTest* t) { t->Patch("TERM", 8, 999); }, ret::kErrDamaged},
      {"postings past the end", [](CollectionTest* t) { t->Patch("TERM", 16, 0x7FFFFFFF); }, ret::kErrDamaged},
      {"varint overrun", [](CollectionTest* t) {
         uint32_t off, size;
         size_t entry;
         ASSERT_TRUE(t->Section("POST", &off, &size, &entry));
         for (uint32_t i = 0; i < size; ++i) t->bytes_[off + i] = 0xFF;
         t->Write32(entry + 12, ret::Crc32(&t->bytes_[off], size));
       }, ret::kErrDamaged},
  };
  const std::vector<uint8_t> good = bytes_;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    bytes_ = good;
    c.damage(this);
    EXPECT_EQ(Load(), c.want);
  }
}

TEST_F(CollectionTest, OpenReportsAnUnreadableFile) {
  ret::Collection c;
  EXPECT_EQ(ret::Collection::Open("/nonexistent/x.rcl", &c), ret::kErrUnreadable);
}

TEST_F(CollectionTest, ProgressCanCancelTheOpen) {
  // A collection over 256 KB asks the callback at least once.
  std::map<std::string, std::string> src = rettest::SmallSources();
  std::string body;
  for (int i = 0; i < 4000; ++i) body += "word" + std::to_string(i) + " receipts line amount\n\n";
  src["a.rtx"] += "== Big {#big}\n" + body;
  auto big = rettest::CompileSources(src);
  ASSERT_GT(big.size(), 256u * 1024);
  ret::Collection c;
  int calls = 0;
  EXPECT_EQ(c.Load(big.data(), big.size(), [&](uint32_t, uint32_t) { return ++calls; }), ret::kErrCancelled);
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(c.Load(big.data(), big.size(), [](uint32_t, uint32_t) { return 0; }), ret::kErrNone);
}

TEST(SourceCompiler, RejectsBadSources) {
  struct Case { const char* name; std::string file, from, to, error; } cases[] = {
      {"duplicate name", "a.rtx", "{#l1b", "{#l1a", "a.rtx:10: duplicate item name"},
      {"unknown target", "a.rtx", "[[l1b|", "[[nowhere|", "unknown link target \"nowhere\""},
      {"unknown style", "a.rtx", "Enter [[?", "@p Missing\nEnter [[?", "unknown style"},
      {"path outside", "a.rtx", "[[!f1120p1.bmp", "[[!..\\x.bmp", "outside the data folder"},
      {"absolute path", "a.rtx", "[[!f1120p1.bmp", "[[!C:\\x.bmp", "outside the data folder"},
      {"empty volume title", "g.rtx", "@volume Glossary", "@volume", "empty volume title"},
      {"volume extension", "collection.txt", "a.rtx g.rtx", "a g.rtx", "needs a plain name and an extension"},
      {"long title", "g.rtx", "== Gross receipts", "== " + std::string(256, 'x'), "title over 255"},
      {"outside cp1252", "g.rtx", "All receipts.", "All \xE2\x82\xB9.", "outside cp1252"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto src = rettest::SmallSources();
    size_t at = src[c.file].find(c.from);
    ASSERT_NE(at, std::string::npos);
    src[c.file].replace(at, c.from.size(), c.to);
    std::string err;
    EXPECT_TRUE(rettest::CompileSources(src, &err).empty());
    EXPECT_NE(err.find(c.error), std::string::npos) << err;
  }
}

// "@table 6,6666666666" wrapped the sum of the widths past the check of 100.
TEST(SourceCompiler, ReadsTableWidthsWithABound) {
  struct Case { const char* widths; bool ok; };
  const Case cases[] = {
      {"6,6666666666", false}, {"6,4294967290", false}, {"50,51", false}, {"101", false},
      {"-5,50", false},        {"20,20,20,20,20", false}, {"60,40x", false}, {"60,,40", false},
      {"", false},             {"60,40", true},          {" 60 , 40 ", true}, {"100", true},
      {"25,25,25,25", true},   {"0", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.widths);
    auto src = rettest::SmallSources();
    src["g.rtx"] += std::string("@table ") + c.widths + "\n| Cell | Other |\n";
    std::string err;
    const bool compiled = !rettest::CompileSources(src, &err).empty();
    EXPECT_EQ(compiled, c.ok) << err;
    if (!c.ok) {
      EXPECT_NE(err.find("g.rtx:5: bad table widths"), std::string::npos) << err;
    }
  }
}

// The reader refuses what the compiler never writes: widths over 100 in all.
TEST_F(CollectionTest, WidthsOverOneHundredAreDamage) {
  uint32_t off, size;
  ASSERT_TRUE(Section("BLKS", &off, &size));
  ASSERT_EQ(size % 24, 0u);
  const std::vector<uint8_t> good = bytes_;
  for (uint32_t widths : {0x00000065u, 0x00003C3Cu, 0xFFFFFFFFu}) {
    SCOPED_TRACE(widths);
    bytes_ = good;
    Patch("BLKS", 12, widths);
    EXPECT_EQ(Load(), ret::kErrDamaged);
  }
  bytes_ = good;
  Patch("BLKS", 12, 0x19191919u);  // 25 each
  EXPECT_EQ(Load(), ret::kErrNone);
}

TEST(SourceCompiler, WritesTheFieldMapAndKeepsCp1252) {
  auto src = rettest::SmallSources();
  src["g.rtx"] += "Caf\xC3\xA9 \xE2\x80\x94 done.\n";
  ret::SourceCompiler sc;
  ret::CollectionData data;
  std::vector<ret::FieldMapEntry> fields;
  ASSERT_TRUE(sc.Compile("collection.txt", [&](const std::string& n, std::string* t) {
    *t = src[n];
    return true;
  }, &data, &fields));
  ASSERT_EQ(fields.size(), 2u);
  EXPECT_EQ(fields[0].form + " " + fields[0].field + " " + fields[0].item, "F1120 L1A l1a");
  EXPECT_NE(data.text.find("Caf\xE9 \x97 done."), std::string::npos);
}

}  // namespace

// "size=1e6" read 1 as a whole number but 1e6 as the size, whose tenths
// overflowed the 16-bit field.
TEST(SourceCompiler, RefusesASizeWhoseValuePassesTheLimit) {
  auto src = rettest::SmallSources();
  const std::string body = src["a.rtx"];
  src["a.rtx"] = "@style Huge size=1e6\n" + body;
  std::string err;
  EXPECT_TRUE(rettest::CompileSources(src, &err).empty());
  EXPECT_NE(err.find("bad style attribute \"size=1e6\""), std::string::npos) << err;

  src["a.rtx"] = "@style Fine size=11.5\n" + body;
  auto bytes = rettest::CompileSources(src, &err);
  ASSERT_FALSE(bytes.empty()) << err;
  ret::Collection c;
  ASSERT_EQ(c.Load(bytes.data(), bytes.size()), ret::kErrNone);
  int seen = 0;
  for (const auto& s : c.data().styles) {
    if (s.name == "Fine") {
      EXPECT_EQ(s.size10, 115);
      ++seen;
    }
  }
  EXPECT_EQ(seen, 1);
}

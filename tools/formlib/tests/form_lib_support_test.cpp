// The hand-off screens' library support: its header, its texts by number
// and its two field lists as compiled, and the faults of its statement.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdio>
#include <string>
#include <vector>

#include "tools/formlib/FormLibSource.h"

namespace {

// Tests the `support` statement of library.lib by writing a small folder at run time, compiling it
// and walking the resulting bytes. Compile writes the statement beside this one-form file and runs
// the parser and the builder. Reader then consumes the item from front to back, so the calls on it
// must follow the encoded order. The fault cases go the same way but expect no bytes and a message
// with the right line.
const char kForm[] = "form A number 1 kind 0 copies 1 title \"A\"\n  field X code 10 text \"X\"\nend\n";

// Compiles a library folder; the bytes of the type, or none. error gets
// the parser's message.
std::vector<uint8_t> Compile(const char* folder, const std::string& lib, uint16_t type, std::string* error) {
  // An empty result can mean an unwritable file, a refusal by parser or builder, or no item of the
  // type, so callers look at error as well.
  const std::string path = std::string(TD_TEST_OUT) + "/" + folder;
  // The result is not checked: a folder left by an earlier run is fine, since "wb" rewrites both
  // files, and one that cannot be made shows up when fopen fails.
  mkdir(path.c_str(), 0755);
  for (const auto& file : {std::pair<std::string, std::string>{"library.lib", lib}, {"A.form", kForm}}) {
    FILE* f = std::fopen((path + "/" + file.first).c_str(), "wb");
    if (!f) return {};
    std::fwrite(file.second.data(), 1, file.second.size(), f);
    std::fclose(f);
  }
  LibrarySource source;
  ResourceSource out;
  if (!ParseLibraryFolder(path, &source, error)) return {};
  if (!BuildLibrary(source, {source}, &out, error)) return {};
  for (const SourceItem& item : out.items)
    if (item.type == type) return item.data;
  return {};
}

// A cursor over the item's bytes. It holds a reference, so the vector must outlive it.
struct Reader {
  const std::vector<uint8_t>& d;
  size_t at = 0;
  unsigned Word() {
    // The low byte comes first: 6, 0 reads as 6.
    unsigned v = d.at(at) | d.at(at + 1) << 8;
    at += 2;
    return v;
  }
  // Names are a fixed 8 bytes and the padding is kept, so "A" comes back with seven spaces.
  std::string Name() {
    std::string n(reinterpret_cast<const char*>(&d.at(at)), 8);
    at += 8;
    return n;
  }
  // One length byte, then the characters with no terminator; an empty text is a single 0 byte.
  std::string Counted() {
    size_t len = d.at(at++);
    std::string t(reinterpret_cast<const char*>(&d.at(at)), len);
    at += len;
    return t;
  }
};

// The source gives list 2 before list 1, and the output must still start with list 1, whose
// entries keep their source order. Form B does not exist in the folder, so an entry's names are
// not checked against the forms.
TEST(FormLibSupport, HeaderTextsAndListsEncodeInOrder) {
  std::string error;
  const std::vector<uint8_t> d = Compile("support_ok",
                                         "library P number 1120 title \"P\"\n"
                                         "support 4170 tests 0x3 form a field x\n"
                                         "  text 0 \"Before you hand it on\"\n"
                                         "  text 5 \"The note\"\n"
                                         "  entry 2 A X \"Second list\"\n"
                                         "  entry 1 A X \"First list\"\n"
                                         "  entry 1 B Y \"Another\"\n"
                                         "end\n",
                                         4170, &error);
  ASSERT_FALSE(d.empty()) << error;
  Reader r{d};
  EXPECT_EQ(1u, r.Word()) << "version";
  EXPECT_EQ(3u, r.Word()) << "tests";
  EXPECT_EQ("A       ", r.Name()) << "names are upper-cased and padded";
  EXPECT_EQ("X       ", r.Name());
  // Texts are stored by position: numbers 0 and 5 make 5 + 1 = 6 strings, with empty ones filling
  // 1 to 4.
  ASSERT_EQ(6u, r.Word()) << "texts up to the highest given";
  const std::vector<std::string> texts = {"Before you hand it on", "", "", "", "", "The note"};
  for (const std::string& text : texts) EXPECT_EQ(text, r.Counted());
  ASSERT_EQ(2u, r.Word()) << "first list";
  EXPECT_EQ("A       ", r.Name());
  EXPECT_EQ("X       ", r.Name());
  EXPECT_EQ("First list", r.Counted());
  EXPECT_EQ("B       ", r.Name());
  EXPECT_EQ("Y       ", r.Name());
  EXPECT_EQ("Another", r.Counted());
  ASSERT_EQ(1u, r.Word()) << "second list";
  r.Name();
  r.Name();
  EXPECT_EQ("Second list", r.Counted());
  EXPECT_EQ(d.size(), r.at) << "nothing follows the lists";
}

TEST(FormLibSupport, FaultsNameTheLine) {
  struct Case {
    const char* body;
    const char* line;
  } cases[] = {
      {"support 4170 tests 1 form A\nend\n", "library.lib:2:"},
      {"support 4170 tests 1 form A field TOOLONGNAME\nend\n", "library.lib:2:"},
      {"support 4170 tests 1 form A field X\n  text 16 \"sixteen\"\nend\n", "library.lib:3:"},
      {"support 4170 tests 1 form A field X\n  entry 3 A X \"third list\"\nend\n", "library.lib:3:"},
      {"support 4170 tests 1 form A field X\n  entry 1 A X unquoted\nend\n", "library.lib:3:"},
      {"support 4170 tests 1 form A field X\n  text 1 \"no end\"\n", "library.lib:2:"},
  };
  int n = 0;
  for (const Case& c : cases) {
    std::string error;
    // Each case gets a folder of its own, so no case compiles another's files.
    const std::string folder = "support_bad" + std::to_string(n++);
    EXPECT_TRUE(Compile(folder.c_str(), std::string("library P number 1 title \"P\"\n") + c.body, 4170, &error).empty())
        << c.body;
    EXPECT_NE(error.find(c.line), std::string::npos) << c.body << " -> " << error;
  }
}

}  // namespace

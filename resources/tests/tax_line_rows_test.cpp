// The type-4410 rows of the partnership, sole proprietor and exempt
// organisation libraries against the accounting link's catalogue: every tax
// line of the section of a library's form code is placed by a row, each row
// names an amount the preparer enters (never an engine field), and no row
// places a line the section does not hold.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "foundation/ItemArray.h"
#include "resources/FormDefinition.h"
#include "resources/FormLibrary.h"
#include "resources/KeyedTables.h"
#include "resources/ResourceRoot.h"
#include "resources/tests/ResourceTestFiles.h"

#ifndef TD_FORMS_DIR
// The empty fallback lets the file compile when the build does not supply the folder. SetUp then
// skips the tests.
#define TD_FORMS_DIR ""
#endif
#ifndef TD_LINK_SRC
#define TD_LINK_SRC ""
#endif

namespace {

using restest::Join;

// Tested against the 32-bit flags of a field entry, which start at its byte 10.
constexpr uint32_t kEngineField = 0x80;

std::string Name(const NameKey& k) {
  // Eight characters and the closing zero. The trailing blanks are removed below, so a name that
  // was not given becomes an empty string, which the test of the third name relies on.
  char text[9];
  k.ToText(text);
  std::string s = text;
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}
std::string Text(const TextString& t) { return std::string(t.Text(), t.Length()); }

struct CatalogueLine {
  uint16_t number;
  std::string name;
};

// The tax lines (kind L) of each .FORM section of the accounting catalogue;
// the unassigned line and entries named (none) are placed by no form.
std::map<std::string, std::vector<CatalogueLine>> ReadCatalogue(const std::string& path) {
  // If the file cannot be opened the map stays empty. That is not reported here but by the minimum
  // line count in the test.
  std::map<std::string, std::vector<CatalogueLine>> sections;
  std::string text;
  if (FILE* f = std::fopen(path.c_str(), "rb")) {
    char buf[4096];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) text.append(buf, n);
    std::fclose(f);
  }
  std::istringstream in(text);
  std::string line, section;
  while (std::getline(in, line)) {
    // The file is read in binary mode, so the carriage return of a CR LF line end is still there
    // and would become part of the name.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.rfind(".FORM ", 0) == 0) {
      // Only the first word after the marker names the section; it applies to the lines below
      // until the next marker.
      std::istringstream words(line.substr(6));
      words >> section;
      continue;
    }
    std::istringstream words(line);
    unsigned number = 0;
    std::string flags, name;
    // A line must begin with a number and a flags word whose first letter is L. Blank lines,
    // remarks and other kinds fail one of these checks and are skipped.
    if (!(words >> number >> flags) || flags.empty() || flags[0] != 'L') continue;
    // Takes the rest of the line, because a name may consist of several words.
    std::getline(words >> std::ws, name);
    // Lines ahead of the first .FORM marker have no section and are dropped as well.
    if (name == "Unassigned" || name == "(none)" || section.empty()) continue;
    sections[section].push_back({static_cast<uint16_t>(number), name});
  }
  return sections;
}

struct Library {
  const char* file;
  const char* name;
  const char* code;    // descriptor 9, the catalogue section
  uint16_t low, high;  // the section's number range
};

// The code can differ from the library's name: F1040C uses section 1040. The ranges do not
// overlap, so a row filed in the wrong library shows up by its number.
const Library kLibraries[] = {
    {"F1065.RES", "F1065", "1065", 1600, 1899},   {"F1040C.RES", "F1040C", "1040", 2000, 2299},
    {"F990.RES", "F990", "990", 2400, 2699},      {"F990PF.RES", "F990PF", "990PF", 2700, 2999},
    {"F990T.RES", "F990T", "990T", 3000, 3299},
};

// Loads the five compiled libraries from a scratch folder through a ResourceRoot and reads the
// catalogue next to them. The tests then compare the two sides.
class TaxLineRows : public ::testing::Test {
protected:
  void SetUp() override {
    // A skip here also leaves out the test body, but TearDown still runs. It copes with that
    // because root_ is then null and the lists are empty.
    if (std::strlen(TD_FORMS_DIR) == 0) GTEST_SKIP() << "the form-library compiler is not built";
    if (std::strlen(TD_LINK_SRC) == 0) GTEST_SKIP() << "no catalogue sources";
    const std::string folder = restest::ScratchFolder("tax_line_rows");
    StatusCode s = 0;
    for (const Library& l : kLibraries) {
      ASSERT_TRUE(restest::CopyFile(Join(TD_FORMS_DIR, l.file), Join(folder, l.file))) << l.file;
      names_.push_back(new TextString(&s, l.file));
      // The first error is kept: once s is set, no further name is added and Load is not called
      // below.
      if (s == 0) s = list_.Add(names_.back());
    }
    FilePath path(&s, restest::ProgramPath(folder).c_str());
    TextString name(&s, "forms");
    root_ = new ResourceRoot(&s, name, list_, path, 0);
    ASSERT_EQ(0, s == 0 && root_ ? root_->Load() : s);
    catalogue_ = ReadCatalogue(Join(TD_LINK_SRC, "ACLINES.TXT"));
  }
  void TearDown() override {
    // The root goes first, since it was built from the list. The list is then emptied without
    // deleting, because names_ holds the pointers that are freed last.
    delete root_;
    list_.RemoveAll();
    for (TextString* t : names_) delete t;
  }

  std::vector<TextString*> names_;
  ItemArray list_{false, 4, 4};
  ResourceRoot* root_ = nullptr;
  std::map<std::string, std::vector<CatalogueLine>> catalogue_;
};

TEST_F(TaxLineRows, EveryCatalogueLineIsPlacedOnAnEntryAmount) {
  for (const Library& l : kLibraries) {
    SCOPED_TRACE(l.name);
    FormLibrary* lib = root_->FindLibrary(l.name);
    ASSERT_NE(lib, nullptr);
    TextString code;
    ASSERT_EQ(lib->GetDescriptorText(9, code), 0);
    ASSERT_EQ(Text(code), l.code) << "the section the link reads is the library's form code";
    // A section that is absent from the catalogue yields a new empty vector here, and the minimum
    // of five lines catches it.
    const std::vector<CatalogueLine>& lines = catalogue_[l.code];
    ASSERT_GE(lines.size(), 5u) << "the catalogue's section " << l.code;

    KeyTableResource4410 table(lib);
    ASSERT_EQ(table.Open(), 0);
    std::set<uint16_t> catalogued;
    for (const CatalogueLine& line : lines) {
      // Collected for the opposite check below: first each catalogue line must have a row, then
      // each row must have a catalogue line.
      catalogued.insert(line.number);
      KeyTableRow row;
      EXPECT_EQ(table.FindRow(line.number, row), 0) << line.number << " " << line.name << " has no row";
    }

    // One line may have several rows as long as their sub-keys differ, so uniqueness is checked on
    // the pair. For the same reason the final count may exceed the number of catalogue lines.
    std::set<std::pair<uint16_t, uint8_t>> seen;
    for (uint16_t i = 0; i < table.GetRowCount(); ++i) {
      KeyTableRow row;
      ASSERT_EQ(table.GetRowAt(i, row), 0);
      const std::string where = std::to_string(row.Key()) + "/" + std::to_string(row.SubKey()) + " " +
                                Name(row.FirstName()) + "." + Name(row.SecondName());
      SCOPED_TRACE(where);
      EXPECT_TRUE(seen.insert({row.Key(), row.SubKey()}).second) << "a key and sub-key given twice";
      EXPECT_TRUE(row.Key() >= l.low && row.Key() <= l.high) << "outside the return type's range";
      EXPECT_TRUE(catalogued.count(row.Key())) << "a line the catalogue's section does not list";
      // The sign codes turn a credit balance into the line's sign and back.
      const std::pair<char, char> signs{row.SignCode(), row.AlternateSignCode()};
      // The two codes must be opposite signs. Two equal ones could not turn the sign back.
      EXPECT_TRUE(signs == std::make_pair('+', '-') || signs == std::make_pair('-', '+'))
          << row.SignCode() << row.AlternateSignCode();
      EXPECT_LE(row.Attribute6(), 3) << "the link lists a line in modes 0 to 3";
      TextString title;
      EXPECT_EQ(row.GetText(3, title), 0);
      EXPECT_GT(title.Length(), 0u);

      FormDefinition* form = lib->FindForm(Name(row.FirstName()).c_str());
      ASSERT_NE(form, nullptr) << "no such form";
      ASSERT_EQ(form->LockTables(0), 0);
      // Field number 0 means that the form has no field of this name; it is not used to fetch an
      // entry.
      const uint16_t number = form->FindField(row.SecondName());
      const uint8_t* entry = number ? form->GetFieldEntry(number) : nullptr;
      EXPECT_NE(entry, nullptr) << "no such field";
      if (entry) {
        // Puts the four bytes together, lowest first. The bytes 0x80, 0, 0, 0 give 0x80, the
        // engine bit, which marks a field that is calculated and not typed in.
        const uint32_t flags = entry[10] | entry[11] << 8 | entry[12] << 16 | static_cast<uint32_t>(entry[13]) << 24;
        EXPECT_EQ(flags & kEngineField, 0u) << "a calculated field: an import would be refused or overwritten";
        EXPECT_TRUE(entry[8] == 10 || entry[8] == 11) << "not an amount: value type " << int(entry[8]);
      }
      // The entry is not used after this point; its bytes are read only while the tables are
      // locked.
      form->UnlockTables();
      // The row's third name, when given, is a form of the library.
      const std::string other = Name(row.ThirdName());
      // The third name is optional, so a blank one is accepted and only a given name must lead to
      // a form.
      if (!other.empty()) { EXPECT_NE(lib->FindForm(other.c_str()), nullptr) << other; }
    }
    EXPECT_GE(seen.size(), lines.size());
    table.Close();
  }
}

// The link asks the table for the lines of the field a value is typed in.
TEST_F(TaxLineRows, LinesAreCollectedByFormAndField) {
  struct Case {
    const char* library;
    const char* form;
    const char* field;
    std::vector<uint16_t> keys;
  } cases[] = {
      {"F1065", "F1065", "L10", {1682}},
      {"F1065", "F1125A", "L3", {1681}},
      {"F1065", "OTHDED", "OTHAMT", {1695}},
      {"F1040C", "SCHC", "L26", {2029}},
      {"F1040C", "SCHC", "L37", {2029}},
      {"F990", "F990P9", "L24E_A", {2415}},
      {"F990PF", "F990PF", "L16B_A", {2716}},
      {"F990T", "SCHA", "II2", {3015}},
      {"F990T", "SCHA", "I13_A", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.library) + " " + c.form + "." + c.field);
    KeyTableResource4410 table(root_->FindLibrary(c.library));
    ASSERT_EQ(table.Open(), 0);
    ItemArray keys(false, 4, 4);
    // The result tells whether something was collected, 1 or 0, not how many keys there are.
    EXPECT_EQ(table.CollectKeys(NameKey(c.form), NameKey(c.field), keys), c.keys.empty() ? 0 : 1);
    std::vector<uint16_t> got;
    // The array holds pointers to the numbers, so the values are copied out before DeleteAll frees
    // them.
    for (uint16_t i = 0; i < keys.Count(); ++i) got.push_back(*static_cast<uint16_t*>(keys.At(i)));
    keys.DeleteAll();
    EXPECT_EQ(got, c.keys);
    table.Close();
  }
}

}  // namespace

// The tax lines of the Form 1120 and Form 1120-S libraries (table 4410)
// against the accounting link's catalogue of data/link: every line of the
// return's section is placed on an entry field of the library, never on a
// field the engine calculates (but for one known 1120 line), and the rows of
// one form are stored together so that collecting a field's lines finds all
// of them.
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "foundation/ItemArray.h"
#include "resources/FormLibrary.h"
#include "resources/KeyedTables.h"
#include "resources/ResourceRoot.h"
#include "resources/tests/ResourceTestFiles.h"

#ifndef TD_FORMS_DIR
#define TD_FORMS_DIR ""
#endif
#ifndef TD_LINK_DATA
#define TD_LINK_DATA ""
#endif

namespace {

using restest::Join;

std::string Name(const NameKey& k) {
  char text[9];
  k.ToText(text);
  std::string s = text;
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}

struct CatalogueLine {
  uint16_t number;
  std::string name;
};

// The tax lines (kind L) of one .FORM section of the lines file, without the
// line for amounts not yet assigned and the entries that are not loaded.
std::vector<CatalogueLine> SectionLines(const std::string& text, const std::string& code) {
  std::vector<CatalogueLine> out;
  bool inSection = false;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(start, end - start);
    start = end + 1;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.compare(0, 6, ".FORM ") == 0) {
      inSection = line.substr(6) == code;
      continue;
    }
    if (!inSection || line.empty() || line[0] < '0' || line[0] > '9') continue;
    const size_t a = line.find(' '), b = line.find(' ', a + 1);
    if (a == std::string::npos || b == std::string::npos) continue;
    const std::string flags = line.substr(a + 1, b - a - 1), name = line.substr(b + 1);
    if (flags.empty() || (flags[0] != 'L' && flags[0] != 'l')) continue;
    if (name == "Unassigned" || name == "(none)") continue;
    out.push_back({static_cast<uint16_t>(std::stoi(line.substr(0, a))), name});
  }
  return out;
}

struct Library {
  const char* file;
  const char* library;
  const char* code;  // the catalogue section
  uint16_t low, high;  // the return's range of line numbers
  // A line still placed on a calculated field (the import refuses it and
  // lists it for review) until the catalogue moves it; 0 for none.
  uint16_t onCalculated;
};

const Library kLibraries[] = {
    {"F1120.RES", "F1120", "1120", 1000, 1299, 1010},  // cost of goods sold on page 1, line 2
    {"F1120S.RES", "F1120S", "1120S", 1300, 1599, 0},
};

class CorporateTaxLines : public ::testing::TestWithParam<Library> {
protected:
  void SetUp() override {
    if (std::strlen(TD_FORMS_DIR) == 0) GTEST_SKIP() << "the form-library compiler is not built";
    const Library& l = GetParam();
    const std::string folder = restest::ScratchFolder(std::string("tax_lines_") + l.library);
    ASSERT_TRUE(restest::CopyFile(Join(TD_FORMS_DIR, l.file), Join(folder, l.file)));
    std::remove(Join(folder, std::string(l.library) + ".IDX").c_str());
    StatusCode s = 0;
    name_ = new TextString(&s, l.file);
    list_.Add(name_);
    FilePath path(&s, restest::ProgramPath(folder).c_str());
    TextString set(&s, "forms");
    root_ = new ResourceRoot(&s, set, list_, path, 0);
    ASSERT_EQ(0, s);
    ASSERT_EQ(0, root_->Load());
    lib_ = root_->FindLibrary(l.library);
    ASSERT_NE(nullptr, lib_);
    std::vector<uint8_t> bytes;
    ASSERT_TRUE(restest::ReadBytes(Join(TD_LINK_DATA, "ACLINES.TXT"), &bytes));
    lines_ = SectionLines(std::string(bytes.begin(), bytes.end()), l.code);
    ASSERT_GT(lines_.size(), 5u) << "the catalogue has a section " << l.code;
  }
  void TearDown() override {
    delete root_;
    list_.RemoveAll();
    delete name_;
  }
  // The directory flags of FORM.FIELD; false when the library has no such field.
  bool FieldFlags(const std::string& form, const std::string& field, uint32_t* flags) {
    FormDefinition* f = lib_->FindForm(form.c_str());
    if (!f || f->LockTables(0) != 0) return false;
    const uint16_t n = f->FindField(field.c_str());
    const uint8_t* e = n ? f->GetFieldEntry(n) : nullptr;
    if (e)
      *flags = static_cast<uint32_t>(e[10]) | static_cast<uint32_t>(e[11]) << 8 |
               static_cast<uint32_t>(e[12]) << 16 | static_cast<uint32_t>(e[13]) << 24;
    f->UnlockTables();
    return e != nullptr;
  }

  TextString* name_ = nullptr;
  ItemArray list_{false, 4, 4};
  ResourceRoot* root_ = nullptr;
  FormLibrary* lib_ = nullptr;
  std::vector<CatalogueLine> lines_;
};

TEST_P(CorporateTaxLines, EveryCatalogueLineHasARowOnAnEntryField) {
  KeyTableResource4410 table(lib_);
  ASSERT_EQ(0, table.Open());
  for (const CatalogueLine& line : lines_) {
    SCOPED_TRACE(std::to_string(line.number) + " " + line.name);
    KeyTableRow row;
    ASSERT_EQ(0, table.FindRow(line.number, row)) << "no row with sub-key 1";
    const std::string form = Name(row.FirstName()), field = Name(row.SecondName());
    uint32_t flags = 0;
    ASSERT_TRUE(FieldFlags(form, field, &flags)) << form << "." << field << " is not a field of the library";
    if (line.number != GetParam().onCalculated)
      EXPECT_EQ(0u, flags & 0x80) << form << "." << field << " is calculated";
    else
      EXPECT_NE(0u, flags & 0x80) << "no longer on a calculated field: drop the exception";
    // Sign codes turn the accounting program's credits and debits into the
    // line's amount; the mode says how the records of the line become rows.
    EXPECT_NE(std::string("+-R").find(row.SignCode()), std::string::npos);
    EXPECT_NE(std::string("+-R").find(row.AlternateSignCode()), std::string::npos);
    EXPECT_GE(row.Attribute6(), 1);
    EXPECT_LE(row.Attribute6(), 3);
    TextString t;
    ASSERT_EQ(0, row.GetText(3, t));
    EXPECT_GT(t.Length(), 0u);
  }
  table.Close();
}

TEST_P(CorporateTaxLines, EveryRowNamesAnEntryFieldAndALineOfTheReturn) {
  const Library& l = GetParam();
  std::set<uint16_t> catalogue;
  for (const CatalogueLine& line : lines_) catalogue.insert(line.number);
  KeyTableResource4410 table(lib_);
  ASSERT_EQ(0, table.Open());
  ASSERT_GT(table.GetRowCount(), 0);
  std::map<std::string, uint16_t> lastRowOfForm;
  std::set<std::pair<uint16_t, uint8_t>> keys;
  for (uint16_t i = 0; i < table.GetRowCount(); ++i) {
    KeyTableRow row;
    ASSERT_EQ(0, table.GetRowAt(i, row));
    const std::string form = Name(row.FirstName()), field = Name(row.SecondName());
    SCOPED_TRACE(std::to_string(row.Key()) + "/" + std::to_string(row.SubKey()) + " " + form + "." + field);
    EXPECT_GE(row.Key(), l.low);
    EXPECT_LE(row.Key(), l.high);
    EXPECT_TRUE(catalogue.count(row.Key())) << "a line the catalogue does not list";
    EXPECT_TRUE(keys.insert({row.Key(), row.SubKey()}).second) << "key and sub-key twice";
    uint32_t flags = 0;
    ASSERT_TRUE(FieldFlags(form, field, &flags)) << "not a field of the library";
    if (row.Key() != l.onCalculated) { EXPECT_EQ(0u, flags & 0x80) << "a calculated field"; }
    const std::string other = Name(row.ThirdName());
    if (!other.empty()) { EXPECT_NE(nullptr, lib_->FindForm(other.c_str())) << other; }
    // Rows of one first name are stored together (CollectKeys stops at the
    // first row of another name).
    auto last = lastRowOfForm.find(form);
    if (last != lastRowOfForm.end()) { EXPECT_EQ(last->second + 1, i) << "rows of " << form << " apart"; }
    lastRowOfForm[form] = i;
    // Every row is found by its own key, and collected for its field.
    uint16_t index = 0xFFFF;
    EXPECT_EQ(0, table.FindRow(row.Key(), row.SubKey(), &index));
    EXPECT_EQ(i, index);
    ItemArray collected(false, 4, 4);
    EXPECT_EQ(1, table.CollectKeys(row.FirstName(), row.SecondName(), collected));
    bool found = false;
    for (uint16_t k = 0; k < collected.Count(); ++k)
      found = found || *static_cast<uint16_t*>(collected.At(k)) == row.Key();
    EXPECT_TRUE(found);
    collected.DeleteAll();
  }
  table.Close();
}

INSTANTIATE_TEST_SUITE_P(Returns, CorporateTaxLines, ::testing::ValuesIn(kLibraries),
                         [](const ::testing::TestParamInfo<Library>& info) { return std::string(info.param.library); });

}  // namespace

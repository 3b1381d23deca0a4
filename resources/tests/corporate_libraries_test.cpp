// The Form 1120 and Form 1120-S libraries as compiled: the return type each
// offers, every form of the return loading with its directory and its texts,
// and every table the other screens read, naming only forms and lines that
// exist, with every form of the library in the return's lists.
#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "foundation/ItemArray.h"
#include "resources/FormLibrary.h"
#include "resources/FormRecords.h"
#include "resources/KeyedTables.h"
#include "resources/ResourceRoot.h"
#include "resources/tests/ResourceTestFiles.h"

#ifndef TD_FORMS_DIR
// Reads the two compiled corporate libraries back through the resource classes and compares the
// results with the rows of kLibraries. The fixture copies one .RES file to a scratch folder and
// loads it in a ResourceRoot, and the tests borrow the resulting lib_. Names found in the tables
// are looked up again as forms or fields, and the form lists of 4159, 4190 and 4320 must match
// Expected::forms, order included. Field lookups sit between LockTables and UnlockTables. The
// tests under TD_REFERENCE_FIELDS load both libraries in one root and check the instruction field
// maps. An empty TD_FORMS_DIR makes the tests skip, not fail.
#define TD_FORMS_DIR ""
#endif

namespace {

using restest::Join;

// A null Text() is replaced by "" because std::string must not be built from a null pointer; this
// counts on Length() being 0 in that case.
std::string Text(const TextString& t) { return std::string(t.Text() ? t.Text() : "", t.Length()); }
// The buffer holds an eight-character name and its terminating zero. An empty result means the key
// is blank, which the 4150 check below relies on.
std::string Name(const NameKey& k) {
  char text[9];
  k.ToText(text);
  return text;
}

// One library and what its tables must say. The order of forms matters, since it is compared
// position by position with the lists stored in the library.
struct Expected {
  const char* file;
  const char* library;
  const char* returnType;  // descriptor 3
  uint16_t formCode;       // descriptor 9
  const char* mainForm;
  std::vector<const char*> forms;  // in the order of the return
  std::vector<const char*> worksheets = {};  // neither listed nor printed
  uint16_t handOffTests = 0;                 // the hand-off support's tests (4170)
};

// Both rows have the number 1120 in formCode; only the text tells the returns apart, "1120"
// against "1120S". A form added to a library must be added here at its place in the return, or the
// count and the list comparisons fail.
const Expected kLibraries[] = {
    {"F1120.RES", "F1120", "1120", 1120, "F1120",
     {"F1120", "SCHC", "SCHJ", "SCHK", "SCHL", "SCHM1", "SCHM2", "F1125A", "F1125E", "SCHG", "F4562", "OTHDED"},
     {"IVW"},
     0x3},
    {"F1120S.RES", "F1120S", "1120S", 1120, "F1120S",
     {"F1120S", "SCHB", "SCHK", "SCHL", "SCHM1", "SCHM2", "SCHK1", "SCHB1", "F1125A", "F1125E", "F4562", "OTHDED"},
     {"IVW"},
     0x1},
};

// Loads the one library named by the parameter afresh for each test. The fixture owns root_ and
// name_; lib_ belongs to the root and must not be deleted.
class CorporateLibraries : public ::testing::TestWithParam<Expected> {
protected:
  void SetUp() override {
    if (std::strlen(TD_FORMS_DIR) == 0) GTEST_SKIP() << "the form-library compiler is not built";
    const Expected& e = GetParam();
    // The library's name is part of the folder's name, so the two instances of a test do not work
    // on each other's files.
    const std::string folder = restest::ScratchFolder(std::string("corporate_") + e.library);
    ASSERT_TRUE(restest::CopyFile(Join(TD_FORMS_DIR, e.file), Join(folder, e.file)));
    // Removes an index file of the same name before loading, so none from an earlier run is read
    // with the fresh copy. The result is ignored because a missing file is fine.
    std::remove(Join(folder, std::string(e.library) + ".IDX").c_str());
    StatusCode s = 0;
    name_ = new TextString(&s, e.file);
    list_.Add(name_);
    FilePath path(&s, restest::ProgramPath(folder).c_str());
    TextString set(&s, "forms");
    root_ = new ResourceRoot(&s, set, list_, path, 0);
    // The status is looked at once for all the constructors above, before Load is called on the
    // root.
    ASSERT_EQ(0, s);
    ASSERT_EQ(0, root_->Load());
    lib_ = root_->FindLibrary(e.library);
    ASSERT_NE(nullptr, lib_);
  }
  // GoogleTest also calls this after a skip or a fatal failure in SetUp, so the pointers start as
  // null and deleting them does no harm. The root goes first because it was built from the list,
  // and the list is emptied before the name it points to is freed.
  void TearDown() override {
    delete root_;
    list_.RemoveAll();
    delete name_;
  }
  // A form of the library that has the field (FORM, FIELD names).
  bool HasField(const std::string& form, const std::string& field) {
    FormDefinition* f = lib_->FindForm(form.c_str());
    // When the lock fails the method returns without unlocking, so each UnlockTables pairs with a
    // LockTables that succeeded.
    if (!f || f->LockTables(0) != 0) return false;
    // FindField gives a field number counted from 1, so 0 means that the form has no such field.
    // The answer is kept in a local because the tables are unlocked before returning.
    const bool found = f->FindField(field.c_str()) != 0;
    f->UnlockTables();
    return found;
  }

  TextString* name_ = nullptr;
  ItemArray list_{false, 4, 4};
  ResourceRoot* root_ = nullptr;
  FormLibrary* lib_ = nullptr;
};

TEST_P(CorporateLibraries, OffersItsReturnType) {
  const Expected& e = GetParam();
  EXPECT_TRUE(lib_->TestFlags(0x10000)) << "listed by the return type dialog";
  EXPECT_TRUE(lib_->TestFlags(0x8));
  EXPECT_TRUE(lib_->TestFlags(0x200));
  EXPECT_FALSE(lib_->TestFlag0800());
  TextString t;
  lib_->GetDescriptorText3(t);
  EXPECT_EQ(e.returnType, Text(t));
  EXPECT_EQ(e.formCode, lib_->GetDescriptorNumber9());
  // Descriptor 9 is read both as a number and as text, and the two can differ: for F1120S the
  // number is 1120 and the text is "1120S".
  ASSERT_EQ(0, lib_->GetDescriptorText(9, t));
  EXPECT_EQ(e.returnType, Text(t)) << "the form code as the accounting programs name it";
}

TEST_P(CorporateLibraries, EveryFormLoadsWithItsDirectoryAndTexts) {
  const Expected& e = GetParam();
  // Equal counts, together with the lookups below, rule out a stray form. Each library has 12
  // listed forms and the worksheet IVW, so 13 members are expected.
  EXPECT_EQ(e.forms.size() + e.worksheets.size(), static_cast<size_t>(lib_->GetMemberList().Count()))
      << "no form outside the lists but the worksheets";
  for (const char* name : e.worksheets) EXPECT_NE(nullptr, lib_->FindForm(name)) << name;
  for (const char* name : e.forms) {
    SCOPED_TRACE(name);
    FormDefinition* f = lib_->FindForm(name);
    ASSERT_NE(nullptr, f);
    ASSERT_EQ(0, f->LockTables(0));
    ASSERT_GT(f->GetFieldCount(), 0);
    // Field numbers run from 1 to the count inclusive; starting at 0 would ask for an entry that
    // is not a field and miss the last one.
    for (uint16_t n = 1; n <= f->GetFieldCount(); ++n) {
      const uint8_t* entry = f->GetFieldEntry(n);
      ASSERT_NE(nullptr, entry) << "field " << n;
      // Byte 8 of a directory entry must lie from 1 to 23, so an entry left at zero fails here.
      EXPECT_GE(entry[8], 1);
      EXPECT_LE(entry[8], 23);
      TextString text;
      EXPECT_EQ(0, f->GetFieldText(n, text)) << "field " << n;
      EXPECT_GT(text.Length(), 0u) << "field " << n << " has its line's text";
    }
    f->UnlockTables();
  }
}

TEST_P(CorporateLibraries, TablesNameTheReturnsFormsAndLines) {
  const Expected& e = GetParam();
  const std::vector<std::string> order(e.forms.begin(), e.forms.end());
  // Joins the names with single spaces so that one comparison covers content, order and length,
  // and a failure prints both lists whole.
  auto joined = [](const std::vector<std::string>& v) {
    std::string out;
    for (const std::string& s : v) out += (out.empty() ? "" : " ") + s;
    return out;
  };

  StringTableResource main(lib_, 7000);
  ASSERT_EQ(0, main.Open());
  TextString t;
  ASSERT_EQ(0, main.GetString(0, t));
  EXPECT_EQ(e.mainForm, Text(t));
  main.Close();

  StringTable4150 rows(lib_);
  ASSERT_EQ(0, rows.Open());
  NameKey k;
  // Each of the rows 0 to 12 must be readable, but a row may be blank; only a name that is present
  // has to be a form of the library.
  for (uint16_t row = 0; row <= 12; ++row) {
    ASSERT_EQ(0, rows.GetRow(row, k)) << "row " << row;
    if (!Name(k).empty()) { EXPECT_NE(nullptr, lib_->FindForm(k)) << "4150 row " << row << ": " << Name(k); }
  }
  EXPECT_EQ(0, rows.GetEntry0(k));
  EXPECT_EQ(e.mainForm, Name(k));
  rows.Close();

  StringTable4100 names(lib_);
  ASSERT_EQ(0, names.Open());
  // Rows 6 to 9 hold field names without a form, so they are looked up on the main form.
  for (uint16_t row = 6; row <= 9; ++row) {
    ASSERT_EQ(0, names.GetRow(row, k));
    EXPECT_TRUE(HasField(e.mainForm, Name(k))) << "4100 row " << row << ": " << Name(k);
  }
  names.Close();

  std::vector<std::string> print;
  NameValueRecord4159 printList(lib_);
  LinkedList entries;
  ASSERT_EQ(0, printList.ReadAll(entries));
  for (uint16_t i = 0; i < entries.Count(); ++i)
    print.push_back(Name(static_cast<NameValueItem*>(entries.At(i))->name));
  // ReadAll fills the list with allocated items, which the caller has to delete once their names
  // are copied out.
  entries.DeleteAll();
  EXPECT_EQ(joined(order), joined(print)) << "4159 print list";

  StringPairResource4190 sections(lib_);
  ASSERT_EQ(0, sections.Open());
  NameKey a, b;
  ASSERT_EQ(0, sections.GetPair(a, b));
  EXPECT_EQ(e.mainForm, Name(a));
  // The second name of the pair is only required to be some form of the library, whereas the first
  // must be the main form.
  EXPECT_NE(nullptr, lib_->FindForm(b));
  LinkedList texts;
  ASSERT_EQ(0, sections.ReadSection(2, texts));
  std::vector<std::string> section2;
  for (uint16_t i = 0; i < texts.Count(); ++i) section2.push_back(Text(*static_cast<TextString*>(texts.At(i))));
  texts.DeleteAll();
  sections.Close();
  EXPECT_EQ(joined(order), joined(section2)) << "4190 section 2";

  FormRecordResource4320 record(lib_);
  ASSERT_EQ(0, record.Open());
  std::vector<std::string> forms;
  FixedNameField field;
  for (uint16_t i = 0; i < record.GetFieldCount(); ++i) {
    ASSERT_EQ(0, record.GetField(i, field));
    forms.push_back(Name(field.Name()));
  }
  record.Close();
  EXPECT_EQ(joined(order), joined(forms)) << "4320 record";

  // Types 4200 and 4205 share one layout, a form name followed by a field name, so the same class
  // reads both.
  for (uint16_t type : {uint16_t{4200}, uint16_t{4205}}) {
    FormPairResource pair(lib_, type);
    ASSERT_EQ(0, pair.GetFirstName(a)) << type;
    ASSERT_EQ(0, pair.GetSecondName(b)) << type;
    EXPECT_TRUE(HasField(Name(a), Name(b))) << type << ": " << Name(a) << "." << Name(b);
  }

  FormPairResource4220 tips(lib_);
  LinkedList tipRows;
  ASSERT_EQ(0, ReadFormPairRows(tips, tipRows));
  EXPECT_GE(tipRows.Count(), 4);
  for (uint16_t i = 0; i < tipRows.Count(); ++i) {
    auto* tip = static_cast<FormPairItem*>(tipRows.At(i));
    EXPECT_TRUE(HasField(Name(tip->firstName), Name(tip->secondName)))
        << Text(tip->text) << ": " << Name(tip->firstName) << "." << Name(tip->secondName);
  }
  tipRows.DeleteAll();

  // Holds a main form and second form as 4190 does; the names are copied into a and b before the
  // resource is closed.
  NamePairResource pair4182(lib_, 4182);
  ASSERT_EQ(0, pair4182.Open());
  pair4182.GetNames(a, b);
  pair4182.Close();
  EXPECT_EQ(e.mainForm, Name(a));
  EXPECT_NE(nullptr, lib_->FindForm(b));

  StringTableResource commands(lib_, 4110);
  ASSERT_EQ(0, commands.Open());
  ASSERT_EQ(0, commands.GetString(0, t));
  EXPECT_GT(t.Length(), 0u);
  commands.Close();
}

// The hand-off support (FORMAT.md of the form-library compiler): its tests,
// and a field of the return for the field it edits and for every row of its
// two lists, each row with its text.
TEST_P(CorporateLibraries, TheHandOffSupportNamesTheReturnsFields) {
  const Expected& e = GetParam();
  ResourceItem* item = lib_->AcquireItem(4170);
  ASSERT_NE(nullptr, item);
  const auto* data = static_cast<const uint8_t*>(item->Data());
  // The bytes are copied so that the item can be released at once; the parsing below then never
  // touches the library's memory.
  const std::vector<uint8_t> d(data, data + item->DataSize());
  lib_->ReleaseItem(item);
  // Read position shared by the three lambdas below. Each one moves it past what it read, so the
  // calls must follow the order of the stored data exactly.
  size_t at = 0;
  // Reads two bytes, low byte first: 03 00 gives 3 and 2C 01 gives 300. Past the end, at() throws
  // and the test fails instead of reading stray memory.
  auto word = [&] {
    const unsigned v = d.at(at) | d.at(at + 1) << 8;
    at += 2;
    return v;
  };
  // Names take eight bytes padded with spaces, so "SCHL    " becomes "SCHL". For a name of spaces
  // only, find_last_not_of gives npos, and npos + 1 wraps to 0, which yields an empty string.
  auto name = [&] {
    std::string n(reinterpret_cast<const char*>(&d.at(at)), 8);
    at += 8;
    return n.substr(0, n.find_last_not_of(' ') + 1);
  };
  // A length byte comes first and that many characters follow, with no terminator, so a text of 5
  // characters moves the position by 6.
  auto counted = [&] {
    const size_t n = d.at(at++);
    std::string t(reinterpret_cast<const char*>(&d.at(at)), n);
    at += n;
    return t;
  };
  EXPECT_EQ(1u, word()) << "version";
  EXPECT_EQ(e.handOffTests, word());
  // The declarators are initialised from left to right, so the form's name is read before the
  // field's. Swapping them would swap the two names.
  const std::string form = name(), field = name();
  EXPECT_TRUE(HasField(form, field)) << form << "." << field;
  std::vector<std::string> texts(word());
  for (std::string& t : texts) t = counted();
  ASSERT_GE(texts.size(), 6u);
  // Text 4 is left out of the check and may be empty; at least six texts are required above so
  // that index 5 exists.
  for (int n : {0, 1, 2, 3, 5}) EXPECT_FALSE(texts[size_t(n)].empty()) << "text " << n;
  for (int list = 1; list <= 2; ++list) {
    const unsigned rows = word();
    EXPECT_GT(rows, 0u) << "list " << list;
    for (unsigned i = 0; i < rows; ++i) {
      const std::string f = name(), l = name(), text = counted();
      EXPECT_TRUE(HasField(f, l)) << "list " << list << ": " << f << "." << l;
      EXPECT_FALSE(text.empty()) << f << "." << l;
    }
  }
  // The position must end exactly at the size of the data. A miscounted row or text length shows
  // up here even when the names read so far were valid.
  EXPECT_EQ(d.size(), at) << "bytes after the lists";
}

// The suffix is the library's name, giving tests such as
// Returns/CorporateLibraries.OffersItsReturnType/F1120S. GoogleTest accepts only letters, digits
// and underscores there.
INSTANTIATE_TEST_SUITE_P(Returns, CorporateLibraries, ::testing::ValuesIn(kLibraries),
                         [](const ::testing::TestParamInfo<Expected>& info) { return std::string(info.param.library); });

}  // namespace

#ifdef TD_REFERENCE_FIELDS
namespace {
// Every line the corporate instructions name (fields=FORM:FIELD, the
// collection's field map "FORM FIELD item") is a line of one of the two
// libraries, so a field's instructions command finds its topic.
TEST(CorporateReference, TopicsNameLinesOfTheLibraries) {
  if (std::strlen(TD_FORMS_DIR) == 0) GTEST_SKIP() << "the form-library compiler is not built";
  const std::string folder = restest::ScratchFolder("corporate_reference");
  ItemArray list{false, 4, 4};
  std::vector<TextString*> names;
  StatusCode s = 0;
  for (const char* file : {"F1120.RES", "F1120S.RES"}) {
    ASSERT_TRUE(restest::CopyFile(Join(TD_FORMS_DIR, file), Join(folder, file)));
    names.push_back(new TextString(&s, file));
    list.Add(names.back());
  }
  FilePath path(&s, restest::ProgramPath(folder).c_str());
  TextString set(&s, "forms");
  ResourceRoot root(&s, set, list, path, 0);
  ASSERT_EQ(0, s);
  ASSERT_EQ(0, root.Load());
  std::vector<uint8_t> bytes;
  ASSERT_TRUE(restest::ReadBytes(TD_REFERENCE_FIELDS, &bytes));
  const std::string text(bytes.begin(), bytes.end());
  size_t checked = 0, start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    // A last line without a newline is still read: end becomes the size of the text, and start
    // then passes it and ends the loop.
    if (end == std::string::npos) end = text.size();
    const std::string line = text.substr(start, end - start);
    start = end + 1;
    // If there is no first space, a is npos and a + 1 wraps to 0, so the second search is still
    // valid and also finds nothing.
    const size_t a = line.find(' '), b = line.find(' ', a + 1);
    if (a == std::string::npos || b == std::string::npos) continue;
    // "SCHL B15 i1120l.assets" splits into form SCHL, field B15 and item i1120l.assets; anything
    // after the second space belongs to the item.
    const std::string form = line.substr(0, a), field = line.substr(a + 1, b - a - 1), item = line.substr(b + 1);
    // Only the first five characters count, so "i1120" also takes in items such as i1120s.l1 and
    // i1120sk.income, while the items of other instructions are passed over.
    if (item.compare(0, 5, "i1120") != 0 && item.compare(0, 5, "i1125") != 0 && item.compare(0, 5, "i4562") != 0)
      continue;
    bool found = false;
    for (const char* lib : {"F1120", "F1120S"}) {
      FormDefinition* f = root.FindLibrary(lib) ? root.FindLibrary(lib)->FindForm(form.c_str()) : nullptr;
      if (!f || f->LockTables(0) != 0) continue;
      // One library having the field is enough. Keeping an earlier true matters because the second
      // library may have the form without that field.
      found = found || f->FindField(field.c_str()) != 0;
      f->UnlockTables();
    }
    EXPECT_TRUE(found) << item << " names " << form << "." << field << ", a line of neither library";
    ++checked;
  }
  // Guards against a pass with nothing checked, for instance when the file is empty or its item
  // names have changed.
  EXPECT_GT(checked, 100u);
  list.RemoveAll();
  for (TextString* t : names) delete t;
}

// Each library's field map names the item of its own return: the 1120-S's
// Schedule L line 15 is the 1120-S's topic, though the 1120's comes first in
// the collection, and no 1120-S line is listed for the 1120.
TEST(CorporateReference, EachLibrarysFieldMapNamesItsOwnReturnsItems) {
  if (std::strlen(TD_FORMS_DIR) == 0) GTEST_SKIP() << "the form-library compiler is not built";
  const std::string folder = restest::ScratchFolder("corporate_field_maps");
  ItemArray list{false, 4, 4};
  std::vector<TextString*> names;
  StatusCode s = 0;
  for (const char* file : {"F1120.RES", "F1120S.RES"}) {
    ASSERT_TRUE(restest::CopyFile(Join(TD_FORMS_DIR, file), Join(folder, file)));
    names.push_back(new TextString(&s, file));
    list.Add(names.back());
  }
  FilePath path(&s, restest::ProgramPath(folder).c_str());
  TextString set(&s, "forms");
  ResourceRoot root(&s, set, list, path, 0);
  ASSERT_EQ(0, s);
  ASSERT_EQ(0, root.Load());
  struct Case {
    const char* library;
    const char* row;  // "FORM FIELD", or "FORM FIELD item" when listed
    bool listed;
  } cases[] = {
      {"F1120", "F1120 L1A i1120.l1a", true},
      {"F1120", "SCHL B15 i1120l.assets", true},
      {"F1120", "SCHM1 L1 i1120m1.lines", true},
      {"F1120", "SCHK L1", false},  // the 1120-S's Schedule K line; the 1120's Schedule K has none
      {"F1120S", "F1120S L1A i1120s.l1", true},
      {"F1120S", "SCHL B15 i1120sl.lines", true},
      {"F1120S", "SCHL E27 i1120sl.lines", true},
      {"F1120S", "SCHM1 L1 i1120sm1.lines", true},
      {"F1120S", "SCHK L1 i1120sk.income", true},
      {"F1120S", "SCHL B1 i1120l.assets", true},  // the 1120-S's volume has no topic of its own
      {"F1120S", "F1125A L1 i1125a.l1", true},
      {"F1120S", "SCHK K1", false},  // the 1120's Schedule K question
      {"F1120S", "F1120 L1A", false},
  };
  for (const Case& c : cases) {
    FormLibrary* lib = root.FindLibrary(c.library);
    ASSERT_NE(lib, nullptr) << c.library;
    TextString title, t;
    // The same title is used for both libraries; what differs is the rows each one holds under it.
    title.AssignText("1120");
    KeyedTextLookup lookup(lib, title);
    std::vector<std::string> rows;
    // Keys are read from 1 upwards until the first one that fails, so the rows must be numbered
    // without gaps: a missing key 5 would hide the rows from 6 on.
    for (uint16_t key = 1; lookup.GetText(lib, key, t) == 0; ++key) rows.push_back(Text(t));
    EXPECT_GT(rows.size(), 200u) << c.library;
    const std::string want = c.row;
    int matching = 0;
    std::string found;
    for (const std::string& row : rows) {
      // Finds the second space, so that "FORM FIELD" is compared whole: for "F1120 L1A i1120.l1a"
      // it is at 9. A row for field L1 therefore does not match L1A.
      const size_t b = row.find(' ', row.find(' ') + 1);
      if (row.compare(0, b, want.substr(0, want.find(' ', want.find(' ') + 1))) == 0) {
        ++matching;
        found = row;
      }
    }
    if (c.listed) {
      EXPECT_EQ(matching, 1) << c.library << ": " << c.row;
      // The count above compares form and field only; this compares the whole row, so a line
      // mapped to the other return's item fails.
      EXPECT_EQ(found, want) << c.library;
    } else {
      EXPECT_EQ(matching, 0) << c.library << ": " << found;
    }
    TextString refs;
    refs.AssignText("Reference items");
    KeyedTextLookup items(lib, refs);
    // The first reference item must be "1120", the title under which the field map was read above.
    EXPECT_EQ(items.GetText(lib, 1, t), 0) << c.library;
    EXPECT_EQ(Text(t), "1120") << c.library;
  }
  list.RemoveAll();
  for (TextString* t : names) delete t;
}
}  // namespace
#endif

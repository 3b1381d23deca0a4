// The exempt organisation libraries of data/forms (Form 990, Form 990-PF,
// Form 990-T) read back through the root: what the return type dialog, the
// link controller and the workspace read of each library, every form's
// directory, and the tables, whose form and field names must all exist.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "foundation/ItemArray.h"
#include "resources/FormLibrary.h"
#include "resources/FormRecords.h"
#include "resources/KeyedTables.h"
#include "resources/ResourceRoot.h"
#include "resources/ResourceStatus.h"
#include "resources/tests/ResourceTestFiles.h"

#ifndef TD_FORMS_DIR
// Loads the three exempt organisation libraries together in one ResourceRoot and checks each
// against its row of kLibraries. The fixture copies the files, builds the root and owns the name
// texts, while Lib and Exists give the tests a library and look up a form or field in it. The
// tests go from the library's descriptors to its forms and then to its tables, whose names are
// resolved again through Exists. The first entry of ExemptLibrary::order is the main form
// throughout. With an empty TD_FORMS_DIR the tests are skipped.
#define TD_FORMS_DIR ""
#endif

namespace {

using restest::Join;

std::string Text(const TextString& t) { return std::string(t.Text(), t.Length()); }
// Eight characters and a terminating zero fit the buffer; a blank key gives an empty string.
std::string Name(const NameKey& k) {
  char text[9];
  k.ToText(text);
  return text;
}
// Turns a list into one line of text, so that a wrong order, a missing form and an extra form all
// fail one comparison that shows both lists.
std::string Joined(const std::vector<std::string>& names) {
  std::string out;
  for (const std::string& n : names) out += (out.empty() ? "" : " ") + n;
  return out;
}

// The values expected from GetFormKind and GetMaxCopies. SCHA of F990T is the one entry here with
// 0 copies, and also the only one of kind 2.
struct FormShape { const char* name; uint16_t kind, copies; };

// Expected contents of one library. The return type and the form code are kept apart because they
// can be spelled differently: "990-PF" is listed, but the code is "990PF".
struct ExemptLibrary {
  const char* name;
  const char* returnType;  // descriptor text 3, listed by the return type dialog
  const char* formCode;    // descriptor text 9: the accounting catalogue's section
  const char* title;
  std::vector<std::string> order;  // every form in the order of the return
  std::vector<FormShape> shapes;   // some forms' kind and copies
  const char* pairSecond;          // type 4182 and section 1 of 4190
};

// The order of names in each row is compared with three stored lists, so a new form has to go in
// at its place in the return. The worksheet IVW is left out on purpose, since the tests count it
// separately.
const ExemptLibrary kLibraries[] = {
    {"F990", "990", "990", "Return of Organization Exempt From Income Tax",
     {"F990", "F990P3", "F990P4", "F990P5", "F990P6", "F990P7", "F990P8", "F990P9", "F990P10", "F990P11", "SCHA",
      "SCHA2", "SCHA3", "SCHA4", "SCHA5", "SCHA6", "SCHB", "SCHO"},
     {{"F990", 0, 1}, {"F990P8", 4, 1}, {"SCHA2", 4, 1}, {"SCHB", 4, 1}, {"SCHO", 4, 1}},
     "SCHA"},
    {"F990PF", "990-PF", "990PF", "Return of Private Foundation or Section 4947(a)(1) Trust Treated as Private Foundation",
     {"F990PF", "PF2", "PF3", "PF4", "PF5", "PF6", "PF7", "PF8", "PF9", "PF10", "PF11", "SCHB"},
     {{"F990PF", 0, 1}, {"PF3", 4, 1}, {"PF9", 4, 1}, {"SCHB", 4, 1}},
     "PF3"},
    {"F990T", "990-T", "990T", "Exempt Organization Business Income Tax Return",
     {"F990T", "SCHA"},
     {{"F990T", 0, 1}, {"SCHA", 2, 0}},
     "SCHA"},
};

// Unlike a fixture with one library per instance, this one puts all three in the same root, so
// same-named forms such as SCHA and SCHB must be looked up through their own library.
class ExemptLibrariesTest : public ::testing::Test {
protected:
  void SetUp() override {
    if (std::strlen(TD_FORMS_DIR) == 0) GTEST_SKIP() << "the form-library compiler is not built";
    // The running test's name is part of the folder's name, which keeps the tests from sharing
    // copied files.
    folder_ = restest::ScratchFolder(std::string("exempt_") +
                                     ::testing::UnitTest::GetInstance()->current_test_info()->name());
    StatusCode s = 0;
    for (const ExemptLibrary& lib : kLibraries) {
      const std::string file = std::string(lib.name) + ".RES";
      ASSERT_TRUE(restest::CopyFile(Join(TD_FORMS_DIR, file), Join(folder_, file))) << file;
      TextString* text = new TextString(&s, file.c_str());
      names_.push_back(text);
      // Add is called only while the status is 0, so its result does not replace an earlier error.
      if (s == 0) s = list_.Add(text);
    }
    FilePath path(&s, restest::ProgramPath(folder_).c_str());
    TextString name(&s, "forms");
    root_ = new ResourceRoot(&s, name, list_, path, 0);
    // Load runs only when the status is still 0; otherwise the earlier status is compared with 0,
    // and the failure reports that code.
    ASSERT_EQ(0, s == 0 && root_ ? root_->Load() : s);
  }
  // Also runs after a skipped or failed SetUp, when root_ may still be null. The list is emptied
  // before the texts it points to are deleted, and the root built on it goes before both.
  void TearDown() override {
    delete root_;
    list_.RemoveAll();
    for (TextString* t : names_) delete t;
  }
  FormLibrary* Lib(const char* name) { return root_->FindLibrary(name); }
  // The form exists and, when a field is named, the field too.
  bool Exists(FormLibrary* lib, const std::string& form, const std::string& field = "") {
    FormDefinition* f = lib->FindForm(form.c_str());
    if (!f) return false;
    // Without a field name the form's existence is the whole answer, and its tables are not
    // locked.
    if (field.empty()) return true;
    // EXPECT is used because GoogleTest's ASSERT macros return without a value and cannot stand in
    // a function that returns bool.
    EXPECT_EQ(0, f->LockTables(0));
    // A field number of 0 means not found; the result is saved before the tables are unlocked.
    const bool found = f->FindField(field.c_str()) != 0;
    f->UnlockTables();
    return found;
  }

  std::string folder_;
  std::vector<TextString*> names_;
  ItemArray list_{false, 4, 4};
  ResourceRoot* root_ = nullptr;
};

TEST_F(ExemptLibrariesTest, EachIsAReturnTypeWithItsCodeAndLinks) {
  for (const ExemptLibrary& e : kLibraries) {
    SCOPED_TRACE(e.name);
    FormLibrary* lib = Lib(e.name);
    ASSERT_NE(nullptr, lib);
    EXPECT_TRUE(lib->TestFlags(0x10000)) << "listed by the return type dialog";
    EXPECT_FALSE(lib->TestFlag0800());
    EXPECT_TRUE(lib->TestFlags(0x8)) << "the personal-finance link is allowed";
    EXPECT_TRUE(lib->TestFlags(0x200)) << "the accounting link is allowed";
    EXPECT_TRUE(lib->TestFlags(0x1)) << "its returns are answered page by page";
    // The number is 990 for all three libraries, so it cannot tell them apart; the texts checked
    // below do.
    EXPECT_EQ(990, lib->GetNumber());
    TextString t;
    ASSERT_EQ(0, lib->GetDescriptorText3(t));
    EXPECT_EQ(e.returnType, Text(t));
    ASSERT_EQ(0, lib->GetDescriptorText(9, t));
    EXPECT_EQ(e.formCode, Text(t));
    ASSERT_EQ(0, lib->GetTitle(t));
    EXPECT_EQ(e.title, Text(t));
  }
}

TEST_F(ExemptLibrariesTest, EveryFormLoadsItsDirectory) {
  for (const ExemptLibrary& e : kLibraries) {
    SCOPED_TRACE(e.name);
    FormLibrary* lib = Lib(e.name);
    ASSERT_NE(nullptr, lib);
    // The interview's worksheet IVW is the one form neither listed nor printed.
    EXPECT_EQ(e.order.size() + 1, size_t(lib->GetMemberList().Count())) << "a form the lists miss";
    EXPECT_NE(nullptr, lib->FindForm("IVW"));
    for (const std::string& name : e.order) {
      SCOPED_TRACE(name);
      FormDefinition* f = lib->FindForm(name.c_str());
      ASSERT_NE(nullptr, f);
      ASSERT_EQ(0, f->LockTables(0));
      EXPECT_GT(f->GetFieldCount(), 0);
      f->UnlockTables();
    }
    // Only the forms named in shapes are checked for kind and copies, and they need no table lock
    // for it.
    for (const FormShape& s : e.shapes) {
      SCOPED_TRACE(s.name);
      FormDefinition* f = lib->FindForm(s.name);
      ASSERT_NE(nullptr, f);
      EXPECT_EQ(s.kind, f->GetFormKind());
      EXPECT_EQ(s.copies, f->GetMaxCopies());
    }
  }
}

TEST_F(ExemptLibrariesTest, FormListsNameEveryFormInTheOrderOfTheReturn) {
  for (const ExemptLibrary& e : kLibraries) {
    SCOPED_TRACE(e.name);
    FormLibrary* lib = Lib(e.name);
    ASSERT_NE(nullptr, lib);

    StringTable4150 forms(lib);
    ASSERT_EQ(0, forms.Open());
    NameKey k;
    ASSERT_EQ(0, forms.GetEntry0(k));
    EXPECT_EQ(e.order[0], Name(k)) << "row 0 is the main form";
    // Rows 0 to 12 must all be readable, though a blank one is allowed; a name that is present
    // must be a form of this library.
    for (uint16_t row = 0; row <= 12; ++row) {
      ASSERT_EQ(0, forms.GetRow(row, k)) << "row " << row;
      if (!Name(k).empty()) { EXPECT_TRUE(Exists(lib, Name(k))) << "4150 row " << row << ": " << Name(k); }
    }
    forms.Close();

    std::vector<std::string> print;
    NameValueRecord4159 printList(lib);
    LinkedList entries;
    ASSERT_EQ(0, printList.ReadAll(entries));
    for (uint16_t i = 0; i < entries.Count(); ++i) {
      auto entry = static_cast<NameValueItem*>(entries.At(i));
      print.push_back(Name(entry->name));
      // The value stored beside each name must be 1, so adding a form to the print list with
      // another value fails even when the order is right.
      EXPECT_EQ(1, entry->value) << Name(entry->name) << ": copies printed";
    }
    entries.DeleteAll();

    std::vector<std::string> section2, section3;
    StringPairResource4190 sections(lib);
    ASSERT_EQ(0, sections.Open());
    NameKey a, b;
    ASSERT_EQ(0, sections.GetPair(a, b));
    EXPECT_EQ(e.order[0], Name(a));
    EXPECT_EQ(e.pairSecond, Name(b));
    // Pairs each section number with the vector that receives its texts, so both sections go
    // through the same reading and freeing.
    for (auto [number, out] : {std::pair{uint16_t{2}, &section2}, std::pair{uint16_t{3}, &section3}}) {
      LinkedList texts;
      EXPECT_EQ(0, sections.ReadSection(number, texts)) << "section " << number;
      for (uint16_t i = 0; i < texts.Count(); ++i) out->push_back(Text(*static_cast<TextString*>(texts.At(i))));
      texts.DeleteAll();
    }
    sections.Close();
    // Reading section 3 has to succeed and yield no rows; an error was already reported by the
    // status check in the loop.
    EXPECT_TRUE(section3.empty()) << "no statements: Schedule O and the rows hold the texts";

    std::vector<std::string> record;
    FormRecordResource4320 names(lib);
    ASSERT_EQ(0, names.Open());
    FixedNameField name;
    for (uint16_t i = 0; i < names.GetFieldCount(); ++i) {
      ASSERT_EQ(0, names.GetField(i, name)) << "field " << i;
      record.push_back(Name(name.Name()));
    }
    names.Close();

    NamePairResource pair(lib, 4182);
    ASSERT_EQ(0, pair.Open());
    pair.GetNames(a, b);
    pair.Close();
    EXPECT_EQ(e.order[0], Name(a));
    EXPECT_EQ(e.pairSecond, Name(b));

    // The first entry spells out std::pair so that the type of the whole list can be deduced and
    // the others can use bare braces. Inside the loop, names is the collected vector and hides the
    // 4320 resource declared above.
    for (const auto& [list, names] : {std::pair{"4159 print list", &print}, {"4190 section 2", &section2},
                                      {"4320 form record", &record}}) {
      SCOPED_TRACE(list);
      EXPECT_EQ(Joined(e.order), Joined(*names));
    }
  }
}

TEST_F(ExemptLibrariesTest, SummaryTablesNameFieldsThatExist) {
  for (const ExemptLibrary& e : kLibraries) {
    SCOPED_TRACE(e.name);
    FormLibrary* lib = Lib(e.name);
    ASSERT_NE(nullptr, lib);
    StringTableResource main(lib, 7000);
    ASSERT_EQ(0, main.Open());
    TextString t;
    ASSERT_EQ(0, main.GetString(0, t));
    EXPECT_EQ(e.order[0], Text(t));
    main.Close();

    // Rows 6 and 7 identify the return (name, EIN); 8 and 9 are fields of the
    // main form too.
    StringTable4100 ids(lib);
    ASSERT_EQ(0, ids.Open());
    // Rows 6 and 7 have fixed names in each library, while 8 and 9 may differ but must exist on
    // the main form.
    for (uint16_t row = 6; row <= 9; ++row) {
      NameKey k;
      ASSERT_EQ(0, ids.GetRow(row, k));
      if (row == 6) { EXPECT_EQ("NAME", Name(k)); }
      if (row == 7) { EXPECT_EQ("EIN", Name(k)); }
      EXPECT_TRUE(Exists(lib, e.order[0], Name(k))) << "4100 row " << row << ": " << Name(k);
    }
    ids.Close();

    FormPairResource4200 amount(lib);
    FormPairResource4205 label(lib);
    // The casts to the common base let both resources stand in one list and pass through the same
    // checks.
    for (FormPairResource* r : {static_cast<FormPairResource*>(&amount), static_cast<FormPairResource*>(&label)}) {
      NameKey form, field;
      EXPECT_EQ(0, r->GetFirstName(form));
      EXPECT_EQ(0, r->GetSecondName(field));
      EXPECT_EQ(0, r->GetText(t));
      EXPECT_FALSE(Text(t).empty());
      EXPECT_TRUE(Exists(lib, Name(form), Name(field))) << Name(form) << "." << Name(field);
    }

    FormPairResource4220 tips(lib);
    LinkedList rows;
    ASSERT_EQ(0, ReadFormPairRows(tips, rows));
    EXPECT_GE(rows.Count(), 5);
    // Each row needs a text and an existing form and field; the failure message gives all three,
    // so the bad row can be found in the table.
    for (uint16_t i = 0; i < rows.Count(); ++i) {
      auto row = static_cast<FormPairItem*>(rows.At(i));
      EXPECT_FALSE(Text(row->text).empty());
      EXPECT_TRUE(Exists(lib, Name(row->firstName), Name(row->secondName)))
          << Text(row->text) << ": " << Name(row->firstName) << "." << Name(row->secondName);
    }
    rows.DeleteAll();

    TextString title, text;
    title.AssignText("Return types");
    KeyedTextLookup lookup(lib, title);
    // The row is looked up by the key 990, the number that GetNumber returns for these libraries.
    // Its text only has to contain the phrase, for example "Form 990-PF", so other wording around
    // it may change.
    ASSERT_EQ(0, lookup.GetText(lib, 990, text));
    EXPECT_NE(std::string::npos, Text(text).find(std::string("Form ") + e.returnType)) << Text(text);
  }
}

}  // namespace

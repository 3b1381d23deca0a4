// The partnership (F1065) and sole proprietor (F1040C) libraries read back
// through the root: what the return-type list, the link controller and the
// other screens read of each main library, every form and its field texts,
// the form and print lists in the return's order, the pairs, tips and keyed
// lists, and the fields that label the copies of a form.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <set>
#include <sstream>

#include "foundation/ItemArray.h"
#include "resources/FormLibrary.h"
#include "resources/FormRecords.h"
#include "resources/KeyedTables.h"
#include "resources/ResourceRoot.h"
#include "resources/tests/ResourceTestFiles.h"

#ifndef TD_FORMS_DIR
#define TD_FORMS_DIR ""
#endif
#ifndef TD_REFERENCE_SRC
#define TD_REFERENCE_SRC ""
#endif

namespace {

using restest::Join;

std::string Text(const TextString& t) { return std::string(t.Text(), t.Length()); }
std::string Name(const NameKey& k) {
  char text[9];
  k.ToText(text);
  return text;
}
std::string Joined(const std::vector<std::string>& names) {
  std::string out;
  for (const std::string& n : names) out += (out.empty() ? "" : " ") + n;
  return out;
}

struct Expected {
  const char* library;
  uint16_t number;
  const char* title;
  const char* code;                    // descriptor 9: the form code the link files use
  std::vector<std::string> order;      // every form, in the order of the return
  std::vector<std::string> table4150;  // rows 0-12 (row 10 blank)
  std::vector<std::string> statements;
  std::vector<std::string> names4100;  // rows 6-9
  const char* pairFirst;
  const char* pairSecond;
  std::vector<std::pair<const char*, const char*>> labels;  // copy forms and the field naming each copy
  std::vector<std::pair<const char*, const char*>> lines;   // a field of each form and its text
};

const Expected kLibraries[] = {
    {"F1065", 1065, "U.S. Return of Partnership Income", "1065",
     {"F1065", "SCHB", "SCHK", "SCHL", "SCHM1", "SCHM2", "SCHB1", "F1125A", "F4562", "K1", "OTHDED"},
     {"F1065", "SCHB", "K1", "SCHK", "SCHL", "SCHM1", "SCHM2", "SCHB1", "F1125A", "F4562", "", "OTHDED", ""},
     {"OTHDED"},
     {"L23", "L28", "L1A", "L8"},
     "F1065", "F1125A",
     {{"K1", "PNAME"}, {"F4562", "ACTIVITY"}},
     {{"F1065", "23 Ordinary business income (loss). Subtract line 22 from line 8"},
      {"SCHB", "5 Is this partnership a publicly traded partnership, as defined in section 469(k)(2)?"},
      {"SCHK", "4c Total guaranteed payments. Add lines 4a and 4b"},
      {"SCHL", "14 Total assets: End of tax year"},
      {"SCHM1", "9 Income (loss) (Analysis of Net Income (Loss) per Return, line 1). Subtract line 8 from line 5"},
      {"SCHM2", "9 Balance at end of year. Subtract line 8 from line 5"},
      {"K1", "L Ending capital account"},
      {"SCHB1", "Part II (iv) Maximum percentage owned in profit, loss, or capital"},
      {"F1125A", "8 Cost of goods sold. Subtract line 7 from line 6. Enter here and on the appropriate line of your tax return"},
      {"OTHDED", "Total other deductions"}}},
    {"F1040C", 1040, "U.S. Individual Income Tax Return", "1040",
     {"F1040", "SCH1", "SCH2", "SCHC", "SCHSE", "F4562", "F8829", "F8995"},
     {"F1040", "SCH1", "SCHC", "SCHSE", "SCH2", "F8829", "F8995", "F4562", "", "", "", "", ""},
     {},
     {"L15", "L24", "L1A", "L9"},
     "F1040", "SCHC",
     {{"SCHC", "BUSNAME"}, {"F4562", "ACTIVITY"}},
     {{"F1040", "16 Tax (see instructions)"},
      {"SCH1", "3 Business income or (loss). Attach Schedule C"},
      {"SCH2", "4 Self-employment tax. Attach Schedule SE"},
      {"SCHC", "31 Net profit or (loss). Subtract line 30 from line 29"},
      {"SCHSE", "12 Self-employment tax. Add lines 10 and 11. Enter here and on Schedule 2 (Form 1040), line 4"},
      {"F8829", "36 Allowable expenses for business use of your home. Subtract line 35 from line 34. Enter here and on Schedule C, line 30"},
      {"F8995", "15 Qualified business income deduction. Enter the smaller of line 10 or line 14. Also enter this amount on the applicable line of your return (see instructions)"}}},
};

class BusinessLibraries : public ::testing::Test {
protected:
  void SetUp() override {
    if (std::strlen(TD_FORMS_DIR) == 0) GTEST_SKIP() << "the form-library compiler is not built";
    const std::string folder = restest::ScratchFolder(std::string("business_") +
                                                      ::testing::UnitTest::GetInstance()->current_test_info()->name());
    StatusCode s = 0;
    for (const char* file : {"F1065.RES", "F1040C.RES"}) {
      ASSERT_TRUE(restest::CopyFile(Join(TD_FORMS_DIR, file), Join(folder, file))) << file;
      names_.push_back(new TextString(&s, file));
      if (s == 0) s = list_.Add(names_.back());
    }
    FilePath path(&s, restest::ProgramPath(folder).c_str());
    TextString name(&s, "forms");
    root_ = new ResourceRoot(&s, name, list_, path, 0);
    ASSERT_EQ(0, s == 0 && root_ ? root_->Load() : s);
  }
  void TearDown() override {
    delete root_;
    list_.RemoveAll();
    for (TextString* t : names_) delete t;
  }
  FormLibrary* Lib(const char* name) { return root_ ? root_->FindLibrary(name) : nullptr; }

  std::vector<TextString*> names_;
  ItemArray list_{false, 4, 4};
  ResourceRoot* root_ = nullptr;
};

TEST_F(BusinessLibraries, MainLibrariesAreReturnTypesWithTheirFormCodes) {
  for (const Expected& e : kLibraries) {
    SCOPED_TRACE(e.library);
    FormLibrary* lib = Lib(e.library);
    ASSERT_NE(lib, nullptr);
    EXPECT_EQ(lib->GetNumber(), e.number);
    EXPECT_TRUE(lib->TestFlags(0x10000)) << "listed by the return type dialog";
    EXPECT_FALSE(lib->TestFlag0800()) << "a main library, not a derived one";
    EXPECT_TRUE(lib->TestFlags(0x8)) << "the personal-finance link is allowed";
    EXPECT_TRUE(lib->TestFlags(0x200)) << "the accounting link is allowed";
    TextString t;
    lib->GetDescriptorText3(t);
    EXPECT_EQ(Text(t), std::to_string(e.number));
    lib->GetTitle(t);
    EXPECT_EQ(Text(t), e.title);
    EXPECT_EQ(lib->GetDescriptorNumber9(), std::stoi(e.code));
    ASSERT_EQ(0, lib->GetDescriptorText(9, t));
    EXPECT_EQ(Text(t), e.code);

    StringTableResource main(lib, 7000);
    ASSERT_EQ(main.Open(), 0);
    EXPECT_EQ(main.GetString(0, t), 0);
    EXPECT_EQ(Text(t), e.order[0]) << "row 0 names the main form";
    main.Close();
  }
}

TEST_F(BusinessLibraries, EveryFormIsFoundWithTheTextOfEveryField) {
  for (const Expected& e : kLibraries) {
    SCOPED_TRACE(e.library);
    FormLibrary* lib = Lib(e.library);
    ASSERT_NE(lib, nullptr);
    // Every form is in the lists but the interview's answers (IVW), a worksheet.
    ASSERT_EQ(lib->GetMemberList().Count(), e.order.size() + 1) << "a form the lists miss";
    EXPECT_NE(lib->FindForm("IVW"), nullptr) << "the interview's worksheet";
    for (const std::string& name : e.order) {
      SCOPED_TRACE(name);
      FormDefinition* form = lib->FindForm(name.c_str());
      ASSERT_NE(form, nullptr);
      ASSERT_EQ(form->LockTables(0), 0);
      const uint16_t count = form->GetFieldCount();
      form->UnlockTables();
      EXPECT_GT(count, 0);
      // Every line has its own text, not the display form of its name.
      TextString t;
      for (uint16_t f = 1; f <= count; ++f) {
        ASSERT_EQ(form->GetFieldText(f, t), 0) << "field " << f;
        EXPECT_NE(Text(t).rfind("Line ", 0), 0u) << "field " << f << " has no text of its own: " << Text(t);
      }
    }
    for (const auto& line : e.lines) {
      FormDefinition* form = lib->FindForm(line.first);
      ASSERT_NE(form, nullptr) << line.first;
      bool found = false;
      ASSERT_EQ(form->LockTables(0), 0);
      const uint16_t count = form->GetFieldCount();
      form->UnlockTables();
      TextString t;
      for (uint16_t f = 1; f <= count && !found; ++f) found = form->GetFieldText(f, t) == 0 && Text(t) == line.second;
      EXPECT_TRUE(found) << line.first << ": " << line.second;
    }
    for (const auto& label : e.labels) {
      FormDefinition* form = lib->FindForm(label.first);
      ASSERT_NE(form, nullptr) << label.first;
      TextString t;
      EXPECT_EQ(0, form->GetDescriptorText(12, t)) << label.first;
      EXPECT_EQ(Text(t), label.second) << label.first << "'s copies are labelled by this field";
      EXPECT_EQ(form->GetMaxCopies(), 0) << label.first << " has any number of copies";
      ASSERT_EQ(form->LockTables(0), 0);
      EXPECT_NE(form->FindField(label.second), 0) << "the label field is on the form";
      form->UnlockTables();
    }
  }
}

TEST_F(BusinessLibraries, FormListsInTheOrderOfTheReturn) {
  for (const Expected& e : kLibraries) {
    SCOPED_TRACE(e.library);
    FormLibrary* lib = Lib(e.library);
    ASSERT_NE(lib, nullptr);
    std::vector<std::string> table4150, print, section2, section3, record, names4100;
    StringTable4150 forms(lib);
    ASSERT_EQ(forms.Open(), 0);
    NameKey k;
    for (uint16_t row = 0; row <= 12; ++row) {
      ASSERT_EQ(forms.GetRow(row, k), 0) << "row " << row;
      table4150.push_back(Name(k));
    }
    forms.Close();
    StringTable4100 names(lib);
    ASSERT_EQ(names.Open(), 0);
    for (uint16_t row = 6; row <= 9; ++row) {
      ASSERT_EQ(names.GetRow(row, k), 0) << "row " << row;
      names4100.push_back(Name(k));
    }
    names.Close();

    NameValueRecord4159 printList(lib);
    LinkedList entries;
    ASSERT_EQ(printList.ReadAll(entries), 0);
    for (uint16_t i = 0; i < entries.Count(); ++i) {
      auto entry = static_cast<NameValueItem*>(entries.At(i));
      print.push_back(Name(entry->name));
      EXPECT_EQ(entry->value, 1) << Name(entry->name) << ": copies printed";
    }
    entries.DeleteAll();

    StringPairResource4190 sections(lib);
    ASSERT_EQ(sections.Open(), 0);
    NameKey a, b;
    EXPECT_EQ(sections.GetPair(a, b), 0);
    EXPECT_EQ(Name(a), e.pairFirst);
    EXPECT_EQ(Name(b), e.pairSecond);
    for (auto [number, out] : {std::pair{uint16_t{2}, &section2}, std::pair{uint16_t{3}, &section3}}) {
      LinkedList texts;
      EXPECT_EQ(sections.ReadSection(number, texts), 0) << "section " << number;
      for (uint16_t i = 0; i < texts.Count(); ++i) out->push_back(Text(*static_cast<TextString*>(texts.At(i))));
      texts.DeleteAll();
    }
    sections.Close();

    FormRecordResource4320 order(lib);
    ASSERT_EQ(order.Open(), 0);
    FixedNameField name;
    for (uint16_t i = 0; i < order.GetFieldCount(); ++i) {
      ASSERT_EQ(order.GetField(i, name), 0) << "field " << i;
      record.push_back(Name(name.Name()));
    }
    order.Close();

    NamePairResource pair(lib, 4182);
    ASSERT_EQ(pair.Open(), 0);
    pair.GetNames(a, b);
    pair.Close();
    EXPECT_EQ(Name(a), e.pairFirst);
    EXPECT_EQ(Name(b), e.pairSecond);

    struct Case { const char* list; const std::vector<std::string>& names; std::vector<std::string> want; };
    const Case cases[] = {
        {"4150 form names", table4150, e.table4150}, {"4159 print list", print, e.order},
        {"4190 section 2", section2, e.order},       {"4190 section 3, the statements", section3, e.statements},
        {"4320 form record", record, e.order},       {"4100 field names", names4100, e.names4100},
    };
    for (const Case& c : cases) EXPECT_EQ(Joined(c.names), Joined(c.want)) << c.list;
    // Rows 0-12 name forms of the library, or are blank.
    for (const std::string& row : table4150)
      if (!row.empty()) { EXPECT_NE(lib->FindForm(row.c_str()), nullptr) << row; }
  }
}

TEST_F(BusinessLibraries, PairsAndTipsNameFormsAndFieldsThatExist) {
  for (const Expected& e : kLibraries) {
    SCOPED_TRACE(e.library);
    FormLibrary* lib = Lib(e.library);
    ASSERT_NE(lib, nullptr);
    auto exists = [&](const NameKey& form, const NameKey& field) {
      FormDefinition* f = lib->FindForm(Name(form).c_str());
      if (!f || f->LockTables(0) != 0) return false;
      const bool found = f->FindField(field) != 0;
      f->UnlockTables();
      return found;
    };
    NameKey a, b;
    TextString t;
    FormPairResource4200 receipts(lib);
    ASSERT_EQ(receipts.GetFirstName(a), 0);
    ASSERT_EQ(receipts.GetSecondName(b), 0);
    EXPECT_EQ(receipts.GetText(t), 0);
    EXPECT_EQ(Text(t), "Gross receipts or sales");
    EXPECT_TRUE(exists(a, b)) << Name(a) << "." << Name(b);
    FormPairResource4205 income(lib);
    ASSERT_EQ(income.GetFirstName(a), 0);
    ASSERT_EQ(income.GetSecondName(b), 0);
    EXPECT_TRUE(exists(a, b)) << Name(a) << "." << Name(b);

    FormPairResource4220 tips(lib);
    LinkedList rows;
    ASSERT_EQ(ReadFormPairRows(tips, rows), 0);
    EXPECT_GE(rows.Count(), 5);
    for (uint16_t i = 0; i < rows.Count(); ++i) {
      auto row = static_cast<FormPairItem*>(rows.At(i));
      EXPECT_GT(row->text.Length(), 0u);
      EXPECT_TRUE(exists(row->firstName, row->secondName)) << Text(row->text);
    }
    rows.DeleteAll();

    TextString title;
    title.AssignText("Return types");
    KeyedTextLookup lookup(lib, title);
    EXPECT_EQ(lookup.GetText(lib, e.number, t), 0);
    EXPECT_EQ(Text(t).rfind(std::string("Form ") + e.code + ",", 0), 0u) << Text(t);
    title.AssignText("Accounting methods");
    lookup.SetText(title);
    EXPECT_EQ(lookup.GetText(lib, 2, t), 0);
    EXPECT_EQ(Text(t), "Accrual");
  }
  TextString title, t;
  title.AssignText("Filing status");
  KeyedTextLookup status(Lib("F1040C"), title);
  EXPECT_EQ(status.GetText(Lib("F1040C"), 5, t), 0);
  EXPECT_EQ(Text(t), "Qualifying surviving spouse");
}

// The FORM:FIELD pairs of the `fields=` of every item of a collection's volumes.
std::vector<std::pair<std::string, std::string>> ReferenceFields(const std::string& folder) {
  auto read = [](const std::string& path) {
    std::string text;
    if (FILE* f = std::fopen(path.c_str(), "rb")) {
      char buf[4096];
      size_t n;
      while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) text.append(buf, n);
      std::fclose(f);
    }
    return text;
  };
  std::vector<std::pair<std::string, std::string>> out;
  std::istringstream collection(read(folder + "/collection.txt"));
  std::string line;
  while (std::getline(collection, line)) {
    if (line.rfind("@volumes ", 0) != 0) continue;
    std::istringstream volumes(line.substr(9));
    std::string volume;
    while (volumes >> volume) {
      const std::string text = read(folder + "/" + volume);
      EXPECT_FALSE(text.empty()) << volume;
      for (size_t at = text.find("fields="); at != std::string::npos; at = text.find("fields=", at + 1)) {
        const size_t end = text.find_first_of("} \n", at);
        std::istringstream list(text.substr(at + 7, end - at - 7));
        std::string pair;
        while (std::getline(list, pair, ',')) {
          const size_t colon = pair.find(':');
          out.emplace_back(pair.substr(0, colon), colon == std::string::npos ? "" : pair.substr(colon + 1));
        }
      }
    }
  }
  return out;
}

TEST_F(BusinessLibraries, ReferenceTextsOpenFromFieldsOfEveryForm) {
  if (std::strlen(TD_REFERENCE_SRC) == 0) GTEST_SKIP() << "no reference sources";
  const std::pair<const char*, const char*> collections[] = {{"F1065", "1065"}, {"F1040C", "1040"}};
  for (const auto& c : collections) {
    SCOPED_TRACE(c.second);
    FormLibrary* lib = Lib(c.first);
    ASSERT_NE(lib, nullptr);
    const auto fields = ReferenceFields(Join(TD_REFERENCE_SRC, c.second));
    std::set<std::string> forms;
    for (const auto& f : fields) {
      FormDefinition* form = lib->FindForm(f.first.c_str());
      ASSERT_NE(form, nullptr) << f.first << ":" << f.second;
      ASSERT_EQ(form->LockTables(0), 0);
      EXPECT_NE(form->FindField(f.second.c_str()), 0) << f.first << ":" << f.second;
      form->UnlockTables();
      forms.insert(f.first);
    }
    // Every form of the library has a topic a field opens.
    const Expected& e = kLibraries[std::strcmp(c.first, "F1065") == 0 ? 0 : 1];
    for (const std::string& form : e.order) EXPECT_EQ(1u, forms.count(form)) << form << " has no topic";
  }
}

}  // namespace

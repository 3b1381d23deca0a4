// The authored libraries of data/forms read back through the root: forms,
// field directories, repeat groups, texts, links, the keyed tables and the
// index cache.
#include <gtest/gtest.h>

#include <cstring>

#include "foundation/ItemArray.h"
#include "foundation/Memory.h"
#include "resources/FormLibrary.h"
#include "resources/FormRecords.h"
#include "resources/IndexCache.h"
#include "resources/KeyedTables.h"
#include "resources/ResourceRoot.h"
#include "resources/ResourceStatus.h"
#include "resources/tests/ResourceTestFiles.h"

#ifndef TD_FORMS_DIR
#define TD_FORMS_DIR ""
#endif

namespace {

using restest::Join;

// SetUp copies these files into the scratch folder and Open loads them in this order by default.
// Tests that need a smaller or failing set pass their own list to Open.
const char* const kLibraries[] = {"F1120.RES", "CARRY.RES", "D1120.RES"};

// Built from pointer and length, so the comparison covers exactly Length() characters and does not
// depend on where a terminator stands.
std::string Text(const TextString& t) { return std::string(t.Text(), t.Length()); }

// Nine bytes hold a key of eight characters and its terminator. A blank key comes back as "",
// which the table tests use to recognise blank rows.
std::string Name(const NameKey& k) {
  char text[9];
  k.ToText(text);
  return text;
}

// Fixture around one ResourceRoot loaded from a private copy of the libraries. SetUp opens it, a
// test may call Open again to reload with other sources or changed files, and TearDown closes it.
// The status of the last load is kept in loadStatus_ instead of being asserted, since several
// tests expect it to be an error.
class FormLibraryTest : public ::testing::Test {
protected:
  void SetUp() override {
    // GTEST_SKIP returns from SetUp at once and the test body is not run, but TearDown still is.
    // Close therefore has to cope with a null root_ and empty lists.
    if (std::strlen(TD_FORMS_DIR) == 0) GTEST_SKIP() << "the form-library compiler is not built";
    const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
    // The folder carries the test's name because several tests rewrite library or cache files, and
    // those changes must not reach another test's copies.
    folder_ = restest::ScratchFolder(std::string("lib_") + info->name());
    for (const char* lib : kLibraries)
      ASSERT_TRUE(restest::CopyFile(Join(TD_FORMS_DIR, lib), Join(folder_, lib))) << lib;
    // An index cache left by an earlier run would defeat the test that expects no such file before
    // RebuildIndexCaches.
    std::remove(Join(folder_, "F1120.IDX").c_str());
    Open();
  }
  void TearDown() override { Close(); }

  // Replaces the current root with one built from the given sources. The first error is carried in
  // s: a failed step skips the later Add and Load calls and ends up in loadStatus_. A root whose
  // Load failed stays in root_, so tests can look at what was loaded before the failure.
  void Open(std::vector<const char*> sources = {kLibraries[0], kLibraries[1], kLibraries[2]}) {
    Close();
    StatusCode s = 0;
    for (const char* source : sources) {
      TextString* text = new TextString(&s, source);
      // The out-of-memory test runs through here, so a null result of new is turned into a status
      // rather than being dereferenced.
      if (!text) s = kStatusNoMemory;
      // Recorded before s is looked at: a string whose constructor reported an error, or that
      // never reaches names_list_, is still deleted by Close.
      if (text) names_.push_back(text);
      if (s == 0) s = names_list_.Add(text);
    }
    FilePath folder(&s, restest::ProgramPath(folder_).c_str());
    TextString name(&s, "forms");
    root_ = new ResourceRoot(&s, name, names_list_, folder, 0);
    if (!root_ && s == 0) s = kStatusNoMemory;
    // Load runs only on a root that was constructed without error; otherwise the construction
    // status becomes the result.
    loadStatus_ = (s == 0 && root_) ? root_->Load() : s;
  }

  // The order matters: the root goes first because it was built from names_list_, then the list is
  // emptied, and only then are the strings it points to deleted. Resetting root_ and clearing
  // names_ makes a second call harmless, which Open and TearDown rely on.
  void Close() {
    delete root_;
    root_ = nullptr;
    names_list_.RemoveAll();
    for (TextString* t : names_) delete t;
    names_.clear();
  }

  // Needs a root: root_ is not tested here. Open replaces the root, so look a library up again
  // after calling it instead of keeping the old pointer.
  FormLibrary* Lib(const char* name) { return root_->FindLibrary(name); }
  // Null stands for an unknown library as well as for an unknown form, so a failed ASSERT_NE on
  // the result does not tell which of the two names was wrong.
  FormDefinition* Form(const char* lib, const char* form) {
    FormLibrary* l = Lib(lib);
    return l ? l->FindForm(form) : nullptr;
  }

  std::string folder_;
  std::vector<TextString*> names_;
  ItemArray names_list_{false, 4, 4};
  ResourceRoot* root_ = nullptr;
  StatusCode loadStatus_ = 0;
};

TEST_F(FormLibraryTest, RootLoadsLibrariesAndFindsThemByExactName) {
  ASSERT_EQ(loadStatus_, 0);
  EXPECT_EQ(root_->GetSetList().Count(), 3);
  EXPECT_NE(root_->GetStamp(), 0u);
  ASSERT_NE(Lib("F1120"), nullptr);
  // The lookup is case sensitive: the same letters in lower case find nothing, and neither does an
  // unknown name; both give null rather than an error.
  EXPECT_EQ(root_->FindSet("f1120"), nullptr);
  EXPECT_EQ(root_->FindSet("NONE"), nullptr);
  FormLibrary* lib = Lib("F1120");
  EXPECT_EQ(lib->GetNumber(), 1120);
  // The parts named in the message, 0x10000 + 0x200 + 0x20 + 0x10 + 0x8 + 0x1, make 0x10239. The
  // 0x2 still missing from 0x1023B is the bit TestFlags(2) finds below.
  EXPECT_EQ(lib->GetFlags(), 0x1023Bu)
      << "a return type (0x10000) with the link's flags 0x8 and 0x200, answered page by page (1), with phrases (0x10)"
         " and the check review (0x20)";
  EXPECT_EQ(lib->GetDescriptorNumber9(), 1120) << "the form code";
  EXPECT_TRUE(lib->TestFlags(2));
  EXPECT_FALSE(lib->TestFlag0800());
  TextString t;
  lib->GetTitle(t);
  EXPECT_EQ(Text(t), "U.S. Corporation Income Tax Return");
  lib->GetDescriptorText3(t);
  EXPECT_EQ(Text(t), "1120");
  EXPECT_TRUE(Lib("D1120")->TestFlag0800());
}

TEST_F(FormLibraryTest, MembersAreFoundByNameWhateverTheirOrder) {
  FormLibrary* lib = Lib("F1120");
  ASSERT_NE(lib, nullptr);
  EXPECT_EQ(lib->GetMemberList().Count(), 13) << "twelve forms of the return and the interview's worksheet";
  // The columns are the expected results of GetFormKind and GetMaxCopies. OTHDED and F4562 are the
  // two rows with 0 copies instead of 1. The worksheet IVW, the thirteenth member, has no row
  // here.
  struct Case { const char* name; uint16_t kind; uint16_t copies; } cases[] = {
      {"F1120", 0, 1}, {"F1125A", 4, 1}, {"OTHDED", 8, 0}, {"SCHJ", 4, 1}, {"F4562", 2, 0},
      {"F1125E", 4, 1}, {"SCHC", 4, 1}, {"SCHK", 4, 1}, {"SCHL", 4, 1}, {"SCHM1", 4, 1},
      {"SCHM2", 4, 1}, {"SCHG", 4, 1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    FormDefinition* f = lib->FindForm(c.name);
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->GetFormKind(), c.kind);
    EXPECT_EQ(f->GetMaxCopies(), c.copies);
    EXPECT_EQ(f->ClassId(), 104);
  }
  // "F1125" is the common beginning of F1125A and F1125E, so a search that accepted a prefix would
  // wrongly return one of them.
  EXPECT_EQ(lib->FindForm("F1125"), nullptr);
  EXPECT_FALSE(Form("F1120", "F1120")->TestFlags(0x10)) << "a client's form is not kept in the shared file";
}

TEST_F(FormLibraryTest, FieldDirectoryCarriesValueTypeCodes) {
  FormDefinition* f = Form("F1120", "F1120");
  ASSERT_NE(f, nullptr);
  // FindField and GetFieldEntry are used between LockTables and UnlockTables. Locks count: two
  // calls here need the two unlocks at the end, after which LockCount must be back at 0.
  ASSERT_EQ(f->LockTables(0), 0);
  ASSERT_EQ(f->LockTables(0), 0);  // nested
  EXPECT_EQ(f->GetFieldCount(), 80);
  struct Case { const char* name; uint8_t code; uint8_t kind; } cases[] = {
      {"NAME", 7, 1}, {"EIN", 9, 0}, {"L1A", 10, 0}, {"L1B", 11, 0}, {"INITRET", 3, 0},
      {"RETCHK", 2, 0}, {"L30", 10, 0}, {"PTIN", 21, 3}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    uint16_t n = f->FindField(c.name);
    // Field numbers start at 1 and 0 means not found. With 80 fields the valid entries are 1 to
    // 80, hence the null entries for 0 and 81 further down.
    ASSERT_NE(n, 0);
    const uint8_t* e = f->GetFieldEntry(n);
    ASSERT_NE(e, nullptr);
    // An entry starts with the eight bytes of the name, so byte 8 is the type code and byte 9 the
    // sub-kind. FieldInfo hands out the same two bytes as kind and kind2.
    EXPECT_EQ(e[8], c.code);
    EXPECT_EQ(e[9], c.kind);
  }
  uint16_t ptin = f->FindField("PTIN");
  EXPECT_TRUE(f->IsPart2Field(ptin));
  // The second part's field PTIN came back as kind 0, not the PTIN kind 3 of type 21.
  StatusCode s = 1;
  // s starts at 1 so that the check for 0 proves the constructor wrote it. For PTIN the values are
  // 21 and 3, as in the table above.
  FieldInfo info(&s, f, ptin);
  EXPECT_EQ(s, 0);
  EXPECT_EQ(info.kind, 21);
  EXPECT_EQ(info.kind2, 3);
  EXPECT_EQ(info.inPart2, 1);
  EXPECT_FALSE(f->IsPart2Field(f->FindField("L37B")));
  EXPECT_EQ(f->GetFieldEntry(0), nullptr);
  EXPECT_EQ(f->GetFieldEntry(81), nullptr);
  EXPECT_EQ(f->FindField("NOSUCH"), 0);
  f->UnlockTables();
  f->UnlockTables();
  EXPECT_EQ(f->GetFieldDirectory().LockCount(), 0);
}

TEST_F(FormLibraryTest, OptionGroupHeadIsFoundFromItsOptions) {
  FormDefinition* f = Form("F1120", "F1120");
  ASSERT_EQ(f->LockTables(0), 0);
  // The lock is needed just for the two name lookups; FindKind12Field is then called with the
  // tables unlocked. The kind it reports, 2, is the head's own type code: RETCHK has code 2 in the
  // directory test.
  uint16_t option = f->FindField("NAMECHG"), head = f->FindField("RETCHK");
  f->UnlockTables();
  uint8_t kind = 0;
  uint16_t found = 0;
  EXPECT_EQ(f->FindKind12Field(option, &kind, &found), 0);
  EXPECT_EQ(found, head);
  EXPECT_EQ(kind, 2);
}

TEST_F(FormLibraryTest, RepeatGroupsAndFieldInfo) {
  FormDefinition* f = Form("F1120", "OTHDED");
  ASSERT_NE(f, nullptr);
  ASSERT_EQ(f->LockTables(0), 0);
  EXPECT_EQ(f->GetRepeatGroupCount(), 1);
  uint16_t desc = f->FindField("OTHDESC"), amount = f->FindField("OTHAMT");
  uint16_t total = f->FindField("OTHTOTAL");
  // Groups are numbered from 1 and 0 means outside a group. The group runs from OTHDESC to OTHAMT
  // with both ends included, which is why the last field is checked as well as OTHTOTAL, which
  // lies outside.
  EXPECT_EQ(f->FindRepeatGroup(desc), 1);
  EXPECT_EQ(f->FindRepeatGroup(amount), 1) << "the last field lies in the group";
  EXPECT_EQ(f->FindRepeatGroup(total), 0);
  EXPECT_EQ(f->FindRepeatGroup(0), 0);
  EXPECT_EQ(f->GetRepeatCount(amount), 10);
  // Ten repeats counted from 'A' give the indexes A to J. RepeatIndexChar counts from 1, so 3
  // gives 'A' + 2 = 'C', and "K", the eleventh letter, is refused below.
  EXPECT_EQ(f->GetRepeatBaseChar(amount), 'A');
  EXPECT_EQ(f->FindRepeatGroupOfField(NameKey("OTHAMT")), 1);
  EXPECT_EQ(f->FindRepeatGroupOfField(NameKey("OTHTOTAL")), 0);
  f->UnlockTables();

  StatusCode s = 1;
  // Constructed after UnlockTables: the caller need not hold the lock for a FieldInfo.
  FieldInfo info(&s, f, amount);
  EXPECT_EQ(s, 0);
  EXPECT_EQ(info.repeats, 1);
  EXPECT_EQ(info.repeatCount, 10);
  EXPECT_EQ(info.firstField, desc);
  EXPECT_EQ(info.lastField, amount);
  EXPECT_TRUE(info.UsesLetterIndex());
  EXPECT_EQ(info.RepeatIndexChar(3), 'C');
  EXPECT_TRUE(info.IsValidRepeatIndex("J"));
  EXPECT_FALSE(info.IsValidRepeatIndex("K"));
  EXPECT_EQ(Text(info.displayName), "Othamt");
  // A field outside a repeat group leaves both repeats and repeatCount at 0, so a repeatCount of 0
  // is no error here.
  FieldInfo plain = FieldInfo::FieldInfoByName(&s, f, NameKey("OTHTOTAL"));
  EXPECT_EQ(plain.repeats, 0);
  EXPECT_EQ(plain.repeatCount, 0);
  // A null form is reported through the status. A constructor has no result of its own, so callers
  // must look at s before using the object.
  FieldInfo none(&s, nullptr, 1);
  EXPECT_EQ(s, kStatusNullItem);

  NameKey link;
  // The group is addressed by its own name here and by its number, counted from 1, in the
  // GetRepeatGroupLinkAt call below.
  EXPECT_EQ(f->GetRepeatGroupLink(NameKey("DEDLINES"), link), 0);
  EXPECT_EQ(Name(link), "F1120");
  EXPECT_EQ(f->GetRepeatGroupLinkAt(1, link), 0);
}

TEST_F(FormLibraryTest, FieldTextsFallBackToTheDisplayName) {
  FormDefinition* f = Form("F1120", "F1120");
  TextString t;
  struct Case { const char* field; const char* text; } cases[] = {
      {"L1A", "1a Gross receipts or sales"},
      {"L1C", "1c Balance. Subtract line 1b from line 1a"},
      {"L30", "30 Taxable income. Subtract line 29c from line 28"},
      {"FIRMEIN", "Firm's EIN"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.field);
    EXPECT_EQ(f->GetFieldTextByName(NameKey(c.field), t), 0);
    EXPECT_EQ(Text(t), c.text);
  }
  ASSERT_EQ(f->LockTables(0), 0);
  uint16_t l2 = f->FindField("L2");
  f->UnlockTables();
  // Texts can be read by field number or by name. The number has to come from FindField under a
  // lock, but the text itself is read after the unlock.
  EXPECT_EQ(f->GetFieldText(l2, t), 0);
  EXPECT_EQ(Text(t), "2 Cost of goods sold (attach Form 1125-A)");
  // SHORT.MONTHS has text; a name without any text shows its display form.
  EXPECT_EQ(f->GetFieldTextByName(NameKey("LNOTEXT"), t), 0);
  EXPECT_EQ(Text(t), "Line notext");

  EXPECT_EQ(f->GetFieldNoteByName(NameKey("L2"), t), 0);
  EXPECT_EQ(Text(t), "Carried from Form 1125-A, line 8.");
  // Notes have no such fallback. The string is filled beforehand to show that a failed read leaves
  // the caller's text as it was.
  t.AssignText("kept");
  EXPECT_EQ(f->GetFieldNoteByName(NameKey("L3"), t), kStatusResNoText);
  EXPECT_EQ(Text(t), "kept");
}

TEST_F(FormLibraryTest, LibraryLinksAndResolvedFieldLinks) {
  FormLibrary* base = Lib("F1120");
  FormLibrary* linked = nullptr;
  EXPECT_EQ(base->GetLinkedLibrary(&linked), 0);
  EXPECT_EQ(linked, Lib("CARRY"));
  EXPECT_TRUE(base->HasLinkedLibrary());
  FormLibrary* none = nullptr;
  // The two ways of joining libraries exclude each other here: F1120 links to CARRY and has no
  // base, while D1120 is derived from F1120 and refuses GetLinkedLibrary. Each wrong question has
  // its own status, so the two cases can be told apart.
  EXPECT_EQ(base->GetBaseLibrary(&none), kStatusResNotDerived);
  FormLibrary* derived = Lib("D1120");
  EXPECT_EQ(derived->GetLinkedLibrary(&none), kStatusResDerived);
  // Despite its name, none receives a real library from this call: the base, F1120.
  EXPECT_EQ(derived->GetBaseLibrary(&none), 0);
  EXPECT_EQ(none, base);
  EXPECT_FALSE(Lib("CARRY")->HasLinkedLibrary()) << "an empty row 1 names no library";

  FormLibrary* lib = nullptr;
  NameKey form, field;
  // The derived library's own SHORT.TAXINC is followed to the form and field behind it, L30 on
  // form F1120 of the base library. All three outputs are needed, as the target lies in another
  // library than the one asked.
  EXPECT_EQ(derived->ResolveFieldLink(&lib, form, field, NameKey("SHORT"), NameKey("TAXINC")), 0);
  EXPECT_EQ(lib, base);
  EXPECT_EQ(Name(form), "F1120");
  EXPECT_EQ(Name(field), "L30");
  // The form is looked up before the field: an unknown form gives kStatusResNoForm, and
  // kStatusResNoField is given for a known form without that field.
  EXPECT_EQ(derived->ResolveFieldLink(&lib, form, field, NameKey("NOFORM"), NameKey("X")),
            kStatusResNoForm);
  EXPECT_EQ(derived->ResolveFieldLink(&lib, form, field, NameKey("SHORT"), NameKey("NOFIELD")),
            kStatusResNoField);
  // In a library that is not derived, the names resolve to themselves and lib is the library
  // asked.
  EXPECT_EQ(base->ResolveFieldLink(&lib, form, field, NameKey("F1120"), NameKey("L1A")), 0);
  EXPECT_EQ(lib, base);
  EXPECT_EQ(Name(field), "L1A");
}

TEST_F(FormLibraryTest, DerivedLibraryWithoutItsBaseGives225) {
  // Loading a derived library alone succeeds; the absent base is reported when GetBaseLibrary is
  // called. A load status of 0 therefore does not promise that the base is there.
  Open({"D1120.RES"});
  ASSERT_EQ(loadStatus_, 0);
  FormLibrary* base = nullptr;
  EXPECT_EQ(Lib("D1120")->GetBaseLibrary(&base), kStatusResNoBase);
}

// The forms of the 1120 library in the order of the return: page 1, its
// schedules, the attached forms, statements.
const std::vector<std::string> kReturnOrder = {"F1120", "SCHC", "SCHJ", "SCHK", "SCHL", "SCHM1",
                                               "SCHM2", "F1125A", "F1125E", "SCHG", "F4562", "OTHDED"};

// Table 4150's rows: the main form, Schedule J, the forms of the open-form
// commands (rows 2 and 3) and the statement; the other rows are blank.
const std::vector<std::string> k4150Rows = {"F1120", "SCHJ", "F1125A", "F4562", "OTHDED"};

// Joining makes one string of a whole list, so a failed comparison shows the names and their order
// together. An empty list gives "" and there is no leading blank.
std::string Joined(const std::vector<std::string>& names) {
  std::string out;
  for (const std::string& n : names) out += (out.empty() ? "" : " ") + n;
  return out;
}

TEST_F(FormLibraryTest, FormListsNameEveryFormInTheOrderOfTheReturn) {
  FormLibrary* lib = Lib("F1120");
  ASSERT_NE(lib, nullptr);
  // The interview's worksheet (IVW) is neither listed nor printed.
  ASSERT_EQ(lib->GetMemberList().Count(), kReturnOrder.size() + 1) << "a form the lists miss";
  ASSERT_NE(lib->FindForm("IVW"), nullptr);
  for (const std::string& name : kReturnOrder) EXPECT_NE(lib->FindForm(name.c_str()), nullptr) << name;

  std::vector<std::string> table4150;
  StringTable4150 forms(lib);
  ASSERT_EQ(forms.Open(), 0);
  NameKey k;
  ASSERT_EQ(forms.GetEntry0(k), 0);
  EXPECT_EQ(Name(k), "F1120") << "row 0 is the main form";
  // Rows 0 to 12 must all be readable. The first five carry the names of k4150Rows; rows 5 to 12
  // return status 0 with an empty key, so a reader has to test the name and not the status.
  for (uint16_t row = 0; row <= 12; ++row) {
    ASSERT_EQ(forms.GetRow(row, k), 0) << "row " << row;
    if (row < k4150Rows.size()) {
      table4150.push_back(Name(k));
    } else {
      EXPECT_EQ(Name(k), "") << "row " << row << " is blank";
    }
  }
  forms.Close();

  std::vector<std::string> print;
  NameValueRecord4159 printList(lib);
  LinkedList entries;
  // Called without Open, unlike the other tables in this test. The names are copied into print
  // before DeleteAll empties the list.
  ASSERT_EQ(printList.ReadAll(entries), 0);
  for (uint16_t i = 0; i < entries.Count(); ++i) {
    auto entry = static_cast<NameValueItem*>(entries.At(i));
    print.push_back(Name(entry->name));
    EXPECT_EQ(entry->value, 1) << Name(entry->name) << ": copies printed";
  }
  entries.DeleteAll();

  std::vector<std::string> section2, section3;
  StringPairResource4190 sections(lib);
  ASSERT_EQ(sections.Open(), 0);
  // Reads two sections in one open-close pair, each into its own vector and with a fresh list per
  // pass. The sections are numbered from 1.
  for (auto [number, out] : {std::pair{uint16_t{2}, &section2}, std::pair{uint16_t{3}, &section3}}) {
    LinkedList texts;
    EXPECT_EQ(sections.ReadSection(number, texts), 0) << "section " << number;
    for (uint16_t i = 0; i < texts.Count(); ++i) out->push_back(Text(*static_cast<TextString*>(texts.At(i))));
    texts.DeleteAll();
  }
  sections.Close();

  std::vector<std::string> record;
  FormRecordResource4320 names(lib);
  ASSERT_EQ(names.Open(), 0);
  FixedNameField name;
  for (uint16_t i = 0; i < names.GetFieldCount(); ++i) {
    ASSERT_EQ(names.GetField(i, name), 0) << "field " << i;
    record.push_back(Name(name.Name()));
  }
  // Fields are counted from 0, so the count itself is the first bad index. A string table answers
  // differently: there a row past the end is empty with status 0.
  EXPECT_EQ(names.GetField(names.GetFieldCount(), name), kStatusBadIndex);
  names.Close();

  // names refers to the vectors filled above, while want is held by value because one row writes
  // its list in place.
  struct Case { const char* list; const std::vector<std::string>& names; std::vector<std::string> want; };
  const Case cases[] = {
      {"4150 form names", table4150, k4150Rows},
      {"4159 print list", print, kReturnOrder},
      {"4190 section 2", section2, kReturnOrder},
      {"4190 section 3, the statements", section3, {"OTHDED"}},
      {"4320 form record", record, kReturnOrder},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.list);
    // EXPECT and not ASSERT: a form missing from several lists is reported for each of them in one
    // run.
    EXPECT_EQ(Joined(c.names), Joined(c.want));
  }
}

TEST_F(FormLibraryTest, LibraryStringTables) {
  FormLibrary* lib = Lib("F1120");
  NameKey k;
  StringTable4100 names(lib);
  ASSERT_EQ(names.Open(), 0);
  EXPECT_EQ(names.GetRow(6, k), 0);
  EXPECT_EQ(Name(k), "NAME");
  names.Close();

  StringTableResource main(lib, 7000);
  ASSERT_EQ(main.Open(), 0);
  TextString t;
  EXPECT_EQ(main.GetString(0, t), 0);
  EXPECT_EQ(Text(t), "F1120");
  EXPECT_EQ(main.GetString(1, t), 0) << "a row past the end is empty";
  EXPECT_EQ(Text(t), "");
  main.Close();

  StringTableResource missing(lib, 4999);
  // A table that is not in the library is noticed by Open, not by the constructor. After a failed
  // Open there is nothing to close.
  EXPECT_EQ(missing.Open(), kStatusResMissing);
}

TEST_F(FormLibraryTest, PairAndRecordTables) {
  FormLibrary* lib = Lib("F1120");
  FormPairResource4200 pair(lib);
  NameKey a, b;
  TextString t;
  // The 4200 getters work without an Open before them, whereas the 4190 and 4182 tables below are
  // opened first.
  EXPECT_EQ(pair.GetFirstName(a), 0);
  EXPECT_EQ(pair.GetSecondName(b), 0);
  EXPECT_EQ(pair.GetText(t), 0);
  EXPECT_EQ(Name(a), "F1120");
  EXPECT_EQ(Name(b), "L1A");
  EXPECT_EQ(Text(t), "Gross receipts or sales");

  FormPairResource4220 tips(lib);
  LinkedList rows;
  EXPECT_EQ(ReadFormPairRows(tips, rows), 0);
  ASSERT_EQ(rows.Count(), 10);
  // At counts from 0, so index 2 is the third row.
  auto third = static_cast<FormPairItem*>(rows.At(2));
  EXPECT_EQ(Text(third->text), "Other deductions");
  EXPECT_EQ(Name(third->secondName), "L26");
  rows.DeleteAll();

  StringPairResource4190 sections(lib);
  ASSERT_EQ(sections.Open(), 0);
  EXPECT_EQ(sections.GetPair(a, b), 0);
  EXPECT_EQ(Name(a), "F1120");
  EXPECT_EQ(Name(b), "F1125A");
  LinkedList texts;
  EXPECT_EQ(sections.ReadSection(4, texts), kStatusBadIndex) << "three sections";
  EXPECT_EQ(texts.Count(), 0);
  sections.Close();

  NamePairResource names(lib, 4182);
  ASSERT_EQ(names.Open(), 0);
  names.GetNames(a, b);
  names.Close();
  EXPECT_EQ(Name(b), "F1125A");

  TypedRecord9105 layout(Form("F1120", "F1120"), TypeOffset(0));
  ASSERT_EQ(layout.Open(), 0);
  U16Field value;
  EXPECT_EQ(layout.EntryAt(2, value), 0);
  EXPECT_EQ(value.Value(), 20);
  layout.Close();
}

TEST_F(FormLibraryTest, KeyTableFindsRowsAndCollectsKeys) {
  KeyTableResource4410 table(Lib("F1120"));
  ASSERT_EQ(table.Open(), 0);
  KeyTableRow row;
  // The row is chosen by key and sub-key together. The shorter overload below takes the key alone
  // and gives the row with sub-key 1 for 1130, which has two rows.
  ASSERT_EQ(table.FindRow(1130, 2, row), 0);
  EXPECT_EQ(row.Key(), 1130);
  EXPECT_EQ(row.SubKey(), 2);
  EXPECT_EQ(Name(row.ThirdName()), "F1125A");
  ASSERT_EQ(table.FindRow(1130, row), 0);
  EXPECT_EQ(row.SubKey(), 1);
  TextString t;
  EXPECT_EQ(row.GetText(3, t), 0);
  EXPECT_EQ(Text(t), "Salaries and wages");
  EXPECT_EQ(row.SignCode(), '+');
  EXPECT_EQ(row.AlternateSignCode(), '-');
  // Every key of the table is found, the first and the last included.
  for (uint16_t key : {1001, 1002, 1010, 1040, 1100, 1220, 1260}) {
    SCOPED_TRACE(key);
    uint16_t index = 0;
    EXPECT_EQ(table.FindRow(key, 1, &index), 0);
  }
  uint16_t index = 0;
  // Three different misses share one status: a key below the first, a key above the last, and an
  // existing key with a sub-key it does not have.
  EXPECT_EQ(table.FindRow(1000, 1, &index), kStatusResNoKeyRow);
  EXPECT_EQ(table.FindRow(1300, 1, &index), kStatusResNoKeyRow);
  EXPECT_EQ(table.FindRow(1130, 3, &index), kStatusResNoKeyRow);
  ASSERT_EQ(table.FindRow(1260, 1, row), 0);
  EXPECT_EQ(row.NestedCount(), 1);

  ItemArray keys(false, 4, 4);
  // CollectKeys returns a found flag, not a status and not a count: 1 here although two keys are
  // collected, and 0 when there is no match. A key is stored once per matching row, so 1130
  // appears twice.
  EXPECT_EQ(table.CollectKeys(NameKey("F1120"), NameKey("L13"), keys), 1);
  ASSERT_EQ(keys.Count(), 2) << "both sub-keys of tax line 1130";
  EXPECT_EQ(*static_cast<uint16_t*>(keys.At(0)), 1130);
  EXPECT_EQ(*static_cast<uint16_t*>(keys.At(1)), 1130);
  keys.DeleteAll();
  // The keys are deleted between the calls so that the count stands for this call alone.
  EXPECT_EQ(table.CollectKeys(NameKey("F1120"), NameKey("F1125A"), keys), 1);
  EXPECT_EQ(keys.Count(), 2) << "rows whose third name matches count too";
  keys.DeleteAll();
  EXPECT_EQ(table.CollectKeys(NameKey("F1120"), NameKey("L1A"), 2, keys), 0);
  EXPECT_EQ(table.CollectKeys(NameKey("NOFORM"), NameKey("L1A"), keys), 0);
  table.Close();
}

TEST_F(FormLibraryTest, KeyedTextLists) {
  FormLibrary* lib = Lib("F1120");
  TextString title, t;
  title.AssignText("Accounting methods");
  KeyedTextLookup lookup(lib, title);
  // The list is chosen by its title and the text by its key inside that list. An absent key gives
  // kStatusResNoText, and an unknown title gives kStatusResMissing from FindList below.
  EXPECT_EQ(lookup.GetText(lib, 2, t), 0);
  EXPECT_EQ(Text(t), "Accrual");
  EXPECT_EQ(lookup.GetText(lib, 9, t), kStatusResNoText);
  title.AssignText("Return types");
  // SetText is called again after title changes, and the same lookup object then serves the other
  // list.
  lookup.SetText(title);
  EXPECT_EQ(lookup.GetText(lib, 1120, t), 0);
  EXPECT_EQ(Text(t), "Form 1120, U.S. Corporation Income Tax Return");
  title.AssignText("No such list");
  lookup.SetText(title);
  EXPECT_EQ(lookup.FindList(), kStatusResMissing);
  LinkedList titles;
  // Collecting the titles works although the title now set matches no list.
  EXPECT_EQ(lookup.CollectTitles(titles), 0);
  // The two lists above, the reference items and the 1120 field map.
  EXPECT_EQ(titles.Count(), 4);
  titles.DeleteAll();
  title.AssignText("1120");
  lookup.SetText(title);
  EXPECT_EQ(lookup.GetText(lib, 1, t), 0);
  EXPECT_EQ(Text(t), "F1120 L1A i1120.l1a");
}

TEST_F(FormLibraryTest, FieldLinksOfTheLinkedLibrary) {
  FormDefinition* wk = Form("CARRY", "CARRYWK");
  ASSERT_NE(wk, nullptr);
  FieldLinkResource links(wk);
  // Opens are counted like table locks, so the second Open needs a second Close before IsOpen
  // turns false.
  ASSERT_EQ(links.Open(), 0);
  ASSERT_EQ(links.Open(), 0);
  EXPECT_EQ(links.FormCount(), 1);
  EXPECT_EQ(links.FieldCount(), 4);
  FieldLinkEntry link;
  LinkFormEntry form;
  EXPECT_EQ(links.GetFieldLink(2, link, form), 0);
  EXPECT_EQ(Name(form.Name()), "F1120");
  EXPECT_EQ(link.Flag(0), 1);
  // A field without a link is no error: the status is 0 and FormIndex is kNotLinked. Test
  // FormIndex before using the form entry.
  EXPECT_EQ(links.GetFieldLink(3, link, form), 0);
  EXPECT_EQ(link.FormIndex(), FieldLinkEntry::kNotLinked);
  links.Close();
  EXPECT_TRUE(links.IsOpen()) << "the first close keeps the item";
  links.Close();
  EXPECT_FALSE(links.IsOpen());
}

TEST_F(FormLibraryTest, IndexCacheIsBuiltReadAndUsedForReverseLinks) {
  std::string path = Join(folder_, "F1120.IDX");
  ASSERT_FALSE(restest::Exists(path));
  EXPECT_EQ(root_->RebuildIndexCaches(), 0);
  ASSERT_TRUE(restest::Exists(path));

  StatusCode s = 1;
  ResourceIndexCache cache(&s, Lib("F1120"));
  ASSERT_EQ(s, 0);
  // The constructor only ties the cache to its library; the entries are there after Load. A block
  // found in it has to be locked in turn before its counts and rows are read.
  ASSERT_EQ(cache.Load(), 0);
  EXPECT_EQ(cache.EntryCount(), 2) << "F1120 and F1125A are linked to";
  CrossRefBlock* block = cache.Find(&s, NameKey("F1120"));
  ASSERT_NE(block, nullptr);
  EXPECT_EQ(cache.Find(&s, NameKey("F1120")), block) << "asked of the file once";
  // No field link points at OTHDED, so it has no block and Find gives null.
  EXPECT_EQ(cache.Find(&s, NameKey("OTHDED")), nullptr);
  ASSERT_EQ(block->Lock(), 0);
  EXPECT_EQ(block->FormEntryCount(), 2);
  EXPECT_EQ(block->FieldCount(), 80);
  EXPECT_EQ(block->RowCount(), 4);

  FormDefinition* f = Form("F1120", "F1120");
  ASSERT_EQ(f->LockTables(0), 0);
  uint16_t l1a = f->FindField("L1A"), l30 = f->FindField("L30"), l2 = f->FindField("L2");
  f->UnlockTables();
  // Rows are grouped by the target field. Of the four rows L1A has two and L30 one, so the last
  // belongs to another field; L2 has none, which is a count of 0 and no error.
  EXPECT_EQ(block->RowCountOfField(l1a), 2) << "CARRYWK.RECEIPTS and COGSWK.GROSSREC";
  EXPECT_EQ(block->RowCountOfField(l30), 1);
  EXPECT_EQ(block->RowCountOfField(l2), 0);
  CacheLinkEntry row;
  CacheFormEntry form;
  // StartRow gives the position of a field's first row. The row leads back from the target to its
  // source: field 1 of CARRYWK links to L30.
  ASSERT_EQ(block->GetRow(block->StartRow(l30), row, form), 0);
  EXPECT_EQ(Name(form.Name()), "CARRYWK");
  EXPECT_EQ(row.SourceField(), 1);
  EXPECT_EQ(row.TargetField(), l30);
  block->Unlock();
}

TEST_F(FormLibraryTest, StaleIndexCacheIsRebuiltAtStartUp) {
  // A stale cache used to be kept (and refused on every run).
  std::string path = Join(folder_, "F1120.IDX");
  ASSERT_EQ(root_->RebuildIndexCaches(), 0);
  std::vector<uint8_t> bytes;
  ASSERT_TRUE(restest::ReadBytes(path, &bytes));
  ASSERT_GE(bytes.size(), 6u);
  // Bytes 0 and 1 are the magic and the stamp follows. Flipping the bits changes the byte whatever
  // it held, and the magic stays intact, so Load must answer with the stamp status and not the
  // magic one.
  bytes[2] ^= 0xFF;  // another stamp
  ASSERT_TRUE(restest::WriteBytes(path, bytes));
  StatusCode s = 1;
  {
    ResourceIndexCache cache(&s, Lib("F1120"));
    EXPECT_EQ(cache.Load(), kStatusResCacheStamp);
  }
  EXPECT_EQ(root_->RebuildIndexCaches(), 0);
  ResourceIndexCache cache(&s, Lib("F1120"));
  EXPECT_EQ(cache.Load(), 0);

  // Empty (a failed write) and without the magic: rebuilt too.
  for (std::vector<uint8_t> bad : {std::vector<uint8_t>{}, std::vector<uint8_t>{1, 2, 3, 4, 5, 6, 7, 8}}) {
    SCOPED_TRACE(bad.size());
    // The cache is still loaded from the step before, so it is unloaded before its file is
    // overwritten. The Load after the rebuild shows that the same object can be used again after a
    // failed one.
    cache.Unload();
    ASSERT_TRUE(restest::WriteBytes(path, bad));
    EXPECT_NE(cache.Load(), 0);
    EXPECT_EQ(root_->RebuildIndexCaches(), 0);
    EXPECT_EQ(cache.Load(), 0);
  }
}

TEST_F(FormLibraryTest, CorruptIndexCacheIsRefused) {
  std::string path = Join(folder_, "F1120.IDX");
  ASSERT_EQ(root_->RebuildIndexCaches(), 0);
  std::vector<uint8_t> good;
  ASSERT_TRUE(restest::ReadBytes(path, &good));
  // With cut at 0 the byte at offset at is set to value; otherwise the file is shortened to cut
  // bytes. The header takes 8 bytes and an entry 16, an 8-byte name and then the block offset. So
  // 8 + 8 + 3 is the last byte of the first offset, and 8 + 32, behind two entries, is the first
  // block. Twenty bytes end inside the first entry.
  struct Case { const char* name; size_t at; uint8_t value; size_t cut; StatusCode load; StatusCode lock; } cases[] = {
      {"magic", 0, 0x00, 0, kStatusResCacheMagic, 0},
      {"entry count past the file", 7, 0x7F, 0, kStatusResCorrupt, 0},
      {"block offset past the file", 8 + 8 + 3, 0x7F, 0, kStatusResCorrupt, 0},
      {"block form count", 8 + 32, 0x40, 0, 0, kStatusResCorrupt},
      {"truncated", 0, 0, 20, kStatusResCorrupt, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Starts from the good bytes again, so a case shows the effect of its own damage alone.
    std::vector<uint8_t> bytes = good;
    if (c.cut) bytes.resize(c.cut);
    else bytes[c.at] = c.value;
    ASSERT_TRUE(restest::WriteBytes(path, bytes));
    StatusCode s = 1;
    ResourceIndexCache cache(&s, Lib("F1120"));
    EXPECT_EQ(cache.Load(), c.load);
    // Load checks the header and the entries, but a bad count inside a block is noticed only by
    // Lock. A successful Load is thus no promise that the blocks are sound.
    if (c.load == 0) {
      CrossRefBlock* block = cache.Find(&s, NameKey("F1120"));
      ASSERT_NE(block, nullptr);
      EXPECT_EQ(block->Lock(), c.lock);
    }
  }
}

TEST_F(FormLibraryTest, MissingAndTruncatedLibraryFilesGiveTheirStatus) {
  Open({"F1120.RES", "NOFILE.RES"});
  EXPECT_EQ(loadStatus_, kStatusFileNotFound);
  EXPECT_NE(Lib("F1120"), nullptr) << "what was loaded stays";

  std::vector<uint8_t> bytes;
  ASSERT_TRUE(restest::ReadBytes(Join(folder_, "CARRY.RES"), &bytes));
  // The half goes into a file of its own, CUT.RES, and is loaded alone, so the status can come
  // from no other source.
  bytes.resize(bytes.size() / 2);
  ASSERT_TRUE(restest::WriteBytes(Join(folder_, "CUT.RES"), bytes));
  Open({"CUT.RES"});
  EXPECT_EQ(loadStatus_, kStatusEndOfFile);
}

TEST_F(FormLibraryTest, StampFollowsTheFiles) {
  uint32_t first = root_->GetStamp();
  // Loading unchanged files again must give the same stamp, or index caches would look stale at
  // the next start.
  Open();
  EXPECT_EQ(root_->GetStamp(), first);
  std::vector<uint8_t> bytes;
  ASSERT_TRUE(restest::ReadBytes(Join(folder_, "CARRY.RES"), &bytes));
  // One more byte at the end is enough to change the stamp, even though it is added to CARRY.RES
  // and not to the main library.
  bytes.push_back(0);
  ASSERT_TRUE(restest::WriteBytes(Join(folder_, "CARRY.RES"), bytes));
  Open();
  EXPECT_NE(root_->GetStamp(), first);
}

// Uses no library files, so it runs even where the fixture's tests are skipped. The constructor
// reports the error in s, yet the object stays usable: flags are kept, lookups give null, and
// rebuilding no caches succeeds.
TEST(ResourceRoot, EmptySourceListGives216AndKeepsFlags) {
  StatusCode s = 0;
  ItemArray none(false);
  TextString name(&s, "forms");
  FilePath folder(&s, "C:\\FORMS");
  ResourceRoot root(&s, name, none, folder, 7);
  EXPECT_EQ(s, kStatusResNoSources);
  EXPECT_EQ(root.GetFlags(), 7);
  EXPECT_EQ(root.FindSet("F1120"), nullptr);
  EXPECT_EQ(root.RebuildIndexCaches(), 0);
}

}  // namespace

namespace {
// Repeats load, cache rebuild and a text lookup with a growing allocation limit until one pass
// gets through. The limits are 0, 7, 14 and so on up to 3997, and passes before the last must end
// with a status instead of a crash.
TEST_F(FormLibraryTest, OutOfMemoryWhileLoadingFailsCleanly) {
  // Releases the root made by SetUp before a limit is in force.
  Close();
  int completed = 0;
  for (long count = 0; count < 4000 && !completed; count += 7) {
    SCOPED_TRACE(count);
    StatusCode s = 0;
    {
      AllocFailScope fail(count);
      Open();
      s = loadStatus_;
      // s moves through the three stages, and a later stage runs only if the one before gave 0.
      if (s == 0 && root_) s = root_->RebuildIndexCaches();
      if (s == 0) {
        FormDefinition* f = root_ ? Form("F1120", "F1120") : nullptr;
        TextString t;
        // The 3 merely marks the pass as failed when the form is not there; no check depends on
        // the number.
        s = f ? f->GetFieldTextByName(NameKey("L1A"), t) : 3;
      }
      // Still inside the scope, so a half-built root has to be released while allocations are
      // limited.
      Close();
    }
    if (s == 0) completed = 1;
    // A cache file left by this pass would let the next one skip the work of building it.
    std::remove(Join(folder_, "F1120.IDX").c_str());
  }
  EXPECT_EQ(completed, 1) << "enough memory at last";
}
}  // namespace

namespace {
// The descriptor of a form definition numbered number.
std::vector<uint8_t> FormDescriptor(const char* name, const char* number) {
  // Seventeen strings, of which the ones not set stay empty. The type text comes last, at index
  // 16; the library descriptors below have eight strings and carry theirs at index 7.
  std::vector<std::string> f(17);
  f[0] = name;
  f[2] = number;
  f[4] = "0";
  f[5] = "0";
  f[10] = "0";
  f[16] = kFormDefinitionTypeText;
  return restest::Strings(f);
}

// Byte 9 of a second-directory entry read 0 whatever the file held.
// A form whose directory is written by hand: the first directory with 3
// fields, the second with 2, every entry with its own sub-kind in byte 9.
TEST(FormDefinitionDirectory, SecondPartEntriesKeepTheirSubKind) {
  std::string folder = restest::ScratchFolder("directory");
  std::vector<uint8_t> catalogue;
  restest::Put16(catalogue, kCatalogueVersion);
  restest::Put16(catalogue, 2);
  // After the version and the number of entries come three words per entry: resource type,
  // resource number and the number of the owner. Here library 1 has no owner, written 0xFFFF, and
  // form 2 belongs to library 1.
  for (uint16_t e : {1100, 1, 0xFFFF, 1200, 2, 1}) restest::Put16(catalogue, e);
  // Builds one directory: the field count, then 14 bytes per field, made of 8 for the name, the
  // code, the sub-kind and 4 zeros. Names are padded with blanks, so PHONE gets three, and must
  // not be longer than eight characters.
  auto part = [](std::vector<std::pair<const char*, uint8_t>> fields) {
    std::vector<uint8_t> d;
    restest::Put16(d, static_cast<uint16_t>(fields.size()));
    for (const auto& f : fields) {
      std::string name = std::string(f.first) + std::string(8 - std::strlen(f.first), ' ');
      d.insert(d.end(), name.begin(), name.end());
      d.push_back(21);        // code
      d.push_back(f.second);  // sub-kind
      for (int i = 0; i < 4; ++i) d.push_back(0);
    }
    return d;
  };
  // Both directories carry the form's resource number 2 and differ by type, 1900 for the first
  // part and 1901 for the second.
  ASSERT_EQ(restest::WriteResourceFile(
                Join(folder, "A.RES"),
                {{1000, 0, catalogue},
                 {1100, 1, restest::Strings({"", "LIB", "0", "5", "", "", "Title", kFormLibraryTypeText})},
                 {1200, 2, FormDescriptor("FORM", "1")},
                 {1900, 2, part({{"PHONE", 1}, {"ZIP", 2}, {"OTHER", 1}})},
                 {1901, 2, part({{"PTIN", 3}, {"ZIP2", 2}})}}),
            0);
  StatusCode s = 0;
  TextString a(&s, "A.RES"), name(&s, "forms");
  // The list points at the local string a. Both are declared before root and so outlive it.
  ItemArray sources(false, 1, 1);
  sources.Add(&a);
  FilePath path(&s, restest::ProgramPath(folder).c_str());
  ResourceRoot root(&s, name, sources, path, 0);
  ASSERT_EQ(s, 0);
  ASSERT_EQ(root.Load(), 0);
  FormLibrary* lib = root.FindLibrary("LIB");
  ASSERT_NE(lib, nullptr);
  FormDefinition* f = lib->FindForm("FORM");
  ASSERT_NE(f, nullptr);
  for (int lock = 0; lock < 2; ++lock) {  // a second read sees the same bytes
    SCOPED_TRACE(lock);
    ASSERT_EQ(f->LockTables(0), 0);
    EXPECT_EQ(f->GetFieldCount(), 5);
    // Numbering runs on through the parts: fields 1 to 3 have sub-kinds 1, 2, 1 and fields 4 and 5
    // have 3, 2. PTIN, first in the second part, is 3 + 1 = 4, and 6 is past the end.
    const uint8_t expected[] = {1, 2, 1, 3, 2};
    for (uint16_t n = 1; n <= 5; ++n) {
      SCOPED_TRACE(n);
      const uint8_t* e = f->GetFieldEntry(n);
      ASSERT_NE(e, nullptr);
      EXPECT_EQ(e[9], expected[n - 1]);
    }
    EXPECT_EQ(f->FindField("PTIN"), 4);
    EXPECT_EQ(f->GetFieldEntry(6), nullptr);
    f->UnlockTables();
  }
  FieldInfo info = FieldInfo::FieldInfoByName(&s, f, NameKey("ZIP2"));
  EXPECT_EQ(s, 0);
  EXPECT_EQ(info.number, 5);
  EXPECT_EQ(info.kind2, 2);
  EXPECT_EQ(info.inPart2, 1);
}

// A catalogue written by hand: forms listed out of name order, and a second
// file that adds itself as a further source of the same library and form.
TEST(ResourceRootCatalogue, FormsInAnyOrderAndFurtherSources) {
  std::string folder = restest::ScratchFolder("catalogue");
  std::vector<uint8_t> catalogue;
  restest::Put16(catalogue, kCatalogueVersion);
  restest::Put16(catalogue, 4);
  // The forms come as resources 4, 3 and 2, named ZZZ, MMM and AAA, so neither numbers nor names
  // are in rising order.
  for (uint16_t e : {1100, 1, 0xFFFF, 1200, 4, 1, 1200, 3, 1, 1200, 2, 1}) restest::Put16(catalogue, e);
  std::vector<uint8_t> table = restest::Strings({"one"});
  ASSERT_EQ(restest::WriteResourceFile(
                Join(folder, "A.RES"),
                {{1000, 0, catalogue},
                 {1100, 1, restest::Strings({"", "LIB", "0", "5", "", "", "Title", kFormLibraryTypeText})},
                 {1200, 4, FormDescriptor("ZZZ", "3")},
                 {1200, 3, FormDescriptor("MMM", "2")},
                 {1200, 2, FormDescriptor("AAA", "1")}}),
            0);
  std::vector<uint8_t> second;
  restest::Put16(second, kCatalogueVersion);
  restest::Put16(second, 2);
  // The resource numbers differ from those in A.RES: the library is 5 instead of 1 and MMM is 6
  // instead of 3. The two files can therefore not be matched by resource number. The descriptors
  // here are also short, without a type text.
  for (uint16_t e : {1100, 5, 0xFFFF, 1200, 6, 5}) restest::Put16(second, e);
  ASSERT_EQ(restest::WriteResourceFile(
                Join(folder, "B.RES"),
                {{1000, 0, second},
                 {1100, 5, restest::Strings({"", "LIB"})},
                 {1200, 6, restest::Strings({"MMM", "", "2"})},
                 {7000, 6, table}}),
            0);
  StatusCode s = 0;
  TextString a(&s, "A.RES"), b(&s, "B.RES"), name(&s, "forms");
  ItemArray sources(false, 2, 2);
  sources.Add(&a);
  sources.Add(&b);
  FilePath path(&s, restest::ProgramPath(folder).c_str());
  ResourceRoot root(&s, name, sources, path, 0);
  ASSERT_EQ(s, 0);
  ASSERT_EQ(root.Load(), 0);
  ASSERT_EQ(root.GetSetList().Count(), 1) << "the second file names the same library";
  FormLibrary* lib = root.FindLibrary("LIB");
  ASSERT_NE(lib, nullptr);
  // Both files count as sources of the one library, and likewise for MMM below. AAA and ZZZ come
  // from A.RES alone and must still be found.
  EXPECT_EQ(lib->SourceCount(), 2);
  for (const char* form : {"AAA", "MMM", "ZZZ"}) {
    SCOPED_TRACE(form);
    EXPECT_NE(lib->FindForm(form), nullptr);
  }
  FormDefinition* m = lib->FindForm("MMM");
  EXPECT_EQ(m->SourceCount(), 2);
  // Table 7000 exists only in B.RES under number 6, while MMM is number 3 in A.RES. Opening it
  // through the form shows that each source is searched with its own number.
  StringTableResource extra(m, 7000);
  ASSERT_EQ(extra.Open(), 0) << "read from the further source";
  TextString t;
  extra.GetString(0, t);
  EXPECT_STREQ(t.Text(), "one");
  extra.Close();
  // The stamps are kept per file, two here, although both files feed a single library.
  EXPECT_EQ(root.GetFileStamps().Count(), 2);
}
}  // namespace

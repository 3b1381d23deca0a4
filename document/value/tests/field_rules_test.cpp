// Field rules (2110) and choice lists (2120): the bounds-checked readers over
// item bytes, and ValueFormat::InitForField and ChoiceSource over the
// compiled Form 1120 library of data/forms.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "document/value/FieldRules.h"
#include "document/value/ValueFormat.h"
#include "foundation/ItemArray.h"
#include "resources/FormLibrary.h"
#include "resources/ResourceRoot.h"
#include "resources/ResourceStatus.h"
#include "resources/tests/ResourceTestFiles.h"

#ifndef TD_FORMS_DIR
#define TD_FORMS_DIR ""
#endif

namespace {

std::string Text(const TextString& t) { return std::string(t.Text(), t.Length()); }

// An indexed table of the given rows.
std::vector<uint8_t> Table(const std::vector<std::vector<uint8_t>>& rows) {
  std::vector<uint8_t> d{static_cast<uint8_t>(rows.size()), static_cast<uint8_t>(rows.size() >> 8)};
  uint16_t offset = static_cast<uint16_t>(2 + 2 * rows.size());
  for (const auto& r : rows) {
    d.push_back(static_cast<uint8_t>(offset));
    d.push_back(static_cast<uint8_t>(offset >> 8));
    offset = static_cast<uint16_t>(offset + r.size());
  }
  for (const auto& r : rows) d.insert(d.end(), r.begin(), r.end());
  return d;
}

std::vector<uint8_t> Counted(const std::string& t) {
  std::vector<uint8_t> d;
  if (t.size() < 255) {
    d.push_back(static_cast<uint8_t>(t.size()));
  } else {
    d.push_back(255);
    d.push_back(static_cast<uint8_t>(t.size()));
    d.push_back(static_cast<uint8_t>(t.size() >> 8));
  }
  d.insert(d.end(), t.begin(), t.end());
  return d;
}

std::vector<uint8_t> Rule(uint16_t field, uint8_t flags, uint16_t list, uint16_t length, const std::string& lo,
                          const std::string& hi) {
  std::vector<uint8_t> r{static_cast<uint8_t>(field), static_cast<uint8_t>(field >> 8), flags,
                         static_cast<uint8_t>(list), static_cast<uint8_t>(list >> 8),
                         static_cast<uint8_t>(length), static_cast<uint8_t>(length >> 8)};
  for (const std::string& t : {lo, hi}) {
    std::vector<uint8_t> c = Counted(t);
    r.insert(r.end(), c.begin(), c.end());
  }
  return r;
}

TEST(FieldRules, FindsTheFieldsRow) {
  std::string longText(300, '9');
  std::vector<uint8_t> item = Table({Rule(3, 0x03, 0, 0, "", ""), Rule(7, 0x14, 2, 35, "-5", "100"),
                                     Rule(9, 0, 0, 0, longText, "")});
  struct Case {
    const char* name;
    uint16_t field;
    StatusCode status;
    uint8_t flags;
    uint16_t list, length;
    std::string lower, upper;
  } cases[] = {
      {"flags only", 3, kStatusOk, 3, 0, 0, "", ""},
      {"limits, list and length", 7, kStatusOk, 0x14, 2, 35, "-5", "100"},
      {"a long counted text", 9, kStatusOk, 0, 0, 0, longText, ""},
      {"no row", 4, kStatusResNoText, 0, 0, 0, "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FieldRule rule;
    rule.flags = 0xFF;  // reset on every answer
    rule.maxLength = 9;
    EXPECT_EQ(FindFieldRule(item.data(), static_cast<uint32_t>(item.size()), c.field, rule), c.status);
    EXPECT_EQ(rule.flags, c.flags);
    EXPECT_EQ(rule.choiceList, c.list);
    EXPECT_EQ(rule.maxLength, c.length);
    EXPECT_EQ(Text(rule.lower), c.lower);
    EXPECT_EQ(Text(rule.upper), c.upper);
  }
}

TEST(FieldRules, MalformedItemsAreRefused) {
  std::vector<uint8_t> good = Table({Rule(3, 1, 0, 0, "", ""), Rule(7, 0, 0, 0, "0", "100")});
  // Every cut of the item: field 7's row is found whole or the item refused.
  for (size_t n = 0; n < good.size(); ++n) {
    SCOPED_TRACE("cut to " + std::to_string(n));
    std::vector<uint8_t> cut(good.begin(), good.begin() + static_cast<long>(n));
    FieldRule rule;
    EXPECT_EQ(FindFieldRule(cut.data(), static_cast<uint32_t>(cut.size()), 7, rule), kStatusResCorrupt);
  }
  struct Case {
    const char* name;
    std::vector<uint8_t> bytes;
  } cases[] = {
      {"count past the end", {9, 0, 4, 0}},
      {"offset inside the offsets", {1, 0, 1, 0, 7, 0, 0, 0, 0, 0, 0, 0, 0}},
      {"offset past the end", {1, 0, 0xFF, 0x7F}},
      {"escaped length past the end", {1, 0, 4, 0, 7, 0, 0, 0, 0, 0, 0, 255, 0xFF, 0xFF}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FieldRule rule;
    EXPECT_EQ(FindFieldRule(c.bytes.data(), static_cast<uint32_t>(c.bytes.size()), 7, rule), kStatusResCorrupt);
  }
  FieldRule rule;
  EXPECT_EQ(FindFieldRule(nullptr, 0, 7, rule), kStatusResCorrupt);
}

std::vector<uint8_t> ChoiceList(uint16_t id, const std::vector<std::string>& rows) {
  std::vector<uint8_t> r{static_cast<uint8_t>(id), static_cast<uint8_t>(id >> 8),
                         static_cast<uint8_t>(rows.size()), static_cast<uint8_t>(rows.size() >> 8)};
  for (const std::string& t : rows) {
    std::vector<uint8_t> c = Counted(t);
    r.insert(r.end(), c.begin(), c.end());
  }
  return r;
}

TEST(ChoiceSourceTest, RowsSplitAtTheirTab) {
  std::vector<uint8_t> item = Table({ChoiceList(1, {"C\tCash", "A\tAccrual"}), ChoiceList(4, {"NOTAB", "\tBlank", ""})});
  ChoiceSource list;
  ASSERT_EQ(list.OpenBytes(item.data(), static_cast<uint32_t>(item.size()), 4), kStatusOk);
  ASSERT_EQ(list.Count(), 3);
  struct Case {
    uint16_t row;
    const char* value;
    const char* display;
  } cases[] = {{0, "NOTAB", "NOTAB"}, {1, "", "Blank"}, {2, "", ""}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.row);
    TextString value, display;
    ASSERT_EQ(list.Choice(c.row, &value, &display), kStatusOk);
    EXPECT_EQ(Text(value), c.value);
    EXPECT_EQ(Text(display), c.display);
  }
  TextString value;
  EXPECT_EQ(list.Choice(3, &value, nullptr), kStatusBadIndex);
  EXPECT_EQ(list.FindValue("NOTAB"), 0);
  EXPECT_EQ(list.FindValue("NOTA"), 0xFFFF);

  ASSERT_EQ(list.OpenBytes(item.data(), static_cast<uint32_t>(item.size()), 1), kStatusOk);
  EXPECT_EQ(list.FindValue("A"), 1);
  EXPECT_EQ(list.OpenBytes(item.data(), static_cast<uint32_t>(item.size()), 2), kStatusResNoText);
  EXPECT_EQ(list.Count(), 0);
  EXPECT_EQ(list.Choice(0, &value, nullptr), kStatusBadIndex);
  for (size_t n = 0; n < item.size(); ++n) {
    SCOPED_TRACE("cut to " + std::to_string(n));
    std::vector<uint8_t> cut(item.begin(), item.begin() + static_cast<long>(n));
    EXPECT_EQ(list.OpenBytes(cut.data(), static_cast<uint32_t>(cut.size()), 4), kStatusResCorrupt);
  }
}

class Form1120RulesTest : public ::testing::Test {
protected:
  void SetUp() override {
    if (std::strlen(TD_FORMS_DIR) == 0) GTEST_SKIP() << "the form-library compiler is not built";
    folder_ = restest::ScratchFolder("value_rules");
    StatusCode st = kStatusOk;
    for (const char* lib : {"F1120.RES", "CARRY.RES", "D1120.RES"}) {
      ASSERT_TRUE(restest::CopyFile(restest::Join(TD_FORMS_DIR, lib), restest::Join(folder_, lib))) << lib;
      names_.push_back(new TextString(&st, lib));
      list_.Add(names_.back());
    }
    FilePath folder(&st, restest::ProgramPath(folder_).c_str());
    TextString name(&st, "forms");
    root_ = new ResourceRoot(&st, name, list_, folder, 0);
    ASSERT_EQ(st, kStatusOk);
    ASSERT_EQ(root_->Load(), kStatusOk);
    library_ = root_->FindLibrary("F1120");
    ASSERT_NE(library_, nullptr);
    form_ = library_->FindForm("F1120");
    ASSERT_NE(form_, nullptr);
  }
  void TearDown() override {
    delete root_;
    list_.RemoveAll();
    for (TextString* t : names_) delete t;
  }
  uint16_t Field(const char* name) {
    EXPECT_EQ(form_->LockTables(), kStatusOk);
    uint16_t n = form_->FindField(name);
    form_->UnlockTables();
    return n;
  }

  std::string folder_;
  std::vector<TextString*> names_;
  ItemArray list_;
  ResourceRoot* root_ = nullptr;
  FormLibrary* library_ = nullptr;
  FormDefinition* form_ = nullptr;
};

TEST_F(Form1120RulesTest, InitForFieldTakesTypeAndRule) {
  struct Case {
    const char* field;
    uint8_t code, kind;
    int16_t formatClass;
    uint8_t flags;
    uint16_t maxLength;
    const char* lower;  // canonical texts of the limits
    const char* upper;
  } cases[] = {
      {"NAME", 7, 1, 2, 4, 70, "", ""},  // required
      {"L1A", 10, 0, 5, 0, 0, "0", "9999999999999"},
      {"L1C", 10, 0, 5, 3, 0, "-10000000000000", "10000000000000"},
      {"L26", 11, 0, 5, 0x12, 0, "0", "10000000000000"},
      {"EIN", 9, 0, 3, 4, 0, "", ""},  // required
      {"PTIN", 21, 3, 3, 0, 0, "", ""},  // a second-part field keeps its sub-kind
      {"PREPNAME", 7, 0, 2, 0, 35, "", ""},
  };
  StatusCode st = kStatusOk;
  ValueFormat format(&st, 16, 0);  // a percentage format first: every field resets it
  ASSERT_EQ(st, kStatusOk);
  ASSERT_EQ(format.SetLimits("5", "6"), kStatusOk);
  format.SetMaxLength(3);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.field);
    uint16_t f = Field(c.field);
    ASSERT_NE(f, 0);
    int16_t formatClass = -1;
    ASSERT_EQ(format.InitForField(formatClass, form_, f, 1), kStatusOk);
    EXPECT_EQ(format.GetTypeCode(), c.code);
    EXPECT_EQ(format.GetKind(), c.kind);
    EXPECT_EQ(formatClass, c.formatClass);
    EXPECT_EQ(format.RuleFlags(), c.flags);
    EXPECT_EQ(format.MaxLength(), c.maxLength);
    EXPECT_EQ(format.HasMaxLength(), c.maxLength != 0);
    EXPECT_EQ(format.ChoiceListId(), 0);
    TextString lower, upper;
    ASSERT_EQ(format.GetLowerLimit().ToText(lower, kCanonicalText, 0), kStatusOk);
    ASSERT_EQ(format.GetUpperLimit().ToText(upper, kCanonicalText, 0), kStatusOk);
    EXPECT_EQ(Text(lower), c.lower);
    EXPECT_EQ(Text(upper), c.upper);
  }
  int16_t formatClass = -1;
  EXPECT_EQ(format.InitForField(formatClass, form_, 999, 1), kStatusResNoField);
  EXPECT_EQ(formatClass, -1);
  EXPECT_EQ(format.InitForField(formatClass, nullptr, 1, 1), kStatusResNoField);
}

TEST_F(Form1120RulesTest, FieldLimitsGiveTheirWarnings) {
  StatusCode st = kStatusOk;
  ValueFormat format(&st);
  int16_t formatClass = 0;
  ASSERT_EQ(format.InitForField(formatClass, form_, Field("L1A"), 1), kStatusOk);
  struct Case {
    const char* text;
    uint16_t warning;
  } cases[] = {{"1,234", kWarnNone}, {"0", kWarnNone}, {"-1", kWarnBelowMin}, {"(5)", kWarnBelowMin},
               {"9,999,999,999,999", kWarnNone}, {"10,000,000,000,000", kWarnAboveMax}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    TextString text(&st, c.text);
    ValueRecord* v = nullptr;
    uint16_t warning = 99;
    ASSERT_EQ(format.ParseValue(text, ValueContext{2024}, &v, warning), kStatusOk);
    EXPECT_EQ(warning, c.warning);
    delete v;
  }
}

TEST_F(Form1120RulesTest, LibraryChoiceLists) {
  ChoiceSource list;
  ASSERT_EQ(list.Open(form_, library_, 1), kStatusOk) << "the form has no lists: the library's";
  ASSERT_EQ(list.Count(), 3);
  TextString value, display;
  ASSERT_EQ(list.Choice(1, &value, &display), kStatusOk);
  EXPECT_EQ(Text(value), "A");
  EXPECT_EQ(Text(display), "Accrual");
  ASSERT_EQ(list.Open(form_, library_, 2), kStatusOk);
  EXPECT_EQ(list.Count(), 56);
  ASSERT_EQ(list.Choice(0, &value, &display), kStatusOk);
  EXPECT_EQ(Text(value), "AL");
  EXPECT_EQ(Text(display), "Alabama");
  EXPECT_NE(list.FindValue("WY"), 0xFFFF);
  EXPECT_EQ(list.FindValue("XX"), 0xFFFF);
  list.Close();
  EXPECT_EQ(list.Open(form_, library_, 3), kStatusResNoText);
  EXPECT_EQ(list.Open(form_, nullptr, 1), kStatusResNoText);
}

}  // namespace

#include "kit/DialogTemplate.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

// Builds a template the way the resource compiler writes one.
class Builder {
 public:
  Builder& U16(uint16_t v) {
    bytes.push_back(uint8_t(v));
    bytes.push_back(uint8_t(v >> 8));
    return *this;
  }
  Builder& U32(uint32_t v) { return U16(uint16_t(v)).U16(uint16_t(v >> 16)); }
  Builder& Str(const std::string& s) {
    for (char c : s) U16(uint8_t(c));
    return U16(0);
  }
  Builder& Ord(uint16_t v) { return U16(0xFFFF).U16(v); }
  Builder& Align() {
    while (bytes.size() % 4) bytes.push_back(0);
    return *this;
  }
  std::vector<uint8_t> bytes;
};

struct ItemCase {
  uint32_t style;
  uint16_t x, y, cx, cy, id;
  bool classOrdinal;
  uint16_t atom;
  std::string className;
  bool textOrdinal;
  uint16_t ordinal;
  std::string text;
  uint16_t extra;
};

std::vector<uint8_t> Make(bool ex, uint32_t style, const std::string& caption,
                          const std::vector<ItemCase>& items) {
  Builder b;
  if (ex) {
    b.U16(1).U16(0xFFFF).U32(0).U32(0).U32(style);
  } else {
    b.U32(style).U32(0);
  }
  b.U16(uint16_t(items.size())).U16(3).U16(4).U16(300).U16(200);
  b.U16(0).U16(0).Str(caption);
  if (style & 0x40) {
    b.U16(8);
    if (ex) b.U16(400).U16(0);  // weight, italic and character set
    b.Str("MS Sans Serif");
  }
  for (const ItemCase& it : items) {
    b.Align();
    if (ex) {
      b.U32(7).U32(0).U32(it.style);
    } else {
      b.U32(it.style).U32(0);
    }
    b.U16(it.x).U16(it.y).U16(it.cx).U16(it.cy);
    if (ex) {
      b.U32(it.id);
    } else {
      b.U16(it.id);
    }
    if (it.classOrdinal) {
      b.Ord(it.atom);
    } else {
      b.Str(it.className);
    }
    if (it.textOrdinal) {
      b.Ord(it.ordinal);
    } else {
      b.Str(it.text);
    }
    b.U16(it.extra);
    for (uint16_t i = 0; i < it.extra; ++i) b.bytes.push_back(0xAB);
  }
  return b.bytes;
}

const std::vector<ItemCase> kItems = {
    {0x50010000, 20, 110, 100, 0, 10401, true, 0x80, "", false, 0, "&Interview", 0},
    {0x50000000, 1, 2, 3, 4, 5, false, 0, "Edit", false, 0, "odd", 0},            // folds to 0x81
    {0x50000003, 6, 7, 8, 9, 10, false, 0, "TdPicture", true, 300, "", 0},      // named class
    {0x50000000, 11, 12, 13, 14, 15, true, 0x82, "", false, 0, "", 6},           // extra data
    {0x5000000B, 240, 40, 111, 9017, 11320, true, 0x80, "", false, 0, "ab", 0},  // bitmap button
};

void ExpectItems(const DialogTemplate& tpl) {
  ASSERT_EQ(tpl.Count(), kItems.size());
  struct Want {
    uint16_t atom;
    const char* className;
    const char* text;
    uint16_t textOrdinal;
  } want[] = {
      {0x80, "", "&Interview", 0xFFFF}, {0x81, "", "odd", 0xFFFF}, {0, "TdPicture", "", 300},
      {0x82, "", "", 0xFFFF},          {0x80, "", "ab", 0xFFFF},
  };
  for (uint16_t i = 0; i < tpl.Count(); ++i) {
    SCOPED_TRACE("item " + std::to_string(i));
    const TemplateItem& item = tpl.At(i);
    EXPECT_EQ(item.style, kItems[i].style);
    EXPECT_EQ(item.x, kItems[i].x);
    EXPECT_EQ(item.y, kItems[i].y);
    EXPECT_EQ(item.cx, kItems[i].cx);
    EXPECT_EQ(item.cy, kItems[i].cy);
    EXPECT_EQ(item.id, kItems[i].id);
    EXPECT_EQ(item.atom, want[i].atom);
    EXPECT_STREQ(item.className.Text(), want[i].className);
    EXPECT_STREQ(item.text.Text(), want[i].text);
    EXPECT_EQ(item.textOrdinal, want[i].textOrdinal);
    EXPECT_EQ(item.extraSize, kItems[i].extra);
  }
}

TEST(DialogTemplate, ReadsPlainAndExtendedTemplates) {
  for (bool ex : {false, true}) {
    for (uint32_t style : {0x80C80040u, 0x80C80000u}) {
      SCOPED_TRACE(std::string(ex ? "extended" : "plain") + (style & 0x40 ? " with font" : ""));
      std::vector<uint8_t> bytes = Make(ex, style, "Odd caption", kItems);
      DialogTemplate tpl;
      ASSERT_EQ(tpl.Parse(bytes.data(), bytes.size()), kStatusOk);
      EXPECT_EQ(tpl.IsExtended(), ex);
      EXPECT_EQ(tpl.Style(), style);
      EXPECT_STREQ(tpl.Caption().Text(), "Odd caption");
      EXPECT_STREQ(tpl.FontName().Text(), style & 0x40 ? "MS Sans Serif" : "");
      EXPECT_EQ(tpl.X(), 3);
      EXPECT_EQ(tpl.Width(), 300);
      EXPECT_EQ(tpl.Height(), 200);
      ExpectItems(tpl);
      EXPECT_TRUE(tpl.At(0).IsClass("button"));
      EXPECT_TRUE(tpl.At(1).IsClass("EDIT"));
      EXPECT_TRUE(tpl.At(2).IsClass("tdpicture"));
      EXPECT_FALSE(tpl.At(2).IsClass("Button"));
    }
  }
}

TEST(DialogTemplate, NoItemsAndOddLengthStrings) {
  std::vector<uint8_t> bytes = Make(true, 0x40, "A", {});
  DialogTemplate tpl;
  ASSERT_EQ(tpl.Parse(bytes.data(), bytes.size()), kStatusOk);
  EXPECT_EQ(tpl.Count(), 0);
  EXPECT_STREQ(tpl.Caption().Text(), "A");
}

// Every proper prefix of a template is malformed, and leaves no items.
TEST(DialogTemplate, EveryTruncationIsMalformed) {
  for (bool ex : {false, true}) {
    std::vector<uint8_t> bytes = Make(ex, 0x40, "Caption", kItems);
    // The last item carries no padding, so the whole template ends with its
    // extra-data count; every shorter length cuts a field.
    for (size_t n = 0; n < bytes.size(); ++n) {
      DialogTemplate tpl;
      StatusCode status = tpl.Parse(bytes.data(), n);
      ASSERT_EQ(status, kStatusTemplateBad) << (ex ? "extended" : "plain") << " cut at " << n;
      ASSERT_EQ(tpl.Count(), 0) << "cut at " << n;
    }
  }
}

TEST(DialogTemplate, MalformedInputs) {
  struct Case {
    const char* name;
    std::vector<uint8_t> bytes;
  };
  std::vector<uint8_t> tooMany = Make(false, 0, "", {});
  tooMany[8] = 0x01;  // 2049 items announced
  tooMany[9] = 0x08;
  std::vector<uint8_t> unterminated = Make(false, 0, "abc", {});
  unterminated.resize(unterminated.size() - 2);
  std::vector<uint8_t> moreThanThere = Make(true, 0, "", kItems);
  moreThanThere[16] = 9;  // nine items, five present
  const Case cases[] = {
      {"empty", {}},
      {"header only", std::vector<uint8_t>(17, 0)},
      {"too many items", tooMany},
      {"caption without its end", unterminated},
      {"fewer items than announced", moreThanThere},
  };
  for (const Case& c : cases) {
    DialogTemplate tpl;
    EXPECT_EQ(tpl.Parse(c.bytes.data(), c.bytes.size()), kStatusTemplateBad) << c.name;
  }
  DialogTemplate tpl;
  EXPECT_EQ(tpl.Parse(nullptr, 0), kStatusTemplateBad);
}

std::vector<uint8_t> ReadCorpus(const char* name) {
  std::string path = std::string(TD_TEST_DATA) + "/../../fuzz/corpus/dialog_template/" + name;
  std::vector<uint8_t> bytes;
  FILE* f = std::fopen(path.c_str(), "rb");
  if (f == nullptr) return bytes;
  int c;
  while ((c = std::fgetc(f)) != EOF) bytes.push_back(uint8_t(c));
  std::fclose(f);
  return bytes;
}

// The resource compiler's output (the fuzz corpus) reads as its source says.
TEST(DialogTemplate, ReadsCompiledTemplates) {
  std::vector<uint8_t> plain = ReadCorpus("dialog_101");
  ASSERT_FALSE(plain.empty());
  DialogTemplate tpl;
  ASSERT_EQ(tpl.Parse(plain.data(), plain.size()), kStatusOk);
  EXPECT_FALSE(tpl.IsExtended());
  EXPECT_STREQ(tpl.Caption().Text(), "Plain template");
  ASSERT_EQ(tpl.Count(), 10);
  const uint16_t atoms[] = {0x82, 0x81, 0x80, 0x80, 0x80, 0x80, 0x80, 0x83, 0x85, 0x84};
  for (uint16_t i = 0; i < 10; ++i) EXPECT_EQ(tpl.At(i).atom, atoms[i]) << "item " << i;
  EXPECT_EQ(tpl.At(0).id, 0xFFFF);
  EXPECT_STREQ(tpl.At(2).text.Text(), "&Open");
  EXPECT_EQ(tpl.At(3).style & 0xF, 1u);  // BS_DEFPUSHBUTTON

  std::vector<uint8_t> ex = ReadCorpus("dialog_102");
  ASSERT_EQ(tpl.Parse(ex.data(), ex.size()), kStatusOk);
  EXPECT_TRUE(tpl.IsExtended());
  ASSERT_EQ(tpl.Count(), 5);
  EXPECT_EQ(tpl.At(1).cx, 111);    // a bitmap button's bitmap id
  EXPECT_EQ(tpl.At(1).cy, 9017);   // and its tip string id
  EXPECT_EQ(tpl.At(1).style & 0xF, 0xBu);
  // The resource compiler writes named classes in capitals.
  EXPECT_EQ(tpl.At(3).atom, 0);
  EXPECT_TRUE(tpl.At(3).IsClass("TestNamedClass"));
  EXPECT_TRUE(tpl.At(4).IsClass("msctls_progress32"));

  std::vector<uint8_t> icon = ReadCorpus("dialog_104");
  ASSERT_EQ(tpl.Parse(icon.data(), icon.size()), kStatusOk);
  EXPECT_STREQ(tpl.FontName().Text(), "");
  ASSERT_EQ(tpl.Count(), 2);
  EXPECT_EQ(tpl.At(1).textOrdinal, 300);
}

}  // namespace

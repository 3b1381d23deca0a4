// The sample source: its lines, and the faults of a sample named by file and
// line, as it is read and as its values are entered into a return.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "document/DocumentFile.h"
#include "document/DocumentSet.h"
#include "document/FormDocument.h"
#include "document/FormInstance.h"
#include "document/ResourceForms.h"
#include "document/ValueStore.h"
#include "foundation/FilePath.h"
#include "tools/samples/SampleSource.h"

namespace {

// Checks how sample texts are parsed, entered into a return and written, mostly through the exact
// place and wording of the refusals. The texts stand in the tests, so a line added to one moves
// the line numbers expected below it. The parsing tests need no library. The SampleFill tests load
// the F1120 library and start from an empty return, and their Fill puts a library line in front of
// the text, which makes the text's first line number 2.
TEST(SampleSource, ReadsValuesCopiesRowsAndInstances) {
  SampleSource s;
  std::string error;
  ASSERT_TRUE(ParseSample("x.sample",
                          "# a sample: F1120.L1A = 5 in a comment is no value\n"
                          "library f1120\n"
                          "   # an indented comment = no value either\n"
                          "F1120.NAME = \"NORTH \\\"WIND\\\" # INC\"   # the name\n"
                          "F4562#2.L1 = 2500000\n"
                          "OTHDED#1 on F1120.L26\n"
                          "OTHDED.OTHDESC[3] = Office supplies # bare text ends at a comment\n"
                          "SCHJ#1 under F1120\n",
                          &s, &error))
      << error;
  // The library is written in lower case in the text and comes back in upper case.
  EXPECT_EQ("F1120", s.library);
  // The two comment lines also contain an equals sign; only the three real value lines may count.
  ASSERT_EQ(3u, s.values.size());
  // Inside quotes a backslash keeps the quote mark and # is plain text. The # after the closing
  // quote starts a comment.
  EXPECT_EQ("NORTH \"WIND\" # INC", s.values[0].text);
  EXPECT_EQ(4u, s.values[0].line);
  EXPECT_EQ("F4562", s.values[1].form);
  EXPECT_EQ(2, s.values[1].copy);
  EXPECT_EQ("L1", s.values[1].field);
  // Row 0 stands for no row given, so a row in brackets counts from 1.
  EXPECT_EQ(0, s.values[1].row);
  EXPECT_EQ(3, s.values[2].row);
  // Text without quotes ends before the comment, and the blanks in front of the # are dropped.
  EXPECT_EQ("Office supplies", s.values[2].text);
  ASSERT_EQ(2u, s.instances.size());
  // The parent's field is what tells the two kinds of instance apart: "on F1120.L26" fills it,
  // while "under F1120" leaves it empty.
  EXPECT_EQ("L26", s.instances[0].parentField);
  EXPECT_EQ("F1120", s.instances[1].parentForm);
  EXPECT_TRUE(s.instances[1].parentField.empty());
}

TEST(SampleSource, RefusesBadLinesWithTheirLine) {
  struct Case { const char* name; const char* text; const char* want; };
  const Case cases[] = {
      {"no library line first", "F1120.L1A = 5\n", "x.sample:1: a sample begins with: library NAME"},
      {"no library at all", "# nothing\n", "x.sample: no library line"},
      {"field without its form", "library F1120\nL1A = 5\n", "x.sample:2: expected [imported] FORM[#COPY].FIELD[[ROW]] = VALUE"},
      {"a word before the field other than imported", "library F1120\nentered F1120.L1A = 5\n", "x.sample:2: expected [imported]"},
      {"imported twice", "library F1120\nimported imported F1120.L1A = 5\n", "x.sample:2: expected [imported]"},
      {"copy zero", "library F1120\nF4562#0.L1 = 5\n", "x.sample:2: expected [imported] FORM"},
      {"row not closed", "library F1120\nOTHDED.OTHAMT[2 = 5\n", "x.sample:2: expected [imported] FORM"},
      {"no value", "library F1120\nF1120.L1A =   # nothing\n", "x.sample:2: a value follows '='"},
      {"text not closed", "library F1120\nF1120.NAME = \"NORTH\n", "x.sample:2: a value follows '='"},
      {"unknown instance line", "library F1120\nOTHDED beside F1120\n", "x.sample:2: expected FORM[#COPY] under"},
      {"an instance declared twice", "library F1120\nOTHDED on F1120.L26\nOTHDED#1 on F1120.L26\n",
       "x.sample:3: OTHDED#1 is declared twice"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SampleSource s;
    std::string error;
    EXPECT_FALSE(ParseSample("x.sample", c.text, &s, &error));
    EXPECT_NE(std::string::npos, error.find(c.want)) << error;
  }
}

// Entering a sample into a return of the compiled 1120 library.
class SampleFill : public ::testing::Test {
protected:
  // The library has to be loaded before NewReturn, which builds the document set on its forms.
  void SetUp() override {
    const std::string scratch = std::string(TD_TEST_OUT) + "/fill";
    mkdir(scratch.c_str(), 0755);
    std::string error;
    ASSERT_TRUE(library_.Load(TD_FORMS_HOST, scratch, "F1120", &error)) << error;
    work_ = scratch + "/WORK.DAT";
    NewReturn();
  }
  // Gives the test an empty return. The old set is let go before its work file is removed, and the
  // file is removed before a new set is made on the same path, so nothing of the earlier return is
  // met again. Pointers taken from the earlier return must not be used after this call.
  void NewReturn() {
    set_.reset();
    std::remove(work_.c_str());
    StatusCode st = 0;
    set_.reset(new DocumentSet(&st, library_.Forms(), new FilePath(&st, SampleProgramPath(work_).c_str())));
    ASSERT_EQ(0, st);
    file_ = new DocumentFile(&st, set_.get());
    doc_ = new FormDocument(&st, file_, "F1120");
    ASSERT_EQ(0, st);
  }
  // False means either the parser or the fill refused the text, with the message in error. The
  // parsed sample is gone on return, so a test that also needs it for CheckSampleReturn parses it
  // itself.
  bool Fill(const std::string& text, std::string* error) {
    SampleSource s;
    if (!ParseSample("x.sample", "library F1120\n" + text, &s, error)) return false;
    return FillSampleReturn(s, doc_, error);
  }

  // Declared before set_ and so destroyed after it, because the set is built on this library's
  // forms.
  SampleLibrary library_;
  std::string work_;
  std::unique_ptr<DocumentSet> set_;
  DocumentFile* file_ = nullptr;
  FormDocument* doc_ = nullptr;
};

TEST_F(SampleFill, MakesCopiesInOrderAndStatementsOnTheirLine) {
  std::string error;
  ASSERT_TRUE(Fill("F4562#3.ACTIVITY = \"Warehouse\"\n"
                   "OTHDED#2 on F1120.L26\n"
                   "OTHDED#2.OTHAMT[2] = 700\n"
                   "F1120.L1A = 1000000\n",
                   &error))
      << error;
  EXPECT_EQ(3u, SampleInstancesOf(doc_, "F4562").size()) << "copies 1 and 2 made before copy 3";
  const std::vector<FormInstance*> statements = SampleInstancesOf(doc_, "OTHDED");
  // Only OTHDED#2 is declared, so copy 1 was made to fill the gap and the declared statement
  // stands at index 1.
  ASSERT_EQ(2u, statements.size());
  FormInstance* main = SampleInstancesOf(doc_, "F1120").at(0);
  EXPECT_EQ(main, statements[1]->GetParent());
  EXPECT_EQ(main->GetDefinition()->FindField(NameKey("L26")), statements[1]->GetParentField());
  EngineValue v;
  // A table row is read by its number counted from 1, so OTHAMT[2] is read with 2; a field of one
  // row is read with 0.
  statements[1]->ReadValue(statements[1]->GetDefinition()->FindField(NameKey("OTHAMT")), 2, v);
  EXPECT_EQ(700, v.units);
  EXPECT_EQ(main, SampleInstancesOf(doc_, "F4562")[2]->GetParent()) << "other forms hang under the main form";
}

TEST_F(SampleFill, AnImportedLineIsStoredAsABookkeepingImport) {
  std::string error;
  SampleSource s;
  ASSERT_TRUE(ParseSample("x.sample", "library F1120\nimported F1120.L1A = 860000\nF1120.L1B = 5000\nimported F1120.A1A = X\n",
                          &s, &error))
      << error;
  ASSERT_EQ(3u, s.values.size());
  EXPECT_TRUE(s.values[0].imported);
  EXPECT_EQ("L1A", s.values[0].field);
  EXPECT_FALSE(s.values[1].imported);
  ASSERT_TRUE(FillSampleReturn(s, doc_, &error)) << error;
  FormInstance* main = SampleInstancesOf(doc_, "F1120").at(0);
  // An import and a typed value exclude each other here: the import has the link mark and no
  // entered state, the typed value has the entered state and no link.
  struct Case { const char* field; uint16_t link; uint16_t entered; } cases[] = {
      {"L1A", kLinkImported, 0}, {"L1B", 0, kStateEntered}, {"A1A", kLinkImported, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.field);
    const FieldObject* o = main->Values().Find(main->GetDefinition()->FindField(NameKey(c.field)), 0);
    ASSERT_NE(nullptr, o);
    EXPECT_EQ(c.link, o->link);
    EXPECT_EQ(c.entered, o->state & kStateEntered);
  }
  EXPECT_TRUE(CheckSampleReturn(s, doc_, &error)) << error;
  // The check tells an import from a typed value.
  s.values[1].imported = true;
  s.values[2].imported = false;
  EXPECT_FALSE(CheckSampleReturn(s, doc_, &error));
  EXPECT_NE(std::string::npos, error.find("x.sample:3: F1120.L1B is not marked imported")) << error;
  EXPECT_NE(std::string::npos, error.find("x.sample:4: F1120.A1A is marked imported")) << error;
}

TEST_F(SampleFill, RefusesWhatTheReturnCannotHold) {
  struct Case { const char* name; const char* text; const char* want; };
  const Case cases[] = {
      {"unknown form", "NOSUCH.L1 = 5\n", "x.sample:2: library F1120 has no form NOSUCH"},
      {"unknown field", "F1120.L99 = 5\n", "x.sample:2: form F1120 has no field L99"},
      {"a calculated line", "F1120.L30 = 5\n", "x.sample:2: F1120.L30 is calculated"},
      {"a table line without its row", "OTHDED.OTHAMT = 5\n", "x.sample:2: OTHDED.OTHAMT is a table line"},
      {"a row past the table", "OTHDED.OTHAMT[11] = 5\n", "x.sample:2: OTHDED.OTHAMT has rows 1 to 10"},
      {"a row on a line of one row", "F1120.L1A[2] = 5\n", "x.sample:2: F1120.L1A has one row"},
      {"a value the type cannot read", "F1120.DATEINC = someday\n", "x.sample:2: \"someday\" is not a value"},
      {"a second copy of a one-copy form", "SCHJ#2.L3 = 5\n", "x.sample:2: cannot add copy 2 of form SCHJ"},
      {"a statement on an unknown line", "OTHDED on F1120.L77\nOTHDED.OTHAMT[1] = 5\n",
       "x.sample:2: form F1120 has no field L77"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A refused fill can leave instances behind: SCHJ#2 fails only after copy 1 was made. Each
    // case therefore starts with a new return.
    NewReturn();
    std::string error;
    EXPECT_FALSE(Fill(c.text, &error));
    EXPECT_NE(std::string::npos, error.find(c.want)) << error;
  }
}

// A file of several returns is refused whole, leaving no output, for a
// second return of one library and for a library the root does not hold.
TEST_F(SampleFill, AFileOfSeveralReturnsIsRefusedWhole) {
  struct Case { const char* name; const char* second; const char* want; };
  const Case cases[] = {
      {"two returns of one library", "library F1120\nF1120.L1A = 5\n", "already holds a return of library F1120"},
      {"a library not loaded", "library F1065\n", "cannot make a return of library F1065"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<SampleSource> samples(2);
    std::string error;
    // The first sample is a good one, so the refusal comes from the second and the test shows that
    // the first is not written alone.
    ASSERT_TRUE(ParseSample("a.sample", "library F1120\nF1120.L1A = 1000\n", &samples[0], &error)) << error;
    ASSERT_TRUE(ParseSample("b.sample", c.second, &samples[1], &error)) << error;
    // WriteSampleFile is given the same work path, so the fixture's own set on it is let go first.
    set_.reset();
    const std::string output = std::string(TD_TEST_OUT) + "/fill/SEVERAL.DAT";
    // An output left by an earlier run would make the last check fail, so it is removed before the
    // call.
    std::remove(output.c_str());
    EXPECT_FALSE(WriteSampleFile(samples, library_.Forms(), work_, output, &error));
    EXPECT_NE(std::string::npos, error.find(c.want)) << error;
    // Opening for reading fails when the file does not exist, which is how its absence is tested.
    EXPECT_EQ(nullptr, std::fopen(output.c_str(), "rb")) << "no output";
  }
}

}  // namespace

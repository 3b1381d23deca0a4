// The .calc compiler: generated code, every diagnostic, the verifier and the
// checked reader of stored programs.
#include <gtest/gtest.h>

#include "engine/calc/CalcCompiler.h"

namespace {
const char* const kDirectory =
    "form F\n  A 10\n  B 10\n  C 10\n  D 10\n  NAME 7\n  OPT 3\n  PCT 16\n  E 12\n"
    "form G\n  X 10\n  Y 10\n  ROW 10 5\n"
    "form S\n  AMT 10\n  LINE 10 12\n"
    "form T\n  QTY 10 4\n  PRICE 12 4\n  EXT 12 4\n  SHORT 10 2\n  TOTAL 12\n"
    "form B\n  KIND 1\n  K1 3\n  K2 3\n  AMT 10\n  LONE 3\n";

CalcDirectory Directory() {
  CalcDirectory d;
  std::vector<CalcDiagnostic> diags;
  EXPECT_EQ(0, ParseCalcDirectory(kDirectory, d, diags));
  return d;
}

std::string Diagnostics(const std::vector<CalcDiagnostic>& d) {
  std::string s;
  for (const auto& x : d) s += x.text + "\n";
  return s;
}

TEST(CalcCompiler, GeneratesCode) {
  struct Case { const char* name; const char* source; const char* form; const char* target; const char* code; };
  const Case cases[] = {
      {"difference", "form F\n calc C = A - B\n", "F", "C", "LOAD self 1; LOAD self 2; SUB; END"},
      {"range expands in directory order, skipping text and option fields", "form F\n calc D = sum(A .. E)\n", "F", "D",
       "LOAD self 1; LOAD self 2; LOAD self 3; LOAD self 7; LOAD self 8; SUM 5; END"},
      {"percent constant and round", "form F\n calc C = round(A * 21%)\n", "F", "C", "LOAD self 1; CONST 21/2; MUL; ROUND; END"},
      {"copy 0 of another form", "form G\n calc X = F.A\n", "G", "X", "LOAD first form 0 1; END"},
      {"all copies and count", "form G\n calc X = all F.A + count(all F)\n", "G", "X",
       "LOAD all form 0 1; COUNT all form 0 0; ADD; END"},
      {"statement total", "statement S\nform F\n calc C = statement(C).AMT\n", "F", "C", "LOAD statement form 2 on 3 1; END"},
      {"previous copy", "form G\n calc Y = prev.Y + X\n", "G", "Y", "LOAD prev 2; LOAD self 1; ADD; END"},
      {"rows of its own table line", "form G\n calc X = ROW[*] + ROW\n", "G", "X", "LOAD self 3[*5]; LOAD self 3[row]; ADD; END"},
      {"a fixed row, counted from 1", "form G\n calc X = ROW[2] + ROW[5]\n", "G", "X", "LOAD self 3[2]; LOAD self 3[5]; ADD; END"},
      {"a fixed row of another form's copy 0", "form F\n calc A = G.ROW[3]\n", "F", "A", "LOAD first form 1 3[3]; END"},
      {"row 1 of a line of one row reads its value", "form G\n calc X = Y[1]\n", "G", "X", "LOAD self 2; END"},
      {"a table line's rule works out each row of its inputs", "form T\n calc EXT = QTY * PRICE + TOTAL\n", "T", "EXT",
       "LOAD self 1[row]; LOAD self 2[row]; MUL; LOAD self 5; ADD; END"},
      {"a table line's rule may read fixed rows beside its own", "form T\n calc EXT = PRICE - PRICE[1]\n", "T", "EXT",
       "LOAD self 2[row]; LOAD self 2; SUB; END"},
      {"rows of every statement on a line", "statement S\nform F\n calc C = sum(statement(C).LINE[*])\n", "F", "C",
       "LOAD statement form 2 on 3 2[*12]; SUM 1; END"},
      {"rows of another form's copies", "form F\n calc A = all G.ROW[*]\n", "F", "A", "LOAD all form 1 3[*5]; END"},
      {"main and parent", "main F\nform G under F\n calc X = main.A + parent.B\n", "G", "X",
       "LOAD main form 0 1; LOAD parent form 0 2; ADD; END"},
      {"if jumps forward", "form F\n calc C = if(A > B, A, B)\n", "F", "C",
       "LOAD self 1; LOAD self 2; GT; JZ +6; LOAD self 1; JMP +3; LOAD self 2; END"},
      {"allocate over copies", "form F\n calc C = allocate(G.X, PCT)\n", "F", "C", "LOAD first form 1 1; ALLOC all form 0 7; END"},
      {"allocate, the remainder on the last copy", "form F\n calc C = allocate(G.X, PCT, last)\n", "F", "C",
       "LOAD first form 1 1; ALLOCLAST all form 0 7; END"},
      {"a check box of its own is a condition", "form B\n calc LONE = AMT > 1000\n", "B", "LONE",
       "LOAD self 4; CONST 1000/0; GT; END"},
      {"boolean check", "form F\n check K1 error on A when not isset(A) or A < 0 and first() \"t\"\n", "F", "A",
       "LOAD self 1; ISSET; NOT; LOAD self 1; CONST 0/0; LT; FIRST; AND; OR; END"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CalcLibrary lib;
    std::vector<CalcDiagnostic> diags;
    ASSERT_EQ(0, CompileCalc(Directory(), c.source, lib, diags)) << Diagnostics(diags);
    const CalcFormProgram& p = lib.forms[lib.FindForm(c.form)];
    ASSERT_EQ(1u, p.rules.size());
    EXPECT_EQ(c.code, DisassembleCalcRule(p, p.rules[0]));
  }
}

TEST(CalcCompiler, RefusesWithDiagnostics) {
  struct Case { const char* name; const char* source; const char* diagnostic; };
  const Case cases[] = {
      {"unknown field with its line", "form F\n calc C = A\n calc D = A + Q\n", "line 3: unknown field Q on form F"},
      {"unknown form", "form F\n calc C = H.X\n", "line 2: unknown form H"},
      {"unknown target", "form F\n calc Z = A\n", "line 2: unknown field Z on form F"},
      {"cycle with its path", "form F\n calc B = C + 1\n calc C = D\n calc D = B\n", "cycle: F.B -> F.C -> F.D -> F.B"},
      {"cycle across forms", "form F\n calc A = G.X\nform G\n calc X = all F.A\n", "cycle: F.A -> G.X -> F.A"},
      {"two rules on one target", "form F\n calc C = A\n\n default C = B\n", "line 4: two rules on F.C (the first at line 2)"},
      {"rule on an option of a group", "form B\n calc K2 = AMT > 0\n", "line 2: B.K2 is an option of group KIND; a rule cannot set it"},
      {"a check box read as a number", "form B\n calc LONE = 1\n calc AMT = LONE\n", "line 3: B.LONE is not a number field"},
      {"rule on a text field", "form F\n calc NAME = A\n", "line 2: F.NAME is not a number field"},
      {"text field in an expression", "form F\n calc C = NAME + 1\n", "line 2: F.NAME is not a number field"},
      {"parent without under", "form F\n calc C = parent.A\n", "line 2: parent. needs `under PARENT` on form F"},
      {"statement without the statement form", "form F\n calc C = statement(C).AMT\n", "statement() needs the library's `statement FORM`"},
      {"check without text", "form F\n check K error on A when A < 0\n", "line 2: check K needs its message text"},
      {"unknown function", "form F\n calc C = avg(A)\n", "line 2: unknown function avg()"},
      {"allocate's third word", "form F\n calc C = allocate(A, PCT, first)\n", "line 2: allocate()'s third word can only be `last`"},
      {"unknown severity", "form F\n check K fatal on A when A < 0 \"t\"\n", "expected error, warning or info, found 'fatal'"},
      {"rule outside a form", "calc C = A\n", "line 1: rule outside a form"},
      {"text not closed", "form F\n check K error on A when A < 0 \"oops\n", "line 2: text not closed"},
      {"too many decimals", "form F\n calc C = A * 0.1234567\n", "out of range"},
      {"backward range", "form F\n calc D = sum(C .. A)\n", "range C .. A runs backwards"},
      {"stray token", "form F\n calc C = A B\n", "line 2: unexpected 'B'"},
      {"rows of a line outside a table", "form G\n calc X = Y[*]\n", "line 2: G.Y is not a table line; [*] sums a table's rows"},
      {"rows not closed", "form G\n calc X = ROW[* + 1\n", "line 2: expected ']'"},
      {"row 0", "form G\n calc X = ROW[0]\n", "line 2: row 0 of G.ROW does not exist; it has rows 1 to 5"},
      {"row past the table's end", "form G\n calc X = ROW[6]\n", "line 2: row 6 of G.ROW does not exist; it has rows 1 to 5"},
      {"row 2 of a line of one row", "form G\n calc X = Y[2]\n", "line 2: row 2 of G.Y does not exist; it has one row"},
      {"a fractional row", "form G\n calc X = ROW[1.5]\n", "line 2: row 1.5 of G.ROW does not exist"},
      {"row not closed", "form G\n calc X = ROW[2 + 1\n", "line 2: expected ']'"},
      {"entry of an unknown form", "entry \"Income\" level 1 form H\n", "line 1: unknown form H"},
      {"entry level out of range", "entry \"Income\" level 9 form F\n", "line 1: entry level 9 is not 1 to 5"},
      {"entry of an unknown line", "entry \"Income\" level 1 form F field Q\n", "line 1: unknown field Q on form F"},
      {"report of an unknown kind", "report \"Errors\" fatal\n", "line 1: expected errors, warnings"},
      {"eleven reports", "report \"1\" errors\nreport \"2\" errors\nreport \"3\" errors\nreport \"4\" errors\n"
                         "report \"5\" errors\nreport \"6\" errors\nreport \"7\" errors\nreport \"8\" errors\n"
                         "report \"9\" errors\nreport \"10\" errors\nreport \"11\" errors\n",
       "line 11: more than 10 report entries"},
      {"transfer into an unknown field", "transfer from F1120 {\n F.A = F.A\n F.Q = F.A\n}\n", "line 3: unknown field Q on form F"},
      {"transfer filling a field twice", "transfer from F1120 {\n F.A = F.A\n F.A = F.B\n}\n", "line 3: transfer from F1120 fills F.A twice"},
      {"transfer not closed", "transfer from F1120 {\n F.A = F.A\n", "transfer from F1120 is not closed with }"},
      {"unqualified field outside a form", "detail A -> G\n", "line 1: field A outside a form needs its form: FORM.A"},
      {"detail to a statement without the statement form", "form F\n detail C -> statement\n",
       "line 2: detail -> statement needs the library's `statement FORM`"},
      {"detail to an unknown form", "form F\n detail C -> H\n", "line 2: unknown form H"},
      {"two details on one line", "form F\n detail C -> G\n detail C -> S\n", "line 3: two details on F.C"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CalcLibrary lib;
    std::vector<CalcDiagnostic> diags;
    EXPECT_EQ(kStatusCalcSourceRefused, CompileCalc(Directory(), c.source, lib, diags));
    EXPECT_NE(std::string::npos, Diagnostics(diags).find(c.diagnostic)) << Diagnostics(diags);
    EXPECT_TRUE(lib.forms.empty());
  }
}

TEST(CalcCompiler, ACalculatedCheckBoxTakesUnitsAtScaleZero) {
  CalcLibrary lib;
  std::vector<CalcDiagnostic> diags;
  ASSERT_EQ(0, CompileCalc(Directory(), "form B\n calc LONE = AMT > 1000\n", lib, diags)) << Diagnostics(diags);
  const CalcFormProgram& p = lib.forms[lib.FindForm("B")];
  EXPECT_EQ(0, p.ScaleOf(5)) << "the rule's check box";
  EXPECT_EQ(kCalcNotNumber, p.ScaleOf(2)) << "an option without a rule";
  EXPECT_EQ(0, VerifyCalcLibrary(lib, nullptr));
}

TEST(CalcCompiler, CompilesLibraryDeclarations) {
  CalcLibrary lib;
  std::vector<CalcDiagnostic> diags;
  ASSERT_EQ(0, CompileCalc(Directory(),
                           "statement S\n"
                           "entry \"Income/Other\" level 2 form G\n"
                           "entry \"Income/Receipts\" level 1 form F field B\n"
                           "report \"Errors\" errors\nreport \"Overridden amounts\" overrides\n"
                           "report \"Missing information\" missing\nreport \"Return summary\" form\n"
                           "transfer from 1120 {\n  G.X = F1120.L30\n  F.NAME = F1120.NAME\n}\n"
                           "form F\n calc C = A\n detail C -> statement\n detail D -> G\n"
                           "form G\n detail F.A -> G\n",
                           lib, diags))
      << Diagnostics(diags);
  const uint16_t F = 0, G = 1, S = 2;
  ASSERT_EQ(2u, lib.entries.size());
  EXPECT_EQ("Income/Other", lib.entries[0].text);
  EXPECT_EQ(2, lib.entries[0].level);
  EXPECT_EQ(G, lib.entries[0].form);
  EXPECT_EQ(0, lib.entries[0].field) << "an entry without a line opens the form";
  EXPECT_EQ(F, lib.entries[1].form);
  EXPECT_EQ(2, lib.entries[1].field);
  struct Want { const char* title; uint8_t flag, severity; };
  const Want reports[] = {{"Errors", 0, kReportErrors}, {"Overridden amounts", 0, kReportOverrides},
                          {"Missing information", 0, kReportMissing}, {"Return summary", 1, kReportAll}};
  ASSERT_EQ(4u, lib.reports.size());
  for (size_t i = 0; i < 4; ++i) {
    SCOPED_TRACE(reports[i].title);
    EXPECT_EQ(reports[i].title, lib.reports[i].title);
    EXPECT_EQ(reports[i].flag, lib.reports[i].flag);
    EXPECT_EQ(reports[i].severity, lib.reports[i].severity);
  }
  ASSERT_EQ(1u, lib.transfers.size());
  EXPECT_EQ("1120", lib.transfers[0].sourceLibrary);
  ASSERT_EQ(2u, lib.transfers[0].rows.size());
  EXPECT_EQ(G, lib.transfers[0].rows[0].targetForm);
  EXPECT_EQ(1, lib.transfers[0].rows[0].targetField);
  EXPECT_EQ("F1120", lib.transfers[0].rows[0].sourceForm);
  EXPECT_EQ("L30", lib.transfers[0].rows[0].sourceField);
  EXPECT_EQ(5, lib.transfers[0].rows[1].targetField) << "a text field may be transferred";
  ASSERT_EQ(3u, lib.details.size());
  EXPECT_EQ(F, lib.details[0].form);
  EXPECT_EQ(3, lib.details[0].field);
  EXPECT_EQ(0, lib.details[0].kind);
  EXPECT_EQ(S, lib.details[0].targetForm);
  EXPECT_EQ(1, lib.details[1].kind);
  EXPECT_EQ(G, lib.details[1].targetForm);
  EXPECT_EQ(1, lib.details[2].field) << "a qualified line inside another form";
  EXPECT_EQ(1u, lib.forms[F].rules.size());
}

TEST(CalcCompiler, PrevSelfEdgeIsNoCycle) {
  CalcLibrary lib;
  std::vector<CalcDiagnostic> diags;
  ASSERT_EQ(0, CompileCalc(Directory(), "form G\n calc Y = prev.Y + X\n calc X = prev.Y\n", lib, diags))
      << Diagnostics(diags);
}

TEST(CalcCompiler, RanksInputsBeforeTheirReaders) {
  CalcLibrary lib;
  std::vector<CalcDiagnostic> diags;
  ASSERT_EQ(0, CompileCalc(Directory(), "form G\n calc Y = F.D\nform F\n calc D = C * 2\n calc C = A + B\n", lib, diags));
  const CalcFormProgram& f = lib.forms[0];
  const CalcFormProgram& g = lib.forms[1];
  ASSERT_EQ(2u, f.rules.size());
  EXPECT_EQ(3, f.rules[0].target);  // C first: D reads it
  EXPECT_LT(f.rules[0].rank, f.rules[1].rank);
  EXPECT_LT(f.rules[1].rank, g.rules[0].rank);
}

TEST(CalcDirectoryText, ReportsBadLines) {
  CalcDirectory d;
  std::vector<CalcDiagnostic> diags;
  EXPECT_EQ(kStatusCalcSourceRefused,
            ParseCalcDirectory("form F\n A ten\n B 10 extra\n C 10 0\n D 10 2 more\n", d, diags));
  EXPECT_EQ("line 2: bad type code ten\nline 3: bad row count extra\nline 4: bad row count 0\n"
            "line 5: expected `form NAME` or `FIELD CODE [ROWS]`\n",
            Diagnostics(diags));
}

CalcLibrary Compiled() {
  CalcLibrary lib;
  std::vector<CalcDiagnostic> diags;
  EXPECT_EQ(0, CompileCalc(Directory(),
                           "main F\nstatement S\nentry \"Income\" level 1 form G field X\nreport \"Errors\" errors\n"
                           "report \"Summary\" form\ntransfer from F1120 {\n F.A = F1120.L1A\n F.NAME = F1120.NAME\n}\n"
                           "form F\n detail C -> statement\n calc C = if(A > B, A - B, statement(C).AMT)\n"
                           " check K error on A when A < 0 \"negative\"\nform G under F\n calc X = parent.A + prev.X\n"
                           "form T\n calc EXT = QTY * PRICE[2] + SHORT[*]\n",
                           lib, diags))
      << Diagnostics(diags);
  return lib;
}

TEST(CalcProgramImage, RoundTrips) {
  const CalcLibrary lib = Compiled();
  const std::vector<uint8_t> image = WriteCalcLibrary(lib);
  CalcLibrary back;
  std::string why;
  ASSERT_EQ(0, ReadCalcLibrary(image.data(), image.size(), back, &why)) << why;
  EXPECT_EQ(image, WriteCalcLibrary(back));
}

const uint16_t kDeclarationTypes[] = {kTypeCalcEntries, kTypeCalcTransfers, kTypeCalcReports};

TEST(CalcProgramImage, DeclarationsRoundTripBesideThePrograms) {
  const CalcLibrary lib = Compiled();
  const std::vector<uint8_t> image = WriteCalcLibrary(lib);
  CalcLibrary back;
  std::string why;
  ASSERT_EQ(0, ReadCalcLibrary(image.data(), image.size(), back, &why)) << why;
  EXPECT_EQ(1u, back.details.size()) << "details travel in the program image";
  EXPECT_TRUE(back.entries.empty());
  for (uint16_t type : kDeclarationTypes) {
    SCOPED_TRACE(type);
    const std::vector<uint8_t> d = WriteCalcDeclarations(type, lib);
    ASSERT_FALSE(d.empty());
    ASSERT_EQ(0, ReadCalcDeclarations(type, d.data(), d.size(), back, &why)) << why;
    EXPECT_EQ(d, WriteCalcDeclarations(type, back));
  }
  EXPECT_EQ(1u, back.entries.size());
  EXPECT_EQ(2u, back.reports.size());
  ASSERT_EQ(1u, back.transfers.size());
  EXPECT_EQ(2u, back.transfers[0].rows.size());
  EXPECT_TRUE(WriteCalcDeclarations(kTypeCalcEntries, CalcLibrary{}).empty()) << "nothing declared, nothing written";
}

TEST(CalcProgramImage, RefusesCutOrForeignDeclarations) {
  const CalcLibrary lib = Compiled();
  for (uint16_t type : kDeclarationTypes) {
    SCOPED_TRACE(type);
    const std::vector<uint8_t> d = WriteCalcDeclarations(type, lib);
    for (size_t n = 0; n < d.size(); ++n) {
      CalcLibrary back = lib;
      back.entries.clear(); back.transfers.clear(); back.reports.clear();
      EXPECT_EQ(kStatusCalcVerifier, ReadCalcDeclarations(type, d.data(), n, back)) << "length " << n;
      EXPECT_TRUE(back.entries.empty() && back.transfers.empty() && back.reports.empty());
    }
    // The same declarations against a library of one form point outside it.
    CalcLibrary small;
    small.forms.resize(1);
    small.forms[0].fieldScale.assign(1, 0);
    if (type != kTypeCalcReports) {
      EXPECT_EQ(kStatusCalcVerifier, ReadCalcDeclarations(type, d.data(), d.size(), small));
    }
  }
}

TEST(CalcProgramImage, RefusesEveryCutImage) {
  const std::vector<uint8_t> image = WriteCalcLibrary(Compiled());
  for (size_t n = 0; n < image.size(); ++n) {
    CalcLibrary back;
    EXPECT_EQ(kStatusCalcVerifier, ReadCalcLibrary(image.data(), n, back)) << "length " << n;
    EXPECT_TRUE(back.forms.empty());
  }
  std::vector<uint8_t> longer = image;
  longer.push_back(0);
  CalcLibrary back;
  std::string why;
  EXPECT_EQ(kStatusCalcVerifier, ReadCalcLibrary(longer.data(), longer.size(), back, &why));
  EXPECT_EQ("bytes after the image", why);
  std::vector<uint8_t> other = image;
  other[5] = 9;
  EXPECT_EQ(kStatusCalcProgramVersion, ReadCalcLibrary(other.data(), other.size(), back));
}

TEST(CalcVerifier, RefusesMalformedPrograms) {
  struct Case { const char* name; void (*spoil)(CalcLibrary&); const char* why; };
  const Case cases[] = {
      {"backward jump", [](CalcLibrary& l) { auto& c = l.forms[0].code; c[l.forms[0].rules[0].codeOffset + 3] = kOpJmp; c[l.forms[0].rules[0].codeOffset + 5] = 0; }, ""},
      {"jump past the end", [](CalcLibrary& l) { auto& c = l.forms[0].code; c[l.forms[0].rules[0].codeOffset + 8] = 0xFF; }, "jump past the rule's end"},
      {"jump into an instruction", [](CalcLibrary& l) { auto& c = l.forms[0].code; c[l.forms[0].rules[0].codeOffset + 19] = 1; }, "jump into the middle of an instruction"},
      {"unknown op", [](CalcLibrary& l) { l.forms[0].code[l.forms[0].rules[0].codeOffset] = 0xEE; }, "unknown op"},
      {"reference out of range", [](CalcLibrary& l) { l.forms[0].code[l.forms[0].rules[0].codeOffset + 2] = 99; }, "reference index out of range"},
      {"stack underflow", [](CalcLibrary& l) { l.forms[0].code[l.forms[0].rules[0].codeOffset] = kOpAdd; l.forms[0].code[l.forms[0].rules[0].codeOffset + 1] = kOpAdd; l.forms[0].code[l.forms[0].rules[0].codeOffset + 2] = kOpAdd; }, "stack underflow"},
      {"no end", [](CalcLibrary& l) { auto& r = l.forms[0].rules[0]; l.forms[0].code[r.codeOffset + r.codeLength - 1] = kOpNot; }, "rule has no end"},
      {"code outside the bytecode", [](CalcLibrary& l) { l.forms[0].rules[0].codeOffset = 0xF000; }, "code outside the bytecode"},
      {"target outside the directory", [](CalcLibrary& l) { l.forms[0].rules[0].target = 99; }, "target outside the field directory"},
      {"target not a number", [](CalcLibrary& l) { l.forms[0].rules[0].target = 5; }, "target is not a number field"},
      {"ranks out of order", [](CalcLibrary& l) { l.forms[0].rules[1].rank = 0; }, "rules out of rank order"},
      {"parent form out of range", [](CalcLibrary& l) { l.forms[1].parentForm = 40; }, "parent form out of range"},
      {"reference scale differs", [](CalcLibrary& l) { l.forms[0].refs[0].scale = 2; }, "reference scale differs"},
      {"text row out of range", [](CalcLibrary& l) { l.forms[0].rules[0].textRow = 50; }, "text row out of range"},
      {"entry of a form out of range", [](CalcLibrary& l) { l.entries[0].form = 9; }, "form or field out of range"},
      {"entry of a field out of range", [](CalcLibrary& l) { l.entries[0].field = 99; }, "form or field out of range"},
      {"report of an unknown filter", [](CalcLibrary& l) { l.reports[0].severity = 7; }, "unknown filter"},
      {"report of an unknown flag", [](CalcLibrary& l) { l.reports[0].flag = 2; }, "unknown flag"},
      {"eleven reports", [](CalcLibrary& l) { l.reports.resize(11, l.reports[0]); }, "more than 10 report entries"},
      {"transfer into a field out of range", [](CalcLibrary& l) { l.transfers[0].rows[0].targetField = 0; }, "target out of range"},
      {"transfer from an empty source name", [](CalcLibrary& l) { l.transfers[0].rows[0].sourceField.clear(); }, "source name malformed"},
      {"detail of an unknown kind", [](CalcLibrary& l) { l.details[0].kind = 2; }, "unknown kind"},
      {"detail to a statement of another form", [](CalcLibrary& l) { l.details[0].targetForm = 1; }, "statement target"},
      {"fixed row past its field", [](CalcLibrary& l) { l.forms[3].refs[1].row = 4; }, "reference row outside its field"},
      {"same row beside a sum of rows", [](CalcLibrary& l) { l.forms[3].refs[2].row = kCalcSameRow; }, "reference row with a sum of rows"},
      {"sum of rows other than the table's", [](CalcLibrary& l) { l.forms[3].refs[2].rows = 3; }, "reference rows differ from its table line"},
      {"a field of no rows", [](CalcLibrary& l) { l.forms[3].fieldRows[0] = 0; }, "field row count out of range"},
      // A check whose text row was none passed and the engine read texts[0xFFFF].
      {"check without its message", [](CalcLibrary& l) { for (CalcRule& r : l.forms[0].rules) if (r.kind == CalcRuleKind::Check) r.textRow = kCalcNone; }, "text row out of range"},
      {"check id row out of range", [](CalcLibrary& l) { for (CalcRule& r : l.forms[0].rules) if (r.kind == CalcRuleKind::Check) r.idRow = 0xFFFE; }, "id row out of range"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CalcLibrary lib = Compiled();
    c.spoil(lib);
    std::string why;
    EXPECT_EQ(kStatusCalcVerifier, VerifyCalcLibrary(lib, &why)) << why;
    EXPECT_NE(std::string::npos, why.find(c.why)) << why;
    // Stored, the fault is refused by the reader of the image that holds it.
    const std::vector<uint8_t> image = WriteCalcLibrary(lib);
    CalcLibrary back;
    StatusCode st = ReadCalcLibrary(image.data(), image.size(), back);
    if (st != kStatusOk) {
      EXPECT_TRUE(back.forms.empty());
    }
    for (uint16_t type : kDeclarationTypes) {
      const std::vector<uint8_t> d = WriteCalcDeclarations(type, lib);
      if (st == kStatusOk && !d.empty()) st = ReadCalcDeclarations(type, d.data(), d.size(), back);
    }
    EXPECT_EQ(kStatusCalcVerifier, st);
  }
}
// Every index a loaded program holds, set just past its table and to 0xFFFF,
// is refused by the verifier and by the reader of the stored image.
TEST(CalcVerifier, RefusesEveryIndexOutOfRange) {
  const CalcLibrary good = Compiled();
  ASSERT_EQ(0, VerifyCalcLibrary(good));
  struct Spoilt { std::string name; CalcLibrary lib; };
  std::vector<Spoilt> spoilt;
  auto add = [&](const std::string& name, auto spoil) {
    for (uint16_t bad : {uint16_t(0), uint16_t(0xFFFF)}) {
      CalcLibrary lib = good;
      if (spoil(lib, bad)) spoilt.push_back({name + (bad ? " 0xFFFF" : " just past"), lib});
    }
  };
  for (size_t f = 0; f < good.forms.size(); ++f) {
    const CalcFormProgram& p = good.forms[f];
    const std::string form = p.name;
    const uint16_t nTexts = static_cast<uint16_t>(p.texts.size()), nFields = static_cast<uint16_t>(p.fieldScale.size());
    for (size_t r = 0; r < p.rules.size(); ++r) {
      const std::string rule = form + " rule " + std::to_string(r);
      add(rule + " target", [=](CalcLibrary& l, uint16_t bad) { l.forms[f].rules[r].target = bad ? bad : nFields + 1; return true; });
      add(rule + " text row", [=](CalcLibrary& l, uint16_t bad) {
        if (bad && l.forms[f].rules[r].kind != CalcRuleKind::Check) return false;  // a calc's label may be none
        l.forms[f].rules[r].textRow = bad ? bad : nTexts;
        return true;
      });
      add(rule + " id row", [=](CalcLibrary& l, uint16_t bad) { l.forms[f].rules[r].idRow = bad ? 0xFFFE : nTexts; return true; });
      add(rule + " code offset", [=](CalcLibrary& l, uint16_t bad) {
        l.forms[f].rules[r].codeOffset = bad ? bad : static_cast<uint16_t>(p.code.size());
        return true;
      });
      const CalcRule& rr = p.rules[r];
      for (size_t pc = rr.codeOffset; pc < size_t(rr.codeOffset) + rr.codeLength; pc += CalcOpLength(p.code[pc])) {
        const uint8_t op = p.code[pc];
        if (CalcOpLength(op) != 3) continue;
        const size_t table = op == kOpConst ? p.consts.size() : op == kOpJz || op == kOpJmp ? rr.codeLength : p.refs.size();
        add(rule + " op " + std::to_string(op) + " at " + std::to_string(pc), [=](CalcLibrary& l, uint16_t bad) {
          const uint16_t v = bad ? bad : static_cast<uint16_t>(table);
          l.forms[f].code[pc + 1] = static_cast<uint8_t>(v >> 8);
          l.forms[f].code[pc + 2] = static_cast<uint8_t>(v);
          return true;
        });
      }
    }
    for (size_t i = 0; i < p.refs.size(); ++i) {
      const std::string ref = form + " reference " + std::to_string(i);
      add(ref + " form", [=](CalcLibrary& l, uint16_t bad) { l.forms[f].refs[i].form = bad ? bad : static_cast<uint16_t>(good.forms.size()); return true; });
      add(ref + " field", [=](CalcLibrary& l, uint16_t bad) {
        const uint16_t n = static_cast<uint16_t>(good.forms[p.refs[i].form].fieldScale.size());
        l.forms[f].refs[i].field = bad ? bad : n + 1;
        return true;
      });
      if (p.refs[i].relation == CalcRelation::Statement)
        add(ref + " line", [=](CalcLibrary& l, uint16_t bad) { l.forms[f].refs[i].field2 = bad ? bad : nFields + 1; return true; });
    }
    add(form + " parent", [=](CalcLibrary& l, uint16_t bad) {
      l.forms[f].parentForm = bad ? 0xFFFE : static_cast<uint16_t>(good.forms.size());
      return true;
    });
  }
  add("main form", [&](CalcLibrary& l, uint16_t bad) { l.mainForm = bad ? 0xFFFE : static_cast<uint16_t>(good.forms.size()); return true; });
  add("statement form", [&](CalcLibrary& l, uint16_t bad) { l.statementForm = bad ? 0xFFFE : static_cast<uint16_t>(good.forms.size()); return true; });
  add("detail form", [&](CalcLibrary& l, uint16_t bad) { l.details[0].form = bad ? bad : static_cast<uint16_t>(good.forms.size()); return true; });
  add("detail target", [&](CalcLibrary& l, uint16_t bad) { l.details[0].targetForm = bad ? bad : static_cast<uint16_t>(good.forms.size()); return true; });
  ASSERT_GT(spoilt.size(), 40u);
  for (const Spoilt& s : spoilt) {
    SCOPED_TRACE(s.name);
    std::string why;
    EXPECT_EQ(kStatusCalcVerifier, VerifyCalcLibrary(s.lib, &why));
    const std::vector<uint8_t> image = WriteCalcLibrary(s.lib);
    CalcLibrary back;
    EXPECT_NE(kStatusOk, ReadCalcLibrary(image.data(), image.size(), back, &why));
    EXPECT_TRUE(back.forms.empty());
  }
}
}  // namespace

namespace {
// A library compiled from several sources: its own rules and a shared form's.
TEST(CalcCompiler, CompilesSeveralSourcesAsOneLibrary) {
  CalcLibrary lib;
  std::vector<CalcDiagnostic> diags;
  const std::vector<CalcSource> sources = {{"own.calc", "main F\nform F\n calc C = G.X + A\n"},
                                           {"g.calc", "form G\n calc X = Y * 2\n"}};
  ASSERT_EQ(0, CompileCalc(Directory(), sources, lib, diags)) << Diagnostics(diags);
  ASSERT_EQ(1u, lib.forms[1].rules.size());
  EXPECT_EQ("LOAD self 2; CONST 2/0; MUL; END", DisassembleCalcRule(lib.forms[1], lib.forms[1].rules[0]));
  // The rules order across sources: G.X before F.C, which reads it.
  EXPECT_LT(lib.forms[1].rules[0].rank, lib.forms[0].rules[0].rank);
}

TEST(CalcCompiler, NamesTheSourceAndItsLineOfEachFinding) {
  struct Case { const char* name; std::vector<CalcSource> sources; const char* file; int line; const char* text; };
  const Case cases[] = {
      {"unknown field in the second source", {{"a.calc", "form F\n calc C = A\n"}, {"b.calc", "\n\nform G\n calc X = Q\n"}},
       "b.calc", 4, "line 4: unknown field Q on form G"},
      {"a source opens with no form", {{"a.calc", "form F\n calc C = A\n"}, {"b.calc", " calc D = B\n"}},
       "b.calc", 1, "line 1: rule outside a form"},
      {"two rules across sources name the first's file",
       {{"a.calc", "form G\n calc X = Y\n"}, {"b.calc", "form G\n\n calc X = Y + 1\n"}},
       "b.calc", 3, "line 3: two rules on G.X (the first at a.calc line 2)"},
      {"an error in the first source", {{"a.calc", "form F\n calc C = Z\n"}, {"b.calc", "form G\n"}}, "a.calc", 2,
       "line 2: unknown field Z on form F"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CalcLibrary lib;
    std::vector<CalcDiagnostic> diags;
    EXPECT_EQ(kStatusCalcSourceRefused, CompileCalc(Directory(), c.sources, lib, diags));
    ASSERT_EQ(1u, diags.size()) << Diagnostics(diags);
    EXPECT_EQ(c.file, diags[0].file);
    EXPECT_EQ(c.line, diags[0].line);
    EXPECT_EQ(c.text, diags[0].text);
  }
}
}  // namespace

// The .calc compiler: generated code, every diagnostic, the verifier and the
// checked reader of stored programs.
#include <gtest/gtest.h>

#include "engine/calc/CalcCompiler.h"

namespace {
const char* const kDirectory =
    "form F\n  A 10\n  B 10\n  C 10\n  D 10\n  NAME 7\n  OPT 3\n  PCT 16\n  E 12\n"
    "form G\n  X 10\n  Y 10\n"
    "form S\n  AMT 10\n";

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
      {"main and parent", "main F\nform G under F\n calc X = main.A + parent.B\n", "G", "X",
       "LOAD main form 0 1; LOAD parent form 0 2; ADD; END"},
      {"if jumps forward", "form F\n calc C = if(A > B, A, B)\n", "F", "C",
       "LOAD self 1; LOAD self 2; GT; JZ +6; LOAD self 1; JMP +3; LOAD self 2; END"},
      {"allocate over copies", "form F\n calc C = allocate(G.X, PCT)\n", "F", "C", "LOAD first form 1 1; ALLOC all form 0 7; END"},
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
      {"rule on an option field", "form F\n calc OPT = 1\n", "line 2: F.OPT is an option field; a rule cannot set it"},
      {"rule on a text field", "form F\n calc NAME = A\n", "line 2: F.NAME is not a number field"},
      {"text field in an expression", "form F\n calc C = NAME + 1\n", "line 2: F.NAME is not a number field"},
      {"parent without under", "form F\n calc C = parent.A\n", "line 2: parent. needs `under PARENT` on form F"},
      {"statement without the statement form", "form F\n calc C = statement(C).AMT\n", "statement() needs the library's `statement FORM`"},
      {"check without text", "form F\n check K error on A when A < 0\n", "line 2: check K needs its message text"},
      {"unknown function", "form F\n calc C = avg(A)\n", "line 2: unknown function avg()"},
      {"unknown severity", "form F\n check K fatal on A when A < 0 \"t\"\n", "expected error, warning or info, found 'fatal'"},
      {"rule outside a form", "calc C = A\n", "line 1: rule outside a form"},
      {"text not closed", "form F\n check K error on A when A < 0 \"oops\n", "line 2: text not closed"},
      {"too many decimals", "form F\n calc C = A * 0.1234567\n", "out of range"},
      {"backward range", "form F\n calc D = sum(C .. A)\n", "range C .. A runs backwards"},
      {"stray token", "form F\n calc C = A B\n", "line 2: unexpected 'B'"},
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
  EXPECT_EQ(kStatusCalcSourceRefused, ParseCalcDirectory("form F\n A ten\n B 10 extra\n", d, diags));
  EXPECT_EQ("line 2: bad type code ten\nline 3: expected `form NAME` or `FIELD CODE`\n", Diagnostics(diags));
}

CalcLibrary Compiled() {
  CalcLibrary lib;
  std::vector<CalcDiagnostic> diags;
  EXPECT_EQ(0, CompileCalc(Directory(),
                           "main F\nstatement S\nform F\n calc C = if(A > B, A - B, statement(C).AMT)\n"
                           " check K error on A when A < 0 \"negative\"\nform G under F\n calc X = parent.A + prev.X\n",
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
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CalcLibrary lib = Compiled();
    c.spoil(lib);
    std::string why;
    EXPECT_EQ(kStatusCalcVerifier, VerifyCalcLibrary(lib, &why)) << why;
    EXPECT_NE(std::string::npos, why.find(c.why)) << why;
    const std::vector<uint8_t> image = WriteCalcLibrary(lib);
    CalcLibrary back;
    EXPECT_EQ(kStatusCalcVerifier, ReadCalcLibrary(image.data(), image.size(), back));
    EXPECT_TRUE(back.forms.empty());
  }
}
}  // namespace

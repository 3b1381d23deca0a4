// The exempt organisation returns answered page by page over the program's
// own Form 990, 990-PF and 990-T libraries: each walk is a table of actions
// and the pages they reach, then a table of the field values the answers
// stored.
#include <memory>
#include <string>
#include <vector>

#include "pages/interview/tests/InterviewFixture.h"

#ifndef TD_FORMS_DIR
#define TD_FORMS_DIR ""
#endif

namespace {

// One row of a walk: Do carries out the action and its result must equal page exactly.
struct Step {
  const char* action;  // "start", "continue", "press LABEL", "type FORM.FIELD[#row] TEXT", "select TEXT"
  const char* page;    // the page reached ("KEY", "KEY finished"), or "" for a typed value
};

// One expected field value, compared as canonical text; row 0 is used for fields outside a table.
struct Stored {
  const char* form;
  uint16_t copy;  // the form's n-th instance, from 1
  const char* field;
  uint16_t row;
  const char* text;
};

// Turns the action texts into engine calls. Each action answers with a string, errors included, so
// a failing status shows up as a mismatch in the walk's table instead of needing its own check.
class ExemptInterviewTest : public InterviewFixture {
 protected:
  // Has to be called from a constructor, since SetUp copies and loads whatever these three members
  // name at that time.
  void Use(const char* library) {
    source_ = TD_FORMS_DIR;
    files_ = {std::string(library) + ".RES", "CARRY.RES"};
    library_ = library;
  }

  // Steps until the engine stands on a page, as the page controller does:
  // pending form work is run (there is none here), a follow-up is noted.
  std::string Settle(const std::string& chosen) {
    TextString pressed;
    pressed.AssignText(chosen.c_str());
    uint16_t done = 0;
    // The bound turns an engine that never shows a page into a failed comparison with "no page"
    // instead of a test that hangs.
    for (int guard = 0; guard < 20; ++guard) {
      uint16_t code = 0, finished = 0, moved = 0;
      StatusCode st = engine_->Step(&pressed, &code, &finished, &moved);
      if (st) return "status " + std::to_string(st);
      // The label counts for the first step only. Left in place, it would be pressed again on each
      // further step before a page is shown.
      pressed.Clear();
      if (code == kStepShow) {
        done = finished;
        TextString key = engine_->GetPageKey();
        return std::string(key.Text() ? key.Text() : "-") + (done ? " finished" : "");
      }
    }
    return "no page";
  }

  // The instance a typed value goes to: the page's own when it is of the
  // form (a loop's copy), else the form's first.
  FormInstance* Target(const std::string& form) {
    StatusCode st = kStatusOk;
    FieldBinding binding(&st, doc_);
    // Fills the binding with what the current page is bound to; the instance is then read from it.
    Describe(&binding);
    FormInstance* page = binding.GetFormInstance(&st);
    // The form name is compared because a page may be bound to another form than the one typed
    // into. Typing SCHA.E on a business page goes to that business's copy, while a form the page
    // is not bound to gets its first copy.
    return page && *page->GetNameKey() == NameKey(form.c_str()) ? page : First(form.c_str());
  }

  // Only the binding is of interest; the other variables exist because DescribePage takes an
  // output for each of them.
  void Describe(FieldBinding* binding) {
    TextString clip, none, key, band, chosen;
    FormattedText* formatted = nullptr;
    const PageReference* ref = nullptr;
    uint16_t cont = 0, back = 0, n = 0;
    int32_t mode = 0, tab = 0;
    uint32_t picture = 0;
    engine_->DescribePage(&clip, &none, &key, &band, &formatted, &ref, &cont, &back, binding, &n, &chosen, &mode,
                          &tab, &picture);
  }

  std::string Do(const std::string& action) {
    // Only the first space splits, so "press Add a donor" gives the verb "press" and the label
    // "Add a donor". An action without a space is all verb and leaves rest empty.
    std::string verb = action.substr(0, action.find(' '));
    std::string rest = action.size() > verb.size() ? action.substr(verb.size() + 1) : std::string();
    if (verb == "start") {
      StatusCode st = engine_->GoToPage(nullptr, 1);
      // GoToPage alone does not report a page, so Settle steps with no label until the first one
      // is shown.
      return st ? "status " + std::to_string(st) : Settle("");
    }
    if (verb == "continue") return Settle("");
    if (verb == "press") return Settle(rest);
    if (verb == "type") {
      std::string target = rest.substr(0, rest.find(' '));
      // The text is all that follows the first space and may contain spaces itself: "F990.NAME
      // Riverbend Community Food Bank" splits after NAME. A type action needs a text, as substr
      // throws when the target ends the string.
      std::string text = rest.substr(target.size() + 1);
      std::string form = target.substr(0, target.find('.'));
      std::string field = target.substr(form.size() + 1);
      uint16_t row = 0;
      if (field.find('#') != std::string::npos) {
        // The row is read before the name is shortened: "DNAME#1" gives row 1 and then the field
        // DNAME. Without a # the row stays 0.
        row = static_cast<uint16_t>(std::stoi(field.substr(field.find('#') + 1)));
        field.resize(field.find('#'));
      }
      // Type reports its own failures, so the empty result below matches the table even when the
      // value was refused; the test still fails.
      Type(Target(form), field.c_str(), text.c_str(), row);
      return "";
    }
    if (verb == "select") {
      TextString clip, none, key, band, chosen;
      FormattedText* formatted = nullptr;
      const PageReference* ref = nullptr;
      uint16_t cont = 0, back = 0, count = 0;
      int32_t mode = 0, tab = 0;
      uint32_t picture = 0;
      // Called without a binding, since only the number of entries on the page is needed here.
      engine_->DescribePage(&clip, &none, &key, &band, &formatted, &ref, &cont, &back, nullptr, &count, &chosen,
                            &mode, &tab, &picture);
      for (uint16_t i = 0; i < count; ++i) {
        const EntryDescription* e = nullptr;
        engine_->GetEntryLayout(i, nullptr, &e);
        // Each list entry on the page gets the text as the value of its variable. A page without a
        // list changes nothing and still answers "".
        if (e && e->kind == kEntryList) {
          StatusCode vs = kStatusOk;
          // A new value is made for each call, so two lists on one page would not be handed the
          // same object.
          StatusCode st = engine_->SetVariableValue(e->variableId, ValueRecord::Make(&vs, 7, 0, rest.c_str()));
          if (st) return "status " + std::to_string(st);
        }
      }
      return "";
    }
    return "unknown action";
  }

  void Walk(const std::vector<Step>& steps) {
    for (size_t i = 0; i < steps.size(); ++i) {
      // The trace shows the row's index, from 0, and its action. A mismatch does not stop the
      // walk, so after one wrong page the later rows tend to fail too; look at the first failure.
      SCOPED_TRACE(std::to_string(i) + ": " + steps[i].action);
      EXPECT_EQ(Do(steps[i].action), steps[i].page);
    }
  }

  FormInstance* Copy(const char* form, uint16_t copy) {
    uint16_t seen = 0;
    for (FormInstance* i : doc_->GetInstanceList()) {
      // The count goes up only on a matching form, so copies are numbered from 1 in the return's
      // order and asking for copy 0 gives null.
      if (*i->GetNameKey() == NameKey(form) && ++seen == copy) return i;
    }
    return nullptr;
  }

  void Expect(const std::vector<Stored>& values) {
    for (const Stored& v : values) {
      SCOPED_TRACE(std::string(v.form) + " " + std::to_string(v.copy) + " " + v.field + "#" + std::to_string(v.row));
      EXPECT_EQ(Text(Copy(v.form, v.copy), v.field, v.row), v.text);
    }
  }
};

// Each library's fixture loads it with the carry-over library beside it.
class Form990Interview : public ExemptInterviewTest {
 protected:
  Form990Interview() { Use("F990"); }
};
class Form990PFInterview : public ExemptInterviewTest {
 protected:
  Form990PFInterview() { Use("F990PF"); }
};
class Form990TInterview : public ExemptInterviewTest {
 protected:
  Form990TInterview() { Use("F990T"); }
};

// An answer can decide pages much further on: the boxes ticked on CHECK1 show their effect only
// after BAL2, when SCHA1 comes up, and after the donor list, when CONLIST does. The donor,
// contributor and explanation loops fill rows of one form, so the #row in each action must follow
// the order in which entries were added.
TEST_F(Form990Interview, WalksTheCommonPathOfAPublicCharity) {
  Walk({
      {"start", "ORGNAME"},
      {"continue", "ORGNAME"},  // the name is needed to go on
      {"type F990.NAME Riverbend Community Food Bank", ""},
      {"type F990.EIN 46-1234567", ""},
      {"continue", "ORGADDR"},
      {"type F990.CITY Columbus", ""},
      {"type F990.STATE OH", ""},
      {"continue", "ORGSTAT"},
      {"type F990.S501C3 1", ""},
      {"continue", "ORGMISS"},
      {"type F990.L6 340", ""},
      {"continue", "CHECK1"},
      {"type F990P4.L1Y 1", ""},  // a section 501(c)(3) organisation: Schedule A follows
      {"type F990P4.L2Y 1", ""},  // Schedule B is required
      {"continue", "REV1"},
      {"type F990P8.L1F 480000", ""},
      {"type F990P8.L1E 20000", ""},
      {"continue", "REV2"},
      {"type F990P8.L2A_B 36000", ""},
      {"continue", "REV3"},
      {"type F990P8.L3_D 20000", ""},
      {"continue", "EXP1"},
      {"type F990P9.L7_B 200000", ""},
      {"type F990P9.L7_C 50000", ""},
      {"continue", "EXP2"},
      {"continue", "BAL1"},
      {"type F990P10.L1_A 130000", ""},
      {"type F990P10.L1_B 400000", ""},
      {"continue", "BAL2"},
      {"type F990P10.L27_B 378000", ""},
      {"continue", "SCHA1"},
      {"type SCHA.R7 1", ""},  // public support: Part II and its donors follow
      {"continue", "SUP1"},
      {"type SCHA2.L1_A 410000", ""},
      {"type SCHA2.L1_E 500000", ""},
      {"continue", "SUP2"},
      {"type SCHA2.L8_E 20000", ""},
      {"continue", "SUP3"},
      {"continue", "DONLIST"},
      {"press Add a donor", "DONDATA"},
      {"type SCHA2.DNAME#1 Harmon Family Trust", ""},
      {"type SCHA2.DGIFTS#1 150000", ""},
      {"continue", "DONLIST"},
      {"press Done", "CONLIST"},
      {"press Add a contributor", "CONDATA"},
      {"continue", "CONDATA"},  // the contributor's name first
      {"type SCHB.CNAME#1 Harmon Family Trust", ""},
      {"type SCHB.CTOTAL#1 40000", ""},
      {"type SCHB.CPERSON#1 1", ""},
      {"continue", "CONLIST"},
      {"press Add a contributor", "CONDATA"},
      {"type SCHB.CNAME#2 Ohio Grocers Fund", ""},
      {"type SCHB.CTOTAL#2 25000", ""},
      {"continue", "CONLIST"},
      {"press Done", "SCHOQ"},
      {"press Yes", "SOLIST"},  // Schedule O is made and its rows follow
      {"press Add an explanation", "SODATA"},
      {"type SCHO.OREF#1 Part VI, line 11b", ""},
      {"type SCHO.OTEXT#1 The board reviews the return before it is filed.", ""},
      {"continue", "SOLIST"},
      {"press Done", "SUMM"},  // the summary Part I carries comes last
      {"continue", "SUMM finished"},
  });
  // The texts are compared as stored, not as typed: the organisation's name comes back in capitals
  // and 46-1234567 loses its dash, while the donor's name keeps its case. CTOTAL row 2 holds the
  // second contributor's 25000, which shows that the loop moved on to a new row.
  Expect({
      {"F990", 1, "NAME", 0, "RIVERBEND COMMUNITY FOOD BANK"},
      {"F990", 1, "EIN", 0, "461234567"},
      {"F990", 1, "STATE", 0, "OH"},
      {"F990", 1, "L6", 0, "340"},
      {"F990P4", 1, "L1Y", 0, "1"},
      {"F990P8", 1, "L1F", 0, "480000"},
      {"F990P8", 1, "L2A_B", 0, "36000"},
      {"F990P9", 1, "L7_C", 0, "50000"},
      {"F990P10", 1, "L1_B", 0, "400000"},
      {"F990P10", 1, "L27_B", 0, "378000"},
      {"SCHA", 1, "R7", 0, "1"},
      {"SCHA2", 1, "L1_E", 0, "500000"},
      {"SCHA2", 1, "DNAME", 1, "Harmon Family Trust"},
      {"SCHB", 1, "CNAME", 1, "Harmon Family Trust"},
      {"SCHB", 1, "CTOTAL", 2, "25000"},
      {"SCHO", 1, "OREF", 1, "Part VI, line 11b"},
      {"IVW", 1, "HASSCHO", 0, "1"},
  });
  // SCHA2 is a child of F990 itself, not of SCHA, although its pages are reached by way of SCHA1.
  EXPECT_EQ(First("SCHA2")->GetParent(), First("F990")) << "the schedules hang under the return's main form";
}

// The counterpart of the walk above: with No in both boxes, BAL2 leads straight to SCHOQ. The name
// is typed before the first continue, because ORGNAME does not let go without it.
TEST_F(Form990Interview, SkipsTheSchedulesItsAnswersRuleOut) {
  Walk({
      {"start", "ORGNAME"},
      {"type F990.NAME Lakeside Tenants Association", ""},
      {"continue", "ORGADDR"},
      {"continue", "ORGSTAT"},
      {"continue", "ORGMISS"},
      {"continue", "CHECK1"},
      {"type F990P4.L1N 1", ""},  // not 501(c)(3): no Schedule A
      {"type F990P4.L2N 1", ""},  // no Schedule B
      {"continue", "REV1"},
      {"continue", "REV2"},
      {"continue", "REV3"},
      {"continue", "EXP1"},
      {"continue", "EXP2"},
      {"continue", "BAL1"},
      {"continue", "BAL2"},
      {"continue", "SCHOQ"},
      {"press No", "SUMM"},
      {"continue", "SUMM finished"},
  });
  // Skipping the pages is not enough; the forms behind them must not have been made either.
  EXPECT_FALSE(First("SCHA"));
  EXPECT_FALSE(First("SCHB"));
  EXPECT_FALSE(First("SCHO")) << "No on the Schedule O page makes no Schedule O";
  // The No is itself stored, as 0 in the worksheet, so it can be told from a question that was
  // left blank.
  Expect({{"IVW", 1, "HASSCHO", 0, "0"}});
}

// Covers two row loops with a question between them. PF3 serves twice: its rows take the sales
// from PFSDATA, and its single field V6A takes the payment typed later on PFPAY. Both loops refuse
// to go on from an entry page until its first field is filled.
TEST_F(Form990PFInterview, WalksInvestmentIncomeTaxAndDistributions) {
  Walk({
      {"start", "PFNAME"},
      {"type F990PF.NAME Whitcombe Family Foundation", ""},
      {"type F990PF.EIN 31-7654321", ""},
      {"continue", "PFADDR"},
      {"continue", "PFTYPE"},
      {"type F990PF.H501C3 1", ""},
      {"type F990PF.JCASH 1", ""},
      {"continue", "PFREV"},
      {"type F990PF.L4_A 180000", ""},
      {"type F990PF.L4_B 180000", ""},
      {"continue", "PFEXP"},
      {"type F990PF.L16B_A 8000", ""},
      {"type F990PF.L16B_B 4000", ""},
      {"type F990PF.L25_D 150000", ""},
      {"continue", "PFNET"},
      {"continue", "PFGLIST"},
      {"press Add a grant", "PFGDATA"},
      {"continue", "PFGDATA"},  // the recipient first
      {"type PF9.GNAME#1 Riverbend Community Food Bank", ""},
      {"type PF9.GSTATUS#1 PC", ""},
      {"type PF9.GAMT#1 100000", ""},
      {"continue", "PFGLIST"},
      {"press Add a grant", "PFGDATA"},
      {"type PF9.GNAME#2 Tri-County Literacy Council", ""},
      {"type PF9.GAMT#2 50000", ""},
      {"continue", "PFGLIST"},
      {"press Done", "PFSALEQ"},
      {"press Yes", "PFSLIST"},  // Part IV is made and its sales follow
      {"press Add a sale", "PFSDATA"},
      {"continue", "PFSDATA"},  // the property first
      {"type PF3.KIND#1 500 sh. Midland Utilities", ""},
      {"type PF3.HOWP#1 1", ""},
      {"type PF3.GROSS#1 60000", ""},
      {"type PF3.BASIS#1 45000", ""},
      {"continue", "PFSLIST"},
      {"press Done", "PFTAX"},
      {"continue", "PFPAY"},
      {"type PF3.V6A 2000", ""},
      {"continue", "PFBAL1"},
      {"type PF2.L10B_B 3100000", ""},
      {"type PF2.L10B_C 3600000", ""},
      {"continue", "PFBAL2"},
      {"continue", "PFMIN"},
      {"type PF6.IX1A 3400000", ""},
      {"type PF6.IX1B 120000", ""},
      {"continue", "PFDIST"},
      {"type PF6.XI2 15000", ""},
      {"continue", "PFUND"},
      {"type PF7.L3E 4000", ""},
      {"continue", "PFUND finished"},
  });
  // The grants are checked on different rows, the name on row 2 and the amount on row 1, so an
  // entry written over the other one would be noticed. HASSALES holds the Yes given on PFSALEQ as
  // 1.
  Expect({
      {"F990PF", 1, "NAME", 0, "WHITCOMBE FAMILY FOUNDATION"},
      {"F990PF", 1, "H501C3", 0, "1"},
      {"F990PF", 1, "L4_B", 0, "180000"},
      {"F990PF", 1, "L25_D", 0, "150000"},
      {"PF3", 1, "KIND", 1, "500 sh. Midland Utilities"},
      {"PF3", 1, "GROSS", 1, "60000"},
      {"PF3", 1, "V6A", 0, "2000"},
      {"PF2", 1, "L10B_C", 0, "3600000"},
      {"PF6", 1, "IX1A", 0, "3400000"},
      {"PF6", 1, "XI2", 0, "15000"},
      {"PF7", 1, "L3E", 0, "4000"},
      {"PF9", 1, "GNAME", 2, "Tri-County Literacy Council"},
      {"PF9", 1, "GAMT", 1, "100000"},
      {"IVW", 1, "HASSALES", 0, "1"},
  });
}

// Here the loop runs over copies of a form, not rows of a table, so the actions carry no #row and
// Target finds the copy through the page's binding. The first Add gives copy 1 and the second copy
// 2; the same SCHA.E action therefore stores "Gift shop" in one and "Parking lot" in the other.
TEST_F(Form990TInterview, GivesEachBusinessItsOwnScheduleA) {
  Walk({
      {"start", "TNAME"},
      {"type F990T.NAME Harbor Arts Council", ""},
      {"type F990T.EIN 52-1112223", ""},
      {"continue", "TADDR"},
      {"continue", "TTYPE"},
      {"type F990T.FCORP 1", ""},
      {"continue", "TCOGSQ"},
      {"press Yes", "TBLIST"},  // cost of goods sold is asked for each business
      {"press Add a business", "TBINC"},
      {"continue", "TBINC"},  // the business's description first
      {"type SCHA.E Gift shop", ""},
      {"type SCHA.I1A 90000", ""},
      {"continue", "TBCOGS"},
      {"type SCHA.III2 30000", ""},
      {"continue", "TBDED"},
      {"type SCHA.II2 25000", ""},
      {"continue", "TBLIST"},
      {"press Add a business", "TBINC"},
      {"type SCHA.E Parking lot", ""},
      {"type SCHA.I1A 12000", ""},
      {"continue", "TBCOGS"},
      {"continue", "TBDED"},
      {"type SCHA.II14 20000", ""},
      {"continue", "TBLIST"},
      {"select Parking lot", ""},
      {"press Change", "TBINC"},  // a chosen business opens on its own copy
      {"type SCHA.C 812930", ""},
      {"continue", "TBCOGS"},
      {"continue", "TBDED"},
      {"continue", "TBLIST"},
      {"press Done", "TTAX"},
      {"continue", "TPAY"},
      {"type F990T.III6B 5000", ""},
      {"continue", "TPAY finished"},  // no overpayment figured: line 11 is skipped
  });
  // Two Adds and one Change leave two copies: Change reopened an existing business and did not
  // make a third.
  EXPECT_EQ(doc_->CountCopies(NameKey("SCHA")), 2);
  // The empty C on copy 1 matters as much as the 812930 on copy 2. Had Change opened the wrong
  // business, or Target fallen back to the form's first copy, the code would have landed on the
  // gift shop.
  Expect({
      {"F990T", 1, "NAME", 0, "HARBOR ARTS COUNCIL"},
      {"F990T", 1, "FCORP", 0, "1"},
      {"F990T", 1, "III6B", 0, "5000"},
      {"SCHA", 1, "E", 0, "Gift shop"},
      {"SCHA", 1, "I1A", 0, "90000"},
      {"SCHA", 1, "III2", 0, "30000"},
      {"SCHA", 1, "II2", 0, "25000"},
      {"SCHA", 2, "E", 0, "Parking lot"},
      {"SCHA", 2, "I1A", 0, "12000"},
      {"SCHA", 2, "II14", 0, "20000"},
      {"SCHA", 2, "C", 0, "812930"},
      {"SCHA", 1, "C", 0, ""},
      {"IVW", 1, "HASCOGS", 0, "1"},
  });
}

}  // namespace

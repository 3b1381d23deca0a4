// The return interviews walked with the form engine working the return out
// after every answer, as the program does: the figures the answers feed, and
// the pages that a figure opens (an overpayment's split, a refund).
#include <memory>

#include "pages/interview/tests/LibraryWalk.h"
#include "pages/interview/tests/ReturnWorker.h"

namespace {

// LibraryWalk's steps run here over a return held by a ReturnWorker, so the lines are worked out
// while the answers go in. A derived fixture has to name its library in its constructor, because
// SetUp already looks the library up by library_ and runs before the test's body.
class FiguresWalk : public LibraryWalk {
 protected:
  void SetUp() override {
    LibraryWalk::SetUp();
    // A failed ASSERT in the base ends only the base's SetUp, not this one. Without this check the
    // lines below would go on with members that may not be set.
    if (HasFatalFailure()) return;
    // The fixture's plain return gives way to one in a set with the engine.
    engine_.reset();
    std::string error;
    worker_ = ReturnWorker::Make(forms_, root_->FindLibrary(library_.c_str()),
                                 restest::ProgramPath(restest::Join(folder_, "figures.doc")), &error);
    ASSERT_TRUE(worker_) << error;
    doc_ = worker_->NewReturn(library_.c_str());
    ASSERT_NE(doc_, nullptr);
    // The interview engine is made after doc_ has changed over, so that it walks the worker's
    // return; the base's engine, made for the plain return, was dropped before the change.
    NewEngine();
  }
  void TearDown() override {
    engine_.reset();
    worker_.reset();
    LibraryWalk::TearDown();
  }
  // worker_ is empty until Make succeeds, so a call that comes during the base's set-up does
  // nothing. EXPECT rather than ASSERT notes a failed run and lets the walk go on.
  void Recalculate() override {
    if (worker_) {
      EXPECT_TRUE(worker_->RunAll());
    }
  }
  // A worked-out amount, whole dollars.
  int64_t Units(const char* form, int copy, const char* field) {
    // A missing copy and a blank field both give -999999999, so a line left blank does not pass
    // for an expected 0.
    FormInstance* i = Copy(form, copy);
    if (!i) return -999999999;
    bool blank = true;
    const int64_t units = worker_->Units(i, field, &blank);
    return blank ? -999999999 : units;
  }
  struct Figure {
    const char* form;
    int copy;
    const char* field;
    int64_t units;
  };
  void ExpectFigures(const std::vector<Figure>& figures) {
    for (const Figure& f : figures) EXPECT_EQ(Units(f.form, f.copy, f.field), f.units) << f.form << " " << f.copy << " " << f.field;
  }

  std::unique_ptr<ReturnWorker> worker_;
};

class F1120SFigures : public FiguresWalk {
 public:
  F1120SFigures() { Use("F1120S"); }
};
class F1065Figures : public FiguresWalk {
 public:
  F1065Figures() { Use("F1065"); }
};
class F1040CFigures : public FiguresWalk {
 public:
  F1040CFigures() { Use("F1040C"); }
};

TEST_F(F1120SFigures, ShareholdersSplitTheIncomeAndAnOverpaymentIsSplitToo) {
  Walk({
      {"start", "CORPNAME moved"},
      {"type F1120S.NAME Lakeside Outfitters Inc", "typed"},
      {"type F1120S.EIN 12-3456789", "typed"},
      {"type F1120S.L1A 900000", "typed"},
      {"type F1120S.L1B 10000", "typed"},
  });
  EXPECT_EQ(RunTo("COGSQ"), "COGSQ");
  // Yes must come before the F1125A answers, since it puts that form in the return. L24A is the
  // 4,000 of payments that turns into the overpayment on L27.
  Walk({
      {"press Yes", "OTHINC moved"},
      {"continue", "INVENT moved"},
      {"type F1125A.L1 40000", "typed"},
      {"type F1125A.L2 300000", "typed"},
      {"type F1125A.L3 50000", "typed"},
      {"type F1125A.L7 30000", "typed"},
      {"type F1120S.L5 5000", "typed"},
      {"type F1120S.L7 120000", "typed"},
      {"type F1120S.L8 150000", "typed"},
      {"type F1120S.L12 20000", "typed"},
      {"type F1120S.L14 15000", "typed"},
      {"type F1120S.L16 5000", "typed"},
      {"type F1120S.L24A 4000", "typed"},
  });
  EXPECT_EQ(RunTo("KITEMS"), "KITEMS");
  // An amount that does not split evenly: 1,200 would give 600, 360 and 240 and leave the rounding
  // untried.
  Do("type SCHK.L4 1201");
  EXPECT_EQ(RunTo("HOLDLIST"), "HOLDLIST");
  // Name and percentage are cut apart at the bar. The order counts, since the copies are numbered
  // as they are added and the last one takes what rounding leaves.
  for (const char* holder : {"Ann Lake|50", "Ben Lake|30", "Cara Lake|20"}) {
    const std::string h = holder;
    Walk({{"press Add a shareholder", "HOLDDATA moved"}});
    Do("type SCHK1.SHNAME " + h.substr(0, h.find('|')));
    Do("type SCHK1.PCT " + h.substr(h.find('|') + 1));
    Walk({{"continue", "HOLDLIST moved"}});
  }
  // Nothing owed and 4,000 paid: the overpayment's page follows the balance sheet.
  EXPECT_EQ(RunTo("SPLIT28"), "SPLIT28");
  // 1c 890,000; 1125-A 40,000 + 300,000 + 50,000 - 30,000 = 360,000; 6:
  // 890,000 - 360,000 + 5,000 = 535,000; 21: 120,000 + 150,000 + 20,000 +
  // 15,000 + 5,000 = 310,000; 22: 225,000, shared 50/30/20. Interest 1,201:
  // 600.50 and 360.30 round to 601 and 360, the last K-1 takes 1,201 - 961 = 240.
  ExpectFigures({
      {"F1120S", 1, "L1C", 890000}, {"F1125A", 1, "L8", 360000}, {"F1120S", 1, "L2", 360000},
      {"F1120S", 1, "L6", 535000},  {"F1120S", 1, "L21", 310000}, {"F1120S", 1, "L22", 225000},
      {"F1120S", 1, "L27", 4000},   {"SCHK", 1, "L1", 225000},
      {"SCHK1", 1, "B1", 112500},   {"SCHK1", 2, "B1", 67500},    {"SCHK1", 3, "B1", 45000},
      {"SCHK1", 1, "B4", 601},      {"SCHK1", 2, "B4", 360},      {"SCHK1", 3, "B4", 240},
  });
}

TEST_F(F1065Figures, TheGuaranteedPaymentGoesToItsPartnerAndPage1) {
  Walk({
      {"start", "PSNAME moved"},
      {"type F1065.NAME Three Rivers Partners", "typed"},
      {"type F1065.L1A 600000", "typed"},
      {"type F1065.L9 100000", "typed"},
      {"type F1065.L13 24000", "typed"},
      {"type F1065.L16A 16000", "typed"},
  });
  EXPECT_EQ(RunTo("PARTLIST"), "PARTLIST");
  for (const char* partner : {"Dana Reyes|50|40000", "Eli Reyes|30|0", "Fay Reyes|20|0"}) {
    const std::string p = partner;
    // a and b are the first and last bar. In "Dana Reyes|50|40000" they are 10 and 13, so the
    // share is the 2 characters from 11 and the payment starts at 14.
    const size_t a = p.find('|'), b = p.rfind('|');
    Walk({{"press Add a partner", "PARTDATA moved"}});
    Do("type K1.PNAME " + p.substr(0, a));
    for (const char* share : {"PROFEND", "LOSSEND", "CAPEND"}) Do(std::string("type K1.") + share + " " + p.substr(a + 1, b - a - 1));
    Walk({{"continue", "PARTSHARE moved"}, {"continue", "PARTCAP moved"}});
    // A payment of 0 is left untyped, so the field stays blank; the check on Eli's B4A at the end
    // relies on that.
    if (p.substr(b + 1) != "0") Do("type K1.B4A " + p.substr(b + 1));
    Walk({{"continue", "PARTLIST moved"}});
  }
  // 22: 100,000 + 40,000 guaranteed + 24,000 + 16,000 = 180,000; 23:
  // 600,000 - 180,000 = 420,000 shared 50/30/20; the payment stays with Dana.
  ExpectFigures({
      {"F1065", 1, "L10", 40000},  {"F1065", 1, "L22", 180000}, {"F1065", 1, "L23", 420000},
      {"SCHK", 1, "L4A", 40000},   {"SCHK", 1, "L1", 420000},   {"F1065", 1, "NUMK1", 3},
      {"K1", 1, "B1", 210000},     {"K1", 2, "B1", 126000},     {"K1", 3, "B1", 84000},
      {"K1", 1, "B4A", 40000},
  });
  EXPECT_EQ(Text(Copy("K1", 2), "B4A"), "");
}

TEST_F(F1040CFigures, AnEightyThousandProfitGivesTheHandWorkedTaxAndARefundPage) {
  Walk({
      {"start", "NAMES moved"},
      {"type F1040.LASTNM Holt", "typed"},
      {"type F1040.SSN 123-45-6783", "typed"},
      {"type F1040.FSSINGLE 1", "typed"},
      {"type F1040.L25A 20000", "typed"},
  });
  EXPECT_EQ(RunTo("BUSLIST"), "BUSLIST");
  Walk({
      {"press Add a business", "BUSDATA moved"},
      {"type SCHC.BUSNAME Holt Design", "typed"},
      {"type SCHC.BUSCODE 541400", "typed"},
      {"type SCHC.L1 100000", "typed"},
      {"type SCHC.L18 20000", "typed"},
  });
  // 20,000 withheld against 16,691 of tax: the refund's page closes the walk.
  EXPECT_EQ(RunTo("REFSPLIT"), "REFSPLIT");
  // SE: 80,000 x 92.35% = 73,880; 12.4% = 9,161 and 2.9% = 2,143, 11,304;
  // half 5,652. QBI: 20% of 74,348 = 14,870 limited to 20% of 58,598 =
  // 11,720. Taxable 46,878: the Tax Table row 46,850-46,900 at its midpoint
  // 46,875 gives 1,192.50 + 12% of 34,950 = 5,386.50, 5,387; with SE tax
  // 16,691; 20,000 - 16,691 = 3,309 overpaid.
  ExpectFigures({
      {"SCHC", 1, "L31", 80000},  {"SCHSE", 1, "L12", 11304}, {"SCH1", 1, "L15", 5652},
      {"F8995", 1, "L15", 11720}, {"F1040", 1, "L15", 46878}, {"F1040", 1, "L16", 5387},
      {"F1040", 1, "L24", 16691}, {"F1040", 1, "L34", 3309},
  });
}

}  // namespace

// The 1065 library's calculations, as the compiled form library carries them:
// a partnership of three partners worked by hand, whose Schedules K-1 add up
// to Schedule K and whose capital accounts reconcile, and the checks a
// reviewer would flag.
#include <gtest/gtest.h>

#include "engine/tests/LibraryReturn.h"

namespace {

constexpr int64_t kPct = 10000;  // a percentage's units: 4 places of percent

struct Partner {
  const char* name;
  int64_t pct;        // profit, loss and capital, beginning and end
  int64_t general;    // item G: 1 general, 2 limited
  int64_t entity;     // item I1: 1 individual, 2 corporation
  int64_t beginning;  // item L, beginning capital
  int64_t contributed;
  int64_t services;   // box 4a, guaranteed payment for services
};

// The partnership of the worked example:
//   1a 900,000 - 1b 10,000 = 1c 890,000
//   Form 1125-A: 50,000 + 400,000 = 450,000 - 70,000 = 380,000 (line 2)
//   3 = 890,000 - 380,000 = 510,000 = line 8
//   9 150,000 + 10 60,000 (A's guaranteed payment) + 13 36,000 + 14 12,000
//     + 21 8,999 (statement: 8,000 + 999) = 22 266,999
//   23 = 510,000 - 266,999 = 243,001 = Schedule K line 1
//   Schedule K: 5 interest 1,000; 13a cash contributions 2,500;
//   19a distributions 90,000. Partners A 40%, B 35%, C 25%.
class Partnership {
public:
  Partnership() : r_("F1065.RES", "F1065") {
    r_.Type("F1065", "L1A", 900000);
    r_.Type("F1065", "L1B", 10000);
    r_.Type("F1125A", "L1", 50000);
    r_.Type("F1125A", "L2", 400000);
    r_.Type("F1125A", "L7", 70000);
    r_.Type("F1065", "L9", 150000);
    r_.Type("F1065", "L13", 36000);
    r_.Type("F1065", "L14", 12000);
    r_.Type("F1065", "BUSCODE", 423990);
    r_.Type("F1065", "TOTASSET", 490000);
    const InstanceId stmt = r_.Host().Add(0, r_.Form("OTHDED"), r_.Main(), r_.Field("F1065", "L21"));
    r_.TypeRow(stmt, "OTHDED", "OTHAMT", 0, 8000);
    r_.TypeRow(stmt, "OTHDED", "OTHAMT", 1, 999);
    r_.Type("SCHK", "L5", 1000);
    r_.Type("SCHK", "L13A", 2500);
    r_.Type("SCHK", "L19A", 90000);
    // Book income: the analysis line less the guaranteed payments.
    r_.Type("SCHM1", "L1", 241501);
    r_.Type("SCHM2", "L2A", 20000);
    // Schedule L, balanced at both ends.
    r_.Type("SCHL", "B1", 200000);
    r_.Type("SCHL", "B3", 50000);
    r_.Type("SCHL", "B15", 20000);
    r_.Type("SCHL", "B21", 230000);
    r_.Type("SCHL", "E1", 300000);
    r_.Type("SCHL", "E3", 70000);
    r_.Type("SCHL", "E9A", 150000);
    r_.Type("SCHL", "E9B", 30000);
    r_.Type("SCHL", "E15", 88499);
    r_.Type("SCHL", "E21", 401501);
    const Partner partners[] = {
        {"A", 40, 1, 1, 100000, 0, 60000},
        {"B", 35, 1, 2, 80000, 0, 0},
        {"C", 25, 2, 1, 50000, 20000, 0},
    };
    for (size_t i = 0; i < 3; ++i) {
      const Partner& p = partners[i];
      const InstanceId k = r_.Copy("K1", i);
      for (const char* f : {"PROFBEG", "PROFEND", "LOSSBEG", "LOSSEND", "CAPBEG", "CAPEND"})
        r_.Type(k, "K1", f, p.pct * kPct);
      r_.Type(k, "K1", "PGEN", p.general);
      r_.Type(k, "K1", "ENTTYPE", p.entity);
      r_.Type(k, "K1", "LBEG", p.beginning);
      if (p.contributed) r_.Type(k, "K1", "LCONTR", p.contributed);
      if (p.services) r_.Type(k, "K1", "B4A", p.services);
    }
  }
  LibraryReturn& R() { return r_; }
  InstanceId K1(size_t n) { return r_.Copy("K1", n); }

private:
  LibraryReturn r_;
};

TEST(Library1065, ThreePartnersWorkedByHand) {
  if (!LoadedLibrary::Available()) GTEST_SKIP() << "the form-library compiler is not built";
  Partnership p;
  LibraryReturn& r = p.R();
  ASSERT_EQ(0, r.Run());
  const struct { const char* form; const char* field; int64_t value; } page[] = {
      {"F1065", "L1C", 890000}, {"F1125A", "L6", 450000}, {"F1125A", "L8", 380000}, {"F1065", "L2", 380000},
      {"F1065", "L3", 510000},  {"F1065", "L8", 510000},  {"F1065", "L10", 60000},  {"F1065", "L21", 8999},
      {"F1065", "L22", 266999}, {"F1065", "L23", 243001}, {"F1065", "NUMK1", 3},
      {"SCHK", "L1", 243001},   {"SCHK", "L4A", 60000},   {"SCHK", "L4C", 60000},
      // 14a: A 97,200 + 60,000; B is a corporation and C a limited partner
      // without a guaranteed payment for services: nothing.
      {"SCHK", "L14A", 157200},
      // Analysis 1: 243,001 + 60,000 + 1,000 - 2,500.
      {"SCHK", "AN1", 301501},
      // 2a (ii) A, general individual active: 97,200 + 60,000 + 400 - 1,000;
      // 2a (i) B, a corporation: 85,050 + 350 - 875; 2b (iii) C, limited
      // individual, passive: 60,751 + 250 - 625.
      {"SCHK", "AN2AIA", 156600}, {"SCHK", "AN2ACOR", 84525}, {"SCHK", "AN2BIP", 60376}, {"SCHK", "AN2BIA", 0},
      // M-1: 241,501 + 3 guaranteed payments 60,000 = 5 and 9 301,501.
      {"SCHM1", "L3", 60000}, {"SCHM1", "L9", 301501},
      // M-2: 1 230,000 (the K-1s' beginning) + 2a 20,000 + 3 241,501 = 491,501;
      // 6a 90,000 (Schedule K 19a); 9 = 401,501.
      {"SCHM2", "L1", 230000}, {"SCHM2", "L3", 241501}, {"SCHM2", "L5", 491501}, {"SCHM2", "L6A", 90000},
      {"SCHM2", "L9", 401501},
      {"SCHL", "E9", 120000}, {"SCHL", "E14", 490000}, {"SCHL", "E22", 490000}, {"SCHL", "B14", 250000},
      {"SCHL", "B22", 250000},
  };
  for (const auto& w : page) r.Expect(w.form, w.field, w.value);

  // Each partner's share: box 1 243,001 x 40% = 97,200.4 -> 97,200,
  // x 35% = 85,050.35 -> 85,050, and the last K-1 the rest: 60,751.
  const struct { const char* field; int64_t a, b, c, k; } boxes[] = {
      {"B1", 97200, 85050, 60751, 243001},
      {"B4A", 60000, 0, 0, 60000},
      {"B4C", 60000, 0, 0, 60000},
      {"B5", 400, 350, 250, 1000},
      {"B13A", 1000, 875, 625, 2500},
      {"B14A", 157200, 0, 0, 157200},
      {"B19A", 36000, 31500, 22500, 90000},
      {"NETINC", 156600, 84525, 60376, 301501},
      // Item L: net income 241,501 by profit, the last taking 60,376.
      {"LNETINC", 96600, 84525, 60376, 241501},
      {"LWDRAW", 36000, 31500, 22500, 90000},
      // 100,000 + 96,600 - 36,000; 80,000 + 84,525 - 31,500;
      // 50,000 + 20,000 + 60,376 - 22,500: together Schedule M-2 line 9.
      {"LEND", 160600, 133025, 107876, 401501},
  };
  for (const auto& b : boxes) {
    SCOPED_TRACE(b.field);
    const int64_t shares[] = {b.a, b.b, b.c};
    int64_t sum = 0;
    for (size_t i = 0; i < 3; ++i) {
      const HostValue v = r.Value(p.K1(i), "K1", b.field);
      EXPECT_EQ(shares[i], v.IsSet() ? v.units : 0) << "partner " << i;
      sum += v.IsSet() ? v.units : 0;
    }
    EXPECT_EQ(b.k, sum) << "the K-1s add up to the partnership's total";
  }
  EXPECT_EQ("", r.Findings()) << "a reconciled return has no finding";
}

TEST(Library1065, EveryScheduleKItemAddsUpAcrossTheKOnes) {
  // Odd totals over thirds: each box of the K-1s adds up to its Schedule K
  // line to the dollar, losses shared by the loss percentage.
  if (!LoadedLibrary::Available()) GTEST_SKIP() << "the form-library compiler is not built";
  LibraryReturn r("F1065.RES", "F1065");
  const char* const lines[][2] = {{"L2", "B2"},   {"L3A", "B3"},  {"L5", "B5"},   {"L6A", "B6A"}, {"L7", "B7"},
                                  {"L8", "B8"},   {"L9A", "B9A"}, {"L10", "B10"}, {"L11", "B11"}, {"L12", "B12"},
                                  {"L13C", "B13C"}, {"L15F", "B15F"}, {"L18A", "B18A"}, {"L21", "B21"}};
  int64_t amount = 1001;
  for (const auto& l : lines) r.Type("SCHK", l[0], (amount += 7919) * (l[0][1] == '8' ? -1 : 1));
  const int64_t profit[] = {333333, 333333, 333334}, loss[] = {500000, 250000, 250000};
  for (size_t i = 0; i < 3; ++i) {
    r.Type(r.Copy("K1", i), "K1", "PROFEND", profit[i]);
    r.Type(r.Copy("K1", i), "K1", "LOSSEND", loss[i]);
  }
  ASSERT_EQ(0, r.Run());
  for (const auto& l : lines) {
    SCOPED_TRACE(l[1]);
    const HostValue total = r.Value("SCHK", l[0]);
    int64_t sum = 0;
    for (size_t i = 0; i < 3; ++i) sum += r.Value(r.Copy("K1", i), "K1", l[1]).units;
    EXPECT_EQ(total.units, sum);
  }
  // Line 8 is a loss: shared 50/25/25, the last K-1 taking the remainder.
  const int64_t l8 = r.Value("SCHK", "L8").units;
  ASSERT_LT(l8, 0);
  const int64_t first = r.Value(r.Copy("K1", 0), "K1", "B8").units;
  EXPECT_EQ(l8 / 2 - (l8 % 2 ? 1 : 0), first) << "half of the loss, rounded away from zero";
}

TEST(Library1065, ChecksAReviewerWouldFlag) {
  if (!LoadedLibrary::Available()) GTEST_SKIP() << "the form-library compiler is not built";
  struct Case {
    const char* name;
    void (*change)(Partnership&);
    const char* finding;
  };
  const Case cases[] = {
      {"ending profit percentages that add up to 95",
       [](Partnership& p) { p.R().Type(p.K1(2), "K1", "PROFEND", 20 * kPct); }, "E1065K1_01"},
      {"ending loss percentages that add up to 105",
       [](Partnership& p) { p.R().Type(p.K1(0), "K1", "LOSSEND", 45 * kPct); }, "E1065K1_02"},
      {"capital percentages that add up to 99.9999",
       [](Partnership& p) { p.R().Type(p.K1(1), "K1", "CAPEND", 35 * kPct - 1); }, "E1065K1_03"},
      {"beginning percentages that add up to 90",
       [](Partnership& p) { p.R().Type(p.K1(1), "K1", "PROFBEG", 25 * kPct); }, "E1065K1_04"},
      {"a partner's contribution missing from the K-1: capital does not reconcile",
       [](Partnership& p) { p.R().Type(p.K1(2), "K1", "LCONTR", 15000); }, "E1065M2_01"},
      {"contributions that differ from Schedule M-2",
       [](Partnership& p) { p.R().Type(p.K1(2), "K1", "LCONTR", 15000); }, "W1065M2_03"},
      {"beginning capital typed over on Schedule M-2",
       [](Partnership& p) { p.R().Type("SCHM2", "L1", 231000); }, "W1065M2_02"},
      {"Schedule L out of balance at the end",
       [](Partnership& p) { p.R().Type("SCHL", "E15", 88000); }, "E1065L_01"},
      {"Schedule L out of balance at the beginning",
       [](Partnership& p) { p.R().Type("SCHL", "B1", 199000); }, "E1065L_02"},
      {"Schedule L capital that differs from Schedule M-2",
       [](Partnership& p) { p.R().Type("SCHL", "E21", 400000); }, "W1065L_03"},
      {"book income that does not reconcile to the analysis",
       [](Partnership& p) { p.R().Type("SCHM1", "L1", 240000); }, "W1065M1_01"},
      {"receipts without a business code",
       [](Partnership& p) { p.R().Host().UserStore(p.R().Main(), p.R().Field("F1065", "BUSCODE"), false); }, "W1065_05"},
      {"guaranteed payments on line 10 that differ from Schedule K",
       [](Partnership& p) { p.R().Type("F1065", "L10", 50000); }, "W1065_07"},
      {"total assets that differ from Schedule L",
       [](Partnership& p) { p.R().Type("F1065", "TOTASSET", 480000); }, "W1065_06"},
      {"a partner without the kind of partner",
       [](Partnership& p) { p.R().Host().UserStore(p.K1(1), p.R().Field("K1", "PGEN"), false); }, "W1065K1_07"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Partnership p;
    c.change(p);
    ASSERT_EQ(0, p.R().Run());
    EXPECT_TRUE(p.R().HasFinding(c.finding)) << p.R().Findings();
  }
  LibraryReturn lone("F1065.RES", "F1065");
  lone.Copy("K1", 0);
  ASSERT_EQ(0, lone.Run());
  EXPECT_TRUE(lone.HasFinding("W1065_03")) << "one partner is not a partnership";
}

TEST(Library1065, CapitalAccountsWithoutTheBooksSchedules) {
  // A small partnership (Schedule B, question 4) files no Schedules M-1 or
  // M-2: item L takes the return's own net income, 301,501 less the
  // guaranteed payments 60,000 plus tax-exempt interest 500 = 242,001,
  // shared 96,800 / 84,700 / 60,501.
  if (!LoadedLibrary::Available()) GTEST_SKIP() << "the form-library compiler is not built";
  Partnership p;
  LibraryReturn& r = p.R();
  r.Host().Remove(r.Copy("SCHM1"));
  r.Host().Remove(r.Copy("SCHM2"));
  r.Type("SCHK", "L18A", 500);
  ASSERT_EQ(0, r.Run());
  const int64_t want[] = {96800, 84700, 60501};
  for (size_t i = 0; i < 3; ++i) r.Expect(p.K1(i), "K1", "LNETINC", want[i]);
  // With Schedule M-2 back and its line 3 left to its default, the same.
  const InstanceId m2 = r.Copy("SCHM2");
  r.Type(m2, "SCHM2", "L2A", 20000);
  ASSERT_EQ(0, r.Run());
  r.Expect(m2, "SCHM2", "L3", 242001);
  for (size_t i = 0; i < 3; ++i) r.Expect(p.K1(i), "K1", "LNETINC", want[i]);
}

TEST(Library1065, DepreciationFromTheFormsFortyFiveSixtyTwo) {
  // Two activities: MACRS of prior years 12,000 and 3,500 reach line 16a;
  // line 22 less the section 179 deduction, which is Schedule K's line 12.
  if (!LoadedLibrary::Available()) GTEST_SKIP() << "the form-library compiler is not built";
  Partnership p;
  LibraryReturn& r = p.R();
  r.Type(r.Copy("F4562", 0), "F4562", "L17", 12000);
  r.Type(r.Copy("F4562", 1), "F4562", "L17", 3500);
  r.Type("F1065", "L16B", 1500);
  ASSERT_EQ(0, r.Run());
  r.Expect("F1065", "L16A", 15500);
  r.Expect("F1065", "L16C", 14000);
  // 243,001 - 14,000 = 229,001 ordinary business income.
  r.Expect("F1065", "L23", 229001);
  r.Expect("SCHK", "L12", 0);  // no section 179 deduction
}

TEST(Library1065, GuaranteedPaymentsFollowThePartnersWhoReceiveThem) {
  if (!LoadedLibrary::Available()) GTEST_SKIP() << "the form-library compiler is not built";
  Partnership p;
  LibraryReturn& r = p.R();
  r.Type(p.K1(2), "K1", "B4B", 5000);  // C, limited: a payment for capital
  ASSERT_EQ(0, r.Run());
  r.Expect("SCHK", "L4B", 5000);
  r.Expect("SCHK", "L4C", 65000);
  r.Expect("F1065", "L10", 65000);
  // Line 23 falls by 5,000 to 238,001: 95,200, 83,300 and 59,501.
  r.Expect("F1065", "L23", 238001);
  r.Expect(p.K1(0), "K1", "B1", 95200);
  r.Expect(p.K1(2), "K1", "B1", 59501);
  r.Expect(p.K1(2), "K1", "B4C", 5000);
  r.Expect(p.K1(2), "K1", "B14A", 0);  // a limited partner: only payments for services
  r.Expect(p.K1(0), "K1", "B4C", 60000);
  // A K-1 removed: Schedule K follows.
  r.Host().Remove(p.K1(0));
  ASSERT_EQ(0, r.Run());
  r.Expect("SCHK", "L4C", 5000);
  r.Expect("F1065", "NUMK1", 2);
}

}  // namespace

// The form engine: evaluation, allocation, overrides and defaults, the work
// queue and the review list, over the fixture host.
#include <gtest/gtest.h>

#include <random>

#include "document/ValueStore.h"
#include "engine/CheckEngine.h"
#include "engine/tests/FixtureHost.h"
#include "engine/tests/TestLibrary.h"

// The engine's state bits are the value store's, so an adapter passes them on.
constexpr bool Same(unsigned a, unsigned b) { return a == b; }
static_assert(Same(kHostSet, kStateSet) && Same(kHostEntered, kStateEntered) &&
                  Same(kHostTransferred, kStateTransferred) && Same(kHostLocked, kStateLocked) &&
                  Same(kHostCalculated, kStateCalculated) && Same(kHostOverrideSwitch, kStateOverrideOn),
              "engine and value store state bits differ");

namespace {
const char* const kDir = "form F\n  A 10\n  B 10\n  C 12\n  P 16\n  R 10\n  D 10\n";
enum : uint16_t { kA = 1, kB = 2, kC = 3, kP = 4, kR = 5, kD = 6 };

struct Rig {
  explicit Rig(const std::string& dir, const std::string& src) : lib(CompileTestLibrary(dir, src)), host(lib), engine(&host) {
    EXPECT_EQ(0, engine.UseLibrary(lib));
    host.SetEngine(&engine);
    ret = host.AddReturn();
  }
  CalcLibrary lib;
  FixtureHost host;
  FormEngine engine;
  ReturnId ret;
};

bool HasFinding(const FormEngine& e, InstanceId id, uint8_t severity, const std::string& text) {
  for (const Finding& f : e.FindingsOf(id))
    if (f.severity == severity && f.text.find(text) != std::string::npos) return true;
  return false;
}

TEST(Evaluator, Expressions) {
  const bool kBlank = false;
  struct Case {
    const char* expr;
    bool aSet; int64_t a; bool bSet; int64_t b;
    bool set; int64_t want; bool fault;
  };
  const Case cases[] = {
      {"A + B", true, 5, true, 7, true, 12, false},
      {"A + B", kBlank, 0, kBlank, 0, kBlank, 0, false},
      {"A - B", kBlank, 0, true, 7, true, -7, false},
      {"A * B", kBlank, 0, true, 3, kBlank, 0, false},
      {"A / B", true, 7, true, 0, kBlank, 0, true},
      {"A / B", true, 7, true, 2, true, 4, false},        // 3.5 rounds away from zero
      {"-A / B", true, 7, true, 2, true, -4, false},
      {"round(A * 21%)", true, 50, false, 0, true, 11, false},  // 10.50
      {"round(A * 21%)", true, 49, false, 0, true, 10, false},  // 10.29
      {"round(A * 21%)", true, -50, false, 0, true, -11, false},
      {"A * 100000000000", true, 1000000000000, false, 0, kBlank, 0, true},   // i64 overflow
      {"A * 1000", true, 100000000000, false, 0, kBlank, 0, true},           // past 10^13
      {"max(A, B)", kBlank, 0, true, -3, true, -3, false},
      {"min(A, B)", true, 2, true, -3, true, -3, false},
      {"max(A, B)", kBlank, 0, kBlank, 0, kBlank, 0, false},
      {"sum(A .. B)", true, 2, kBlank, 0, true, 2, false},
      {"abs(A)", true, -5, false, 0, true, 5, false},
      {"if(A > B, A, B)", true, 1, true, 9, true, 9, false},
      {"if(A > B, A, B)", true, 10, true, 9, true, 10, false},
      {"isset(A) + isset(B) * 10", kBlank, 0, true, 0, true, 10, false},
      {"A = B and not (A <> B) or A < 0", true, 3, true, 3, true, 1, false},
      {"A / 3 * 3", true, 10, false, 0, true, 10, false},  // a rate keeps six places
      {"A * 0.5 + B * 0.5", true, 3, true, 0, true, 2, false},  // 1.5 rounds on store
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.expr);
    Rig rig(kDir, std::string("form F\n calc R = ") + c.expr + " \"Line R\"\n");
    const InstanceId i = rig.host.Add(rig.ret, 0);
    if (c.aSet) rig.host.UserStore(i, kA, true, c.a);
    if (c.bSet) rig.host.UserStore(i, kB, true, c.b);
    rig.engine.ActivateReturn(rig.ret);
    ASSERT_EQ(0, rig.engine.RunAll());
    const HostValue& r = rig.host.Value(i, kR);
    EXPECT_EQ(c.set, r.IsSet());
    if (c.set) {
      EXPECT_EQ(c.want, r.units);
    }
    EXPECT_EQ(c.fault, HasFinding(rig.engine, i, kSeverityError, "Line R: the calculation overflows or divides by zero"));
  }
}

TEST(Evaluator, RowSumsOverATableLine) {
  // AMT is a table line of 4 rows; the host holds more sub-positions than that.
  struct Case { const char* name; std::vector<std::pair<uint16_t, int64_t>> rows; bool set; int64_t want; };
  const Case cases[] = {
      {"no row filled", {}, false, 0},
      {"first and third rows", {{0, 5}, {2, 7}}, true, 12},
      {"the last row counts, a sub-position past the table does not", {{0, 2}, {3, 1}, {5, 100}}, true, 3},
      {"rows that cancel", {{1, -3}, {2, 3}}, true, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Rig rig("form T\n  AMT 10 4\n  TOT 10\n", "form T\n calc TOT = AMT[*]\n");
    const InstanceId t = rig.host.Add(rig.ret, 0);
    for (const auto& r : c.rows) {
      if (r.first == 0) rig.host.UserStore(t, 1, true, r.second);
      else rig.host.UserStoreRow(t, 1, r.first, r.second);
    }
    rig.engine.ActivateReturn(rig.ret);
    ASSERT_EQ(0, rig.engine.RunAll());
    const HostValue v = rig.host.Value(t, 2);
    EXPECT_EQ(c.set, v.IsSet());
    EXPECT_EQ(c.want, v.units);
  }
}

TEST(Evaluator, RowsOfTableLinesFixedAndTheRulesOwn) {
  // EXT is a table line: its rule works out each row from the same row of
  // QTY and PRICE; Q3 reads row 3 of QTY; C reads a shorter line, whose
  // missing rows count as blank.
  const char* const dir =
      "form T\n  QTY 10 4\n  PRICE 12 4\n  EXT 12 4\n  TOT 12\n  Q3 10\n  B 10 2\n  C 10 4\n";
  const char* const src =
      "form T\n calc EXT = QTY * PRICE\n calc TOT = EXT[*]\n calc Q3 = QTY[3]\n calc C = QTY + B\n"
      " check NEG error on EXT when EXT < 0 \"A row's amount is negative\"\n";
  enum : uint16_t { kQty = 1, kPrice, kExt, kTot, kQ3, kB, kC };
  Rig rig(dir, src);
  const InstanceId t = rig.host.Add(rig.ret, 0);
  auto store = [&](uint16_t f, uint16_t sub, int64_t v) {
    if (sub == 0) rig.host.UserStore(t, f, true, v);
    else rig.host.UserStoreRow(t, f, sub, v);
  };
  const int64_t qty[] = {2, 0, 5, 1}, price[] = {1050, 300, 0, 99};  // price in cents
  for (uint16_t r = 0; r < 4; ++r) {
    if (r != 1) store(kQty, r, qty[r]);
    if (r != 2) store(kPrice, r, price[r]);
  }
  store(kB, 0, 10);
  store(kB, 1, 20);
  rig.engine.ActivateReturn(rig.ret);
  ASSERT_EQ(0, rig.engine.RunAll());
  struct Row { uint16_t sub; bool extSet; int64_t ext; bool cSet; int64_t c; };
  const Row rows[] = {
      {0, true, 2100, true, 12},
      {1, false, 0, true, 20},   // no quantity: the product is blank; B's row 2 alone
      {2, false, 0, true, 5},    // no price
      {3, true, 99, true, 1},    // B has no row 4: it counts as blank
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.sub);
    const HostValue ext = rig.host.RowValue(t, kExt, r.sub), c = rig.host.RowValue(t, kC, r.sub);
    EXPECT_EQ(r.extSet, ext.IsSet()) << ext.units;
    if (r.extSet) {
      EXPECT_EQ(r.ext, ext.units);
      EXPECT_EQ(kHostSet | kHostCalculated, ext.state) << "row stored by the engine";
    }
    EXPECT_EQ(r.cSet, c.IsSet());
    EXPECT_EQ(r.c, c.units);
  }
  EXPECT_EQ(2199, rig.host.Value(t, kTot).units);
  EXPECT_EQ(5, rig.host.Value(t, kQ3).units);
  EXPECT_TRUE(rig.engine.FindingsOf(t).empty());

  // An edit of one row moves that row, the total and the fixed-row reader.
  store(kQty, 2, -3);
  store(kPrice, 2, 100);
  ASSERT_EQ(0, rig.engine.RunAll());
  EXPECT_EQ(-300, rig.host.RowValue(t, kExt, 2).units);
  EXPECT_EQ(2100, rig.host.RowValue(t, kExt, 0).units);
  EXPECT_EQ(1899, rig.host.Value(t, kTot).units);
  EXPECT_EQ(-3, rig.host.Value(t, kQ3).units);
  // The check looks at every row and names the row it found.
  ASSERT_EQ(1u, rig.engine.FindingsOf(t).size());
  EXPECT_EQ(kExt, rig.engine.FindingsOf(t)[0].field);
  EXPECT_EQ(2, rig.engine.FindingsOf(t)[0].sub);
  store(kQty, 2, 3);
  ASSERT_EQ(0, rig.engine.RunAll());
  EXPECT_TRUE(rig.engine.FindingsOf(t).empty());
  // Settled, nothing is stored again.
  const uint64_t stores = rig.host.Stores();
  rig.engine.Recalculate(rig.ret);
  ASSERT_EQ(0, rig.engine.RunAll());
  EXPECT_EQ(stores, rig.host.Stores());
}

TEST(Evaluator, RowSumsOverEveryStatementOfALine) {
  Rig rig("form P\n  L26 10\n  L27 10\n  OTHER 10\nform S\n  AMT 10 10\n",
          "main P\nstatement S\nform P\n calc L26 = statement(L26).AMT[*]\n calc L27 = L26 + 1\n");
  const InstanceId p = rig.host.Add(rig.ret, 0);
  const InstanceId s1 = rig.host.Add(rig.ret, 1, p, 1);
  const InstanceId s2 = rig.host.Add(rig.ret, 1, p, 1);
  const InstanceId other = rig.host.Add(rig.ret, 1, p, 3);  // a statement on another line
  rig.host.UserStore(s1, 1, true, 100);
  rig.host.UserStoreRow(s1, 1, 9, 25);
  rig.host.UserStoreRow(s2, 1, 4, 1000);
  rig.host.UserStore(other, 1, true, 7);
  rig.engine.ActivateReturn(rig.ret);
  ASSERT_EQ(0, rig.engine.RunAll());
  EXPECT_EQ(1125, rig.host.Value(p, 1).units);
  EXPECT_EQ(1126, rig.host.Value(p, 2).units);
  // A store in a later row is a change of the line: the totals follow.
  rig.host.UserStoreRow(s2, 1, 5, 5);
  ASSERT_EQ(0, rig.engine.RunAll());
  EXPECT_EQ(1130, rig.host.Value(p, 1).units);
  rig.host.Remove(s1);
  ASSERT_EQ(0, rig.engine.RunAll());
  EXPECT_EQ(1005, rig.host.Value(p, 1).units);
  EXPECT_EQ(1006, rig.host.Value(p, 2).units);
}

TEST(Evaluator, CentsAndPercentagesMix) {
  Rig rig(kDir, "form F\n calc C = A * P\n calc R = C\n");
  const InstanceId i = rig.host.Add(rig.ret, 0);
  rig.host.UserStore(i, kA, true, 1001);     // $1,001
  rig.host.UserStore(i, kP, true, 333333);  // 33.3333%
  rig.engine.ActivateReturn(rig.ret);
  rig.engine.RunAll();
  EXPECT_EQ(33367, rig.host.Value(i, kC).units);  // $333.67 (333.666333)
  EXPECT_EQ(334, rig.host.Value(i, kR).units);
}

TEST(Allocation, CopiesSumExactlyToTheTotal) {
  const char* dir = "form T\n  TOT 10\nform K\n  PCT 16\n  AMT 10\n";
  std::mt19937 rng(7);
  const int64_t totals[] = {100, -100, 1, 0, 99999, -7, 1234567};
  for (int64_t total : totals) {
    for (int round = 0; round < 6; ++round) {
      SCOPED_TRACE("total " + std::to_string(total) + " round " + std::to_string(round));
      Rig rig(dir, "form K\n calc AMT = allocate(T.TOT, PCT)\n");
      const InstanceId t = rig.host.Add(rig.ret, 0);
      rig.host.UserStore(t, 1, true, total);
      const int copies = 1 + static_cast<int>(rng() % 7);
      std::vector<InstanceId> k;
      int64_t shareSum = 0;
      std::vector<int64_t> shares;
      for (int c = 0; c < copies; ++c) {
        k.push_back(rig.host.Add(rig.ret, 1));
        const int64_t pct = round == 0 ? 333333 : static_cast<int64_t>(rng() % 1000000);
        shares.push_back(pct);
        shareSum += pct;
        rig.host.UserStore(k.back(), 1, true, pct);
      }
      rig.engine.ActivateReturn(rig.ret);
      rig.engine.RunAll();
      int64_t sum = 0;
      for (int c = 0; c < copies; ++c) {
        const HostValue& v = rig.host.Value(k[c], 2);
        if (shareSum == 0) {
          EXPECT_FALSE(v.IsSet());
          continue;
        }
        ASSERT_TRUE(v.IsSet());
        sum += v.units;
        const double exact = double(total) * double(shares[c]) / double(shareSum);
        EXPECT_LE(std::abs(double(v.units) - exact), 1.0) << "copy " << c << " got " << v.units;
      }
      if (shareSum) {
        EXPECT_EQ(total, sum);
      }
    }
  }
}

TEST(Allocation, RemainderOnTheLastCopyWithAShare) {
  // Each copy's share is rounded half away from zero; the last copy with a
  // share takes what is left, so the copies add up to the total.
  const char* dir = "form T\n  TOT 10\nform K\n  PCT 16\n  AMT 10\n";
  struct Case {
    const char* name;
    int64_t total;
    std::vector<int64_t> shares;  // 1/10000 percent; -1 leaves it blank
    std::vector<int64_t> want;    // -1: blank
  };
  const Case cases[] = {
      {"thirds: the last copy takes the cent", 100, {333333, 333333, 333334}, {33, 33, 34}},
      {"thirds of a loss", -100, {333333, 333333, 333334}, {-33, -33, -34}},
      {"rounding up leaves the last copy less", 5, {500000, 500000}, {3, 2}},
      {"halves of an odd loss", -5, {500000, 500000}, {-3, -2}},
      {"a last copy without a share takes nothing", 101, {500000, 500000, 0}, {51, 50, 0}},
      {"a blank share takes nothing", 7, {-1, 1000000}, {0, 7}},
      {"shares that do not add up to 100 are scaled to their sum", 90, {250000, 250000, 400000}, {25, 25, 40}},
      {"no shares at all: blank", 50, {0, 0}, {-1, -1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Rig rig(dir, "form K\n calc AMT = allocate(T.TOT, PCT, last)\n");
    const InstanceId t = rig.host.Add(rig.ret, 0);
    rig.host.UserStore(t, 1, true, c.total);
    std::vector<InstanceId> k;
    for (int64_t share : c.shares) {
      k.push_back(rig.host.Add(rig.ret, 1));
      if (share >= 0) rig.host.UserStore(k.back(), 1, true, share);
    }
    rig.engine.ActivateReturn(rig.ret);
    rig.engine.RunAll();
    for (size_t i = 0; i < k.size(); ++i) {
      const HostValue& v = rig.host.Value(k[i], 2);
      if (c.want[i] < 0 && c.total > 0) {
        EXPECT_FALSE(v.IsSet()) << "copy " << i;
        continue;
      }
      ASSERT_TRUE(v.IsSet()) << "copy " << i;
      EXPECT_EQ(c.want[i], v.units) << "copy " << i;
    }
  }
}

TEST(Overrides, TypingRefusedUntilTheSwitchThenKeptWithAWarningAndRestorable) {
  Rig rig(kDir, "form F\n calc R = A + B \"Line 27\"\n");
  const InstanceId i = rig.host.Add(rig.ret, 0);
  rig.engine.ActivateReturn(rig.ret);
  rig.host.UserStore(i, kA, true, 84000);
  rig.host.UserStore(i, kB, true, 210);
  rig.engine.RunAll();
  EXPECT_EQ(84210, rig.host.Value(i, kR).units);
  EXPECT_EQ(kHostSet | kHostCalculated, rig.host.Value(i, kR).state);

  uint16_t hint = 0;
  EXPECT_EQ(kStatusFieldCalculated, rig.engine.CheckUserStore(i, kR, &hint));
  EXPECT_EQ(kEngineHintCalculated, hint);
  EXPECT_EQ(kStatusFieldCalculated, rig.host.UserStore(i, kR, true, 84000));
  EXPECT_EQ(84210, rig.host.Value(i, kR).units);
  EXPECT_EQ(0, rig.engine.CheckUserStore(i, kA, &hint));

  rig.host.SetSwitch(i, kR, true);
  ASSERT_EQ(0, rig.host.UserStore(i, kR, true, 84000));
  rig.engine.RunAll();
  EXPECT_EQ(84000, rig.host.Value(i, kR).units);
  EXPECT_TRUE(rig.host.Value(i, kR).state & kHostEntered);
  EXPECT_TRUE(HasFinding(rig.engine, i, kSeverityWarning, "Line 27 was entered as 84,000; the calculation gives 84,210"));

  // The override survives recalculation; its warning follows the calculation.
  rig.host.UserStore(i, kB, true, 0);
  rig.engine.RunAll();
  EXPECT_EQ(84000, rig.host.Value(i, kR).units);
  EXPECT_TRUE(rig.engine.FindingsOf(i).empty());
  rig.host.UserStore(i, kB, true, 500);
  rig.engine.RunAll();
  EXPECT_TRUE(HasFinding(rig.engine, i, kSeverityWarning, "the calculation gives 84,500"));
  HostValue calc;
  ASSERT_TRUE(rig.engine.CalculatedValue(i, kR, &calc));
  EXPECT_EQ(84500, calc.units);

  // Switching off restores the calculated value and drops the warning.
  rig.host.SetSwitch(i, kR, false);
  rig.engine.RunAll();
  EXPECT_EQ(84500, rig.host.Value(i, kR).units);
  EXPECT_EQ(kHostSet | kHostCalculated, rig.host.Value(i, kR).state);
  EXPECT_TRUE(rig.engine.FindingsOf(i).empty());
}

TEST(Defaults, FollowTheirRuleUntilTheUserTypes) {
  Rig rig(kDir, "form F\n default D = A * 2\n calc R = D + 1\n");
  const InstanceId i = rig.host.Add(rig.ret, 0);
  rig.engine.ActivateReturn(rig.ret);
  rig.host.UserStore(i, kA, true, 5);
  rig.engine.RunAll();
  EXPECT_EQ(10, rig.host.Value(i, kD).units);
  EXPECT_EQ(0, rig.engine.CheckUserStore(i, kD, nullptr));
  rig.host.UserStore(i, kD, true, 3);
  rig.host.UserStore(i, kA, true, 6);
  rig.engine.RunAll();
  EXPECT_EQ(3, rig.host.Value(i, kD).units);
  EXPECT_EQ(4, rig.host.Value(i, kR).units);
  EXPECT_TRUE(rig.engine.FindingsOf(i).empty());
  rig.host.UserStore(i, kD, false);
  rig.engine.RunAll();
  EXPECT_EQ(12, rig.host.Value(i, kD).units);
  EXPECT_EQ(13, rig.host.Value(i, kR).units);
}

// --- The queue ---------------------------------------------------------------

const char* const kQueueDir = "form M\n  A 10\n  T 10\nform C\n  X 10\n  Y 10\n";
const char* const kQueueSrc = "main M\nform M\n calc T = all C.Y + A\nform C\n calc Y = X * 2 + main.A\n";

TEST(WorkQueue, ActiveReturnFirstThenRankOneInstancePerItem) {
  Rig rig(kQueueDir, kQueueSrc);
  const ReturnId other = rig.host.AddReturn();
  const InstanceId m0 = rig.host.Add(rig.ret, 0), c0 = rig.host.Add(rig.ret, 1), c1 = rig.host.Add(rig.ret, 1);
  const InstanceId m1 = rig.host.Add(other, 0), d0 = rig.host.Add(other, 1);
  rig.engine.ActivateReturn(other);
  rig.engine.ActivateReturn(rig.ret);
  rig.engine.DeactivateReturn(other);
  EXPECT_EQ(5u, rig.engine.PendingCount());
  std::vector<InstanceId> order;
  StatusCode st;
  for (InstanceId id; (id = rig.engine.WorkOffOne(&st, 1)) != kNoInstance;) order.push_back(id);
  EXPECT_EQ(0, st);
  // Copies (rank of Y) before the total (rank of T); the inactive return last.
  const std::vector<InstanceId> want = {c0, c1, m0, d0, m1};
  EXPECT_EQ(want, order);
  EXPECT_EQ(0u, rig.engine.PendingCount());

  // Two edits in one instance make one item.
  rig.host.UserStore(c0, 1, true, 4);
  rig.host.UserStore(c0, 1, true, 5);
  EXPECT_EQ(1u, rig.engine.PendingCount());
  EXPECT_EQ(c0, rig.engine.WorkOffOne(&st, 1));
  EXPECT_EQ(m0, rig.engine.WorkOffOne(&st, 1));  // the total, through all C.Y
  EXPECT_EQ(kNoInstance, rig.engine.WorkOffOne(&st, 1));
  EXPECT_EQ(10, rig.host.Value(m0, 2).units);
}

TEST(WorkQueue, DetachedInstanceLeavesTheQueueAndItsTotal) {
  Rig rig(kQueueDir, kQueueSrc);
  const InstanceId m = rig.host.Add(rig.ret, 0), c0 = rig.host.Add(rig.ret, 1), c1 = rig.host.Add(rig.ret, 1);
  rig.engine.ActivateReturn(rig.ret);
  rig.host.UserStore(c0, 1, true, 1);
  rig.host.UserStore(c1, 1, true, 10);
  rig.engine.RunAll();
  EXPECT_EQ(22, rig.host.Value(m, 2).units);
  rig.host.UserStore(c1, 1, true, 20);
  EXPECT_EQ(1u, rig.engine.PendingCount());
  rig.host.Remove(c1);
  EXPECT_EQ(1u, rig.engine.PendingCount());  // the total only
  StatusCode st;
  EXPECT_EQ(m, rig.engine.WorkOffOne(&st, 1));
  EXPECT_EQ(kNoInstance, rig.engine.WorkOffOne(&st, 1));
  EXPECT_EQ(2, rig.host.Value(m, 2).units);
}

// A host whose store pumps messages, as a broadcast does: form work asked for
// while it runs.
class ReentrantHost : public FixtureHost {
public:
  using FixtureHost::FixtureHost;
  void StoreCalculated(InstanceId id, uint16_t f, uint16_t s, const HostValue& v) override {
    FixtureHost::StoreCalculated(id, f, s, v);
    if (engine) {
      StatusCode st = 0;
      engine->WorkOffOne(&st, 0);
      inner.push_back(st);
      inner.push_back(engine->RunAll());
    }
  }
  FormEngine* engine = nullptr;
  std::vector<StatusCode> inner;
};

TEST(WorkQueue, ReentryAnswers25208) {
  const CalcLibrary lib = CompileTestLibrary(kQueueDir, kQueueSrc);
  ReentrantHost host(lib);
  FormEngine engine(&host);
  ASSERT_EQ(0, engine.UseLibrary(lib));
  host.SetEngine(&engine);
  const ReturnId r = host.AddReturn();
  const InstanceId m = host.Add(r, 0);
  host.engine = &engine;
  host.UserStore(m, 1, true, 3);
  engine.ActivateReturn(r);
  EXPECT_EQ(0, engine.RunAll());
  ASSERT_FALSE(host.inner.empty());
  for (StatusCode st : host.inner) EXPECT_EQ(kStatusEngineBusy, st);
  EXPECT_EQ(3, host.Value(m, 2).units);
}

TEST(WorkQueue, IdleSliceStopsAndResumes) {
  std::string dir = "form F\n", src = "form F\n";
  const int n = 2500;
  for (int i = 0; i <= n; ++i) dir += "  V" + std::to_string(i) + " 10\n";
  for (int i = 1; i <= n; ++i) src += " calc V" + std::to_string(i) + " = V" + std::to_string(i - 1) + " + 1\n";
  Rig rig(dir, src);
  const InstanceId i = rig.host.Add(rig.ret, 0);
  rig.engine.ActivateReturn(rig.ret);
  StatusCode st;
  EXPECT_EQ(kNoInstance, rig.engine.WorkOffOne(&st, 0));
  EXPECT_EQ(0, st);
  EXPECT_EQ(FormEngine::kIdleBudget, rig.engine.Evaluations());
  EXPECT_EQ(1u, rig.engine.PendingCount());
  EXPECT_EQ(static_cast<int64_t>(FormEngine::kIdleBudget), rig.host.Value(i, FormEngine::kIdleBudget + 1).units);
  EXPECT_FALSE(rig.host.Value(i, n + 1).IsSet());
  EXPECT_EQ(i, rig.engine.WorkOffOne(&st, 0));
  EXPECT_EQ(static_cast<int64_t>(n), rig.host.Value(i, n + 1).units);
  EXPECT_EQ(0u, rig.engine.PendingCount());
}

TEST(WorkQueue, SettledReturnStoresNothingAgain) {
  Rig rig(kQueueDir, kQueueSrc);
  const InstanceId m = rig.host.Add(rig.ret, 0);
  rig.host.Add(rig.ret, 1);
  rig.host.UserStore(m, 1, true, 3);
  rig.engine.ActivateReturn(rig.ret);
  rig.engine.RunAll();
  const uint64_t stores = rig.host.Stores();
  EXPECT_GT(stores, 0u);
  FormEngine fresh(&rig.host);
  ASSERT_EQ(0, fresh.UseLibrary(rig.lib));
  fresh.ActivateReturn(rig.ret);
  fresh.RunAll();
  EXPECT_EQ(stores, rig.host.Stores());
}

int CountCalls(void* ctx, InstanceId finished, uint32_t pending) {
  auto* calls = static_cast<std::vector<std::pair<InstanceId, uint32_t>>*>(ctx);
  calls->push_back({finished, pending});
  return 0;
}

TEST(WorkQueue, CallbackOnFirstPendingAndOnSettledInstances) {
  Rig rig(kQueueDir, kQueueSrc);
  std::vector<std::pair<InstanceId, uint32_t>> calls;
  rig.engine.SetCallback(CountCalls, &calls);
  const InstanceId m = rig.host.Add(rig.ret, 0), c = rig.host.Add(rig.ret, 1);
  rig.engine.ActivateReturn(rig.ret);
  ASSERT_EQ(1u, calls.size());
  EXPECT_EQ(kNoInstance, calls[0].first);
  calls.clear();
  EXPECT_EQ(0, rig.engine.Settle(rig.ret));
  const std::vector<std::pair<InstanceId, uint32_t>> want = {{c, 1}, {m, 0}};
  EXPECT_EQ(want, calls);
}

TEST(WorkQueue, SettleCapEndsAWaveThatNeverSettles) {
  Rig rig("form F\n  A 10\n  B 10\n  C 10\n  D 10\n", "main F\nform F\n calc A = C + 1\n calc B = D + 1\n");
  // Broken data: point the rules at each other, which the compiler refuses.
  CalcLibrary broken = rig.lib;
  for (CalcRef& r : broken.forms[0].refs) r.field = r.field == 3 ? 2 : 1;
  FormEngine engine(&rig.host);
  ASSERT_EQ(0, engine.UseLibrary(broken));
  rig.host.SetEngine(&engine);
  const InstanceId i = rig.host.Add(rig.ret, 0);
  engine.ActivateReturn(rig.ret);
  EXPECT_EQ(0, engine.RunAll());
  EXPECT_EQ(0u, engine.PendingCount());
  EXPECT_TRUE(HasFinding(engine, i, kSeverityError, "The calculations of this return did not settle"));
}

TEST(WorkQueue, RefusedLibraryCalculatesNothing) {
  const std::vector<uint8_t> junk = {'C', 'A', 'L', 'C', 0, kCalcVersion, 0, 1, 9};
  FixtureHost host(CalcLibrary{});
  FormEngine engine(&host);
  std::string why;
  EXPECT_EQ(kStatusCalcVerifier, engine.LoadLibrary(junk.data(), junk.size(), &why));
  EXPECT_FALSE(engine.CalculationsOn());
  EXPECT_EQ(0, engine.ActivateReturn(0));
}

TEST(Review, TheEngineOwnsItsCheckEngineAndReviewListFromTheFirstLibrary) {
  CalcLibrary lib = CompileTestLibrary(kQueueDir,
                                       "main M\nreport \"Errors\" errors\nform M\n"
                                       " check E1 error on A when A < 0 \"Line A cannot be negative.\"\n");
  FixtureHost host(lib), other(lib);
  FormEngine engine(&other);
  EXPECT_EQ(nullptr, engine.GetCheckEngine()) << "no library loaded yet";
  EXPECT_EQ(nullptr, engine.GetReviewList());
  ASSERT_EQ(0, engine.UseLibrary(lib));
  CheckEngine* checks = engine.GetCheckEngine();
  ReviewList* review = engine.GetReviewList();
  ASSERT_TRUE(checks && review);
  ASSERT_EQ(1, checks->EntryCount());
  EXPECT_EQ("Errors", checks->Entry(0)->text);

  // The host that comes later reaches both.
  engine.SetHost(&host);
  host.SetEngine(&engine);
  EXPECT_EQ(&host, checks->Host());
  const ReturnId ret = host.AddReturn();
  const InstanceId m = host.Add(ret, 0);
  engine.ActivateReturn(ret);
  host.UserStore(m, 1, true, -1);
  ASSERT_EQ(0, review->RunReview(ret));
  ASSERT_EQ(1u, review->Count());
  EXPECT_EQ(0, checks->CheckReturn(nullptr, ret));

  // Another library loaded keeps the same objects, its entries reread.
  lib.reports.clear();
  ASSERT_EQ(0, engine.UseLibrary(lib));
  EXPECT_EQ(checks, engine.GetCheckEngine());
  EXPECT_EQ(review, engine.GetReviewList());
  EXPECT_EQ(5, checks->EntryCount()) << "the default entries of a library that declares none";
}

TEST(Review, ListsErrorsOnlyWithTheirPlace) {
  Rig rig(kQueueDir,
          "main M\nform M\n calc T = all C.Y\n check E1 error on A when A < 0 \"Line A cannot be negative.\"\n"
          " check W1 warning on A when A > 100 \"Line A looks large.\"\n"
          "form C\n calc Y = X\n check E2 error on X when X = 7 \"X cannot be 7.\"\n");
  const InstanceId m = rig.host.Add(rig.ret, 0), c0 = rig.host.Add(rig.ret, 1), c1 = rig.host.Add(rig.ret, 1);
  (void)c0;
  rig.engine.ActivateReturn(rig.ret);
  rig.host.UserStore(m, 1, true, -1);
  rig.host.UserStore(c1, 1, true, 7);
  ReviewList review(&rig.engine, &rig.host);
  ASSERT_EQ(0, review.RunReview(rig.ret));
  ASSERT_EQ(2u, review.Count());
  std::string text;
  EXPECT_EQ(0, review.GetText(0, text, 1));
  EXPECT_EQ("M: Line A cannot be negative.", text);
  EXPECT_EQ(0, review.GetText(1, text, 1));
  EXPECT_EQ("C copy 2: X cannot be 7.", text);
  EXPECT_EQ(0, review.GetText(1, text, 0));
  EXPECT_EQ("X cannot be 7.", text);
  InstanceId id;
  uint16_t field;
  EXPECT_EQ(0, review.GetReference(1, &id, &field));
  EXPECT_EQ(c1, id);
  EXPECT_EQ(1, field);
  EXPECT_EQ(kStatusBadIndex, review.GetText(2, text, 0));

  rig.host.UserStore(m, 1, true, 500);  // the error goes; the warning does not block
  rig.host.UserStore(c1, 1, true, 1);
  ASSERT_EQ(0, review.RunReview(rig.ret));
  EXPECT_EQ(0u, review.Count());
  EXPECT_TRUE(HasFinding(rig.engine, m, kSeverityWarning, "Line A looks large."));
}
}  // namespace

/*
 * Checks that TryStack::Guard runs a function, that raising a failure leaves the function at once
 * and unwinds its frames, and that Guard answers with the raised status. FourSteps and
 * NestedGuards supply the guarded work. Depth has to return to its earlier value after each guard,
 * because leaked levels would use up the limit of 25. The last tests check how system error
 * numbers map to status codes.
 */
#include "foundation/TryStack.h"

#include <gtest/gtest.h>

#include <new>
#include <vector>

#include "foundation/FilePath.h"
#include "foundation/SystemError.h"

namespace {

// Counts its own destruction, to show that abandoned frames are unwound.
struct Tracer {
  explicit Tracer(int* count) : count_(count) {}
  ~Tracer() { ++*count_; }
  int* count_;
};

// A guarded operation of four steps; step `failing` (1-based) returns `status`.
StatusCode FourSteps(int failing, StatusCode status, std::vector<int>* ran, int* destroyed) {
  return TryStack::Guard([&] {
    for (int step = 1; step <= 4; ++step) {
      // Built before Raise, so the failing step's object is counted as well.
      Tracer local(destroyed);
      ran->push_back(step);
      // Raising kStatusOk simply returns. No step is numbered 0, so failing = 0 lets all four run.
      TryStack::Raise(step == failing ? status : StatusCode{kStatusOk});
    }
  });
}

TEST(TryStack, AllStepsSucceed) {
  std::vector<int> ran;
  int destroyed = 0;
  int16_t depth = TryStack::Depth();
  EXPECT_EQ(FourSteps(0, 0, &ran, &destroyed), kStatusOk);
  EXPECT_EQ(ran, (std::vector<int>{1, 2, 3, 4}));
  EXPECT_EQ(TryStack::Depth(), depth);
}

TEST(TryStack, FirstFailingStepEndsTheOperation) {
  std::vector<int> ran;
  int destroyed = 0;
  int16_t depth = TryStack::Depth();
  EXPECT_EQ(FourSteps(3, 122, &ran, &destroyed), 122);
  EXPECT_EQ(ran, (std::vector<int>{1, 2, 3})) << "the fourth step must not run";
  // Steps 1 and 2 destroy their Tracer at the normal end of the loop body, step 3 through
  // unwinding.
  EXPECT_EQ(destroyed, 3) << "the failing step's frame is unwound too";
  EXPECT_EQ(TryStack::Depth(), depth);
  EXPECT_EQ(TryStack::LastError(), 122);
}

TEST(TryStack, InnerFailureIsRaisedAgainByTheOuterOperation) {
  std::vector<int> ran;
  int destroyed = 0;
  bool afterInner = false;
  StatusCode status = TryStack::Guard([&] {
    StatusCode inner = FourSteps(2, kStatusPathAtRoot, &ran, &destroyed);
    EXPECT_EQ(TryStack::Depth(), 1) << "the inner guard returned normally";
    // The inner guard has turned its failure into a plain return value, so the outer operation
    // goes on unless it raises that value itself.
    TryStack::Raise(inner);
    afterInner = true;
  });
  EXPECT_EQ(status, kStatusPathAtRoot);
  EXPECT_FALSE(afterInner);
  EXPECT_EQ(TryStack::Depth(), 0);
}

// A path operation failing inside a caller's guarded operation.
TEST(TryStack, NestedPathFailurePassesThrough) {
  FilePath path;
  StatusCode status = TryStack::Guard([&] {
    TryStack::Raise(path.SetText("C:\\"));
    // "C:\" has no parent, so going up fails and Guard ends here.
    TryStack::Raise(path.GoUp());
    ADD_FAILURE() << "not reached";
  });
  EXPECT_EQ(status, kStatusPathAtRoot);
  EXPECT_EQ(TryStack::Depth(), 0);
}

StatusCode NestedGuards(int levels, int* deepest) {
  return TryStack::Guard([&] {
    *deepest = TryStack::Depth();
    // Raising the inner result carries a refusal out through all outer guards. With 26 levels, the
    // last Guard answers kStatusGeneralFailure without running its function, so deepest stays at
    // 25.
    if (levels > 1) TryStack::Raise(NestedGuards(levels - 1, deepest));
  });
}

TEST(TryStack, AtMostTwentyFiveLevels) {
  int deepest = 0;
  EXPECT_EQ(NestedGuards(25, &deepest), kStatusOk);
  EXPECT_EQ(deepest, 25);
  EXPECT_EQ(NestedGuards(26, &deepest), kStatusGeneralFailure);
  EXPECT_EQ(deepest, 25) << "the guard past the limit runs nothing";
  EXPECT_EQ(TryStack::Depth(), 0);
}

TEST(TryStack, StandardLibraryOutOfMemoryIsStatusThree) {
  // An exception that did not come from Raise must also become a status and give its level back.
  StatusCode status = TryStack::Guard([&] { throw std::bad_alloc(); });
  EXPECT_EQ(status, kStatusNoMemory);
  EXPECT_EQ(TryStack::Depth(), 0);
}

TEST(SystemError, Table) {
  struct Case { uint32_t error; StatusCode fallback; StatusCode expected; };
  // The fallback decides only for numbers without a mapping: 25 gives 111 despite the fallback
  // 107, while 0xFFFFFFFF gives its fallback 110.
  const Case cases[] = {
      {2, 4, 117},   {3, 4, 122},   {4, 4, 123},  {5, 4, 124},   {8, 4, 3},
      {15, 4, 125},  {16, 4, 126},  {19, 4, 127}, {21, 4, 128},  {25, 107, 111},
      {26, 4, 129},  {28, 4, 130},  {32, 4, 131}, {33, 4, 132},  {34, 4, 133},
      {61, 4, 134},  {63, 4, 135},  {65, 4, 124}, {80, 4, 136},  {112, 4, 4},
      {183, 137, 137}, {0xFFFFFFFF, 110, 110},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.error);
    EXPECT_EQ(MapSystemErrorCode(c.error, c.fallback), c.expected);
  }
}

// A failure with no recorded error number used to map to 0, reading as success.
TEST(SystemError, NoRecordedErrorGivesTheDefault) {
  EXPECT_EQ(MapSystemErrorCode(0, kStatusFlushFailed), kStatusFlushFailed);
}

}  // namespace

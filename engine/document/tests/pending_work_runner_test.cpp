// The pending-work runner over a fake queue and a shell that records its calls.
#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "engine/FormEngine.h"
#include "engine/document/PendingWorkRunner.h"

namespace {

// Instances are opaque to the runner: stand-ins numbered by their cell.
char cells[512];
// The pointers are only compared and turned back into numbers, never followed, so no real instance
// is needed. n must stay below 512, the number of cells.
FormInstance* Inst(int n) { return reinterpret_cast<FormInstance*>(&cells[n]); }
int NumberOf(const FormInstance* i) { return i ? static_cast<int>(reinterpret_cast<const char*>(i) - cells) : -1; }

// Records each visible call as a line of text, so tests can compare content and order together.
// Time is simulated: the clock moves only through Pause and the queue's time per item, which makes
// the waits exact and the tests quick. TickCount and Pause leave no line in calls.
class FakeShell : public WorkShell {
public:
  void Broadcast(uint32_t message, uint32_t wParam, FormInstance* instance) override {
    calls.push_back("send " + std::to_string(message) + " " + std::to_string(wParam) + " " +
                    (instance ? "#" + std::to_string(NumberOf(instance)) : std::string("null")));
    // The handler runs after the call is recorded, so broadcasts made from inside it come later in
    // the list.
    if (onBroadcast) onBroadcast();
  }
  void RedrawMainWindow(uint32_t flags) override { calls.push_back("redraw " + std::to_string(flags)); }
  void EnterProgramResources() override { calls.push_back("enter"); }
  void LeaveProgramResources() override { calls.push_back("leave"); }
  void ShowBusyWindow(uint16_t textId, uint16_t style) override {
    calls.push_back("show " + std::to_string(textId) + " " + std::to_string(style));
    ++shown;
  }
  void SetBusyRange(uint32_t range, uint16_t bar, uint16_t fill) override {
    calls.push_back("range " + std::to_string(range) + " " + std::to_string(bar) + " " + std::to_string(fill));
    lastRange = range;
  }
  void SetBusyPosition(uint32_t position) override {
    calls.push_back("pos " + std::to_string(position));
    // Notes a position beyond the range set last, which would show as a bar that is more than
    // full.
    if (position > lastRange) overruns.push_back(position);
  }
  void ShowBusyPicture(uint16_t id) override {
    calls.push_back("picture " + std::to_string(id));
    pictures.push_back(id);
  }
  void CloseBusyWindow() override { calls.push_back("close"); }
  uint32_t TickCount() override { return clock; }
  void Pause(uint32_t ms) override {
    clock += ms;
    paused += ms;
    if (onPause) onPause();
  }

  // The broadcasts, in order.
  std::vector<std::string> Sends() const {
    // Cuts the leading word off, leaving the message, its parameter and the instance, as in 3025 0
    // #1.
    std::vector<std::string> out;
    for (const std::string& c : calls)
      if (c.compare(0, 5, "send ") == 0) out.push_back(c.substr(5));
    return out;
  }
  bool Saw(const std::string& prefix) const {
    for (const std::string& c : calls)
      if (c.compare(0, prefix.size(), prefix) == 0) return true;
    return false;
  }

  std::vector<std::string> calls;
  std::vector<uint16_t> pictures;
  std::vector<uint32_t> overruns;
  uint32_t lastRange = 0;
  uint32_t clock = 1000;
  uint32_t paused = 0;
  int shown = 0;
  std::function<void()> onBroadcast;
  std::function<void()> onPause;  // a message handled while the window waits
};

// A first-in, first-out queue with scripted events. Failures, additions and hooks are tied to
// worked, the number of calls so far, counted from 1.
class FakeQueue : public PendingWorkSource {
public:
  explicit FakeQueue(FakeShell& shell) : shell_(shell) {}
  void Add(int first, int count) {
    for (int i = 0; i < count; ++i) items.push_back(first + i);
  }
  uint32_t PendingCount() const override { return static_cast<uint32_t>(items.size()); }
  // The order of the steps matters: the call is counted and its time passes first, then the hook
  // runs while the item is still queued, and only then does the item fail or leave the queue.
  FormInstance* RunWorkItem(StatusCode* status, uint32_t a, int flag) override {
    args.push_back({a, flag});
    ++worked;
    shell_.clock += msPerItem;
    if (duringWork) duringWork(worked);
    // A failing call takes nothing off the queue: with 10 items and failAt 4, three are gone and 7
    // remain.
    if (failAt == worked) {
      *status = failStatus;
      return nullptr;
    }
    if (items.empty()) return nullptr;
    const int n = items.front();
    items.pop_front();
    // Added after the item is taken but before the call returns, so the runner sees the pending
    // count grow across one item.
    if (addAt == worked) Add(200, addCount);
    return Inst(n);
  }
  FormInstance* AnnouncedParent(FormInstance* finished) const override {
    auto it = parents.find(NumberOf(finished));
    return it == parents.end() ? nullptr : Inst(it->second);
  }

  std::deque<int> items;
  std::map<int, int> parents;  // kind-8 instance -> its parent
  std::vector<std::pair<uint32_t, int>> args;
  int worked = 0;
  int failAt = 0;
  StatusCode failStatus = 3;
  int addAt = 0;
  int addCount = 0;
  uint32_t msPerItem = 0;
  std::function<void(int)> duringWork;

private:
  FakeShell& shell_;
};

class RunnerTest : public ::testing::Test {
protected:
  FakeShell shell;
  FakeQueue queue{shell};
  PendingWorkRunner runner{queue, shell};
};

TEST_F(RunnerTest, RunOneAnnouncesEachInstanceAndTheEmptyQueue) {
  struct Case {
    const char* name;
    std::vector<int> items;
    std::map<int, int> parents;
    int answer;
    std::vector<std::string> sends;
  };
  // The answer is 1 while work remains and 0 once the queue is empty. Each finished instance is
  // announced first, then its parent if it has one; the null broadcast tells that the queue is
  // empty, and it is sent even if there was nothing to do.
  const Case cases[] = {
      {"empty queue", {}, {}, 0, {"3025 0 null"}},
      {"last item", {1}, {}, 0, {"3025 0 #1", "3025 0 null"}},
      {"more to come", {1, 2}, {}, 1, {"3025 0 #1"}},
      {"kind 8 with its parent", {7, 2}, {{7, 3}}, 1, {"3025 0 #7", "3025 0 #3"}},
      {"kind 8 last", {7}, {{7, 3}}, 0, {"3025 0 #7", "3025 0 #3", "3025 0 null"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FakeShell sh;
    FakeQueue q(sh);
    q.items.assign(c.items.begin(), c.items.end());
    q.parents = c.parents;
    PendingWorkRunner r(q, sh);
    StatusCode st = kStatusOk;
    EXPECT_EQ(c.answer, r.RunOne(&st, 0));
    EXPECT_EQ(kStatusOk, st);
    EXPECT_EQ(c.sends, sh.Sends());
    ASSERT_EQ(1u, q.args.size());
    EXPECT_EQ(0u, q.args[0].first);
    EXPECT_EQ(0, q.args[0].second);
    // The busy flag is asked of the class, not of a runner, so one left set here would block the
    // runners of later cases as well.
    EXPECT_EQ(0u, PendingWorkRunner::IsWorkBusy());
  }
}

TEST_F(RunnerTest, RunOneWithAStatusDoesNothing) {
  queue.Add(1, 3);
  // A status that is already set on entry is kept, and the queue is not even asked.
  StatusCode st = 7;
  EXPECT_EQ(0, runner.RunOne(&st, 0));
  EXPECT_EQ(7, st);
  EXPECT_EQ(0, queue.worked);
  EXPECT_TRUE(shell.calls.empty());
}

TEST_F(RunnerTest, RunOneStatusFromTheQueueAnswersZeroWhileWorkRemains) {
  queue.Add(1, 3);
  queue.failAt = 1;
  StatusCode st = kStatusOk;
  EXPECT_EQ(0, runner.RunOne(&st, 1));
  EXPECT_EQ(3, st);
  EXPECT_TRUE(shell.Sends().empty());  // nothing finished, the queue not empty
  EXPECT_FALSE(runner.HasNoPendingWork());
}

TEST_F(RunnerTest, HasNoPendingWorkFollowsTheQueue) {
  EXPECT_TRUE(runner.HasNoPendingWork());
  queue.Add(1, 1);
  EXPECT_FALSE(runner.HasNoPendingWork());
}

TEST_F(RunnerTest, BelowTheThresholdNoBusyWindow) {
  // 24 is one below the threshold of 25 passed to RunAll, the largest count that works without the
  // window.
  queue.Add(1, 24);
  queue.parents[5] = 1;
  StatusCode st = kStatusOk;
  runner.RunAll(&st, 25, 10546, 500);
  EXPECT_EQ(kStatusOk, st);
  EXPECT_TRUE(runner.HasNoPendingWork());
  ASSERT_FALSE(shell.calls.empty());
  // The repaint comes first even without a busy window.
  EXPECT_EQ("redraw 1408", shell.calls.front());
  EXPECT_EQ(0, shell.shown);
  EXPECT_FALSE(shell.Saw("enter"));
  EXPECT_FALSE(shell.Saw("range"));
  EXPECT_EQ(0u, shell.paused);
  // The parent of item 5 is announced right after it, although #1 was already announced as an
  // item, and the null broadcast comes once, after the last item.
  std::vector<std::string> want;
  for (int i = 1; i <= 24; ++i) {
    want.push_back("3025 0 #" + std::to_string(i));
    if (i == 5) want.push_back("3025 0 #1");
  }
  want.push_back("3025 0 null");
  EXPECT_EQ(want, shell.Sends());
  for (const auto& a : queue.args) EXPECT_EQ(1, a.second) << "RunAll works whole items";
}

TEST_F(RunnerTest, AtTheThresholdTheBusyWindowStaysTheMinimumTime) {
  struct Case {
    const char* name;
    int items;
    uint32_t msPerItem;
    uint32_t paused;  // the wait after the work
  };
  // The wait is the minimum less the time worked: 500 - 25 * 0 = 500, 500 - 30 * 10 = 200, and 25
  // * 30 = 750 is past the minimum, so 0.
  const Case cases[] = {
      {"quick work waits out the minimum", 25, 0, 500},
      {"work of 300 ms waits the rest", 30, 10, 200},
      {"slow work does not wait", 25, 30, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FakeShell sh;
    FakeQueue q(sh);
    q.Add(1, c.items);
    q.msPerItem = c.msPerItem;
    PendingWorkRunner r(q, sh);
    StatusCode st = kStatusOk;
    // Taken before RunAll, so the check below covers work and wait together.
    const uint32_t start = sh.clock;
    r.RunAll(&st, 25, 10546, 500);
    EXPECT_EQ(kStatusOk, st);
    EXPECT_EQ(1, sh.shown);
    EXPECT_EQ(c.paused, sh.paused);
    EXPECT_GE(sh.clock - start, 500u);
    // Order: repaint, resources, window, range of pending + 3, first picture.
    ASSERT_GE(sh.calls.size(), 5u);
    EXPECT_EQ("redraw 1408", sh.calls[0]);
    EXPECT_EQ("enter", sh.calls[1]);
    EXPECT_EQ("show 10546 13", sh.calls[2]);
    EXPECT_EQ("range " + std::to_string(c.items + 3) + " 15 2", sh.calls[3]);
    EXPECT_EQ("picture 10001", sh.calls[4]);
    // The end: range and position 100, closed, resources given back.
    const size_t n = sh.calls.size();
    // Counted from the end, because the number of calls between start and finish differs by case.
    EXPECT_EQ("range 100 15 2", sh.calls[n - 4]);
    EXPECT_EQ("pos 100", sh.calls[n - 3]);
    EXPECT_EQ("close", sh.calls[n - 2]);
    EXPECT_EQ("leave", sh.calls[n - 1]);
    // One broadcast for each item and one null for the empty queue.
    EXPECT_EQ(static_cast<size_t>(c.items + 1), sh.Sends().size());
    EXPECT_EQ("3025 0 null", sh.Sends().back());
  }
}

TEST_F(RunnerTest, PicturesAdvanceEveryFifteenItemsAndWrap) {
  queue.Add(1, 92);  // the last item ends the loop: steps 0..90, seven advances, one at the end
  queue.msPerItem = 10;
  StatusCode st = kStatusOk;
  runner.RunAll(&st, 25, 10546, 500);
  // The first picture is shown at the start. The seven advances at steps 0, 15 and so on to 90
  // give 10002 to 10006, then 10001 and 10002 after the wrap, and the one at the end gives 10003.
  const std::vector<uint16_t> want = {10001, 10002, 10003, 10004, 10005, 10006, 10001, 10002, 10003};
  EXPECT_EQ(want, shell.pictures);
  // 92 items of 10 ms take 920 ms, more than the minimum of 500, so no wait is added.
  EXPECT_EQ(0u, shell.paused);
}

TEST_F(RunnerTest, WorkAddedMeanwhileWidensTheRange) {
  queue.Add(1, 25);
  // While the third item is worked, 40 more arrive: pending goes from 23 to 22 + 40 = 62.
  queue.addAt = 3;
  queue.addCount = 40;
  StatusCode st = kStatusOk;
  runner.RunAll(&st, 25, 10546, 0);
  EXPECT_EQ(kStatusOk, st);
  EXPECT_TRUE(runner.HasNoPendingWork());
  EXPECT_EQ(65, queue.worked) << "every item worked, the added ones too";
  // gtest builds the message only when the check fails, so front() is never called on an empty
  // list.
  EXPECT_TRUE(shell.overruns.empty()) << "position past the range: " << shell.overruns.front();
  // 25 pending: range 28; 40 added at the third item: range 28 + 62 - 23 (pending after the third item less the last count), shown + 3.
  EXPECT_TRUE(shell.Saw("range 70 15 2"));
}

TEST_F(RunnerTest, AStatusFromTheQueueStopsTheWorkAndClosesTheWindow) {
  queue.Add(1, 40);
  queue.failAt = 30;
  StatusCode st = kStatusOk;
  runner.RunAll(&st, 25, 10546, 500);
  EXPECT_EQ(3, st);
  // The failing call counts as the 30th, and no further item is tried after it.
  EXPECT_EQ(30, queue.worked);
  EXPECT_EQ(0u, shell.paused) << "no minimum wait once the work failed";
  ASSERT_GE(shell.calls.size(), 2u);
  // The window is closed and the resources are given back after a failure too, in the same order
  // as after success.
  EXPECT_EQ("close", shell.calls[shell.calls.size() - 2]);
  EXPECT_EQ("leave", shell.calls.back());

  // The same below the threshold, without a window: the fourth call fails, so 10 - 3 = 7 items
  // stay queued.
  FakeShell sh;
  FakeQueue q(sh);
  q.Add(1, 10);
  q.failAt = 4;
  PendingWorkRunner r(q, sh);
  StatusCode small = kStatusOk;
  r.RunAll(&small, 25, 10546, 500);
  EXPECT_EQ(3, small);
  EXPECT_EQ(4, q.worked);
  EXPECT_EQ(7u, q.PendingCount());
}

TEST_F(RunnerTest, ReentryFromInsideTheWorkIsRefused) {
  queue.Add(1, 30);
  std::vector<StatusCode> nested;
  queue.duringWork = [&](int n) {
    // The hook tries once early, with 29 items pending, and once late, with 4, so RunAll is
    // refused on both sides of its threshold of 25.
    if (n != 2 && n != 27) return;
    StatusCode a = kStatusOk, b = kStatusOk;
    EXPECT_EQ(0, runner.RunOne(&a, 0));
    runner.RunAll(&b, 25, 10546, 500);
    nested.push_back(a);
    nested.push_back(b);
  };
  StatusCode st = kStatusOk;
  runner.RunAll(&st, 25, 10546, 0);
  EXPECT_EQ(kStatusOk, st);
  // Two calls at each of two points give four refusals. The outer run keeps its own status and
  // goes on.
  EXPECT_EQ((std::vector<StatusCode>{25208, 25208, 25208, 25208}), nested);
  EXPECT_EQ(30, queue.worked) << "the nested calls worked nothing";
  EXPECT_EQ(1, shell.shown);
}

TEST_F(RunnerTest, ABroadcastHandlerMayRunWorkOnceTheItemIsDone) {
  // The flag covers the item's work only: a handler of the announcement
  // works the next item itself.
  queue.Add(1, 3);
  int depth = 0;
  shell.onBroadcast = [&] {
    // Only the first broadcast starts a nested run; the announcement of item 2 comes back through
    // this handler and stops here.
    if (depth++ > 0) return;
    StatusCode inner = kStatusOk;
    // The nested call works item 2 and answers 1, as item 3 is still queued. For the same reason
    // no null broadcast is sent.
    EXPECT_EQ(1, runner.RunOne(&inner, 0));
    EXPECT_EQ(kStatusOk, inner);
  };
  StatusCode st = kStatusOk;
  EXPECT_EQ(1, runner.RunOne(&st, 0));
  EXPECT_EQ(kStatusOk, st);
  EXPECT_EQ(2, queue.worked);
  EXPECT_EQ((std::vector<std::string>{"3025 0 #1", "3025 0 #2"}), shell.Sends());
}

TEST_F(RunnerTest, WorkAskedForDuringTheMinimumWaitIsDone) {
  // The wait is not an item of work: a handler that runs form work then is
  // served, and the window still closes once, after the minimum time.
  queue.Add(1, 25);
  int calls = 0;
  std::vector<StatusCode> inner;
  shell.onPause = [&] {
    // The wait is made of several short pauses, and the third one falls inside it, when the 25
    // items are done and the window is still open.
    if (++calls != 3) return;
    queue.Add(100, 1);
    StatusCode st = kStatusOk;
    runner.RunOne(&st, 0);
    inner.push_back(st);
  };
  StatusCode st = kStatusOk;
  runner.RunAll(&st, 25, 10546, 500);
  EXPECT_EQ(kStatusOk, st);
  EXPECT_EQ(std::vector<StatusCode>{kStatusOk}, inner);
  EXPECT_TRUE(runner.HasNoPendingWork());
  // The nested work takes no simulated time and must not restart the wait, so the total stays at
  // 500.
  EXPECT_EQ(500u, shell.paused);
  const std::vector<std::string> sends = shell.Sends();
  ASSERT_GE(sends.size(), 2u);
  // The late item is announced and the empty queue is reported again after it, so the list ends
  // with the item and a second null.
  EXPECT_EQ("3025 0 #100", sends[sends.size() - 2]);
  EXPECT_EQ("3025 0 null", sends.back());
  EXPECT_EQ("leave", shell.calls.back());
}

TEST_F(RunnerTest, TheMinimumTimeHoldsAcrossTheTickCountWrapping) {
  shell.clock = 0xFFFFFF00u;  // 256 ms before the count wraps
  queue.Add(1, 25);
  StatusCode st = kStatusOk;
  runner.RunAll(&st, 25, 10546, 500);
  // The elapsed time has to be an unsigned difference, which stays right across the wrap.
  // Comparing against an end time would fail: the start plus 500 wraps to 244, which is below the
  // start.
  EXPECT_EQ(500u, shell.paused);
  // 256 ms bring the count to 0, and the other 244 are what the clock shows at the end.
  EXPECT_EQ(500u - 256u, shell.clock);
}

}  // namespace

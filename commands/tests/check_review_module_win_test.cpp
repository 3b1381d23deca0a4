// The owner module's job run: the maker's job and dialog, Run only after
// OK, the job and dialog deleted on every path, a maker's failure returned.
#include <gtest/gtest.h>

#include "commands/DocumentModules.h"
#include "framework/Object.h"

namespace {

// Kept apart from the objects it counts, so that a deletion can still be read once the object is
// gone. Job, dialog, maker and module each hold a pointer to it, so it has to outlive them.
struct Counts {
  int jobs = 0, jobsDeleted = 0, dialogs = 0, dialogsDeleted = 0, runs = 0;
};

class Job : public CObject {
 public:
  explicit Job(Counts* c) : c_(c) { ++c_->jobs; }
  ~Job() override { ++c_->jobsDeleted; }

 private:
  Counts* c_;
};

class AnsweringDialog : public BaseDialog {
 public:
  AnsweringDialog(Counts* c, int answer) : BaseDialog(11100), c_(c), answer_(answer) { ++c_->dialogs; }
  ~AnsweringDialog() override { ++c_->dialogsDeleted; }
  // Answers at once instead of running a modal loop, so the test needs no user.
  int DoModal() override { return answer_; }

 private:
  Counts* c_;
  int answer_;
};

class Maker : public SecondModuleStrategy {
 public:
  Maker(Counts* c, StatusCode jobStatus, bool dialog, int answer)
      : c_(c), jobStatus_(jobStatus), dialog_(dialog), answer_(answer) {}
  CObject* MakeJob(StatusCode* status, OwnerCommandModule*) override {
    *status = jobStatus_;
    // A failing status comes with no job, which is why the failure row expects 0 jobs and 0
    // dialogs.
    return jobStatus_ == 0 ? new Job(c_) : nullptr;
  }
  BaseDialog* MakeJobDialog(CObject* job) override {
    return dialog_ && job != nullptr ? new AnsweringDialog(c_, answer_) : nullptr;
  }

 private:
  Counts* c_;
  StatusCode jobStatus_;
  bool dialog_;
  int answer_;
};

class CountingModule : public OwnerCommandModule {
 public:
  CountingModule(SecondModuleStrategy* maker, Counts* c) : OwnerCommandModule(maker, nullptr, "check"), c_(c) {}
  StatusCode Run() override {
    ++c_->runs;
    // A value no other row expects, so a 7 from RunJob shows that it passes on what Run returned.
    return 7;
  }

 private:
  Counts* c_;
};

TEST(OwnerCommandModuleTest, RunsOnlyAfterOkAndDeletesTheJobAndDialog) {
  const struct {
    const char* name;
    StatusCode jobStatus;
    bool dialog;
    int answer;
    StatusCode result;
    int jobs, dialogs, runs;
  } cases[] = {
      {"OK runs", 0, true, IDOK, 7, 1, 1, 1},
      {"Cancel does not", 0, true, IDCANCEL, 0, 1, 1, 0},
      {"the job's failure", 6, true, IDOK, 6, 0, 0, 0},
      {"no dialog", 0, false, IDOK, 3, 1, 0, 0},
  };
  for (const auto& c : cases) {
    Counts counts;
    {
      // The module ends with this block while counts lives on outside it, so destructors that
      // still count have somewhere to write.
      CountingModule module(new Maker(&counts, c.jobStatus, c.dialog, c.answer), &counts);
      EXPECT_EQ(c.result, module.RunJob()) << c.name;
      EXPECT_EQ(c.jobs, counts.jobs) << c.name;
      // Checked while the module is still alive, so the job must have been deleted by RunJob and
      // not by the module's destructor. Comparing the two counters also fits the row that makes no
      // job.
      EXPECT_EQ(counts.jobs, counts.jobsDeleted) << c.name << ": the job outlived the run";
      EXPECT_EQ(c.dialogs, counts.dialogs) << c.name;
      EXPECT_EQ(counts.dialogs, counts.dialogsDeleted) << c.name;
      EXPECT_EQ(c.runs, counts.runs) << c.name;
      // A second run makes a new job.
      module.RunJob();
      // With one job a run, the OK row stands at 2 made and 2 deleted here; the failure row stays
      // at 0 and 0.
      EXPECT_EQ(counts.jobs, counts.jobsDeleted) << c.name;
    }
  }
}

}  // namespace

#include "foundation/Alert.h"

#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <vector>

namespace {

struct ShownBox {
  std::string text;
  std::string caption;
  uint32_t style;
};

// Answers boxes from a queue and records what was shown; a box with no
// queued answer fails the test instead of waiting.
class AlertTest : public ::testing::Test {
protected:
  void SetUp() override { previous_ = SetAlertAnswerHook(&AlertTest::Answer, this); }
  void TearDown() override {
    SetAlertAnswerHook(previous_, nullptr);
    SetAlertDebuggerOutput(0);
    SetAlertBreakPrompt(0);
    EXPECT_TRUE(answers_.empty()) << "answers left unused";
  }

  static int Answer(const char* text, const char* caption, uint32_t style, void* context) {
    AlertTest* self = static_cast<AlertTest*>(context);
    self->shown_.push_back({text, caption, style});
    if (self->answers_.empty()) {
      ADD_FAILURE() << "unexpected box: " << caption << ": " << text;
      return kAlertAnswerFailed;
    }
    int answer = self->answers_.front();
    self->answers_.pop_front();
    return answer;
  }

  std::deque<int> answers_;
  std::vector<ShownBox> shown_;
  AlertAnswerHook previous_ = nullptr;
};

TEST_F(AlertTest, KindsChooseTheBoxAndAnswersMap) {
  struct Case { uint16_t kind; int answer; uint32_t style; int16_t result; };
  const Case cases[] = {
      {0, kAlertAnswerOk, 0x1040, 1},      {10, kAlertAnswerOk, 0x1040, 1},
      {20, kAlertAnswerCancel, 0x1021, -1}, {30, kAlertAnswerOk, 0x1021, 1},
      {40, kAlertAnswerYes, 0x1024, 1},    {40, kAlertAnswerNo, 0x1024, 0},
      {50, kAlertAnswerCancel, 0x1013, -1}, {50, kAlertAnswerNo, 0x1013, 0},
      {7, kAlertAnswerOk, 0x1000, 1},      {40, kAlertAnswerFailed, 0x1024, -2},
      {0, 3 /* abort */, 0x1040, -2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("kind " + std::to_string(c.kind) + " answer " + std::to_string(c.answer));
    shown_.clear();
    answers_.push_back(c.answer);
    StatusCode status = kStatusOk;
    EXPECT_EQ(ShowAlert(&status, "Text", "Caption", c.kind, 99), c.result);
    ASSERT_EQ(shown_.size(), 1u);
    EXPECT_EQ(shown_[0].style, c.style);
    EXPECT_EQ(shown_[0].text, "Text");
    EXPECT_EQ(shown_[0].caption, "Caption");
  }
}

TEST_F(AlertTest, SetStatusShowsNothing) {
  StatusCode status = 117;
  EXPECT_EQ(ShowAlert(&status, "Text", nullptr, 40, 5), 5);
  EXPECT_TRUE(shown_.empty());
}

TEST_F(AlertTest, DefaultCaptionAndStringForms) {
  answers_ = {kAlertAnswerOk, kAlertAnswerYes};
  EXPECT_EQ(ShowAlertMessage("Plain", nullptr, 0, 0), 1);
  StatusCode status = kStatusOk;
  TextString text(&status, "From a string");
  TextString caption(&status, "Own caption");
  EXPECT_EQ(ShowAlertStrings(&status, &text, &caption, 40, 0), 1);
  ASSERT_EQ(shown_.size(), 2u);
  EXPECT_EQ(shown_[0].caption, "taxdesk");
  EXPECT_EQ(shown_[1].text, "From a string");
  EXPECT_EQ(shown_[1].caption, "Own caption");
}

TEST_F(AlertTest, DebuggerOutputShowsNoBox) {
  SetAlertDebuggerOutput(1);
  EXPECT_EQ(ShowAlert(nullptr, "To the debugger", "Start-up", 40, 7), 7);
  EXPECT_TRUE(shown_.empty());
  SetAlertDebuggerOutput(2);
  answers_ = {kAlertAnswerNo};
  EXPECT_EQ(ShowAlert(nullptr, "A box again", "Start-up", 40, 7), 0) << "only 1 turns it on";
}

TEST_F(AlertTest, BreakPromptFollowsEachAlert) {
  SetAlertBreakPrompt(1);
  answers_ = {kAlertAnswerOk, kAlertAnswerNo};
  EXPECT_EQ(ShowAlert(nullptr, "First", "C", 0, 0), 1);
  ASSERT_EQ(shown_.size(), 2u);
  EXPECT_EQ(shown_[1].style, 0x1023u);
  EXPECT_EQ(AlertBreakPrompt(), 1u) << "No continues";

  answers_ = {kAlertAnswerCancel, kAlertAnswerCancel};
  EXPECT_EQ(ShowAlert(nullptr, "Second", "C", 20, 0), -1);
  EXPECT_EQ(AlertBreakPrompt(), 0u) << "Cancel turns the prompt off";

  answers_ = {kAlertAnswerOk};
  EXPECT_EQ(ShowAlert(nullptr, "Third", "C", 0, 0), 1);
  EXPECT_EQ(shown_.size(), 5u);
}

}  // namespace

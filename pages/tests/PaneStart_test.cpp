// Pane 95's start over the sample 1120: the library's start pair names
// Form 1120 and then Form 1125-A, which is no field of it, so the start is
// the first page bound to Form 1120; no return gives 530.
#include "pages/PagePaneController.h"

#include <gtest/gtest.h>

#include <string>

#include "document/FormDocument.h"
#include "pages/interview/InterviewEngine.h"
#include "ui/tests/FormWindowTest.h"

namespace {

::testing::Environment* const g_env = ::testing::AddGlobalTestEnvironment(new formtest::FormEnvironment);

TEST(PaneStartTest, TheStartPairsFormGivesItsFirstPage) {
  FormDocument* document = formtest::Sample().Document();
  ASSERT_NE(document, nullptr);
  StatusCode st = 0;
  InterviewPosition position(&st, document);
  ASSERT_EQ(st, 0);
  ASSERT_EQ(Pane95Controller::FindStartPosition(document, &position), 0);
  EXPECT_EQ(std::string(position.GetTopicName().Text()), "CORP");
  EXPECT_EQ(std::string(position.GetPageName().Text()), "CORPNAME");
}

TEST(PaneStartTest, WithoutAReturnThereIsNoStart) {
  StatusCode st = 0;
  InterviewPosition position(&st, formtest::Sample().Document());
  EXPECT_EQ(Pane95Controller::FindStartPosition(nullptr, &position), 530);
  EXPECT_EQ(Pane95Controller::FindStartPosition(formtest::Sample().Document(), nullptr), 530);
}

}  // namespace

#include <gtest/gtest.h>

#include "finmsg/core/DiagnosticLog.h"
#include "finmsg/elements/ElementClasses.h"
#include "finmsg/elements/ElementPattern.h"

namespace {

// A repeated child that its list did not store was dropped without a record.
TEST(OpenAppend, ARefusedChildIsLogged) {
  DiagnosticLog& log = DiagnosticLog::Instance();
  log.Clear();
  BankTranList parent;
  ElementArray list;
  Token token{parent.Kind(), "STMTTRN"};
  Element* made = ElementFactory::Instance()->CreateStmtTrn();
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(OpenAppend(parent, token, list, made, 0, 4), 4);
  EXPECT_EQ(list.Count(), 0u);
  ASSERT_EQ(log.Count(), 1u);
  EXPECT_EQ(log.At(0)->code, uint32_t(kDiagUnexpectedChild));
  EXPECT_EQ(log.At(0)->element, &parent);
  log.Clear();
}

}  // namespace

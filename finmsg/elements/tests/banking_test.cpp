// Banking, transfer, wire, e-mail and bill-payment messages: fixtures read
// and written back and checked with the DTD and with ofxdump.
#include <gtest/gtest.h>

#include "finmsg/elements/tests/ElementTestSupport.h"

namespace {

struct Fixture {
  const char* file;      // read from the test data
  const char* expected;  // the text written back; null: the file itself
};

const Fixture kFixtures[] = {
    {"bank_statement_request.sgml", nullptr},
    {"bank_statement_response.sgml", nullptr},
    {"creditcard_statement_response.sgml", nullptr},
    {"stopcheck_request.sgml", nullptr},
    {"stopcheck_response.sgml", nullptr},
    {"transfer_request.sgml", nullptr},
    {"transfer_response.sgml", nullptr},
    {"email_request.sgml", nullptr},
    {"email_response.sgml", nullptr},
    {"billpay_request.sgml", nullptr},
    {"billpay_response.sgml", nullptr},
};

std::string DataFile(const char* name) { return ReadFile(std::string(TD_TEST_DATA) + "/" + name); }

TEST(BankingFixtures, ReadWithoutDiagnosticsAndWrittenBack) {
  for (const Fixture& f : kFixtures) {
    SCOPED_TRACE(f.file);
    std::string input = DataFile(f.file);
    ASSERT_FALSE(input.empty());
    std::string expected = f.expected ? DataFile(f.expected) : input;
    DiagnosticLog::Instance().Clear();
    Envelope top;
    ReadInto(top, input);
    EXPECT_EQ(Diagnostics(), "");
    int32_t result = -1;
    std::string written = Written(top, &result);
    EXPECT_EQ(result, 0);
    EXPECT_EQ(written, expected);
#ifndef _WIN32
    EXPECT_EQ(ValidateWithDtd(written, TD_TEST_OUT), "");
#endif
  }
}

}  // namespace

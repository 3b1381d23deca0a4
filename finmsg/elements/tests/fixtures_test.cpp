// Messages of each area read into element trees, written back and checked
// against the DTD.
#include <gtest/gtest.h>

#include "finmsg/elements/tests/ElementTestSupport.h"

namespace {

struct Fixture {
  const char* file;      // read from the test data
  const char* expected;  // the text written back; null: the file itself
  // For elements that are no whole message: the text around them that makes
  // one for the DTD check.
  const char* before;
  const char* after;
};

#define SIGNED_ON                                                                         \
  "<OFX>\n<SIGNONMSGSRSV1>\n<SONRS>\n<STATUS>\n<CODE>0\n<SEVERITY>INFO\n</STATUS>\n" \
  "<DTSERVER>20260315\n<LANGUAGE>ENG\n</SONRS>\n</SIGNONMSGSRSV1>\n"
const char kStatementBefore[] =
    SIGNED_ON "<BANKMSGSRSV1>\n<STMTTRNRS>\n<TRNUID>1\n<STATUS>\n<CODE>0\n<SEVERITY>INFO\n"
    "</STATUS>\n<STMTRS>\n<CURDEF>USD\n";
const char kStatementAfter[] = "</STMTRS>\n</STMTTRNRS>\n</BANKMSGSRSV1>\n</OFX>\n";
const char kInvBalanceBefore[] =
    SIGNED_ON "<INVSTMTMSGSRSV1>\n<INVSTMTTRNRS>\n<TRNUID>1\n<STATUS>\n<CODE>0\n"
    "<SEVERITY>INFO\n</STATUS>\n<INVSTMTRS>\n<DTASOF>20260315\n<CURDEF>USD\n<INVACCTFROM>\n"
    "<BROKERID>broker.example.com\n<ACCTID>B-77\n</INVACCTFROM>\n<INVBAL>\n<AVAILCASH>10\n"
    "<MARGINBALANCE>0\n<SHORTBALANCE>0\n<BALLIST>\n";
const char kInvBalanceAfter[] =
    "</BALLIST>\n</INVBAL>\n</INVSTMTRS>\n</INVSTMTTRNRS>\n</INVSTMTMSGSRSV1>\n</OFX>\n";
const char kSecurityBefore[] = SIGNED_ON "<SECLISTMSGSRSV1>\n<SECLIST>\n<STOCKINFO>\n<SECINFO>\n";
const char kSecurityAfter[] =
    "<SECNAME>Example Inc.\n</SECINFO>\n</STOCKINFO>\n</SECLIST>\n</SECLISTMSGSRSV1>\n</OFX>\n";

const Fixture kFixtures[] = {
    {"signon_request.sgml", nullptr, "", ""},
    {"signon_response.sgml", nullptr, "", ""},
    {"profile_response.sgml", "profile_response.expected.sgml", "", ""},
    {"signup_request.sgml", nullptr, "", ""},
    {"signup_response.sgml", nullptr, "", ""},
    {"bank_balances.sgml", nullptr, kStatementBefore, kStatementAfter},
    {"investment_balance.sgml", nullptr, kInvBalanceBefore, kInvBalanceAfter},
    {"security_id.sgml", nullptr, kSecurityBefore, kSecurityAfter},
};

TEST(ElementFixtures, ReadWithoutDiagnosticsAndWrittenBack) {
  for (const Fixture& f : kFixtures) {
    SCOPED_TRACE(f.file);
    std::string data = std::string(TD_TEST_DATA) + "/";
    std::string input = ReadFile(data + f.file);
    ASSERT_FALSE(input.empty());
    std::string expected = f.expected ? ReadFile(data + f.expected) : input;
    DiagnosticLog::Instance().Clear();
    Envelope top;
    ReadInto(top, input);
    EXPECT_EQ(Diagnostics(), "");
    int32_t result = -1;
    std::string written = Written(top, &result);
    EXPECT_EQ(result, 0);
    EXPECT_EQ(written, expected);
    // A second write of the same tree gives the same text.
    EXPECT_EQ(Written(top), written);
#ifndef _WIN32
    EXPECT_EQ(ValidateWithDtd(f.before + written + f.after, TD_TEST_OUT), "");
#endif
  }
}

}  // namespace

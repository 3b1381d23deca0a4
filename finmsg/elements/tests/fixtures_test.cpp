// Messages of each area read into element trees, written back and checked
// against the DTD.
#include <gtest/gtest.h>

#include "finmsg/elements/tests/ElementTestSupport.h"

namespace {

struct Fixture {
  const char* file;      // read from the test data
  const char* expected;  // the text written back; null: the file itself
};

const Fixture kFixtures[] = {
    {"signon_request.sgml", nullptr},
    {"signon_response.sgml", nullptr},
    {"profile_response.sgml", "profile_response.expected.sgml"},
    {"signup_request.sgml", nullptr},
    {"signup_response.sgml", nullptr},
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
    EXPECT_EQ(ValidateWithDtd(written, TD_TEST_OUT), "");
#endif
  }
}

}  // namespace

#include <gtest/gtest.h>
#include "resources/RecordParser.h"
TEST(RecordParser, Empty) { RecordParser p; EXPECT_EQ(p.Count(), 0); }

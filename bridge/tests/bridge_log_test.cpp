// The bridge log: its switch in the per-user INI and the lines it writes.
#include <gtest/gtest.h>

#include <string>

#include "bridge/BridgeLog.h"
#include "bridge/tests/BridgeTestSupport.h"

namespace {

// Checks how a setting text becomes a level mask, and how a log built on that setting filters,
// stamps and appends lines. The mask cases call ParseLogMask directly. The other tests share a
// fixture that derives an INI and a log path from the test's name, set the switch, write lines and
// compare the whole file text. The switch has to be set before the first write, because the mask
// is not read again.
TEST(LogMask, SettingTexts) {
  struct {
    const char* setting;
    unsigned mask;
  } cases[] = {
      {"0x0004", 0x0004}, {"0X0014", 0x0014}, {"0xabCD", 0xABCD}, {"0x00041234", 0x0004},
      {"4", 0},           {"0004", 0},        {"0x04", 0},        {"0x004", 0},
      {"x00004", 0},      {"0x00g4", 0},      {"", 0},            {nullptr, 0},
  };
  // Four hex digits must follow the prefix, and further ones are ignored: 0x00041234 gives 0x0004,
  // while 0x004 is one digit short and gives 0.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.setting ? c.setting : "(null)");
    EXPECT_EQ(ParseLogMask(c.setting), c.mask);
  }
}

time_t FixedClock() {
  return 86400 * 365;
}

class BridgeLogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string base = std::string(TD_TEST_OUT) + "\\" +
                       ::testing::UnitTest::GetInstance()->current_test_info()->name();
    ini_ = base + ".ini";
    log_ = base + "\\pmk.log";
    DeleteFileA(log_.c_str());
    DeleteFileA(ini_.c_str());
  }
  void Switch(const char* setting) {
    WritePrivateProfileStringA("Calvaro", "PellmarkLog", setting, ini_.c_str());
  }
  std::string Log() const { return bridge_test::ReadTextFile(log_); }
  std::string ini_, log_;
};

TEST_F(BridgeLogTest, WritesOnlyLevelsOfTheMask) {
  Switch("0x0004");
  BridgeLog log(ini_.c_str(), log_.c_str(), FixedClock);
  log.Write(0x0002, "not this");
  log.Write(0x0004, "trace line");
  // 0x0014 shares bit 0x0004 with the mask, so the line is written; bit 0x0010 is not in the mask,
  // so it gets no stamp.
  log.Write(0x0014, "stamp asked, not switched on");
  // A text that brings its own newline is kept as it is, without an added CR LF.
  log.Write(0x0004, "ends in a newline\n");
  EXPECT_EQ(Log(), "trace line\r\nstamp asked, not switched on\r\nends in a newline\n");
}

TEST_F(BridgeLogTest, StampWhenLevelAndMaskBothHaveIt) {
  Switch("0x0014");
  BridgeLog log(ini_.c_str(), log_.c_str(), FixedClock);
  log.Write(0x0014, "stamped");
  log.Write(0x0004, "plain");
  time_t t = FixedClock();
  // ctime ends its 24 characters with a newline, which the stamp leaves out.
  std::string stamp(ctime(&t), 24);
  EXPECT_EQ(Log(), stamp + " : stamped\r\nplain\r\n");
}

TEST_F(BridgeLogTest, MaskIsReadOnceAndOffWithoutTheSetting) {
  BridgeLog log(ini_.c_str(), log_.c_str(), FixedClock);
  log.Write(0x0004, "off");
  Switch("0x0004");
  log.Write(0x0004, "still off");
  EXPECT_EQ(GetFileAttributesA(log_.c_str()), INVALID_FILE_ATTRIBUTES);
}

TEST_F(BridgeLogTest, AppendsAndStartsAnewAtTheCap) {
  Switch("0x0004");
  BridgeLog first(ini_.c_str(), log_.c_str(), FixedClock);
  first.Write(0x0004, "one");
  BridgeLog second(ini_.c_str(), log_.c_str(), FixedClock);
  second.Write(0x0004, "two");
  EXPECT_EQ(Log(), "one\r\ntwo\r\n");
  // Fills the file to exactly the cap, so the next write must replace the contents instead of
  // appending.
  ASSERT_TRUE(bridge_test::WriteTextFile(log_, std::string(kLogCapBytes, 'x')));
  second.Write(0x0004, "after the cap");
  EXPECT_EQ(Log(), "after the cap\r\n");
}

}  // namespace

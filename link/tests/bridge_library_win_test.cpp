// The bridge binding: its export table against acctbridge.def, the library
// found only beside the program, and exact decorated names.
#include <windows.h>

#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <string>

#include "link/BridgeLibrary.h"

namespace {

TEST(BridgeLibrary, ExportTableMatchesTheDefinitionFile) {
  std::ifstream def(TD_BRIDGE_DEF);
  ASSERT_TRUE(def) << TD_BRIDGE_DEF;
  std::set<std::string> listed;
  std::string line;
  while (std::getline(def, line)) {
    size_t at = line.find('_');
    size_t eq = line.find(" =");
    if (at == std::string::npos || eq == std::string::npos || at > eq) continue;
    listed.insert(line.substr(at, eq - at));
  }
  ASSERT_EQ(listed.size(), 33u);
  ASSERT_EQ(BridgeLibrary::kExportCount, 33u);
  std::set<std::string> ours;
  for (size_t i = 0; i < BridgeLibrary::kExportCount; ++i) {
    const BridgeExport& e = BridgeLibrary::kExports[i];
    EXPECT_EQ(std::string(e.decorated),
              "_" + std::string(e.name) + "@" + std::to_string(e.argumentBytes));
    ours.insert(e.decorated);
  }
  EXPECT_EQ(ours, listed);
}

TEST(BridgeLibrary, LoadsFromTheProgramFolderAndResolvesExactNames) {
  BridgeLibrary bridge;
  ASSERT_NE(bridge.Handle(), nullptr) << "acctbridge.dll beside the test";
  EXPECT_NE(bridge.ProcAddress("_ReMapSCD@8"), nullptr);
  EXPECT_NE(bridge.ProcAddress("_VerifyFormSetInfo@12"), nullptr);
  EXPECT_EQ(bridge.ProcAddress("ReMapSCD"), nullptr);
  EXPECT_EQ(bridge.ProcAddress("_remapscd@8"), nullptr);
  EXPECT_EQ(bridge.VerifyTaxSession(), 0);
  EXPECT_EQ(bridge.GetCashOrAccrual(), 1) << "the library's answer without a session";
}

TEST(BridgeLibrary, MissingLibraryAnswersZero) {
  BridgeLibrary bridge("no-such-bridge.dll");
  EXPECT_EQ(bridge.Handle(), nullptr);
  EXPECT_EQ(bridge.OpenTaxSession(0, 6, 0, 0), 0);
  char buffer[255] = "untouched";
  EXPECT_EQ(bridge.GetApplicationFileName(buffer), 0);
  EXPECT_STREQ(buffer, "untouched");
  EXPECT_EQ(bridge.GetCashOrAccrual(), 0);
  EXPECT_EQ(bridge.GetApplicationData(1, 1, 2025, 31, 12, 2025), nullptr);
}

}  // namespace

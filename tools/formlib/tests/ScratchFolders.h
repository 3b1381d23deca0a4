#pragma once
// Source folders written for a test under one scratch parent in the test's
// output folder.
#include <sys/stat.h>

#include <cstdio>
#include <map>
#include <string>

namespace formlibtest {

// Each folder a map of file name to text; the parent's path, "" when a file
// cannot be written.
inline std::string WriteFolders(const std::string& parent,
                                const std::map<std::string, std::map<std::string, std::string>>& folders) {
  const std::string root = std::string(TD_TEST_OUT) + "/" + parent;
  mkdir(root.c_str(), 0755);
  for (const auto& folder : folders) {
    const std::string path = root + "/" + folder.first;
    mkdir(path.c_str(), 0755);
    for (const auto& file : folder.second) {
      FILE* f = std::fopen((path + "/" + file.first).c_str(), "wb");
      if (!f) return "";
      std::fwrite(file.second.data(), 1, file.second.size(), f);
      std::fclose(f);
    }
  }
  return root;
}

}  // namespace formlibtest

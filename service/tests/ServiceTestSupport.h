#pragma once
// The service tests' helpers: the stand-ins' settings and log beside the test
// program, and small file helpers.
#include <windows.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "service/ServiceSession.h"
#include "foundation/Sha256.h"

namespace servicetest {

inline std::string ExeFolder() {
  char path[MAX_PATH] = "";
  GetModuleFileNameA(nullptr, path, MAX_PATH);
  std::string folder(path);
  return folder.substr(0, folder.find_last_of('\\') + 1);
}

inline std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

inline void WriteAll(const std::string& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << text;
}

inline bool Exists(const std::string& path) { return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

// New settings for the stand-ins and an empty log.
inline void Settings(const std::string& ini) {
  WriteAll(ExeFolder() + "SERVICE.INI", ini);
  DeleteFileA((ExeFolder() + "SERVICE.LOG").c_str());
  GetServiceState().timeoutOverride = 2;
}

inline std::vector<std::string> Log() {
  std::vector<std::string> lines;
  std::istringstream in(ReadAll(ExeFolder() + "SERVICE.LOG"));
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// The log's lines that begin with the call's name.
inline std::vector<std::string> Calls(const char* name) {
  std::vector<std::string> out;
  const std::string prefix = std::string(name) + " ";
  for (const std::string& line : Log())
    if (line == name || line.compare(0, prefix.size(), prefix) == 0) out.push_back(line);
  return out;
}

// The log's call names in order.
inline std::vector<std::string> CallNames() {
  std::vector<std::string> out;
  for (const std::string& line : Log()) out.push_back(line.substr(0, line.find(' ')));
  return out;
}

struct PackageEntry {
  const char* identifier;
  const char* path;
  const char* request;
};

// A sound update package of the entries.
inline std::string UpdatePackageText(const std::vector<PackageEntry>& entries) {
  std::string body = "TAXDESK-UPDATE 1\r\n";
  for (const PackageEntry& e : entries)
    body += std::string("entry\t") + e.identifier + "\t" + e.path + "\t" + e.request + "\r\n";
  return body + "sha256\t" + Sha256Hex(body.data(), body.size()) + "\r\n";
}

}  // namespace servicetest

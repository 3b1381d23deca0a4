#pragma once
// Scratch folders for the file tests, in the Windows form the foundation
// works on (the native build's host root is drive Z:, as under Wine).
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "foundation/DirectoryList.h"
#include "foundation/StdioFile.h"
#include "foundation/TextString.h"

namespace filetest {

inline std::string WindowsForm(const char* path) {
  std::string text(path);
  if (!text.empty() && text[0] == '/') text = "Z:" + text;
  for (char& c : text) {
    if (c == '/') c = '\\';
  }
  return text;
}

// Removes a folder's files and sub-folders (not the folder itself).
inline void EmptyFolder(const std::string& folder) {
  for (bool folders : {false, true}) {
    StatusCode status = kStatusOk;
    DirectoryList list(&status, folder.c_str());
    if (status != kStatusOk || list.Scan(nullptr, folders) != kStatusOk) continue;
    for (uint16_t i = 0; i < list.EntryCount(); ++i) {
      char name[300];
      std::string path = folder + "\\" + list.EntryAt(i)->FileName(name, sizeof name);
      if (folders) {
        EmptyFolder(path);
        RemoveFolder(path.c_str());
      } else {
        DeleteNamedFile(path.c_str());
      }
    }
  }
}

// A fresh, empty folder under the test output folder.
inline std::string ScratchFolder(const char* name) {
  std::string folder = WindowsForm(TD_TEST_OUT) + "\\" + name;
  MakeFolder(folder.c_str());
  EmptyFolder(folder);
  return folder;
}

inline void WriteBytes(const std::string& path, const std::string& bytes) {
  StatusCode status = kStatusOk;
  StdioFile file(&status, path.c_str());
  ASSERT_EQ(status, kStatusOk);
  ASSERT_EQ(file.Open(StdioFile::kOpenWrite, true), kStatusOk) << path;
  ASSERT_EQ(file.Write(bytes.data(), static_cast<uint32_t>(bytes.size())), kStatusOk);
  ASSERT_EQ(file.Close(), kStatusOk);
}

inline std::string ReadBytes(const std::string& path) {
  StatusCode status = kStatusOk;
  StdioFile file(&status, path.c_str());
  if (status != kStatusOk || file.Open(StdioFile::kOpenRead, true) != kStatusOk) return "<missing>";
  std::string bytes(file.Size(), '\0');
  uint32_t got = 0;
  file.Read(&bytes[0], static_cast<uint32_t>(bytes.size()), &got);
  file.Close();
  bytes.resize(got);
  return bytes;
}

inline std::string Text(const TextString& s) { return std::string(s.Text()); }

// Bytes as upper-case hexadecimal pairs separated by blanks.
inline std::string Hex(const char* bytes, size_t n) {
  std::string out;
  char two[4];
  for (size_t i = 0; i < n; ++i) {
    std::snprintf(two, sizeof two, i ? " %02X" : "%02X", static_cast<unsigned char>(bytes[i]));
    out += two;
  }
  return out;
}
inline std::string Hex(const std::string& bytes) { return Hex(bytes.data(), bytes.size()); }

}  // namespace filetest

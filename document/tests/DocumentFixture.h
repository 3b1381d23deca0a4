#pragma once
// A small return library for the document-model tests: a main form with an
// exclusive and a counting option group, a fixed repeat group and an engine
// field; a numbered schedule with a variable group; a child form; a form
// kept outside the document file; an unnumbered form.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "document/DocumentFile.h"
#include "document/DocumentSet.h"
#include "document/DocumentStatus.h"
#include "document/FormDocument.h"
#include "document/FormInstance.h"
#include "document/SampleForms.h"
#include "foundation/FilePath.h"
#include "foundation/SystemError.h"

inline std::string TestPath(const char* name) {
  return std::string(TD_TEST_OUT) + "\\" + name;
}

// A test path as the host's file system names it (the Win32 build runs
// under Wine, whose drive letter and backslashes the host does not know).
inline std::string HostPath(const std::string& path) {
  std::string host = path;
  for (char& c : host) {
    if (c == '\\') c = '/';
  }
  if (host.size() > 2 && host[1] == ':') host = host.substr(2);
  return host;
}

inline void RemoveHostFile(const std::string& path) { std::remove(HostPath(path).c_str()); }

inline std::vector<uint8_t> ReadHostBytes(const std::string& path) {
  std::ifstream in(HostPath(path), std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline void WriteHostBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
  std::ofstream out(HostPath(path), std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// A set with one open handle over the document path (empty: none).
struct DocFixture {
  explicit DocFixture(const std::string& path) {
    catalog = MakeSampleCatalog(kFormInDocumentFile);
    FilePath* p = nullptr;
    StatusCode st = kStatusOk;
    if (!path.empty()) p = new FilePath(&st, path.c_str());
    EXPECT_EQ(st, kStatusOk);
    set = new DocumentSet(&st, catalog, p);
    EXPECT_EQ(st, kStatusOk);
    file = new DocumentFile(&st, set);
    EXPECT_EQ(st, kStatusOk);
  }
  ~DocFixture() {
    delete set;  // deletes the handle
    delete catalog;
  }
  FormDocument* NewReturn(const char* library = "F1120") {
    StatusCode st = kStatusOk;
    FormDocument* d = new FormDocument(&st, file, library);
    EXPECT_EQ(st, kStatusOk);
    return d;
  }
  MemoryCatalog* catalog;
  DocumentSet* set;
  DocumentFile* file;
};

inline FormInstance* Make(FormDocument* d, const char* form, uint16_t copy, StatusCode* st,
                          FormInstance* parent = nullptr) {
  *st = kStatusOk;
  return d->CreateInstance(st, NameKey(form), copy, parent);
}

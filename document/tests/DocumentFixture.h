#pragma once
// A small return library for the document-model tests: a main form with an
// exclusive and a counting option group, a fixed repeat group and an engine
// field; a numbered schedule with a variable group; a child form; a form
// kept outside the document file; an unnumbered form.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "document/DocumentFile.h"
#include "document/DocumentSet.h"
#include "document/DocumentStatus.h"
#include "document/FormDocument.h"
#include "document/FormInstance.h"
#include "foundation/FilePath.h"
#include "foundation/SystemError.h"

// Field numbers of MAIN.
enum : uint16_t {
  kName = 1, kL1A = 2, kL1C = 3,
  kOptHead = 4, kOpt1 = 5, kOpt2 = 6, kOpt3 = 7, kOpt4 = 8,
  kCntHead = 9, kCnt1 = 10, kCnt2 = 11, kCnt3 = 12,
  kRow10 = 13, kRow11 = 14,
  kDate = 15,
};
// Field numbers of SCHED: a single field, then a variable group of two columns.
enum : uint16_t { kSchedTitle = 1, kSchedAmount = 2, kSchedNote = 3 };

inline MemoryCatalog* MakeTestCatalog() {
  MemoryCatalog* cat = new MemoryCatalog(77);
  MemoryLibrary* lib = cat->Add(new MemoryLibrary("F1120", "MAIN"));
  MemoryForm* main = lib->Add(new MemoryForm("MAIN", 0, 1, kFormInDocumentFile));
  main->SetTitle("Form 1120");
  main->AddField("NAME", 7);
  main->AddField("L1A", 10);
  main->AddField("L1C", 10, kEntryEngineField);
  main->AddField("OPTHEAD", 1);
  for (const char* n : {"OPT1", "OPT2", "OPT3", "OPT4"}) main->AddField(n, 3);
  main->AddField("CNTHEAD", 2);
  for (const char* n : {"CNT1", "CNT2", "CNT3"}) main->AddField(n, 3);
  main->AddGroup(2, {"ROW10", "ROW11"}, 12);
  main->AddField("DATE", 4);
  MemoryForm* sched = lib->Add(new MemoryForm("SCHED", 2, 5, kFormInDocumentFile));
  sched->SetTitle("Schedule");
  sched->AddField("TITLE", 7);
  sched->AddGroup(kVariableRows, {"AMOUNT", "NOTE"}, 12, 'a');
  MemoryForm* child = lib->Add(new MemoryForm("CHILD", 4, 5, kFormInDocumentFile | kFormChildMayGo));
  child->SetParent("MAIN");
  child->AddField("AMT", 12);
  MemoryForm* outside = lib->Add(new MemoryForm("OUTSIDE", 0, 0, 0));
  outside->AddField("X", 10);
  MemoryForm* unnum = lib->Add(new MemoryForm("UNNUM", 0, 3, kFormInDocumentFile | kFormUnnumbered));
  unnum->AddField("X", 10);
  MemoryForm* cls2 = lib->Add(new MemoryForm("CLASS2", 0, 0, kFormInDocumentFile));
  cls2->SetInstanceClass(2);
  cls2->AddField("X", 10);
  MemoryLibrary* other = cat->Add(new MemoryLibrary("F1065", "PMAIN"));
  MemoryForm* pmain = other->Add(new MemoryForm("PMAIN", 0, 1, kFormInDocumentFile));
  pmain->AddField("NAME", 7);
  pmain->AddField("L1", 10);
  return cat;
}

inline std::string TestPath(const char* name) {
  return std::string(TD_TEST_OUT) + "\\" + name;
}

inline void RemoveHostFile(const std::string& path) {
  std::string host = path;
  for (char& c : host) {
    if (c == '\\') c = '/';
  }
  if (host.size() > 2 && host[1] == ':') host = host.substr(2);
  std::remove(host.c_str());
}

// A set with one open handle over the document path (empty: none).
struct DocFixture {
  explicit DocFixture(const std::string& path) {
    catalog = MakeTestCatalog();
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

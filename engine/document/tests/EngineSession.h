#pragma once
// A document set with the form engine on it, as the shell makes it: the
// host, the engine with a compiled library, the field-reference queue as the
// set's hook. Torn down queue first, then the host, the set and the engine.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "document/DocumentFile.h"
#include "document/DocumentSet.h"
#include "document/FormDocument.h"
#include "document/FormInstance.h"
#include "engine/calc/CalcCompiler.h"
#include "engine/document/CalcDirectoryOf.h"
#include "engine/document/DocumentEngineHost.h"
#include "engine/document/EngineFieldRefQueue.h"
#include "engine/document/InstanceMaker.h"
#include "engine/document/ReturnEngine.h"
#include "foundation/FilePath.h"
#include "foundation/StreamBase.h"

// Compiles a .calc source against a library's own directories; a diagnostic
// fails the calling test.
inline CalcLibrary CompileForLibrary(FormCatalog& library, const std::string& source) {
  CalcDirectory dir;
  CalcDirectoryOf(library, dir);
  std::vector<CalcDiagnostic> diags;
  CalcLibrary lib;
  CompileCalc(dir, source, lib, diags);
  for (const CalcDiagnostic& d : diags) ADD_FAILURE() << d.text;
  return lib;
}

inline std::string ScratchPath(const char* name) { return std::string(TD_TEST_OUT) + "\\" + name; }

// Opens a return file (a client's own file, every instance) as the handle's
// input and reads every return it holds.
inline StatusCode ReadReturnFile(DocumentFile* file, const std::string& path) {
  StatusCode st = kStatusOk;
  FileInputStream input(&st, path.c_str(), StreamBase::kBinary | StreamBase::kReadable);
  if (!st) st = file->OpenInput(input);
  if (!st) st = file->ReadAllReturns();
  const StatusCode released = file->ReleaseInput();
  return st ? st : released;
}

inline void RemoveScratch(const std::string& path) {
  std::string host = path;
  for (char& c : host)
    if (c == '\\') c = '/';
  if (host.size() > 2 && host[1] == ':') host = host.substr(2);
  std::remove(host.c_str());
}

class EngineSession {
public:
  // path: the shared document file (empty: none).
  EngineSession(ResourceCatalog* catalog, const CalcLibrary& lib, const std::string& path = std::string()) {
    StatusCode st = kStatusOk;
    FilePath* p = path.empty() ? nullptr : new FilePath(&st, path.c_str());
    set_ = new DocumentSet(&st, catalog, p);
    EXPECT_EQ(kStatusOk, st);
    file_ = new DocumentFile(&st, set_);
    EXPECT_EQ(kStatusOk, st);
    host_ = new DocumentEngineHost(set_);
    engine_ = new FormEngine(host_);
    EXPECT_EQ(kStatusOk, engine_->UseLibrary(lib));
    host_->SetEngine(engine_);
    queue_ = new EngineFieldRefQueue(host_);
    queue_->Install(set_);
  }
  ~EngineSession() {
    delete queue_;
    delete host_;
    delete set_;
    delete engine_;
  }
  EngineSession(const EngineSession&) = delete;
  EngineSession& operator=(const EngineSession&) = delete;

  FormDocument* NewReturn(const char* library) {
    StatusCode st = kStatusOk;
    FormDocument* d = new FormDocument(&st, file_, library);
    EXPECT_EQ(kStatusOk, st);
    return d;
  }
  FormInstance* Create(FormDocument* d, const char* form, FormInstance* parent = nullptr, uint16_t parentField = 0) {
    DocumentInstanceMaker maker;
    maker.SetForm(d, d->GetFormLibrary()->FindForm(NameKey(form)), parent, parentField);
    StatusCode st = kStatusOk;
    FormInstance* i = maker.MakeInstance(&st);
    EXPECT_EQ(kStatusOk, st) << form;
    return i;
  }

  DocumentSet* Set() const { return set_; }
  DocumentFile* File() const { return file_; }
  DocumentEngineHost& Host() { return *host_; }
  FormEngine& Engine() { return *engine_; }
  EngineFieldRefQueue& Queue() { return *queue_; }

private:
  DocumentSet* set_ = nullptr;
  DocumentFile* file_ = nullptr;
  DocumentEngineHost* host_ = nullptr;
  FormEngine* engine_ = nullptr;
  EngineFieldRefQueue* queue_ = nullptr;
};

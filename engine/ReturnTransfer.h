#pragma once
// Carries amounts and texts between the returns of one document file as the
// target return's library declares them (`transfer from <source library>`
// rows: target form and field, source form and field names).
//
// Mode 1 applies the rows for the named source library into a given return,
// the source being the document's return of that library, or, with a source
// host set, that host's return of the library (a return of another document
// file, such as last year's). Mode 0 pulls into
// the active return from the return it hangs below (the library name is not
// used). The rows are those of the target return's library (the engine's
// loaded calculations, or that library's as the engine prepared them). Rows
// go to copy 0 of their target form; a target the user typed or locked keeps
// its value, and a value already equal is not stored again.
#include <cstdint>
#include <string>

#include "engine/FormEngine.h"

enum : StatusCode { kStatusTransferRefused = 25150 };  // the source return cannot be read

class ReturnTransfer : public RootObject {
public:
  // The flag is accepted and selects nothing.
  ReturnTransfer(FormEngine* engine, EngineHost* host, int mode, const std::string& sourceLibrary, int flag);

  // Mode 1: carries from the source library's return into `into`. Answers 0
  // (refused) only when the source cannot be read: no return of that library
  // in the document, or the host failing to read it; otherwise 1, also when
  // the target library declares no transfer from that source.
  int Apply(ReturnId into);
  // Mode 0: pulls into the active return from its parent return. 0 when there
  // is nothing to pull (no active return, no parent, no transfer block),
  // 25150 when the parent cannot be read. Mode 1 without a target: 0.
  StatusCode Run();

  // Mode 1 reads its source return through this host (not owned; null: the
  // target's own host).
  void SetSourceHost(EngineHost* source) { sourceHost_ = source; }

  // Rows whose target changed in the last Apply or Run.
  uint32_t Carried() const { return carried_; }

private:
  int Carry(ReturnId from, ReturnId into);

  FormEngine* engine_;
  EngineHost* host_;
  EngineHost* sourceHost_ = nullptr;
  int mode_;
  std::string source_;
  uint32_t carried_ = 0;
};

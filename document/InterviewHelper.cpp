/*
 * Holds the registered factory and release step in two file-wide pointers, which Register replaces
 * together and Make and RunRelease use.
 */
#include "document/InterviewHelper.h"

namespace {
InterviewHelper::Factory helperFactory = nullptr;
InterviewHelper::Release helperRelease = nullptr;
}  // namespace

void InterviewHelper::Register(Factory factory, Release release) {
  helperFactory = factory;
  helperRelease = release;
}

bool InterviewHelper::IsRegistered() { return helperFactory != nullptr; }

InterviewHelper* InterviewHelper::Make(StatusCode* status, FormDocument* document, FormCatalog* library) {
  if (!helperFactory) return nullptr;
  StatusCode st = kStatusOk;
  InterviewHelper* helper = helperFactory(&st, document, library);
  if (!st && !helper) st = kStatusNoMemory;
  if (st) {
    // A factory may hand back a helper together with a failure; the caller then gets only the
    // status.
    delete helper;
    helper = nullptr;
    if (status) *status = st;
  }
  return helper;
}

void InterviewHelper::RunRelease() {
  if (helperRelease) helperRelease();
}

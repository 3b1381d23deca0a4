/*
 * Puts an EngineSession behind the ReturnWorker interface. Make reads the library's calculations
 * first and builds a worker only when that succeeds; the worker then keeps them for as long as its
 * session lives.
 */
#include "pages/interview/tests/ReturnWorker.h"

#include "engine/LibraryCalculations.h"
#include "engine/document/tests/EngineSession.h"

namespace {

class EngineWorker : public ReturnWorker {
 public:
  EngineWorker(ResourceCatalog* catalog, CalcLibrary calc, const std::string& path)
      : calc_(std::move(calc)), session_(catalog, calc_, path) {}
  FormDocument* NewReturn(const char* library) override {
    FormDocument* d = session_.NewReturn(library);
    // A return that cannot be made active is reported as null, although the session did create it.
    if (d && session_.Host().ActivateReturn(d) != 1) return nullptr;
    return d;
  }
  bool RunAll() override { return session_.Engine().RunAll() == kStatusOk; }
  int64_t Units(FormInstance* instance, const char* field, bool* blank) override {
    EngineValue v;
    instance->ReadValue(instance->GetDefinition()->FindField(NameKey(field)), 0, v);
    *blank = v.blank;
    return v.units;
  }

 private:
  // Must stay declared before session_, which is constructed from it: members are built in this
  // order and destroyed in reverse.
  CalcLibrary calc_;
  EngineSession session_;
};

}  // namespace

std::unique_ptr<ReturnWorker> ReturnWorker::Make(ResourceCatalog* catalog, FormLibrary* library,
                                                 const std::string& path, std::string* error) {
  CalcLibrary calc;
  if (!library || ReadLibraryCalculations(*library, calc, error) != kStatusOk) return nullptr;
  return std::unique_ptr<ReturnWorker>(new EngineWorker(catalog, std::move(calc), path));
}

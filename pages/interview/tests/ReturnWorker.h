#pragma once
// A document set with the form engine on it, for the interview walks: its
// own translation unit, as the engine's and the interview's status codes
// share names.
#include <cstdint>
#include <memory>
#include <string>

class FormDocument;
class FormInstance;
class ResourceCatalog;
class FormLibrary;

class ReturnWorker {
 public:
  // A new set on the catalogue with the library's calculations; null and
  // *error on a failure.
  static std::unique_ptr<ReturnWorker> Make(ResourceCatalog* catalog, FormLibrary* library, const std::string& path,
                                            std::string* error);
  virtual ~ReturnWorker() = default;
  // A new return of the library, the engine's active return.
  virtual FormDocument* NewReturn(const char* library) = 0;
  // Works the return out; false on a failure.
  virtual bool RunAll() = 0;
  // A worked-out amount in whole units; `blank` when it has no value.
  virtual int64_t Units(FormInstance* instance, const char* field, bool* blank) = 0;
};

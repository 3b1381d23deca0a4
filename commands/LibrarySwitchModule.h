#pragma once
// The document's first command module: it moves the user between the
// returns of a document file by library name. An attached library (one
// without flag 0x10000) hangs below a return of the file, its parent entry;
// ResolveLibraryName climbs from the active return's library to the main
// library at the top of its chain. Its commands come with the switch.
#include <cstdint>

#include "app/NamedCommandTarget.h"
#include "foundation/Status.h"
#include "foundation/TextString.h"

class FormCatalog;
class NavigationContext;

class LibrarySwitchModule : public NamedCommandTarget {
public:
  // The document is not owned. The cached enabling answers start cleared.
  explicit LibrarySwitchModule(NavigationContext* document);
  ~LibrarySwitchModule() override = default;

  NavigationContext* GetDocument() const { return document_; }

  // The four cached enabling answers become 0 (not worked out yet).
  void ClearCache();
  // 1 when the library lacks flag 0x10000 (an attached library), else 0.
  static uint16_t IsAttachedLibrary(const FormCatalog* library);

  // The parent entry of the library of that name: null for a library the
  // resources do not hold or a main library. Else the libraries of the file's
  // returns (read or only listed by its input) of the kind below it are
  // collected: those with flag 0x10000 for a library with flag 0x20000,
  // those with 0x20000 otherwise; exactly one is the parent. None, or
  // several (the saved lists that choose among them are not read here),
  // give null. Nothing when *status holds an error.
  FormCatalog* FindParentEntry(StatusCode* status, const char* name) const;
  // The parent entry's name into out (empty when there is none).
  StatusCode GetParentName(const char* name, TextString& out) const;
  // Starts from the active return's library name and follows the parent
  // entries while a step gives a name; out is the last name (the active
  // return's own library when it has no parent; empty without an active
  // return). The status pointer is not used; nothing is answered.
  void ResolveLibraryName(StatusCode* status, TextString& out) const;

private:
  NavigationContext* document_;
  // Cached answers: 0 not worked out, 1 yes, 2 no, each with its library.
  struct Answer {
    uint32_t value = 0;
    const FormCatalog* library = nullptr;
  };
  Answer mainReturn_, savedTargets_, attachedReturns_, activeAttached_;
};

#pragma once
// The form instances a print run prints, chosen from a return.
//
// Kind 1 follows the library's print list (record 4159: form name and the
// number of copies printed, in the order of the return): each instance of a
// listed form, in the return's order, as many times as the list asks (0:
// left out); forms the list lacks are not printed. Kind 4 gives every
// instance once, in the return's order. Other kinds select nothing.
//
// Flags: 1 main and child forms (without it nothing is selected), 2
// statement pages (the print run adds them; recorded here), 4 every copy of
// a multi-copy form (without it only the first), 8 leaves out instances that
// hold no value. The three trailing values select nothing.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "foundation/NameKey.h"
#include "foundation/Status.h"

class FormDocument;
class FormInstance;

enum : uint16_t {
  kSelectForms = 1,
  kSelectStatements = 2,
  kSelectAllCopies = 4,
  kSelectSkipEmpty = 8,
};
enum : int16_t { kSelectPrintList = 1, kSelectReturnOrder = 4 };
enum : StatusCode { kStatusNoPrintReturn = 4 };

struct PrintListEntry {
  NameKey form;
  uint16_t copies = 1;
};

class FormSelectionIterator {
 public:
  // *status 4 without a return; nothing is done when it is already set.
  FormSelectionIterator(StatusCode* status, FormDocument* ret, int zero, uint16_t flags, int16_t kind, int = 0,
                        int = 0, int = 1);
  // Kind 1 over a given print list (the library's is not read).
  FormSelectionIterator(StatusCode* status, FormDocument* ret, uint16_t flags,
                        const std::vector<PrintListEntry>& printList);

  FormInstance* First(StatusCode* status);
  FormInstance* Next(StatusCode* status);
  uint16_t Flags() const { return flags_; }
  size_t Count() const { return chosen_.size(); }

  // The library's print list (4159) of the return; empty when it has none.
  static std::vector<PrintListEntry> PrintListOf(FormDocument* ret);
  // True when the instance holds at least one value.
  static bool HasEntries(const FormInstance* instance);

 private:
  bool Wanted(const FormInstance* instance) const;
  void ChooseByList(FormDocument* ret, const std::vector<PrintListEntry>& list);

  uint16_t flags_ = 0;
  std::vector<FormInstance*> chosen_;
  size_t next_ = 0;
};

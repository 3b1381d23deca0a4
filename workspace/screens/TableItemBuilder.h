#pragma once
// Fills the return's item table with the workspace's navigation list: the
// rows RCDATA 21000 describes, the return's forms and their copies under
// the row of code 98, and the libraries saved with the return's library
// under the row of code 10601 (texts from RCDATA 21002 or 21003, each a
// format with one %s). The table is stale when its version (RCDATA 21004),
// its library's number, the resources' stamp or the return's forms and
// copies differ from what it was built with.
#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

#include "document/ItemTable.h"
#include "foundation/Status.h"

class FormDocument;
class NameTable;

// What the rows ask of the return and its document; the default answers
// are those of a return without the navigation module.
class ItemRowConditions {
 public:
  virtual ~ItemRowConditions() = default;
  virtual int LibraryHasFlag(uint32_t flag) = 0;
  // The start pair of the return's main library (10701's row renamed).
  virtual int HasStartPair() { return 0; }
  // The active return is of the program's fixed kinds (10511's row).
  virtual int IsFixedKindReturn() { return 0; }
  // The family of a screen code (1-7, 0 none) and its navigation bit.
  virtual int FamilyOf(uint16_t) { return 0; }
  virtual int FamilyVisited(int) { return 0; }
  // The libraries saved under the return's library: name, third
  // descriptor text, and whether its flag bit 0 is set.
  struct Saved {
    std::string name, text;
    bool flag1;
  };
  virtual std::vector<Saved> SavedLibraries() { return {}; }
};

class TableItemBuilder : public ItemSource {
 public:
  enum : uint16_t { kFormsCode = 98, kSavedCode = 10601, kStartRowText = 21533 };
  // resources holds RCDATA 21000-21004; stamp is the resources' stamp. The
  // table, name table, return and conditions are not owned. 10250 without
  // a name table or return.
  TableItemBuilder(StatusCode* status, DocumentItemTable* table, NameTable* names, FormDocument* ret,
                   HMODULE resources, uint32_t stamp, ItemRowConditions* conditions);

  StatusCode Build();
  // The rows of one stream in RCDATA 21000's layout.
  StatusCode BuildRows(const uint8_t* data, size_t size);
  int NeedsRebuild();
  StatusCode Rebuild();

  int IsVersionStale();
  int IsLibraryStale();
  int IsStampStale();
  // The stored signature of the return's forms and copies differs.
  int IsOutlineStale();
  StatusCode StoreStamp();
  // 1 when the row goes into the table (its name may change).
  int AcceptRow(uint8_t* record);
  StatusCode AddFormItems(uint16_t code, uint16_t parent);
  StatusCode AddSavedLibraries(uint16_t parent);

  // ItemSource.
  StatusCode Fill(DocumentItemTable&) override { return Build(); }
  bool IsStale(DocumentItemTable&) override { return NeedsRebuild() != 0; }
  StatusCode Refresh(DocumentItemTable&) override { return Rebuild(); }

 private:
  // One entry of a row stream; at points after it, end set at 0xFFFF.
  struct Entry {
    uint16_t a = 0, b = 0, c = 0;
    std::string text;
  };
  // 0 and the entry; 0 with end for 0xFFFF; 10250 for a malformed entry.
  static StatusCode ReadEntry(const uint8_t*& at, const uint8_t* end, Entry& out, bool* last);
  StatusCode LoadResource(uint16_t id, const uint8_t** data, size_t* size) const;
  StatusCode ReadVersion(uint16_t* key, uint16_t* version);
  StatusCode Append(uint8_t* record, uint16_t* position);
  uint16_t Signature() const;
  uint16_t SignatureKey();
  uint16_t LibraryNumber() const;

  DocumentItemTable* table_;
  NameTable* names_;
  FormDocument* return_;
  HMODULE resources_;
  uint32_t stamp_;
  ItemRowConditions* conditions_;
  uint16_t library_ = 0xFFFF;  // the library name's index
};

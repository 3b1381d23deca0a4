#pragma once
// The find panel's second source: the rows of the document file's item
// table (forms and pages the workspace lists). A row whose action takes
// the user somewhere and whose text matches the query becomes an ItemHit;
// going to the hit selects its row in the table and runs the row's action.
//
// Win32 only.
#include <cstdint>
#include <functional>

#include "foundation/Status.h"
#include "search/SearchSource.h"

class DocumentFile;
class DocumentItemTable;
class ItemAction;
class NameTable;
class ReturnFileDocument;

// The table and names a search walks; both null when the current document
// has none.
struct ItemSearchPlace {
  DocumentItemTable* table = nullptr;
  const NameTable* names = nullptr;
};

// The item table and name table the file holds already (nothing is made
// for the search).
ItemSearchPlace ItemSearchPlaceOf(DocumentFile* file);
// The same for the document's file (the source an opener gives the panel:
// ItemSearchSource([document] { return ItemSearchPlaceOf(document); })).
ItemSearchPlace ItemSearchPlaceOf(ReturnFileDocument* document);

class ItemHit : public SearchHit {
 public:
  enum : uint32_t { kTypeId = 25402 };
  ItemHit(std::function<ItemSearchPlace()> place, uint16_t recordIndex)
      : place_(std::move(place)), recordIndex_(recordIndex) {}
  uint32_t TypeId() const override { return kTypeId; }
  // 0 without a table or an action; the table's status when the record is
  // gone; else the action's.
  StatusCode GoTo() override;
  uint16_t RecordIndex() const { return recordIndex_; }

 private:
  std::function<ItemSearchPlace()> place_;
  uint16_t recordIndex_;
};

class ItemSearchSource : public SearchSource {
 public:
  // place: the current document's table and names, asked at each search
  // and each hit's GoTo.
  explicit ItemSearchSource(std::function<ItemSearchPlace()> place) : place_(std::move(place)) {}
  // Nothing, with 0, without a table; a record without an action ends the
  // walk with 0; a status from adding a hit ends it with that status.
  StatusCode Search(uint32_t unused, const SearchQuery& query, HitList& hits) override;

 private:
  std::function<ItemSearchPlace()> place_;
};

/*
 * Builds find-panel hits from the rows of a file's item table and later carries a hit back to its
 * row. ItemSearchPlaceOf gathers the table and the names. Search walks the rows, making a row's
 * action to read its text, and stores the record index in the hit. GoTo asks for the place anew,
 * looks that index up, selects the row and runs its action.
 */
#include "commands/ItemSearchSource.h"

#include <memory>
#include <new>

#include "app/ReturnFileDocument.h"
#include "document/DocumentFile.h"
#include "document/ItemTable.h"
#include "document/NameIndexComponent.h"
#include "workspace/ItemActions.h"

namespace {

enum : uint16_t { kProgressEvery = 200 };

}  // namespace

ItemSearchPlace ItemSearchPlaceOf(DocumentFile* file) {
  ItemSearchPlace place;
  if (file == nullptr) return place;
  auto* table = static_cast<ItemTableComponent*>(file->FindComponent(ItemTableComponent::kKey));
  auto* names = static_cast<NameIndexComponent*>(file->FindComponent(NameIndexComponent::kKey));
  // Both components are needed, since an action is made from the record and the names; with one
  // missing, both pointers stay null.
  if (table == nullptr || names == nullptr) return place;
  place.table = &table->Table();
  place.names = &names->Table();
  return place;
}

ItemSearchPlace ItemSearchPlaceOf(ReturnFileDocument* document) {
  return ItemSearchPlaceOf(document != nullptr ? document->GetDocumentFile() : nullptr);
}

StatusCode ItemSearchSource::Search(uint32_t, const SearchQuery& query, HitList& hits) {
  const ItemSearchPlace place = place_ ? place_() : ItemSearchPlace();
  if (place.table == nullptr || place.names == nullptr) return kStatusOk;
  StatusCode status = kStatusOk;
  for (uint16_t position = 0; position < place.table->GetCount(); ++position) {
    StatusCode read = kStatusOk;
    const uint8_t* record = place.table->GetRecord(read, position);
    if (read != kStatusOk || record == nullptr) break;
    std::unique_ptr<ItemAction> action(CreateItemActionFor(record, place.names));
    if (action == nullptr) break;
    const char* text = action->RowText();
    if (action->GetTargetFlag() != 0 && text != nullptr && query.Matches(text)) {
      // The hit keeps the record index and not the position, because GoTo asks the table for the
      // position again at the time of the jump.
      auto* hit = new (std::nothrow) ItemHit(place_, place.table->GetRecordIndex(position));
      if (hit != nullptr) hit->text = text;
      status = hits.Add(hit);
    }
    if (status != kStatusOk || IsSearchCancelled()) break;
    // Position 0 reports too, then 200, 400 and so on.
    if (position % kProgressEvery == 0) ReportSearchProgress();
  }
  return status;
}

StatusCode ItemHit::GoTo() {
  const ItemSearchPlace place = place_ ? place_() : ItemSearchPlace();
  if (place.table == nullptr || place.names == nullptr) return kStatusOk;
  StatusCode status = kStatusOk;
  const uint16_t position = place.table->FindPosition(status, recordIndex_);
  if (status != kStatusOk) return status;
  place.table->Select(position);
  const uint8_t* record = place.table->GetRecord(status, position);
  if (record == nullptr) return status;
  std::unique_ptr<ItemAction> action(CreateItemActionFor(record, place.names));
  return action != nullptr ? action->GoTo() : StatusCode(kStatusOk);
}

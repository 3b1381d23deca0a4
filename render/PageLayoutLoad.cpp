// Reading a form's page-layout items from the resource database.
#include "render/PageLayout.h"

#include <memory>

#include "resources/FormDefinition.h"
#include "resources/TypedResource.h"

namespace {

// One item held open for the length of a load.
class HeldItem {
public:
  HeldItem(FormDefinition* form, uint16_t type) : item_(form, type) {
    open_ = item_.Open() == kStatusOk;
  }
  ~HeldItem() {
    if (open_) item_.Close();
  }
  const uint8_t* Data() const { return open_ ? item_.GetData() : nullptr; }
  uint32_t Size() const { return open_ ? item_.GetDataSize() : 0; }

private:
  TypedResource item_;
  bool open_ = false;
};

}  // namespace

StatusCode PageLayout::Load(FormDefinition* form, PageLayout** out) {
  *out = nullptr;
  if (!form) return kStatusNoLayout;
  HeldItem cells(form, pagerec::kTypeCells), tables(form, pagerec::kTypeTables),
      ops(form, pagerec::kTypeOps), texts(form, pagerec::kTypeTexts);
  if (!cells.Data() || !ops.Data()) return kStatusNoLayout;
  PageLayoutItems items;
  items.cells = cells.Data();
  items.cellsSize = cells.Size();
  items.tables = tables.Data();
  items.tablesSize = tables.Size();
  items.ops = ops.Data();
  items.opsSize = ops.Size();
  items.texts = texts.Data();
  items.textsSize = texts.Size();
  std::unique_ptr<PageLayout> layout(new PageLayout());
  if (!layout) return kStatusNoMemory;
  // The directory counts are known while the tables are locked.
  StatusCode s = form->LockTables();
  if (s != kStatusOk) return s;
  s = layout->Decode(items, form->GetFieldCount(), form->GetRepeatGroupCount());
  form->UnlockTables();
  if (s != kStatusOk) return s;
  *out = layout.release();
  return kStatusOk;
}

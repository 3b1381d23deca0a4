#include "fields/value/TableSource.h"

#include <algorithm>
#include <memory>

#include "document/FormInstance.h"
#include "document/FormShape.h"
#include "fields/value/FieldValue.h"
#include "render/PageDrawing.h"
#include "render/PageRecords.h"

StatusCode TableSource::Load(FormInstance* instance, PageDrawing* page, uint16_t key) {
  instance_ = nullptr;
  columns_.clear();
  if (instance == nullptr || page == nullptr || page->Layout() == nullptr || instance->GetDefinition() == nullptr)
    return kStatusNoTable;
  const TableLayout* table = page->Layout()->Table(key);
  const RepeatGroup* group = instance->GetDefinition()->Group(key);
  if (table == nullptr || group == nullptr || table->rows == 0) return kStatusNoTable;
  instance_ = instance;
  page_ = page;
  key_ = key;
  visible_ = page->ShownRows(key);
  frame_ = (table->flags & pagerec::kTableFrame) != 0;
  max_ = group->rows == kVariableRows ? uint16_t(0) : group->rows;
  columns_ = group->columns;
  return 0;
}

uint16_t TableSource::TopRow() const {
  const uint16_t top = page_ != nullptr ? page_->GetTopRow(key_) : 0;
  return top == 0 ? uint16_t(1) : top;
}

StatusCode TableSource::SetTopRow(uint16_t row) {
  if (page_ == nullptr) return kStatusNoTable;
  return page_->SetTopRow(key_, std::max<uint16_t>(row, 1));
}

uint16_t TableSource::LastFilledRow() const { return instance_ != nullptr ? instance_->UsedRows(key_) : 0; }

uint16_t TableSource::BottomRow() const {
  uint16_t bottom = std::max<uint16_t>(static_cast<uint16_t>(LastFilledRow() + 1), visible_);
  if (max_ != 0 && max_ < bottom) bottom = max_;
  return bottom;
}

bool TableSource::TableTest() const { return instance_ != nullptr && (max_ == 0 || LastFilledRow() < max_); }

bool TableSource::RowTest(uint16_t row, StatusCode* status) const {
  if (status != nullptr) *status = 0;
  if (instance_ == nullptr) {
    if (status != nullptr) *status = kStatusNoTable;
    return false;
  }
  return row >= 1 && row <= LastFilledRow();
}

StatusCode TableSource::CopyRow(uint16_t from, uint16_t to) {
  const FormShape* shape = instance_->GetDefinition();
  for (uint16_t column : columns_) {
    const FieldEntry* e = shape->Entry(column);
    if (e == nullptr || (e->flags & kEntryEngineField) != 0) continue;  // the engine works those out
    const FieldObject* slot = instance_->Values().Find(column, from);
    StatusCode st = 0;
    if (slot == nullptr || !slot->IsSet()) {
      st = instance_->SetFieldValue(column, to, nullptr, StoreOrigin::Clear);
    } else {
      std::unique_ptr<ValueRecord> value(slot->Snapshot(&st));
      if (value == nullptr) return st != 0 ? st : StatusCode{3};
      st = instance_->SetFieldValue(column, to, value.get(), StoreOrigin::User);
    }
    if (st != 0) return st;
  }
  return 0;
}

StatusCode TableSource::ClearRow(uint16_t row) {
  const FormShape* shape = instance_->GetDefinition();
  for (uint16_t column : columns_) {
    const FieldEntry* e = shape->Entry(column);
    if (e == nullptr || (e->flags & kEntryEngineField) != 0) continue;
    StatusCode st = instance_->SetFieldValue(column, row, nullptr, StoreOrigin::Clear);
    if (st != 0) return st;
  }
  return 0;
}

StatusCode TableSource::TableAction(uint16_t row) {
  if (instance_ == nullptr) return kStatusNoTable;
  if (!TableTest()) return kStatusTableFull;
  const uint16_t last = LastFilledRow();
  if (row == 0) row = 1;
  if (row > last) return 0;  // already an empty row
  RunUserStoreHook(instance_);
  for (uint16_t r = last; r >= row; --r) {
    StatusCode st = CopyRow(r, static_cast<uint16_t>(r + 1));
    if (st != 0) return st;
    if (r == 1) break;
  }
  return ClearRow(row);
}

StatusCode TableSource::RowAction(uint16_t row) {
  StatusCode st = 0;
  if (!RowTest(row, &st)) return st != 0 ? st : StatusCode{kStatusNoRow};
  const uint16_t last = LastFilledRow();
  RunUserStoreHook(instance_);
  for (uint16_t r = row; r < last; ++r) {
    st = CopyRow(static_cast<uint16_t>(r + 1), r);
    if (st != 0) return st;
  }
  return ClearRow(last);
}

FormInstance* TableSource::RowLinkedInstance(uint16_t row) const {
  if (instance_ == nullptr) return nullptr;
  for (FormInstance* child : instance_->GetChildList()) {
    if (child == nullptr || child->GetParentSub() != row) continue;
    if (std::find(columns_.begin(), columns_.end(), child->GetParentField()) != columns_.end()) return child;
  }
  return nullptr;
}

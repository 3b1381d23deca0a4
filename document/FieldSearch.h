#pragma once
// Walks the fields of one form instance in the order of the form's field
// directory: single fields in turn, and a repeat group cell by cell, row by
// row (all columns of row 1, then row 2, ...), at the position of its first
// column. Finds the first, last, next or previous field that the criteria
// accept, and compares two positions in that order.
#include <cstdint>
#include <vector>

#include "document/FormShape.h"
#include "foundation/RootObject.h"

class FormInstance;

class FieldCriteria : public RootObject {
public:
  // Accepts every field.
  virtual StatusCode Match(uint16_t field, uint16_t sub, uint16_t& found);
};

// Tests the state and attribute bits of each field's value object; a mask of
// 0 tests nothing.
class FieldFlagCriteria : public FieldCriteria {
public:
  FieldFlagCriteria() = default;
  FieldFlagCriteria(FormInstance* instance, uint8_t attributeMask, uint16_t stateMask)
      : instance_(instance), attributeMask_(attributeMask), stateMask_(stateMask) {}
  void Set(FormInstance* instance, uint8_t attributeMask, uint16_t stateMask) {
    instance_ = instance;
    attributeMask_ = attributeMask;
    stateMask_ = stateMask;
  }
  void SetMasks(uint8_t attributeMask, uint16_t stateMask) {
    attributeMask_ = attributeMask;
    stateMask_ = stateMask;
  }
  StatusCode Match(uint16_t field, uint16_t sub, uint16_t& found) override;

private:
  FormInstance* instance_ = nullptr;
  uint8_t attributeMask_ = 0;
  uint16_t stateMask_ = 0;
};

// The directory as a list of entries: a single field, or a repeat group.
class FieldWalker {
public:
  void Attach(const FormShape* directory);
  uint16_t EntryCount() const { return static_cast<uint16_t>(entries_.size()); }
  bool IsSingle(uint16_t entry) const { return entries_[entry].group == kNoGroup; }
  uint16_t FieldOf(uint16_t entry) const { return entries_[entry].field; }
  uint16_t ColumnCount(uint16_t entry) const;
  uint16_t ColumnField(uint16_t entry, uint16_t column) const;
  uint16_t GroupOf(uint16_t entry) const { return entries_[entry].group; }
  // The entry and column of a field; false when the field is not walked.
  bool Locate(uint16_t field, uint16_t& entry, uint16_t& column) const;
  StatusCode Begin() const;
  StatusCode End() const;

private:
  struct Item {
    uint16_t field;
    uint16_t group;
  };
  const FormShape* directory_ = nullptr;
  std::vector<Item> entries_;
};

class FieldSearch : public RootObject {
public:
  FieldSearch(FormInstance* instance, FieldCriteria* criteria) { Init(instance, criteria); }
  // An empty search: no instance and the built-in criteria. Init must follow;
  // until then every search answers kStatusNoDefinition.
  FieldSearch() = default;
  void Init(FormInstance* instance, FieldCriteria* criteria);
  FormInstance* GetInstance() const { return instance_; }

  // Each reports found, the cell (field, sub), the option-group head (the
  // field for a head, the nearest lower non-option field for an option) and
  // the repeat group (kNoGroup outside one).
  StatusCode FindFirst(uint16_t& found, uint16_t& field, uint16_t& sub, uint16_t& head, uint16_t& group);
  StatusCode FindLast(uint16_t& found, uint16_t& field, uint16_t& sub, uint16_t& head, uint16_t& group);
  StatusCode FindNext(uint16_t& found, uint16_t& field, uint16_t& sub, uint16_t& head, uint16_t& group);
  StatusCode FindPrevious(uint16_t& found, uint16_t& field, uint16_t& sub, uint16_t& head, uint16_t& group);
  // From a given cell, which is never answered itself.
  StatusCode FindNextFrom(uint16_t f, uint16_t s, uint16_t& found, uint16_t& field, uint16_t& sub, uint16_t& head,
                          uint16_t& group);
  StatusCode FindPreviousFrom(uint16_t f, uint16_t s, uint16_t& found, uint16_t& field, uint16_t& sub,
                              uint16_t& head, uint16_t& group);
  // -1 when a comes before b, 1 after, 0 the same cell.
  StatusCode ComparePositions(uint16_t fa, uint16_t sa, uint16_t fb, uint16_t sb, int16_t& result);
  virtual StatusCode GetRowCount(uint16_t group, uint16_t& rows);
  // The option-group head and repeat group of a field, as the searches
  // report them; kStatusNoDefinition without an instance.
  StatusCode DescribeField(uint16_t field, uint16_t sub, uint16_t& head, uint16_t& group);

private:
  StatusCode SetCursor(int32_t entry, int32_t column, uint16_t row, uint16_t& valid);
  StatusCode SeekEntry(int32_t entry, bool fromEnd, uint16_t& valid);
  StatusCode Step(int direction, uint16_t& valid);
  // From the cell at the cursor, stepping in the direction (0 forward, 1
  // backward) until the criteria accept a cell or the cursor leaves the
  // directory (found 0).
  StatusCode ScanFromCursor(int direction, uint16_t& found, uint16_t& field, uint16_t& sub, uint16_t& head,
                            uint16_t& group);
  StatusCode Search(int place, uint16_t f, uint16_t s, uint16_t& found, uint16_t& field, uint16_t& sub,
                    uint16_t& head, uint16_t& group);

  FormInstance* instance_ = nullptr;
  FieldCriteria builtIn_;
  FieldCriteria* criteria_ = &builtIn_;
  FieldWalker walker_;
  int32_t cursorEntry_ = 0;
  int32_t cursorColumn_ = 0;
  uint16_t cursorRow_ = 0;
};

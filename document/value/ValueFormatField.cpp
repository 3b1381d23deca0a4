// ValueFormat::InitForField: the format of one field of a form definition.
#include "document/value/FieldRules.h"
#include "document/value/ValueFormat.h"
#include "resources/FormDefinition.h"
#include "resources/ResourceStatus.h"

// Sets up a format in two steps: the code and kind come from the field's directory entry, then
// InitForType stores them with the type row and the rule's settings and makes the limits. Both
// bytes are copied while the tables are locked, because the entry is not read after UnlockTables.
// An unknown field returns before a member changes. A corrupt rule counts as no rule, and its
// status is returned only once the type is set.
StatusCode ValueFormat::InitForField(int16_t& formatClass, FormDefinition* form, uint16_t field,
                                     uint16_t /*sub*/) {
  if (!form) return kStatusResNoField;
  StatusCode st = form->LockTables();
  if (st != kStatusOk) return st;
  const uint8_t* entry = form->GetFieldEntry(field);
  uint8_t code = entry ? entry[8] : 0;
  uint8_t kind = entry ? entry[9] : 0;
  form->UnlockTables();
  if (!entry) return kStatusResNoField;

  FieldRule rule;
  StatusCode ruled = ReadFieldRule(*form, field, rule);
  if (ruled == kStatusNoMemory) return ruled;
  st = InitForType(formatClass, code, kind, ruled == kStatusOk ? &rule : nullptr);
  if (st != kStatusOk) return st;
  return ruled == kStatusResCorrupt ? ruled : StatusCode{kStatusOk};
}

StatusCode ValueFormat::InitForType(int16_t& formatClass, uint8_t code, uint8_t kind, const FieldRule* rule) {
  const bool hasRule = rule != nullptr;
  code_ = code;
  kind_ = kind;
  type_ = FindValueType(code, kind);
  formatClass = type_->formatClass;
  ruleFlags_ = hasRule ? rule->flags : 0;
  choiceList_ = hasRule ? rule->choiceList : 0;
  maxLength_ = hasRule ? rule->maxLength : 0;
  dirty_ = 0;
  // Empty texts select the type's own limits, so those of a field set up earlier do not stay.
  return hasRule ? SetLimits(rule->lower.Text(), rule->upper.Text()) : SetLimits("", "");
}

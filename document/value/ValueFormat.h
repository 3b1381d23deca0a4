#pragma once
// What a field editor asks of a value type: which typed or pasted characters
// it takes (answered as an EditAction), how its text parses (with the warning
// the editor shows) and how a value is shown.
#include <cstdint>

#include "document/value/ValueRecord.h"
#include "document/value/ValueText.h"
#include "foundation/TextString.h"

class FormDefinition;
struct FieldRule;

// The answer to a keystroke or paste: a beep request, an optional replacement
// of the range [from, to) of the window text, and an optional caret position.
struct EditAction {
  bool beep = false;
  bool hasReplacement = false;
  bool hasCaret = false;
  uint16_t from = 0;
  uint16_t to = 0;
  uint16_t caret = 0;
  TextString text;
};

class ValueFormat {
public:
  // *status receives 3 when the limit records cannot be made.
  explicit ValueFormat(StatusCode* status, uint8_t code = 7, uint8_t kind = 0);
  virtual ~ValueFormat();

  // Takes the field's value-type code and kind (directory bytes 8 and 9) and
  // its rule (type 2110: limits, maximum length, flags, choice list);
  // formatClass receives the type's format class. 213 when the form has no
  // such field (nothing changes); 204 for a malformed rule item (the type is
  // set, with its own limits); 3 without memory. The sub-position does not
  // change the rule.
  StatusCode InitForField(int16_t& formatClass, FormDefinition* form, uint16_t field, uint16_t sub);
  // The same from a field's code and kind and its rule (null: none).
  StatusCode InitForType(int16_t& formatClass, uint8_t code, uint8_t kind, const FieldRule* rule);
  ValueFormat(const ValueFormat&) = delete;
  ValueFormat& operator=(const ValueFormat&) = delete;

  // Answers one typed character for the text with [selStart, selEnd)
  // selected. A refused character sets the beep request and changes nothing.
  // Masked types re-mask the digits and replace the whole text. Result 0.
  virtual StatusCode ApplyChar(const TextString& text, uint16_t selStart, uint16_t selEnd, char ch,
                               EditAction* action);
  // Filters a paste as if its characters were typed one after another at the
  // selection, beeps when anything was dropped, answers the whole normalised
  // text as the replacement and rewrites `text` to it. Result 0 or 3.
  virtual StatusCode ApplyText(TextString& text, uint16_t selStart, uint16_t selEnd,
                               const TextBuffer& inserted, EditAction* action);

  // Parses typed text in the user's number style. On warning 0 or 5 *value
  // receives a new record (the caller's; empty for an empty text), otherwise
  // null. Result 0, or 3 without memory.
  StatusCode ParseValue(const TextBuffer& text, const ValueContext& context, ValueRecord** value,
                        uint16_t& warning) const;
  // The display text of a value; empty for none.
  StatusCode Format(const ValueRecord* value, TextString& out, uint16_t widthChars) const;

  uint8_t GetTypeCode() const { return code_; }
  uint8_t GetKind() const { return kind_; }
  const ValueTypeInfo& Type() const { return *type_; }

  // The field's own limits, canonical texts (empty: the type's limit).
  StatusCode SetLimits(const char* lowerText, const char* upperText);
  const ValueRecord& GetLowerLimit() const { return *lower_; }
  const ValueRecord& GetUpperLimit() const { return *upper_; }

  virtual void SetFlag(uint16_t flag);
  virtual uint16_t IsFlagSet() const;
  uint16_t IsDirty() const { return dirty_; }
  void SetDirty(uint16_t dirty) { dirty_ = dirty; }

  bool HasMaxLength() const { return maxLength_ != 0; }
  uint16_t MaxLength() const { return maxLength_; }
  void SetMaxLength(uint16_t length) { maxLength_ = length; }
  // The field rule's flags (kRuleOverridable ...) and choice-list id.
  uint8_t RuleFlags() const { return ruleFlags_; }
  uint16_t ChoiceListId() const { return choiceList_; }

private:
  bool TakesNumberChar(char ch, const TextString& rest) const;
  void ApplyMasked(const TextString& text, uint16_t s, uint16_t e, char ch, EditAction* a) const;

  uint8_t code_;
  uint8_t kind_;
  const ValueTypeInfo* type_;
  ValueRecord* lower_ = nullptr;
  ValueRecord* upper_ = nullptr;
  uint16_t dirty_ = 0;
  uint16_t maxLength_ = 0;
  uint8_t ruleFlags_ = 0;
  uint16_t choiceList_ = 0;
};

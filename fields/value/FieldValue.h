#pragma once
// The value layer's field side: a value bound to one position (field,
// sub-position) of a form instance. FieldValue formats the position's value
// for an editor, parses what the user typed and stores it as the user's
// entry, and answers what the position allows (typing, choices, the
// override switch, the side buttons). CheckFieldValue is the same for a
// check cell.
#include <cstdint>

#include "document/ValueStore.h"
#include "document/value/FieldRules.h"
#include "document/value/ValueFormat.h"
#include "foundation/TextString.h"

class FormInstance;
struct FieldEntry;

// The position a value is bound to.
class BoundValue {
 public:
  // 6 without an instance, 213 when the form has no such field.
  StatusCode BindField(FormInstance* instance, uint16_t field, uint16_t sub);
  FormInstance* GetInstance() const { return instance_; }
  uint16_t GetField() const { return field_; }
  uint16_t GetSub() const { return sub_; }
  const FieldEntry* GetEntry() const;
  // The position's value came in with a bookkeeping import.
  bool IsImported() const;

 protected:
  FormInstance* instance_ = nullptr;
  uint16_t field_ = 0, sub_ = 0;
};

// The tax year a date typed without one takes; the shell installs the
// engine's (0: the current year's rule of the parser).
using TaxYearSource = uint16_t (*)(const FormInstance* instance);
void SetTaxYearSource(TaxYearSource source);

// Called before every store of the user's entry, with the instance stored
// into; the shell installs one that makes the instance's return the form
// engine's, so the entry queues its form work.
using UserStoreHook = void (*)(FormInstance* instance);
void SetUserStoreHook(UserStoreHook hook);
// Runs the installed hook for a store of the user's made outside FieldValue.
void RunUserStoreHook(FormInstance* instance);

class FieldValue : public ValueFormat, public BoundValue {
 public:
  explicit FieldValue(StatusCode* status);
  ~FieldValue() override;

  // Binds the position, sets the field's format up from its code, kind and
  // rule (on every bind) and writes the display text of its value.
  StatusCode Load(TextString& out, FormInstance* instance, uint16_t field, uint16_t sub);
  // Parses the text and, on warning 0 or 5, stores it as the user's entry.
  // The result is the store's status (4 on a calculated line without its
  // override); text is rewritten to the value's display text when stored.
  StatusCode Parse(TextString& text, uint16_t& warning);

  uint16_t State() const;
  uint8_t Attributes() const;
  // Typing allowed: a field with a value, not from a statement, not edited
  // by a command, and not calculated unless its override switch is on.
  bool IsEditable() const;
  bool IsEditedByCommand() const;
  bool IsReadOnly() const { return IsEditedByCommand(); }
  bool IsLinked() const { return IsImported(); }
  // The store's own refusal of a user store (10608 on a calculated line).
  uint16_t UserStoreHint() const;

  bool HasChoices() const { return ChoiceListId() != 0; }
  // The field's choice list, opened; null when it has none or it cannot be opened.
  ChoiceSource* GetChoiceSource();

  // The override switch: offered on an overridable engine line.
  uint16_t SwitchAvailable() const;
  uint16_t IsSwitchOn() const;
  // On keeps the value (the line becomes the user's); off restores the
  // calculated amount and queues the form's work.
  StatusCode SetSwitch(uint16_t on);

  // The statement button (rule flag 2 on an amount-like format) and the
  // transactions button (an imported value).
  bool OffersFirstButton() const;
  bool OffersSecondButton() const { return IsLinked(); }

  // The estimate mark.
  uint16_t IsMarked() const;
  uint16_t CanMark() const;
  void SetFlag(uint16_t flag) override;
  uint16_t IsFlagSet() const override { return IsMarked(); }

  // The flag words the field-status texts take for this position: the
  // state without Set and Entered, with link bit 0x80 or'ed in, and the
  // attributes without the estimate bit.
  uint16_t StatusFlags() const;
  uint8_t StatusFlags2() const;

  int16_t FormatClass() const { return formatClass_; }

 private:
  const FieldObject* Slot() const;

  int16_t formatClass_ = 0;
  ChoiceSource* choices_ = nullptr;
};

// A check cell's value: checked is 1 for a set check.
class CheckFieldValue : public BoundValue {
 public:
  StatusCode Bind(FormInstance* instance, uint16_t field, uint16_t sub, uint16_t& checked);
  bool IsEditable() const;
  // Stores the check as the user's entry (the option group is kept whole by the store).
  StatusCode SetChecked(uint16_t checked);
  uint16_t IsChecked() const;
  // The transactions button: an imported check.
  bool OffersButton() const { return IsImported(); }
  // The override switch of a calculated box that may be overridden, as
  // FieldValue's: on, the preparer ticks and unticks it; off clears the
  // check and queues the form's work, whose calculation sets it again.
  uint16_t SwitchAvailable() const;
  uint16_t IsSwitchOn() const;
  StatusCode SetSwitch(uint16_t on);

 private:
  uint16_t State() const;
  uint8_t ruleFlags_ = 0;
};

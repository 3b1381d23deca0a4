#pragma once
// What the page controller asks of the interview engine, as an interface so
// that the pages can run over the engine of a return (InterviewPageEngine)
// or over a stand-in.
#include <cstdint>

#include "foundation/Status.h"
#include "foundation/TextString.h"

class FieldBinding;
class FormDocument;
class ValueRecord;
class FormattedText;
class InterviewEngine;
class InterviewPosition;
struct EntryDescription;
struct PageReference;

// What DescribePage tells about the page to show.
struct PageDescription {
  TextString clip, noPicture, pageKey, band;
  FormattedText* text = nullptr;               // the engine's; valid until the second describe after
  const PageReference* reference = nullptr;
  uint16_t canContinue = 1, canBack = 0, entryCount = 0;
  int32_t tabChoice = 0;
  uint32_t pictureCode = 0;
};

class PageEngine {
 public:
  virtual ~PageEngine() = default;
  virtual uint16_t GetMode() const = 0;
  virtual StatusCode SetMode(uint16_t pageKind) = 0;
  virtual StatusCode Close() = 0;
  virtual StatusCode GetProblem() const = 0;
  virtual uint16_t GetState() const = 0;
  virtual bool CanStepBack() const = 0;
  virtual StatusCode StepBack() = 0;
  // Takes the position.
  virtual StatusCode GoToPage(InterviewPosition* taken, uint16_t mode) = 0;
  virtual StatusCode SetPosition(uint16_t item, uint16_t subItem) = 0;
  virtual int GetPosition(uint16_t* item, uint16_t* subItem) const = 0;
  virtual StatusCode Reset() = 0;
  virtual StatusCode Step(TextString* chosen, uint16_t* code, uint16_t* finished, uint16_t* moved) = 0;
  virtual bool IsStepUncounted() const = 0;
  // chosen and mode are given and may be rewritten; binding may be null.
  virtual StatusCode DescribePage(PageDescription* out, FieldBinding* binding, TextString* chosen, int32_t* mode) = 0;
  virtual StatusCode GetEntryKind(uint16_t index, uint16_t* kind) const = 0;
  virtual int GetFocusEntry(uint16_t* index) const = 0;
  virtual StatusCode GetEntryLayout(uint16_t index, int32_t* placement, const EntryDescription** handle) const = 0;
  // The return the pages write into (null: none, the entries then hold
  // nothing of their own).
  virtual FormDocument* GetDocument() const { return nullptr; }
  // A variable's value (a new record the caller deletes), or null.
  virtual ValueRecord* GetVariableValue(uint16_t id);
  // Takes the value.
  virtual StatusCode SetVariableValue(uint16_t id, ValueRecord* taken);
  // Goes to the cursor's row (0-based item and sub-item; sub-item 0xFFFF:
  // the item itself): 4 out of range, 25323 when no page binds it.
  virtual StatusCode GoToNamedEntry(uint16_t item, uint16_t subItem);
};

// The engine of a return.
class InterviewPageEngine : public PageEngine {
 public:
  explicit InterviewPageEngine(InterviewEngine* engine) : engine_(engine) {}
  InterviewEngine* GetEngine() const { return engine_; }
  uint16_t GetMode() const override;
  StatusCode SetMode(uint16_t pageKind) override;
  StatusCode Close() override;
  StatusCode GetProblem() const override;
  uint16_t GetState() const override;
  bool CanStepBack() const override;
  StatusCode StepBack() override;
  StatusCode GoToPage(InterviewPosition* taken, uint16_t mode) override;
  StatusCode SetPosition(uint16_t item, uint16_t subItem) override;
  int GetPosition(uint16_t* item, uint16_t* subItem) const override;
  StatusCode Reset() override;
  StatusCode Step(TextString* chosen, uint16_t* code, uint16_t* finished, uint16_t* moved) override;
  bool IsStepUncounted() const override;
  StatusCode DescribePage(PageDescription* out, FieldBinding* binding, TextString* chosen, int32_t* mode) override;
  StatusCode GetEntryKind(uint16_t index, uint16_t* kind) const override;
  int GetFocusEntry(uint16_t* index) const override;
  StatusCode GetEntryLayout(uint16_t index, int32_t* placement, const EntryDescription** handle) const override;
  FormDocument* GetDocument() const override;
  ValueRecord* GetVariableValue(uint16_t id) override;
  StatusCode SetVariableValue(uint16_t id, ValueRecord* taken) override;
  StatusCode GoToNamedEntry(uint16_t item, uint16_t subItem) override;

 private:
  InterviewEngine* engine_;
};

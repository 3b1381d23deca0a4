#pragma once
// The interview engine: the helper NavigationState makes for a return whose
// library has flag 1. It walks the library's interview script (typed
// resource 4600) page by page, describes the page to show and its entries,
// applies the pressed button and the page's actions, and keeps where the
// preparer stands in the return's component 10090. Portable: the Win32
// page classes drive it.
//
// Step is a resumable state machine; each call does one phase and sets a
// code: 3 call again; 1 a `tell` action added forms (a follow-up is
// pending); 2 form work is pending and the conditions need fresh
// calculated values (run it, then call again); 0 the engine stands on the
// page to show, or *finished is 1. Code 5 is never sent. A Step that
// arrives while another one is running answers 25326 and does nothing.
// After GoToPage, GoToNamed or Move, Step settles on the target or on the
// first applicable page after it, never past it; on a shown page it
// applies the button whose label is *chosen and the page's actions, then
// walks forward. A failing guard keeps the page, puts its message first in
// the page text, focuses the guard's entry and makes the step uncounted.
//
// Entry handles, the FormattedText and the PageReference a DescribePage
// gives stay valid until the second DescribePage after it; they belong to
// the engine (a text control that keeps the text takes a copy:
// new FormattedText(*text)). DescribePage
// never changes the return's values; arriving on a page makes its missing
// copy-0 instance. Navigating never marks the return modified.
#include <cstdint>
#include <memory>
#include <vector>

#include "document/InterviewHelper.h"
#include "foundation/NameKey.h"
#include "foundation/TextString.h"

class FieldBinding;
class FormCatalog;
class FormDocument;
class FormInstance;
class FormattedText;
class ValueRecord;
struct PageReference;
class InterviewScript;
class InterviewStateComponent;

enum : StatusCode {
  kStatusNoPageForField = 25305,  // no page asks this field
  kStatusNoScript = 25320,        // the library has no interview script
  kStatusBadScript = 25321,       // the script resource is malformed
  kStatusScriptMismatch = 25322,  // the script names a form or field the library lacks
  kStatusUnknownName = 25323,     // no topic, page, form or copy of that name (or no page binds it)
  kStatusCopyLimit = 25324,       // the form allows no further copy
  kStatusCannotRemove = 25325,    // the copy cannot be deleted
  kStatusInterviewBusy = 25326,   // a step is already running
};

// Step codes.
enum : uint16_t { kStepShow = 0, kStepFollowUp = 1, kStepRunWork = 2, kStepAgain = 3 };
// Engine states.
enum : uint16_t { kStateReady = 0, kStateNoPage = 4, kStateStepBack = 5 };
// Entry kinds.
enum : uint16_t {
  kEntryButton = 1, kEntryText = 2, kEntryEdit = 3, kEntryCheck = 4,
  kEntryRadio = 5, kEntryDrop = 6, kEntryList = 7,
};
// Entry placements: after what the page laid out before.
enum : int32_t { kPlaceSame = 0, kPlaceRight = 1, kPlaceBelow = 2, kPlaceLine = 3, kPlaceColumn = 4 };
// Variable ids from here up are the engine's own (a loop's list selection).
enum : uint16_t { kInternalVariableBase = 0xFF00 };

// One entry of the page the engine describes; its texts are substituted.
struct EntryDescription {
  uint16_t kind = kEntryText;
  int32_t placement = kPlaceBelow;
  TextString text;                  // the label, or a text entry's text
  bool fieldBound = false;          // a field entry; else a variable entry (or a loop list)
  bool link = false;                // the field may be linked to a catalog element
  bool required = false;
  uint16_t variableId = 0;
  NameKey fieldName;
  uint16_t sub = 0;
  uint8_t widthChars = 0;
  uint8_t visibleLines = 0;
  uint8_t valueType = 0;            // the field's or variable's value-type code
  std::vector<TextString> choices;
};

// The entries' base: the handle the engine gave and its accessors.
class EngineEntryBase {
 public:
  virtual ~EngineEntryBase() = default;
  void AttachEngineEntry(const EntryDescription* handle) { entry_ = handle; }
  const EntryDescription* GetEngineEntry() const { return entry_; }
  uint16_t GetKind() const { return entry_ ? entry_->kind : 0; }
  int32_t GetPlacement() const { return entry_ ? entry_->placement : 0; }
  const TextString& GetText() const;
  int IsFieldBound() const { return entry_ && entry_->fieldBound ? 1 : 0; }
  int HasLink() const { return entry_ && entry_->link ? 1 : 0; }
  uint16_t GetVariableId() const { return entry_ ? entry_->variableId : 0; }
  // 118 without a handle or for a variable entry.
  StatusCode GetFieldName(NameKey* name, uint16_t* sub) const;
  uint8_t GetWidthChars() const { return entry_ ? entry_->widthChars : 0; }
  uint8_t GetVisibleLines() const { return entry_ ? entry_->visibleLines : 0; }
  uint16_t GetChoiceCount() const { return entry_ ? static_cast<uint16_t>(entry_->choices.size()) : 0; }
  // 4 out of range.
  StatusCode GetChoiceText(uint16_t index, TextString* out) const;
  uint8_t GetValueType() const { return entry_ ? entry_->valueType : 0; }

 private:
  const EntryDescription* entry_ = nullptr;
};

class InterviewEngine;

// The sub-items of one cursor row: the copies of a form.
class CursorPages {
 public:
  uint16_t GetCount() const { return static_cast<uint16_t>(names_.size()); }
  StatusCode GetName(uint16_t j, TextString* out) const;   // the copy number as text; 4 out of range
  StatusCode GetTitle(uint16_t j, TextString* out) const;  // the copy's display name
  uint32_t GetInstanceId(uint16_t j) const { return j < ids_.size() ? ids_[j] : 0; }

 private:
  friend class InterviewCursor;
  std::vector<TextString> names_, titles_;
  std::vector<uint32_t> ids_;
};

// The navigation outline: the return's forms (item i) and their copies
// (sub-item j), in the return's instance order. Rebuilt by Refresh, so rows
// move when copies are added. A form row is complete when every applicable
// page bound to the form is, a copy row when every applicable page bound
// to that copy is; a row no page binds counts as complete.
class InterviewCursor {
 public:
  InterviewCursor(StatusCode* status, FormDocument* document);
  ~InterviewCursor();
  void AttachEngine(InterviewEngine* engine) { engine_ = engine; }
  StatusCode Refresh();

  uint16_t GetItemCount() const { return static_cast<uint16_t>(items_.size()); }
  StatusCode GetItemName(uint16_t i, TextString* out) const;   // the form's name; 4 out of range
  StatusCode GetItemTitle(uint16_t i, TextString* out) const;  // the form's title
  const CursorPages* GetSubItems(uint16_t i) const;            // null out of range
  // 1 complete, 0 not; 0 out of range.
  int IsItemComplete(uint16_t i) const;
  int IsSubItemComplete(uint16_t i, uint16_t j) const;
  // 1 when some page binds the form (or the copy).
  int IsItemBound(uint16_t i) const;
  // The row of (form, copy instance); 0 when none.
  int FindRow(const NameKey& form, uint32_t instanceId, uint16_t* i, uint16_t* j) const;

 private:
  struct Item {
    NameKey form;
    TextString title;
    CursorPages copies;
  };
  FormDocument* document_;
  InterviewEngine* engine_ = nullptr;
  std::vector<Item> items_;
};

// The "page object": where a page shows, by (topic, page) key names or
// by the field it asks.
class InterviewPosition : public RootObject {
 public:
  // 530 without a return.
  InterviewPosition(StatusCode* status, FormDocument* document);
  StatusCode SetNames(const TextString& topic, const TextString& page);
  // 1 when a page of the script asks the field (and then this position
  // names it), else 0. Field 0 stands for the first page bound to the form.
  int PointAt(FormInstance* instance, uint16_t field, uint16_t sub);

  FormDocument* GetDocument() const { return document_; }
  const TextString& GetTopicName() const { return topic_; }
  const TextString& GetPageName() const { return page_; }
  uint32_t GetInstanceId() const { return instanceId_; }
  uint16_t GetField() const { return field_; }
  uint16_t GetSub() const { return sub_; }

 private:
  FormDocument* document_;
  TextString topic_, page_;
  uint32_t instanceId_ = 0;
  uint16_t field_ = 0xFFFF, sub_ = 0;
};

class InterviewEngine : public InterviewHelper {
 public:
  // Script faults go to GetProblem, not to the status.
  InterviewEngine(StatusCode* status, FormDocument* document, FormCatalog* library);
  ~InterviewEngine() override;

  FormDocument* GetDocument() const { return document_; }
  // The page kind (1..5); SetMode answers 4 for any other.
  uint16_t GetMode() const { return pageKind_; }
  StatusCode SetMode(uint16_t pageKind);
  // Drops the caches; the state lives in 10090; the engine stays usable.
  StatusCode Close();
  // 0, 25320 no script, 25321 malformed, 25322 mismatch.
  StatusCode GetProblem() const { return problem_; }
  // 0 ready, 4 no page, 5 the page stopped applying (step back first).
  uint16_t GetState() const;
  bool CanStepBack() const;
  // 4 when no earlier page applies.
  StatusCode StepBack();
  // Takes the position (deleted on every path); mode 1 the interview, 2 one topic.
  StatusCode GoToPage(InterviewPosition* taken, uint16_t mode);
  // An outline position that holds until the next move.
  StatusCode SetPosition(uint16_t item, uint16_t subItem);
  // 1 with the outline row of the page shown (or the one SetPosition gave).
  int GetPosition(uint16_t* item, uint16_t* subItem) const;
  InterviewCursor* GetCursor();
  // (form, copy) of the cursor: the first page bound to that copy; 25323
  // when there is none (the engine stays where it was).
  StatusCode GoToNamed(const TextString& form, const TextString& copy);
  // The first page that asks the field of that instance; 25305 for none.
  StatusCode Move(FormInstance* instance, uint16_t field, uint16_t sub);
  // No page, no history; the answers are kept.
  StatusCode Reset();
  StatusCode Step(TextString* chosen, uint16_t* code, uint16_t* finished, uint16_t* moved);
  // 1 when the last step left the page unchanged, or the page is uncounted.
  bool IsStepUncounted() const;
  // The finished interview's redirect page: null (the script has none).
  InterviewPosition* GetRedirectPage();

  // text 1 clip; text 2 "none" for a page without picture; text 3 the page
  // key; band; the page text; the reference; Continue and Back allowed; the
  // binding (given, filled); the entry count; the chosen text (the label of
  // the button of the stored answer); the mode (may be rewritten); the tab
  // choice (0 keep, 1 form, 2 list); the picture code.
  StatusCode DescribePage(TextString* clip, TextString* noPicture, TextString* pageKey, TextString* band,
                          FormattedText** text, const PageReference** ref, uint16_t* canContinue,
                          uint16_t* canBack, FieldBinding* binding, uint16_t* entryCount, TextString* chosen,
                          int32_t* mode, int32_t* tabChoice, uint32_t* pictureCode);
  // Over the entries of the last DescribePage; 4 out of range.
  StatusCode GetEntryKind(uint16_t index, uint16_t* kind) const;
  int GetFocusEntry(uint16_t* index) const;
  StatusCode GetEntryLayout(uint16_t index, int32_t* placement, const EntryDescription** handle) const;
  // The value of a variable (a new record the caller deletes), or null.
  ValueRecord* GetVariableValue(uint16_t id);
  // Takes the value.
  StatusCode SetVariableValue(uint16_t id, ValueRecord* taken);

  // Frees the scripts no engine uses.
  static void ReleaseShared();
  // The probe Step asks whether form work is pending (code 2).
  static void SetPendingWorkProbe(bool (*hasPendingWork)());
  // 1 when a page of the library's script asks (form, field); its topic
  // and page titles go to the texts.
  static int FindFieldEntry(StatusCode* status, FormCatalog* library, const NameKey& form, const NameKey& field,
                            TextString* topicTitle, TextString* pageTitle);

  // The script this engine runs, or null.
  const InterviewScript* GetScript() const { return script_.get(); }
  // Completion of a page (by script index) over the copies in scope: 1 when
  // it does not apply or is confirmed with every required entry filled.
  int IsPageComplete(uint16_t page, uint32_t instanceId = 0) const;
  // The key of the page shown (empty for none).
  TextString GetPageKey() const;

  struct Impl;

 private:
  FormDocument* document_;
  FormCatalog* library_;
  StatusCode problem_ = 0;
  uint16_t pageKind_ = 1;
  std::shared_ptr<const InterviewScript> script_;
  std::unique_ptr<Impl> impl_;
  std::unique_ptr<InterviewCursor> cursor_;
};

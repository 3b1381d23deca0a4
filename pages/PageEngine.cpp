/*
 * Forwards the page controller's questions to the interview engine of a return, for the most part
 * call for call. Two methods do more: a cursor row given by index is turned into a form name and a
 * copy name before the engine is sent there, and the page description is spread over separate
 * out-parameters. The base class answers for engines that have no variables or named rows. The
 * engine pointer is borrowed, so the engine has to outlive each call made through it.
 */
#include "pages/PageEngine.h"

#include "document/value/ValueRecord.h"
#include "pages/interview/InterviewEngine.h"

ValueRecord* PageEngine::GetVariableValue(uint16_t) { return nullptr; }
// The record is deleted on this refusing path too, so a caller lets go of it whatever status comes
// back.
StatusCode PageEngine::SetVariableValue(uint16_t, ValueRecord* taken) {
  delete taken;
  return 4;
}

StatusCode PageEngine::GoToNamedEntry(uint16_t, uint16_t) { return 4; }

// Names are read first and the engine moves only in the last call, so a failure before that leaves
// its position alone. With 3 items, indexes 0 to 2 pass and 3 gives 4.
StatusCode InterviewPageEngine::GoToNamedEntry(uint16_t item, uint16_t subItem) {
  InterviewCursor* cursor = engine_->GetCursor();
  if (cursor == nullptr || item >= cursor->GetItemCount()) return 4;
  TextString form, copy;
  copy.AssignText("");
  StatusCode status = cursor->GetItemName(item, &form);
  if (status != kStatusOk) return status;
  if (subItem != 0xFFFF) {
    // An item without a sub-item list refuses an explicit sub-item with 4 instead of falling back
    // to the item.
    const CursorPages* copies = cursor->GetSubItems(item);
    if (copies == nullptr || subItem >= copies->GetCount()) return 4;
    status = copies->GetName(subItem, &copy);
    if (status != kStatusOk) return status;
  }
  return engine_->GoToNamed(form, copy);
}

uint16_t InterviewPageEngine::GetMode() const { return engine_->GetMode(); }
StatusCode InterviewPageEngine::SetMode(uint16_t pageKind) { return engine_->SetMode(pageKind); }
StatusCode InterviewPageEngine::Close() { return engine_->Close(); }
StatusCode InterviewPageEngine::GetProblem() const { return engine_->GetProblem(); }
uint16_t InterviewPageEngine::GetState() const { return engine_->GetState(); }
bool InterviewPageEngine::CanStepBack() const { return engine_->CanStepBack(); }
StatusCode InterviewPageEngine::StepBack() { return engine_->StepBack(); }
StatusCode InterviewPageEngine::GoToPage(InterviewPosition* taken, uint16_t mode) {
  return engine_->GoToPage(taken, mode);
}
StatusCode InterviewPageEngine::SetPosition(uint16_t item, uint16_t subItem) {
  return engine_->SetPosition(item, subItem);
}
int InterviewPageEngine::GetPosition(uint16_t* item, uint16_t* subItem) const {
  return engine_->GetPosition(item, subItem);
}
StatusCode InterviewPageEngine::Reset() { return engine_->Reset(); }
StatusCode InterviewPageEngine::Step(TextString* chosen, uint16_t* code, uint16_t* finished, uint16_t* moved) {
  return engine_->Step(chosen, code, finished, moved);
}
bool InterviewPageEngine::IsStepUncounted() const { return engine_->IsStepUncounted(); }
StatusCode InterviewPageEngine::DescribePage(PageDescription* out, FieldBinding* binding, TextString* chosen,
                                             int32_t* mode) {
  // The order has to match the engine's parameter list: clip and noPicture share a type, so a swap
  // would still compile.
  return engine_->DescribePage(&out->clip, &out->noPicture, &out->pageKey, &out->band, &out->text, &out->reference,
                               &out->canContinue, &out->canBack, binding, &out->entryCount, chosen, mode,
                               &out->tabChoice, &out->pictureCode);
}
StatusCode InterviewPageEngine::GetEntryKind(uint16_t index, uint16_t* kind) const {
  return engine_->GetEntryKind(index, kind);
}
int InterviewPageEngine::GetFocusEntry(uint16_t* index) const { return engine_->GetFocusEntry(index); }
StatusCode InterviewPageEngine::GetEntryLayout(uint16_t index, int32_t* placement,
                                               const EntryDescription** handle) const {
  return engine_->GetEntryLayout(index, placement, handle);
}
FormDocument* InterviewPageEngine::GetDocument() const { return engine_->GetDocument(); }
ValueRecord* InterviewPageEngine::GetVariableValue(uint16_t id) { return engine_->GetVariableValue(id); }
StatusCode InterviewPageEngine::SetVariableValue(uint16_t id, ValueRecord* taken) {
  return engine_->SetVariableValue(id, taken);
}

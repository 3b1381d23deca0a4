#include "pages/interview/InterviewEngine.h"

#include "document/FieldBinding.h"
#include "pages/interview/InterviewScript.h"
#include "pages/interview/InterviewStateComponent.h"
#include "document/value/ValueRecord.h"
#include "render/FormattedText.h"

namespace {
const TextString kNoEntryText;
}  // namespace

const TextString& EngineEntryBase::GetText() const { return entry_ ? entry_->text : kNoEntryText; }

StatusCode EngineEntryBase::GetFieldName(NameKey* name, uint16_t* sub) const {
  if (!entry_ || !entry_->fieldBound) return 118;
  if (name) *name = entry_->fieldName;
  if (sub) *sub = entry_->sub;
  return kStatusOk;
}

StatusCode EngineEntryBase::GetChoiceText(uint16_t index, TextString* out) const {
  if (!entry_ || index >= entry_->choices.size()) return 4;
  if (out) out->Assign(entry_->choices[index]);
  return kStatusOk;
}

StatusCode CursorPages::GetName(uint16_t j, TextString* out) const {
  if (j >= names_.size()) return 4;
  if (out) out->Assign(names_[j]);
  return kStatusOk;
}

StatusCode CursorPages::GetTitle(uint16_t j, TextString* out) const {
  if (j >= titles_.size()) return 4;
  if (out) out->Assign(titles_[j]);
  return kStatusOk;
}

struct InterviewEngine::Impl {};

InterviewEngine::InterviewEngine(StatusCode* status, FormDocument* document, FormCatalog* library)
    : document_(document), library_(library) {
  (void)status;
  problem_ = kStatusNoScript;
}

InterviewEngine::~InterviewEngine() = default;
StatusCode InterviewEngine::SetMode(uint16_t pageKind) {
  if (pageKind < 1 || pageKind > 5) return 4;
  pageKind_ = pageKind;
  return kStatusOk;
}
StatusCode InterviewEngine::Close() { return kStatusOk; }
uint16_t InterviewEngine::GetState() const { return kStateNoPage; }
bool InterviewEngine::CanStepBack() const { return false; }
StatusCode InterviewEngine::StepBack() { return 4; }
StatusCode InterviewEngine::GoToPage(InterviewPosition* taken, uint16_t) {
  delete taken;
  return problem_;
}
StatusCode InterviewEngine::SetPosition(uint16_t, uint16_t) { return kStatusOk; }
int InterviewEngine::GetPosition(uint16_t*, uint16_t*) const { return 0; }
InterviewCursor* InterviewEngine::GetCursor() { return nullptr; }
StatusCode InterviewEngine::GoToNamed(const TextString&, const TextString&) { return kStatusUnknownName; }
StatusCode InterviewEngine::Move(FormInstance*, uint16_t, uint16_t) { return kStatusNoPageForField; }
StatusCode InterviewEngine::Reset() { return kStatusOk; }
StatusCode InterviewEngine::Step(TextString*, uint16_t* code, uint16_t* finished, uint16_t* moved) {
  if (code) *code = kStepShow;
  if (finished) *finished = 1;
  if (moved) *moved = 0;
  return problem_;
}
bool InterviewEngine::IsStepUncounted() const { return true; }
InterviewPosition* InterviewEngine::GetRedirectPage() { return nullptr; }
StatusCode InterviewEngine::DescribePage(TextString*, TextString*, TextString*, TextString*, FormattedText** text,
                                         const PageReference** ref, uint16_t*, uint16_t*, FieldBinding*,
                                         uint16_t* entryCount, TextString*, int32_t*, int32_t*, uint32_t*) {
  if (text) *text = nullptr;
  if (ref) *ref = nullptr;
  if (entryCount) *entryCount = 0;
  return kStateNoPage;
}
StatusCode InterviewEngine::GetEntryKind(uint16_t, uint16_t*) const { return 4; }
int InterviewEngine::GetFocusEntry(uint16_t*) const { return 0; }
StatusCode InterviewEngine::GetEntryLayout(uint16_t, int32_t*, const EntryDescription** handle) const {
  if (handle) *handle = nullptr;
  return 4;
}
ValueRecord* InterviewEngine::GetVariableValue(uint16_t) { return nullptr; }
StatusCode InterviewEngine::SetVariableValue(uint16_t, ValueRecord* taken) {
  delete taken;
  return kStatusOk;
}
void InterviewEngine::ReleaseShared() {}
void InterviewEngine::SetPendingWorkProbe(bool (*)()) {}
int InterviewEngine::FindFieldEntry(StatusCode*, FormCatalog*, const NameKey&, const NameKey&, TextString*,
                                    TextString*) {
  return 0;
}
int InterviewEngine::IsPageComplete(uint16_t, uint32_t) const { return 1; }
TextString InterviewEngine::GetPageKey() const { return TextString(); }

InterviewCursor::InterviewCursor(StatusCode*, FormDocument* document) : document_(document) {}
InterviewCursor::~InterviewCursor() = default;
StatusCode InterviewCursor::Refresh() { return kStatusOk; }
StatusCode InterviewCursor::GetItemName(uint16_t i, TextString* out) const {
  if (i >= items_.size()) return 4;
  if (out) out->AssignNameKey(items_[i].form);
  return kStatusOk;
}
StatusCode InterviewCursor::GetItemTitle(uint16_t i, TextString* out) const {
  if (i >= items_.size()) return 4;
  if (out) out->Assign(items_[i].title);
  return kStatusOk;
}
const CursorPages* InterviewCursor::GetSubItems(uint16_t i) const { return i < items_.size() ? &items_[i].copies : nullptr; }
int InterviewCursor::IsItemComplete(uint16_t) const { return 0; }
int InterviewCursor::IsSubItemComplete(uint16_t, uint16_t) const { return 0; }
int InterviewCursor::IsItemBound(uint16_t) const { return 0; }
int InterviewCursor::FindRow(const NameKey&, uint32_t, uint16_t*, uint16_t*) const { return 0; }

InterviewPosition::InterviewPosition(StatusCode* status, FormDocument* document) : document_(document) {
  if (!document && status && !*status) *status = 530;
}
StatusCode InterviewPosition::SetNames(const TextString& topic, const TextString& page) {
  topic_.Assign(topic);
  page_.Assign(page);
  return kStatusOk;
}
int InterviewPosition::PointAt(FormInstance*, uint16_t, uint16_t) { return 0; }

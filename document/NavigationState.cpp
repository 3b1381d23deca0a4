#include "document/NavigationState.h"

#include <cstring>
#include <string>

#include "document/DocumentFile.h"
#include "document/DocumentStatus.h"
#include "document/FormDocument.h"
#include "document/InterviewHelper.h"
#include "document/ScreenHistory.h"
#include "document/TextForm.h"

const char* const kNavigationDefaultName = "F1120";
const char* const kVisitedSeparator = ";";

TD_COMPONENT_CLASS_RECORD(NavigationState, NavigationState::kKey, File, DocumentFile)

NavigationState::NavigationState(StatusCode* status, DocumentFile* file) {
  StatusCode st = libraryName_.AssignText(kNavigationDefaultName);
  if (!st) st = firstName_.AssignText(kNavigationDefaultName);
  if (!st) st = secondName_.AssignText(kNavigationDefaultName);
  if (st && status && !*status) *status = st;
  AttachToFile(status, file);
}

NavigationState::~NavigationState() {
  if (helper_) ReleaseHelper(false);
}

FormDocument* NavigationState::GetActiveDocument() const { return GetFile() ? GetFile()->GetActiveDocument() : nullptr; }

InterviewHelper* NavigationState::GetHelper(StatusCode* status) {
  FormDocument* active = GetActiveDocument();
  // A helper answers for the return it was made for only.
  if (helper_ && helperReturn_ != active) ReleaseHelper(false);
  FormCatalog* library = active ? active->GetFormLibrary() : nullptr;
  if (!library || !(library->LibraryFlags() & kLibraryHasHelper)) return nullptr;
  if (!helper_) {
    helper_ = InterviewHelper::Make(status, active, library);
    helperReturn_ = helper_ ? active : nullptr;
  }
  return helper_;
}

void NavigationState::ReleaseHelper(bool keep) {
  if (keep) return;
  delete helper_;
  helper_ = nullptr;
  helperReturn_ = nullptr;
  InterviewHelper::RunRelease();
}

NavigationState* NavigationState::GetOrCreate(StatusCode& status, NavigationContext* context) {
  status = kStatusOk;
  DocumentFile* file = context ? context->GetFile() : nullptr;
  if (!file) {
    status = kStatusNoWorkspace;
    return nullptr;
  }
  if (DocumentComponent* c = file->FindComponent(kKey)) return static_cast<NavigationState*>(c);
  NavigationState* n = new NavigationState(&status, file);
  if (!n) {
    status = kStatusNoMemory;
    return nullptr;
  }
  if (status) {
    delete n;
    return nullptr;
  }
  TextString resolved;
  if (!context->ResolveLibraryName(resolved)) {
    n->firstName_.AssignObject(resolved);
    n->thirdName_.AssignObject(resolved);
  }
  return n;
}

void NavigationState::SetBit(uint16_t n, bool on) {
  if (n < 1 || n > 32) return;
  uint32_t bit = 1u << (n - 1);
  mask_ = on ? (mask_ | bit) : (mask_ & ~bit);
  MarkFileModified();
}

void NavigationState::SetSwitch(bool flag10000, int16_t value) {
  (flag10000 ? firstSwitch_ : secondSwitch_) = value;
  MarkFileModified();
}

uint16_t NavigationState::GetScreen(int pair, TextString& name) const {
  const TextString& n = pair == 0 ? firstName_ : pair == 1 ? secondName_ : thirdName_;
  name.AssignObject(n);
  return pair == 0 ? firstScreen_ : pair == 1 ? secondScreen_ : thirdScreen_;
}

StatusCode NavigationState::SetScreen(int pair, uint16_t code, const char* name) {
  TextString& n = pair == 0 ? firstName_ : pair == 1 ? secondName_ : thirdName_;
  (pair == 0 ? firstScreen_ : pair == 1 ? secondScreen_ : thirdScreen_) = code;
  StatusCode st = n.AssignText(name ? name : "");
  MarkFileModified();
  return st;
}

StatusCode NavigationState::SetScreenFor(NavigationContext& context, uint16_t code, const char* name) {
  if (!name) {
    TextString active;
    StatusCode st = context.ActiveLibraryName(active);
    if (st) return st;
    return SetScreen(context.LibraryHasFlag10000() ? 0 : 1, code, active.Text());
  }
  TextString resolved;
  StatusCode st = context.ResolveLibraryName(resolved);
  if (st) return st;
  return SetScreen(std::strcmp(resolved.Text(), name) == 0 ? 0 : 1, code, name);
}

bool NavigationState::IsVisited(const char* name) const {
  std::string key = std::string(name) + kVisitedSeparator;
  return std::strstr(visited_.Text(), key.c_str()) != nullptr;
}

StatusCode NavigationState::AppendVisited(const char* name) {
  if (IsVisited(name)) return kStatusOk;
  std::string list = std::string(visited_.Text()) + name + kVisitedSeparator;
  return visited_.AssignText(list.c_str());
}

void NavigationState::SetTabId(uint16_t id) {
  tabId_ = id;
  MarkFileModified();
}

StatusCode NavigationState::Write(ByteWriter& out) const {
  StatusCode st = DocumentComponent::Write(out);
  if (st) return st;
  WriteText(out, firstName_);
  WriteText(out, thirdName_);
  out.U16(version_);
  out.U16(firstScreen_);
  out.U16(thirdScreen_);
  out.U16(static_cast<uint16_t>(firstSwitch_));
  out.U16(static_cast<uint16_t>(storedWord_));
  out.U32(mask_);
  out.U16(static_cast<uint16_t>(factory1_));
  out.U16(static_cast<uint16_t>(factory2_));
  out.U16(static_cast<uint16_t>(secondSwitch_));
  out.U16(secondScreen_);
  WriteText(out, secondName_);
  WriteText(out, libraryName_);
  out.U16(kLayoutMarker);
  WriteText(out, visited_);
  out.U16(tabId_);
  return kStatusOk;
}

StatusCode NavigationState::Read(ByteReader& in, int& keep) {
  StatusCode st = DocumentComponent::Read(in, keep);
  if (st) return st;
  if ((st = ReadText(in, firstName_)) || (st = ReadText(in, thirdName_))) return st;
  uint16_t w = in.U16();
  uint16_t v = 0;
  if (w < 10091) {
    v = w;
    firstScreen_ = in.U16();
  } else {
    firstScreen_ = w;
  }
  thirdScreen_ = in.U16();
  firstSwitch_ = static_cast<int16_t>(in.U16());
  storedWord_ = static_cast<int16_t>(in.U16());
  mask_ = in.U32();
  uint16_t marker = 0;
  if (v >= 2) {
    factory1_ = in.U16();
    factory2_ = in.U16();
    secondSwitch_ = static_cast<int16_t>(in.U16());
    secondScreen_ = in.U16();
    if ((st = ReadText(in, secondName_))) return st;
  }
  if (v >= 3 && (st = ReadText(in, libraryName_))) return st;
  if (v >= 4) marker = in.U16();
  if (v >= 6 && (st = ReadText(in, visited_))) return st;
  if (v >= 7) tabId_ = in.U16();
  if (in.Failed()) return kStatusDocCorrupt;
  if (v < kVersion || marker != kLayoutMarker) {
    firstScreen_ = kDefaultScreen;
    secondScreen_ = kDefaultScreen;
  }
  version_ = kVersion;
  return kStatusOk;
}

/*
 * Holds the user's last position as three screen and name pairs with switches, bits and a visited
 * list, and stores it with the file. GetOrCreate makes the component and seeds two names from the
 * context; the public pair calls all end in GetPair or SetPair, which choose the fields by pair
 * number. The helper is not stored: GetHelper makes it on demand for the active return and drops
 * it when another return becomes active. Read accepts older layouts and brings them up to the
 * current one, so Write has a single layout to produce.
 */
#include "document/NavigationState.h"

#include <cstring>
#include <string>

#include "document/DocumentFile.h"
#include "document/DocumentStatus.h"
#include "document/FormDocument.h"
#include "document/InterviewHelper.h"
#include "document/ScreenHistory.h"

const char* const kNavigationDefaultName = "F1120";
const char* const kVisitedSeparator = ";";

TD_COMPONENT_CLASS_RECORD(NavigationState, NavigationState::kKey, File, DocumentFile)

NavigationState::NavigationState(StatusCode* status, DocumentFile* file) {
  // Each assignment runs only if the one before succeeded, and an error already in *status is not
  // replaced. The third name is not set here; GetOrCreate fills it.
  StatusCode st = libraryName_.AssignText(kNavigationDefaultName);
  if (!st) st = firstName_.AssignText(kNavigationDefaultName);
  if (!st) st = secondName_.AssignText(kNavigationDefaultName);
  if (st && status && !*status) *status = st;
  AttachToFile(status, file);
}

NavigationState::~NavigationState() {
  // The test matters because ReleaseHelper(false) runs the release step even when there is no
  // helper.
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
    // The return is remembered only together with a helper, so both pointers are set or both are
    // null. After a failed Make the next call tries again.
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
  // An existing component is returned as it stands; the resolved name is applied only to a new
  // one.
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
  // Failure to resolve the name is not an error here: the first name keeps its default and the
  // status stays 0.
  if (!context->ResolveLibraryName(resolved)) {
    n->firstName_.AssignObject(resolved);
    n->thirdName_.AssignObject(resolved);
  }
  return n;
}

void NavigationState::SetBit(uint16_t n, bool on) {
  // Bits count from 1, so n = 1 is 0x1 and n = 32 is 0x80000000. Other numbers are ignored without
  // marking the file, which also keeps the shift below the width of the mask.
  if (n < 1 || n > 32) return;
  uint32_t bit = 1u << (n - 1);
  mask_ = on ? (mask_ | bit) : (mask_ & ~bit);
  MarkFileModified();
}

void NavigationState::SetFirstSwitch(int16_t value) {
  firstSwitch_ = value;
  MarkFileModified();
}

void NavigationState::SetSecondSwitch(int16_t value) {
  secondSwitch_ = value;
  MarkFileModified();
}

void NavigationState::SetSwitch(bool flag10000, int16_t value) {
  if (flag10000) {
    SetFirstSwitch(value);
  } else {
    SetSecondSwitch(value);
  }
}

void NavigationState::GetPair(int pair, uint16_t& code, TextString& name) const {
  name.Assign(pair == 0 ? firstName_ : pair == 1 ? secondName_ : thirdName_);
  code = pair == 0 ? firstScreen_ : pair == 1 ? secondScreen_ : thirdScreen_;
}

StatusCode NavigationState::SetPair(int pair, uint16_t code, const char* name, NavigationContext* context) {
  // The name is built in a local first, so an error returns before either half of the pair has
  // changed.
  TextString text;
  StatusCode st = kStatusOk;
  if (name) {
    st = text.AssignText(name);
  } else if (context) {
    st = context->ActiveLibraryName(text);
  }
  if (st) return st;
  (pair == 0 ? firstName_ : pair == 1 ? secondName_ : thirdName_).Assign(text);
  (pair == 0 ? firstScreen_ : pair == 1 ? secondScreen_ : thirdScreen_) = code;
  MarkFileModified();
  return kStatusOk;
}

StatusCode NavigationState::SetScreen(NavigationContext& context, uint16_t code, const char* name) {
  if (!name) return SetPair(context.LibraryHasFlag10000() ? 0 : 1, code, nullptr, &context);
  TextString resolved;
  StatusCode st = context.ResolveLibraryName(resolved);
  if (st) return st;
  // The name is not null here, so SetPair has no use for a context.
  return SetPair(std::strcmp(resolved.Text(), name) == 0 ? 0 : 1, code, name, nullptr);
}

bool NavigationState::IsVisited(const char* name) const {
  // The separator belongs to the search key so that a name does not match a longer one beginning
  // with it: "AB;" is not found in "ABC;".
  std::string key = std::string(name) + kVisitedSeparator;
  return std::strstr(visited_.Text(), key.c_str()) != nullptr;
}

StatusCode NavigationState::AppendVisited(const char* name) {
  // A name already listed is not added again. The list grows as "A;B;", and the file is not marked
  // modified here.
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
  firstName_.WriteTo(out);
  thirdName_.WriteTo(out);
  // The version is 13 for a new component and after a successful Read, so this matches the layout
  // written below. Read depends on this exact order of fields.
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
  secondName_.WriteTo(out);
  libraryName_.WriteTo(out);
  out.U16(kLayoutMarker);
  visited_.WriteTo(out);
  out.U16(tabId_);
  return kStatusOk;
}

StatusCode NavigationState::Read(ByteReader& in, int& keep) {
  StatusCode st = DocumentComponent::Read(in, keep);
  if (st) return st;
  if ((st = firstName_.ReadFrom(in)) || (st = thirdName_.ReadFrom(in))) return st;
  uint16_t w = in.U16();
  uint16_t v = 0;
  // A word below 10091 is a version and the first screen follows it; a larger one is already the
  // first screen. So 13, 10100 gives v = 13 and screen 10100, while a leading 10100 gives v = 0
  // and the same screen.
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
  // Each test admits the fields that its layout added. Version 3, for example, has the second pair
  // and the library name but no marker, visited list or tab id, and those members keep the values
  // they had.
  if (v >= 2) {
    factory1_ = in.U16();
    factory2_ = in.U16();
    secondSwitch_ = static_cast<int16_t>(in.U16());
    secondScreen_ = in.U16();
    if ((st = secondName_.ReadFrom(in))) return st;
  }
  if (v >= 3 && (st = libraryName_.ReadFrom(in))) return st;
  if (v >= 4) marker = in.U16();
  if (v >= 6 && (st = visited_.ReadFrom(in))) return st;
  if (v >= 7) tabId_ = in.U16();
  if (in.Failed()) return kStatusDocCorrupt;
  // Layout 12 still loses its first and second screens here, as does layout 13 with another
  // marker. The names and the third screen are kept.
  if (v < kVersion || marker != kLayoutMarker) {
    firstScreen_ = kDefaultScreen;
    secondScreen_ = kDefaultScreen;
  }
  version_ = kVersion;
  return kStatusOk;
}

#include "commands/LibrarySwitchModule.h"

#include <cstring>
#include <vector>

#include "commands/CommandNames.h"
#include "document/DocumentFile.h"
#include "document/FormDocument.h"
#include "document/FormShape.h"
#include "document/NavigationState.h"

namespace {
// A chain is at most main, 0x20000, attached; this bounds a walk over
// libraries whose flags would make a loop.
constexpr int kChainLimit = 16;
}  // namespace

LibrarySwitchModule::LibrarySwitchModule(NavigationContext* document)
    : NamedCommandTarget(DocumentModuleName(DocumentModule::kLibrarySwitch)), document_(document) {
  ClearCache();
}

void LibrarySwitchModule::ClearCache() {
  mainReturn_ = savedTargets_ = attachedReturns_ = activeAttached_ = Answer();
}

uint16_t LibrarySwitchModule::IsAttachedLibrary(const FormCatalog* library) {
  return library && !(library->LibraryFlags() & 0x10000) ? 1 : 0;
}

FormCatalog* LibrarySwitchModule::FindParentEntry(StatusCode* status, const char* name) const {
  if ((status && *status) || !document_ || !name || !*name) return nullptr;
  DocumentFile* file = document_->GetFile();
  ResourceCatalog* root = file ? file->GetResourceRoot() : nullptr;
  FormCatalog* library = root ? root->FindLibrary(name) : nullptr;
  if (!library || !IsAttachedLibrary(library)) return nullptr;
  const uint32_t kind = library->LibraryFlags() & 0x20000 ? 0x10000 : 0x20000;
  // The libraries of the file's returns: those read, then those its input lists.
  std::vector<FormCatalog*> found;
  auto consider = [&](FormCatalog* l) {
    if (l && l != library && (l->LibraryFlags() & kind)) {
      for (FormCatalog* f : found)
        if (f == l) return;
      found.push_back(l);
    }
  };
  for (FormDocument* d : file->GetReturnList()) consider(d->GetFormLibrary());
  ReturnIndex index;
  if (file->OpenFile(index) == kStatusOk) {
    for (const ReturnIndexEntry& e : index) consider(root->FindLibrary(e.name.Text()));
  }
  return found.size() == 1 ? found[0] : nullptr;
}

StatusCode LibrarySwitchModule::GetParentName(const char* name, TextString& out) const {
  FormCatalog* parent = FindParentEntry(nullptr, name);
  return out.AssignText(parent ? parent->LibraryName().Text() : "");
}

void LibrarySwitchModule::ResolveLibraryName(StatusCode*, TextString& out) const {
  out.AssignText("");
  if (!document_) return;
  TextString name;
  if (document_->ActiveLibraryName(name) != kStatusOk) return;
  for (int step = 0; step < kChainLimit && name.Text()[0]; ++step) {
    if (out.AssignObject(name)) return;
    TextString parent;
    if (GetParentName(name.Text(), parent)) return;
    name.AssignObject(parent);
  }
}

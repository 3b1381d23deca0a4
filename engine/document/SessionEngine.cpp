/*
 * Builds and drives the calculation engine for one document set, and takes it all down again. The
 * host over the set is the hub: the field-reference queue, the engine and the work queue are tied
 * to it, so the set must be given before the engine and work queue are made. Activating a return
 * goes first to the engine for its library, then to the host, then to the field-reference queue as
 * the current return. Messages run the other way, from the engine through a static relay to the
 * stored call-backs. Start-up steps share one status and stop at the first error; Stop deletes
 * whatever was made, even after a partial start.
 */
#include "engine/document/SessionEngine.h"

#include <new>

#include "document/DocumentFile.h"
#include "document/DocumentSet.h"
#include "document/FieldRefList.h"
#include "document/FormDocument.h"
#include "document/LinkedFormDocument.h"
#include "engine/document/DocumentEngineHost.h"
#include "engine/document/EngineFieldRefQueue.h"
#include "foundation/FilePath.h"
#include "resources/ResourceRoot.h"

SessionEngine::~SessionEngine() { Stop(); }

// The message and idle call-backs are read from callbacks_ at each use, but the work queue is
// handed its own pair, so an existing queue has to be told of the change.
void SessionEngine::SetCallbacks(const SessionEngineCallbacks& callbacks) {
  callbacks_ = callbacks;
  if (workQueue_) workQueue_->SetCallback(callbacks_.workCallback, callbacks_.context);
}

void SessionEngine::SetDocumentSet(StatusCode* status, DocumentSet* set) {
  // Stored before the status is looked at, so the set belongs to this object, and Stop deletes it,
  // even when an earlier step has failed.
  documentSet_ = set;
  if (*status != kStatusOk || !set) return;
  host_ = new (std::nothrow) DocumentEngineHost(set);
  if (host_) fieldRefs_ = new EngineFieldRefQueue(host_);
  if (!host_ || !fieldRefs_) {
    *status = kStatusNoMemory;
    return;
  }
  fieldRefs_->Install(set);
}

void SessionEngine::MakeEngine(StatusCode* status, const FilePath& mainFile, ResourceRoot* root) {
  if (*status != kStatusOk) return;
  // An engine whose constructor reports an error stays in engine_ until Stop deletes it.
  engine_ = new FormEngine(status, mainFile, root);
  if (!engine_) {
    *status = kStatusNoMemory;
    return;
  }
  if (*status != kStatusOk) return;
  // The engine gets a raw pointer to this object, which must therefore outlive it.
  engine_->SetMessageCallback(&SessionEngine::RelayMessage, this);
  if (host_) {
    engine_->SetHost(host_);
    host_->SetEngine(engine_);
  }
}

void SessionEngine::MakeWorkQueue(StatusCode* status) {
  if (*status != kStatusOk) return;
  if (!engine_ || !host_) {
    *status = kStatusGeneralFailure;
    return;
  }
  workQueue_ = new DocumentWorkQueue(host_);
  if (!workQueue_) {
    *status = kStatusNoMemory;
    return;
  }
  workQueue_->SetCallback(callbacks_.workCallback, callbacks_.context);
}

StatusCode SessionEngine::PrepareResources(uint32_t stamp, ResourceRoot* root, ResolveFolderFn resolve,
                                           void* context) {
  if (!engine_) return kStatusGeneralFailure;
  StatusCode status = engine_->CheckResources(root, stamp);
  if (status == kStatusOk) {
    FilePath folder;
    // Without a resolver the status becomes a general failure, which also keeps the index caches
    // from being rebuilt below.
    status = resolve ? resolve(context, folder) : StatusCode(kStatusGeneralFailure);
    if (status == kStatusOk) engine_->PrepareFolder(&status, folder, root);
  }
  engine_->PrepareLibraries(&status, stamp, root);
  engine_->PrepareTables(&status, stamp, root);
  engine_->PrepareLinks(&status, stamp, root);
  engine_->PrepareTransfers(&status, stamp, root);
  if (status == kStatusOk && root) status = root->RebuildIndexCaches();
  return status;
}

StatusCode SessionEngine::ActivateReturn(FormDocument* document) {
  if (!document) return kStatusOk;
  if (engine_ && host_) {
    // The engine runs one library's calculations, loaded at the first
    // activation of a return of it; a library with calculations off (or
    // another library) answers a status and the return opens as it is.
    // A linked return runs on its owner's library's calculations: the host
    // is told that library, and maps the linked return's forms itself.
    const char* name = document->GetName().Text();
    const FormDocument* runs = LinkedFormDocument::Resolve(document);
    const char* calcs = runs && runs->GetName().Text() ? runs->GetName().Text() : name;
    // The library is asked for on every activation, but the host is told only when the name
    // changes. For a CARRY return linked to an F1120 owner, ActivateLibrary gets CARRY while
    // library_ and the host get F1120.
    if (name && engine_->ActivateLibrary(name) == kStatusOk && library_ != calcs) {
      library_ = calcs;
      host_->SetLibraryName(calcs);
    }
    host_->ActivateReturn(document);
  }
  StatusCode status = kStatusOk;
  // Only the status matters here; the list itself is looked up again through the document.
  PrepareReturn(&status, document);
  if (status != kStatusOk) return status;
  return fieldRefs_ ? fieldRefs_->SetCurrentReturn(document) : StatusCode(kStatusOk);
}

void SessionEngine::DeactivateReturn(FormDocument* document) {
  if (host_ && document) host_->DeactivateReturn(document);
  if (fieldRefs_) fieldRefs_->SetCurrentReturn(nullptr);
}

StatusCode SessionEngine::ActivateCurrentReturn(int) {
  DocumentFile* file = documentSet_ ? documentSet_->GetActiveFile() : nullptr;
  FormDocument* document = file ? file->GetActiveDocument() : nullptr;
  if (!document) {
    if (fieldRefs_) fieldRefs_->SetCurrentReturn(nullptr);
    return kStatusOk;
  }
  return ActivateReturn(document);
}

void SessionEngine::DeactivateAll(int) {
  // DeactivateReturn holds back a null document, so null reaches the host only through this call.
  if (host_) host_->DeactivateReturn(nullptr);
  if (fieldRefs_) fieldRefs_->SetCurrentReturn(nullptr);
}

FieldRefList* SessionEngine::PrepareReturn(StatusCode* status, FormDocument* document) {
  // A linked return shares its owner's list; one without an owner falls through and uses its own.
  if (LinkedFormDocument* linked = LinkedFormDocument::AsLinked(document))
    if (linked->GetOwner()) document = linked->GetOwner();
  if (!document) return nullptr;
  if (DocumentComponent* found = document->FindComponent(FieldRefList::kKey))
    return static_cast<FieldRefList*>(found);
  // A separate status leaves the caller's untouched unless making the list fails.
  StatusCode made = kStatusOk;
  FieldRefList* list = new FieldRefList(&made, document);
  if (!list) made = kStatusNoMemory;
  if (made != kStatusOk) {
    delete list;
    *status = made;
    return nullptr;
  }
  return list;
}

FormInstance* SessionEngine::RunWorkItem(StatusCode* status, uint32_t a, int b) {
  return workQueue_ ? workQueue_->WorkOffOne(status, a, b) : nullptr;
}

uint32_t SessionEngine::PendingCount() const { return workQueue_ ? workQueue_->PendingCount() : 0; }

uint16_t SessionEngine::ShowMessage(StatusCode* status, uint16_t textId, const char* placeholder, uint16_t captionId,
                                    uint16_t style, uint16_t dflt) {
  if (!callbacks_.showMessage) return dflt;
  return callbacks_.showMessage(callbacks_.context, status, textId, placeholder, captionId, style, dflt);
}

void SessionEngine::NotifyIdle() {
  if (callbacks_.notifyIdle) callbacks_.notifyIdle(callbacks_.context);
}

uint16_t SessionEngine::RelayMessage(void* self, StatusCode* status, uint16_t textId, const char* placeholder,
                                     uint16_t captionId, uint16_t style, uint16_t dflt) {
  return static_cast<SessionEngine*>(self)->ShowMessage(status, textId, placeholder, captionId, style, dflt);
}

StatusCode SessionEngine::Stop() {
  // The queue takes its call-back off the engine; the hook and the host
  // leave the set before it goes; the engine goes last.
  delete workQueue_;
  workQueue_ = nullptr;
  delete fieldRefs_;
  fieldRefs_ = nullptr;
  delete host_;
  host_ = nullptr;
  delete documentSet_;
  documentSet_ = nullptr;
  delete engine_;
  engine_ = nullptr;
  // With the name cleared, the first activation after a restart tells the new host its library,
  // even if it is the same one.
  library_.clear();
  callbacks_ = SessionEngineCallbacks();
  // Runs on every call, so an explicit Stop followed by the destructor does the clean-up twice.
  return FormEngine::FinalCleanup();
}

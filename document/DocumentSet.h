#pragma once
// The single root of the document layer: the resources, the path of the
// shared document file, the open DocumentFile handles, the active one, the
// event dispatcher and the application hook.
#include <cstdint>
#include <vector>

#include "document/DocumentAppHook.h"
#include "document/FormShape.h"
#include "document/ModelEvent.h"
#include "foundation/FilePath.h"
#include "foundation/RootObject.h"

class DocumentFile;

class DocumentSet : public RootObject {
public:
  // Takes documentPath (null: no shared document file) even when it fails.
  // The resources are not owned. When some form of some library keeps its
  // data in the document file, the file is opened, or created empty; 557
  // when there is no path or it can be neither opened nor created (the path
  // is then dropped).
  DocumentSet(StatusCode* status, ResourceCatalog* resources, FilePath* documentPath);
  // Deletes the handles still open (each posts 17 first), last first.
  ~DocumentSet() override;
  static DocumentSet* Current();

  ResourceCatalog* GetResourceRoot() const { return resources_; }
  DocumentFile* GetActiveFile() const { return activeFile_; }
  void SetActiveFile(DocumentFile* file) { activeFile_ = file; }
  StatusCode AddFile(DocumentFile* file);
  StatusCode RemoveFile(DocumentFile* file);
  uint16_t GetFileCount() const { return static_cast<uint16_t>(files_.size()); }
  DocumentFile* GetFileAt(StatusCode* status, uint16_t index) const;
  StatusCode LockFiles() { ++lockCount_; return kStatusOk; }
  StatusCode UnlockFiles() { if (lockCount_ > 0) --lockCount_; return kStatusOk; }
  bool IsLocked() const { return lockCount_ > 0; }
  // A new copy owned by the caller; null without a path.
  FilePath* CopyDocumentPath() const;
  bool NeedsDocumentFile() const;
  void SetAppHook(DocumentAppHook* hook) { appHook_ = hook; }
  DocumentAppHook* GetAppHook() const { return appHook_; }

  // Events: set level (sources as ModelEvent.h documents).
  StatusCode AddListener(uint16_t code, ModelListener* listener);
  StatusCode RemoveListener(uint16_t code, ModelListener* listener);
  bool HasListener(uint16_t code, ModelListener* listener) const;
  StatusCode AddListenerFor(uint16_t code, const void* source, ModelListener* listener);
  StatusCode RemoveListenerFor(uint16_t code, const void* source, ModelListener* listener);
  bool HasListenerFor(uint16_t code, const void* source, ModelListener* listener) const;
  StatusCode DropListener(ModelListener* listener);
  // Code 16 only: a file event for the context's target handle.
  StatusCode PostEvent(uint16_t code, const EventContext& context);
  StatusCode DispatchEvent(const ModelEvent& event, const void* source, uint32_t value);
  EventDispatcher& Dispatcher() { return dispatcher_; }

private:
  ResourceCatalog* resources_;
  std::vector<DocumentFile*> files_;
  DocumentFile* activeFile_ = nullptr;
  int16_t lockCount_ = 0;
  FilePath* documentPath_;
  EventDispatcher dispatcher_;
  DocumentAppHook* appHook_ = nullptr;
};

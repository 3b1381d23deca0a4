#pragma once
// The form work engine's part of the session environment: the engine made
// from the main file and the resource root, its host over the session's
// document set, the session's field-reference list (the set's application
// hook) and the queue of pending form work. The shell's session environment
// holds one and forwards to it.
//
// Start-up, in this order: SetDocumentSet (the hook goes on the set), then
// MakeEngine, MakeWorkQueue, PrepareResources; each step does nothing once
// the status is set. Stop undoes it: the queue first, then the documents
// (with the hook and the host, which must go before their set), then the
// engine, then the engine's final clean-up.
#include <cstdint>
#include <string>

#include "engine/FormEngine.h"
#include "engine/document/DocumentWorkQueue.h"
#include "engine/document/PendingWorkRunner.h"
#include "foundation/RootObject.h"

class DocumentEngineHost;
class DocumentSet;
class EngineFieldRefQueue;
class FieldRefList;
class FilePath;
class FormDocument;
class FormInstance;
class ResourceRoot;

// The shell's calls: the message box (the engine's texts by id), the paint
// pump of long work, and the notice of pending work (see DocumentWorkCallback).
struct SessionEngineCallbacks {
  EngineShowMessageFn showMessage = nullptr;
  void (*notifyIdle)(void* context) = nullptr;
  DocumentWorkCallback workCallback = nullptr;
  void* context = nullptr;
};

// Resolves the folder the program works in (the session's ResolvePath).
using ResolveFolderFn = StatusCode (*)(void* context, FilePath& out);

class SessionEngine : public RootObject, public PendingWorkSource {
public:
  SessionEngine() = default;
  ~SessionEngine() override;  // stops what is still running
  SessionEngine(const SessionEngine&) = delete;
  SessionEngine& operator=(const SessionEngine&) = delete;

  // Before the start-up steps; kept until Stop.
  void SetCallbacks(const SessionEngineCallbacks& callbacks);

  // Takes over the session's document set (deleted by Stop) and makes the
  // host and the field-reference list over it, the list installed as the
  // set's hook. 3 when memory runs out.
  void SetDocumentSet(StatusCode* status, DocumentSet* set);
  // The engine: reads the main file (580 when missing or bad); it works on
  // the document set's returns.
  void MakeEngine(StatusCode* status, const FilePath& mainFile, ResourceRoot* root);
  // The queue of pending form work, with the work call-back.
  void MakeWorkQueue(StatusCode* status);
  // Checks the resource root against its stamp, hands the engine the
  // resolved folder, runs the four further preparation steps (each a no-op
  // once the status is set) and rebuilds the root's index caches.
  StatusCode PrepareResources(uint32_t stamp, ResourceRoot* root, ResolveFolderFn resolve, void* context);

  // The return became active: its library's calculations come on at the
  // first activation (a library with calculations off still opens the
  // return), the return gets its field-reference list and becomes the list's
  // current return.
  StatusCode ActivateReturn(FormDocument* document);
  void DeactivateReturn(FormDocument* document);
  // The active return of the set's active file, as ActivateReturn; `value`
  // comes with the shell's call and selects nothing.
  StatusCode ActivateCurrentReturn(int value);
  // No return is active or current.
  void DeactivateAll(int value);
  // The return's field-reference list (for a linked return, its owner's),
  // made when it has none; null with *status set when that fails.
  FieldRefList* PrepareReturn(StatusCode* status, FormDocument* document);

  // One item of form work with the two values; the instance it finished.
  FormInstance* RunWorkItem(StatusCode* status, uint32_t a, int b) override;
  uint32_t PendingCount() const override;

  // The engine's way to the user: without a message call-back the default
  // answer at once.
  uint16_t ShowMessage(StatusCode* status, uint16_t textId, const char* placeholder, uint16_t captionId,
                       uint16_t style, uint16_t dflt);
  void NotifyIdle();

  // Deletes the queue, the documents and the engine, in this order, and
  // answers the engine's final clean-up. Safe to call again.
  StatusCode Stop();

  FormEngine* GetEngine() const { return engine_; }
  DocumentWorkQueue* GetWorkQueue() const { return workQueue_; }
  DocumentSet* GetDocumentSet() const { return documentSet_; }
  EngineFieldRefQueue* GetFieldRefQueue() const { return fieldRefs_; }
  DocumentEngineHost* GetHost() const { return host_; }

private:
  static uint16_t RelayMessage(void* self, StatusCode* status, uint16_t textId, const char* placeholder,
                               uint16_t captionId, uint16_t style, uint16_t dflt);

  FormEngine* engine_ = nullptr;
  DocumentSet* documentSet_ = nullptr;
  DocumentEngineHost* host_ = nullptr;
  EngineFieldRefQueue* fieldRefs_ = nullptr;
  DocumentWorkQueue* workQueue_ = nullptr;
  SessionEngineCallbacks callbacks_;
  std::string library_;  // whose calculations the engine runs
};

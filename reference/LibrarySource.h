#pragma once
// Win32 only. One open library: the factory that made it, its retrieval
// session (owned) and its index in the reference tool window's libraries.
// A delete asked while a search or result collection is running happens
// when the call returns.
#include <cstdint>

#include "reference/RetrievalSession.h"

class LibraryFactory;
class LibraryViewWindow;

class LibraryFactory {
public:
  virtual ~LibraryFactory() = default;
  // A session on the collection; null unless its status is 0 (3 without memory).
  virtual RetrievalSession* CreateSession(StatusCode* status, const char* collectionName);
};

class LibrarySource : public RootObject {
public:
  LibrarySource(StatusCode* status, LibraryFactory* factory, const char* collectionName, uint32_t index);
  ~LibrarySource() override;
  static void Destroy(LibrarySource* source);

  virtual StatusCode FindReference(ReferenceItem& reference, LONG key);
  StatusCode GetStartReference(ReferenceItem& reference);
  StatusCode Search(TextString& message, const char* query, int modeFlag, int refine, const ReferenceItem* scope);
  StatusCode CollectResults(ReferenceReceiver& receiver);
  virtual int QueryA() { return 0; }
  virtual int QueryB() { return 0; }
  virtual int QueryC() { return 1; }

  uint32_t GetIndex() const { return index_; }
  const ResourceString* GetTitle() const { return session_ ? &session_->GetTitle() : nullptr; }
  RetrievalSession* GetSession() const { return session_; }
  LibraryFactory* GetFactory() const { return factory_; }
  LibraryViewWindow* GetWindow() const { return window_; }
  void SetWindow(LibraryViewWindow* window) { window_ = window; }

private:
  class Use;
  LibraryFactory* factory_;
  RetrievalSession* session_ = nullptr;
  uint32_t index_;
  LibraryViewWindow* window_ = nullptr;
  int uses_ = 0;
  bool deletePending_ = false;
};

#pragma once
// Win32 only. One open library: the factory that made it, its retrieval
// session (owned) and its index in the reference tool window's libraries.
// A delete asked while a search or result collection is running happens
// when the call returns.
#include <cstdint>

#include "reference/RetrievalSession.h"

class LibraryFactory;
class LibraryViewWindow;

class CWnd;
class LibrarySource;
class LibraryTextWindow;
class LibraryWindow;
class LibrarySearchWindow;

class LibraryFactory {
public:
  virtual ~LibraryFactory() = default;
  // Kind 25806: the fixed-header window; any other kind the view window. Not
  // yet created; null with 3 without memory.
  virtual LibraryWindow* CreateLibraryWindow(StatusCode* status, LibraryWindow** ownerSlot, CWnd* parent,
                                             LibrarySource* source, uint16_t kind);
  // A session on the collection; null unless its status is 0 (3 without memory).
  virtual RetrievalSession* CreateSession(StatusCode* status, const char* collectionName);
  // The pane of a library window's child id (A 1003 the marked text, B 1002
  // the header text, C and D plain text); 10250 for another id.
  virtual LibraryTextWindow* CreatePane(StatusCode* status, uint16_t paneId);
  // The search window (template 25603) of the library window; not yet
  // created. It stores itself in the slot.
  virtual LibrarySearchWindow* CreateSearchWindow(StatusCode* status, LibrarySearchWindow** ownerSlot,
                                                  LibraryViewWindow* owner);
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

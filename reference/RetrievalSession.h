#pragma once
// Win32 only. One open collection of the retrieval engine: its title and
// lists, searches (plain, inside one item, inside the previous results),
// results turned into references, and views on it.
//
// The engine calls RetrievalCancelCallback during long calls, which pumps
// window messages: a window may ask to delete the session meanwhile. Open,
// search and result collection hold a use count; Destroy during them
// deletes the session when the outermost call returns.
#include <windows.h>

#include <cstdint>

#include "foundation/ItemArray.h"
#include "reference/ReferenceItem.h"
#include "render/ResourceString.h"

class RetrievalView;

enum : uint16_t { kMaxSearchReferences = 50 };

// The process-wide cancel flag: set by a library dialog's cancel command,
// cleared at the start of each search.
void SetLibraryCancel(int on);
int IsLibraryCancelled();
// Pumps waiting messages while the cancel flag is clear; 1 to stop (the
// flag is set, or a quit message came).
LONG __stdcall RetrievalCancelCallback(LONG op, LONG permille);
// Tests: a function called at the start of every cancel callback.
void SetCancelCallbackHook(void (*hook)());

class CollectionEntry : public RootObject {
public:
  // Parses `name.ext "title"`: 10250 without a text, a quote or a full stop;
  // 25075 when the quotes enclose nothing.
  StatusCode Parse(const char* text);
  ResourceString name;
  ResourceString title;
};

class CollectionNumberedEntry : public RootObject {
public:
  int32_t number = 0;
  ResourceString text;
};

class RetrievalSession : public RootObject {
public:
  // Opens the collection, then reads its entries and numbered entries;
  // *status holds the first failure.
  RetrievalSession(StatusCode* status, const char* collectionName);
  ~RetrievalSession() override;

  // Deletes now, or when the outermost engine call in progress returns.
  static void Destroy(RetrievalSession* session);
  bool InUse() const { return uses_ != 0; }

  StatusCode OpenCollection(const char* name);
  StatusCode LoadEntries();
  StatusCode LoadNumberedEntries();
  RetrievalView* CreateView(StatusCode* status, HWND host);

  virtual StatusCode GetStartReference(ReferenceItem& reference);
  virtual StatusCode FillReferenceFromIndex(ReferenceItem& reference, LONG key);
  // Position, item handle, title and item index of the item with the id.
  virtual StatusCode FillReferenceFromId(ReferenceItem& reference, LONG id);
  // 0, or 25080 when the new list holds more than 50 hits.
  virtual StatusCode Search(TextString& message, const char* query, int modeFlag, int refine,
                            const ReferenceItem* scope);
  virtual StatusCode CollectResults(ReferenceReceiver& receiver);
  virtual LONG RunQuery(LONG* messageId, LONG* queryHandle, const char* query, LONG mode, LONG scope);
  void ReleaseResults(int keep);

  LONG GetCollection() const { return collection_; }
  LONG GetQueryHandle() const { return query_; }
  LONG GetResultList() const { return results_; }
  LONG GetRefinedList() const { return refined_; }
  const ResourceString& GetName() const { return name_; }
  const ResourceString& GetTitle() const { return title_; }
  const ItemArray& GetEntries() const { return entries_; }
  const ItemArray& GetNumberedEntries() const { return numbered_; }


private:
  class Use;
  StatusCode ResultsToReferences(ReferenceReceiver& receiver, LONG list);

  LONG collection_ = 0;
  ResourceString name_;
  ResourceString title_;
  ItemArray entries_{true};
  ItemArray numbered_{true};
  LONG results_ = 0;
  LONG refined_ = 0;
  LONG query_ = 0;
  int uses_ = 0;
  bool deletePending_ = false;
};

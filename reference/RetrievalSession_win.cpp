/*
 * Keeps one collection of the retrieval engine open and turns its answers into entry lists, result
 * lists and reference items. Opening comes first, since the entry loaders, Search and CreateView
 * all refuse to work without a collection handle. Search stores the engine's list handles in the
 * session, and CollectResults later turns a stored list into references for a receiver. The cancel
 * callback pumps window messages during long calls, so a use count puts off deletion until the
 * outermost call has ended.
 */
#include "reference/RetrievalSession.h"

#include <cstring>

#include "framework/App.h"
#include "reference/RetrievalView.h"
#include "standins/retrieval/RetrievalEngine.h"

namespace {
int libraryCancel = 0;
void (*cancelHook)() = nullptr;
}

void SetCancelCallbackHook(void (*hook)()) { cancelHook = hook; }

void SetLibraryCancel(int on) { libraryCancel = on; }
int IsLibraryCancelled() { return libraryCancel; }

LONG __stdcall RetrievalCancelCallback(LONG, LONG) {
  if (cancelHook) cancelHook();
  MSG msg;
  // Peeking without removing leaves WM_QUIT queued for the application's own loop, while the 1
  // returned here stops the engine. A handler run by AfxPumpMessage may set the cancel flag, which
  // ends the loop after that message.
  while (!libraryCancel && PeekMessageA(&msg, nullptr, 0, 0, PM_NOREMOVE)) {
    if (msg.message == WM_QUIT) return 1;
    AfxPumpMessage();
  }
  return libraryCancel ? 1 : 0;
}

// Holds the session in use for one engine call; the last one out performs a
// delete asked meanwhile.
class RetrievalSession::Use {
public:
  explicit Use(RetrievalSession* s) : s_(s) { ++s_->uses_; }
  ~Use() {
    // Uses nest, so only the drop to 0 deletes. The session may be gone after this, so nothing may
    // touch its members once the outermost Use has ended.
    if (--s_->uses_ == 0 && s_->deletePending_) delete s_;
  }

private:
  RetrievalSession* s_;
};

void RetrievalSession::Destroy(RetrievalSession* session) {
  if (!session) return;
  if (session->uses_) {
    session->deletePending_ = true;
  } else {
    delete session;
  }
}

StatusCode CollectionEntry::Parse(const char* text) {
  if (!text) return kStatusGeneralFailure;
  const char* q1 = std::strchr(text, '"');
  const char* q2 = std::strrchr(text, '"');
  const char* dot = std::strchr(text, '.');
  if (!q1 || !q2 || !dot) return kStatusGeneralFailure;
  // Taking the first and the last quote keeps quotes inside the title: main.x "A "B" C" gives the
  // title A "B" C and the name main. A lone quote makes q1 equal q2 and n -1, which counts as no
  // title.
  long n = static_cast<long>(q2 - q1 - 1);
  if (n < 1) return kStatusNoListTitle;
  StatusCode st = title.AssignBytes(q1 + 1, static_cast<size_t>(n));
  if (st) return st;
  return name.AssignBytes(text, static_cast<size_t>(dot - text));
}

RetrievalSession::RetrievalSession(StatusCode* status, const char* collectionName) {
  StatusCode local = kStatusOk;
  if (!status) status = &local;
  // A failure already in status makes construction do nothing, leaving a session without a
  // collection.
  if (*status) return;
  Use use(this);
  *status = OpenCollection(collectionName);
  if (!*status) *status = LoadEntries();
  if (!*status) *status = LoadNumberedEntries();
}

RetrievalSession::~RetrievalSession() {
  // The result lists are released while their collection is still open.
  ReleaseResults(0);
  while (entries_.Count()) delete static_cast<CollectionEntry*>(entries_.RemoveFirst());
  while (numbered_.Count()) delete static_cast<CollectionNumberedEntry*>(numbered_.RemoveFirst());
  if (collection_ && RetrievalEngine::IsCollectionOpen(collection_)) RetrievalEngine::CloseCollection(collection_);
}

StatusCode RetrievalSession::OpenCollection(const char* name) {
  if (collection_) return kStatusGeneralFailure;
  StatusCode st = name_.AssignText(name ? name : "");
  if (st) return st;
  collection_ = RetrievalEngine::OpenCollection(name_.CStr(), RetrievalCancelCallback, 0);
  if (!collection_) return kStatusGeneralFailure;
  char buffer[259] = {};
  // A failure from here on leaves collection_ set, and the destructor closes it.
  if (RetrievalEngine::GetInfo(collection_, 1, 259, buffer) == -1) return kStatusGeneralFailure;
  return title_.AssignText(buffer);
}

StatusCode RetrievalSession::LoadEntries() {
  if (!collection_ || entries_.Count()) return kStatusGeneralFailure;
  for (LONG i = 0;; ++i) {
    char buffer[256] = {};
    // The high word carries the entry number and the low word 256, the buffer's size: i = 2 passes
    // 131328. The answer -1 marks the end of the entries, so it counts as success.
    if (RetrievalEngine::GetInfo(collection_, 13, i * 65536 + 256, buffer) == -1) return kStatusOk;
    buffer[255] = 0;
    CollectionEntry* e = new CollectionEntry();
    if (!e) return kStatusNoMemory;
    StatusCode st = e->Parse(buffer);
    // An entry with an empty title is skipped and the numbering goes on; another failure ends the
    // loading but keeps the entries already appended.
    if (st == kStatusNoListTitle) {
      delete e;
      continue;
    }
    if (!st) st = entries_.Append(e);
    if (st) {
      delete e;
      return st;
    }
  }
}

StatusCode RetrievalSession::LoadNumberedEntries() {
  if (!collection_ || numbered_.Count()) return kStatusGeneralFailure;
  for (LONG i = 0;; ++i) {
    char buffer[256] = {};
    LONG number = RetrievalEngine::GetInfo(collection_, 14, i * 65536 + 256, buffer);
    // Here 0 ends the list, not -1 as in LoadEntries.
    if (number == 0) return kStatusOk;
    buffer[255] = 0;
    CollectionNumberedEntry* e = new CollectionNumberedEntry();
    if (!e) return kStatusNoMemory;
    e->number = number;
    StatusCode st = e->text.AssignText(buffer);
    if (!st) st = numbered_.Append(e);
    if (st) {
      delete e;
      return st;
    }
  }
}

RetrievalView* RetrievalSession::CreateView(StatusCode* status, HWND host) {
  StatusCode local = kStatusOk;
  if (!status) status = &local;
  *status = kStatusOk;
  if (!collection_) {
    *status = kStatusGeneralFailure;
    return nullptr;
  }
  RetrievalView* view = new RetrievalView(status, this, host);
  if (!view) {
    *status = kStatusNoMemory;
    return nullptr;
  }
  // The constructor reports failure only through status. Deleting the view also destroys an engine
  // view that Open had already created.
  if (*status) {
    delete view;
    return nullptr;
  }
  return view;
}

// Fills in the place only; the title and itemIndex stay as the caller left them.
StatusCode RetrievalSession::GetStartReference(ReferenceItem& reference) {
  if (!collection_) return kStatusGeneralFailure;
  LONG start = RetrievalEngine::GetStartItem(collection_);
  if (start == -1) return kStatusNoStartItem;
  reference.collection = static_cast<uint32_t>(collection_);
  reference.position = static_cast<uint32_t>(start);
  reference.itemHandle = static_cast<uint32_t>(start);
  reference.offset = 0;
  reference.flag = 0;
  return kStatusOk;
}

StatusCode RetrievalSession::FillReferenceFromIndex(ReferenceItem& reference, LONG key) {
  reference.collection = static_cast<uint32_t>(collection_);
  // The key is an index or an item's name; the reference keeps the index.
  char buffer[256] = {};
  const LONG index = RetrievalEngine::GetInfo(collection_, 104, key, buffer);
  if (index < 0) return kStatusGeneralFailure;
  reference.itemIndex = index;
  buffer[255] = 0;
  StatusCode st = reference.title.AssignText(buffer);
  if (st) return st;
  LONG handle = RetrievalEngine::GetItemHandle(collection_, index);
  reference.position = static_cast<uint32_t>(handle);
  // A handle of -1 leaves itemHandle unchanged and position at 0xFFFFFFFF, a value
  // RetrievalView::GoToReference refuses, yet the call succeeds because index and title are known.
  if (handle != -1) reference.itemHandle = static_cast<uint32_t>(handle);
  return kStatusOk;
}

StatusCode RetrievalSession::FillReferenceFromId(ReferenceItem& reference, LONG id) {
  if (id == 0) return kStatusGeneralFailure;
  reference.collection = static_cast<uint32_t>(collection_);
  LONG handle = RetrievalEngine::FindItem(collection_, id);
  if (handle == -1) return kStatusGeneralFailure;
  reference.position = static_cast<uint32_t>(handle);
  reference.itemHandle = static_cast<uint32_t>(handle);
  // The search window lists titles: the engine's item-by-id answer fills
  // the title and the item index.
  char buffer[256] = {};
  LONG index = RetrievalEngine::GetInfo(collection_, 103, id, buffer);
  if (index < 0) return kStatusGeneralFailure;
  buffer[255] = 0;
  reference.itemIndex = index;
  return reference.title.AssignText(buffer);
}

LONG RetrievalSession::RunQuery(LONG* messageId, LONG* queryHandle, const char* query, LONG mode, LONG scope) {
  if (!collection_) return 0;
  LONG q = 0, msg = 0;
  LONG list = RetrievalEngine::RunQuery(collection_, mode, query ? query : "", scope, 0, &q, &msg);
  if (messageId) *messageId = msg;
  if (queryHandle) *queryHandle = q;
  // An empty list is released at once, so callers can take 0 to mean no hits.
  if (list && RetrievalEngine::GetResultCount(list) == 0) {
    RetrievalEngine::ReleaseList(list);
    list = 0;
    if (queryHandle) *queryHandle = 0;
  }
  return list;
}

// A nonzero keep spares only results_, the list a refined search runs inside; refined_ and query_
// are dropped either way.
void RetrievalSession::ReleaseResults(int keep) {
  if (!keep && results_) {
    RetrievalEngine::ReleaseList(results_);
    results_ = 0;
  }
  if (refined_) {
    RetrievalEngine::ReleaseList(refined_);
    refined_ = 0;
  }
  query_ = 0;
}

StatusCode RetrievalSession::Search(TextString& message, const char* query, int modeFlag, int refine,
                                    const ReferenceItem* scope) {
  if (!collection_) return kStatusGeneralFailure;
  Use use(this);
  SetLibraryCancel(0);
  message.Clear();
  // Flag 0 asks for the query language (the engine's mode 1), else literal text.
  LONG mode = modeFlag ? 0 : 1;
  LONG messageId = 0;
  LONG list = 0;
  if (refine) {
    ReleaseResults(1);
    // Each refinement searches results_, not the previous refined list, which has just been
    // released. query_ stays 0 afterwards, so RetrievalView::LoadHits returns early.
    if (!results_) return kStatusOk;
    LONG unused = 0;
    list = RunQuery(&messageId, &unused, query, mode, results_);
    refined_ = list;
  } else {
    ReleaseResults(0);
    LONG handle = 0;
    if (scope) {
      LONG range = RetrievalEngine::OpenScope(collection_, scope->itemIndex);
      if (!range) return kStatusGeneralFailure;
      list = RunQuery(&messageId, &handle, query, mode, range);
      // The range serves this one query and is released whether or not it found anything.
      RetrievalEngine::ReleaseList(range);
    } else {
      list = RunQuery(&messageId, &handle, query, mode, 0);
    }
    results_ = list;
    refined_ = 0;
    query_ = handle;
  }
  if (messageId) message = ResourceString(static_cast<uint16_t>(messageId));
  // 50 hits give kStatusOk and 51 give kStatusTooManyHits; the list stays stored in both cases, so
  // CollectResults can still deliver from it.
  LONG count = list ? RetrievalEngine::GetResultCount(list) : 0;
  return count > kMaxSearchReferences ? StatusCode{kStatusTooManyHits} : StatusCode{kStatusOk};
}

StatusCode RetrievalSession::CollectResults(ReferenceReceiver& receiver) {
  LONG list = refined_ ? refined_ : results_;
  if (!list) return kStatusOk;
  // The loop below pumps messages through the cancel callback, so a window may call Destroy
  // meanwhile; this holds the deletion back until the status is ready.
  Use use(this);
  return ResultsToReferences(receiver, list);
}

StatusCode RetrievalSession::ResultsToReferences(ReferenceReceiver& receiver, LONG list) {
  if (!list) return kStatusGeneralFailure;
  LONG n = RetrievalEngine::GetResultCount(list);
  bool cancelled = false;
  for (LONG i = 0; i < n && i < kMaxSearchReferences; ++i) {
    LONG id = RetrievalEngine::GetResult(list, i);
    // A skipped hit still uses up one of the 50 places.
    if (id == -1) continue;
    ReferenceItem* r = new ReferenceItem();
    if (!r) return kStatusNoMemory;
    StatusCode st = FillReferenceFromId(*r, id);
    if (st) {
      delete r;
      return st;
    }
    // ReferenceList::Add owns the item even when it fails, so r is not deleted here.
    st = receiver.Add(r);
    if (st) return st;
    if (RetrievalCancelCallback(0, 0)) {
      cancelled = true;
      break;
    }
  }
  // A stop keeps the references added so far: 80 hits cancelled after 10 give kStatusOk, while 80
  // hits run to the limit give kStatusTooManyHits.
  return n > kMaxSearchReferences && !cancelled ? StatusCode{kStatusTooManyHits} : StatusCode{kStatusOk};
}

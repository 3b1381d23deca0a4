/*
 * Opens a collection's session through a factory and forwards searches and lookups to it. A source
 * without a session answers kStatusGeneralFailure. Search and CollectResults count themselves
 * through Use, and Destroy consults that count to decide whether to delete at once or leave it to
 * the last running call.
 */
#include "reference/LibrarySource.h"

RetrievalSession* LibraryFactory::CreateSession(StatusCode* status, const char* collectionName) {
  *status = kStatusOk;
  RetrievalSession* session = new RetrievalSession(status, collectionName);
  if (!session) {
    *status = kStatusNoMemory;
    return nullptr;
  }
  // A failed session is destroyed here, so the caller gets either a working session or null with
  // the status set.
  if (*status) {
    RetrievalSession::Destroy(session);
    return nullptr;
  }
  return session;
}

class LibrarySource::Use {
public:
  explicit Use(LibrarySource* s) : s_(s) { ++s_->uses_; }
  ~Use() {
    // The last call out deletes the source, so s_ must not be touched after this, and Search and
    // CollectResults must not use a member once their Use has ended.
    if (--s_->uses_ == 0 && s_->deletePending_) delete s_;
  }

private:
  LibrarySource* s_;
};

LibrarySource::LibrarySource(StatusCode* status, LibraryFactory* factory, const char* collectionName, uint32_t index)
    : factory_(factory), index_(index) {
  // A failure status already set on entry skips this and leaves session_ null.
  if (status && *status == kStatusOk && factory_) session_ = factory_->CreateSession(status, collectionName);
}

LibrarySource::~LibrarySource() { RetrievalSession::Destroy(session_); }

void LibrarySource::Destroy(LibrarySource* source) {
  if (!source) return;
  if (source->uses_) {
    source->deletePending_ = true;
  } else {
    delete source;
  }
}

StatusCode LibrarySource::FindReference(ReferenceItem& reference, LONG key) {
  if (!session_) return kStatusGeneralFailure;
  return session_->FillReferenceFromIndex(reference, key);
}

StatusCode LibrarySource::GetStartReference(ReferenceItem& reference) {
  if (!session_) return kStatusGeneralFailure;
  return session_->GetStartReference(reference);
}

StatusCode LibrarySource::Search(TextString& message, const char* query, int modeFlag, int refine,
                                 const ReferenceItem* scope) {
  if (!session_) return kStatusGeneralFailure;
  Use use(this);
  return session_->Search(message, query, modeFlag, refine, scope);
}

StatusCode LibrarySource::CollectResults(ReferenceReceiver& receiver) {
  if (!session_) return kStatusGeneralFailure;
  Use use(this);
  return session_->CollectResults(receiver);
}

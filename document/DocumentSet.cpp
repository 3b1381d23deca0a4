/*
 * Keeps the list of open document files, one process-wide current set and the dispatcher through
 * which model events reach listeners. Construction checks that the document file can be opened
 * when a library needs one, and only a set built without failure becomes current. Files enter and
 * leave the list under a lock, and destroying the set destroys those still listed. Listeners are
 * registered by event code and source, and a posted event is dispatched with a source taken from
 * its record unless the caller names one.
 */
#include "document/DocumentSet.h"

#include <algorithm>

#include "document/DocumentFile.h"
#include "document/DocumentStatus.h"
#include "document/FormDocument.h"
#include "document/FormInstance.h"
#include "foundation/StdioFile.h"

namespace {
DocumentSet* g_current = nullptr;
}

DocumentSet* DocumentSet::Current() { return g_current; }

// Takes ownership of documentPath, which the destructor deletes. A failure already in *status
// skips the file check and leaves the current set as it was. When no library needs a document
// file, a null path is accepted.
DocumentSet::DocumentSet(StatusCode* status, ResourceCatalog* resources, FilePath* documentPath)
    : resources_(resources), documentPath_(documentPath) {
  if (*status) return;
  if (NeedsDocumentFile()) {
    if (!documentPath_) {
      *status = kStatusDocumentPath;
    } else {
      TextString text;
      StatusCode st = documentPath_->ToString(text);
      if (!st) {
        StdioFile file(&st, text.Text());
        if (!st) st = file.Open(StdioFile::kOpenRead, true);
        if (st) {
          // The failed read open must be cleared first, since each step of the read-write attempt
          // runs only while st is zero.
          st = kStatusOk;
          StdioFile create(&st, text.Text());
          if (!st) st = create.Open(StdioFile::kOpenReadWrite, true);
          if (!st) st = create.Close();
        } else {
          file.Close();
        }
      }
      // Whatever step failed, the caller gets the same status, and the path is nulled so that the
      // destructor does not delete it again.
      if (st) {
        delete documentPath_;
        documentPath_ = nullptr;
        *status = kStatusDocumentPath;
      }
    }
  }
  if (!*status) g_current = this;
}

DocumentSet::~DocumentSet() {
  // A set constructed later may have become current, so only this set's own registration is
  // cleared.
  if (g_current == this) g_current = nullptr;
  delete documentPath_;
  documentPath_ = nullptr;
  while (!files_.empty()) {
    DocumentFile* f = files_.back();
    delete f;  // removes itself
    // If RemoveFile could not take the lock, the deleted file's pointer is still last in the list;
    // dropping it here lets the loop end.
    if (!files_.empty() && files_.back() == f) files_.pop_back();
  }
}

StatusCode DocumentSet::AddFile(DocumentFile* file) {
  StatusCode st = LockFiles();
  if (st) return st;
  files_.push_back(file);
  UnlockFiles();
  return kStatusOk;
}

// Does not delete the file. A file that is not listed still gives kStatusOk.
StatusCode DocumentSet::RemoveFile(DocumentFile* file) {
  StatusCode st = LockFiles();
  if (st) return st;
  auto it = std::find(files_.begin(), files_.end(), file);
  if (it != files_.end()) files_.erase(it);
  if (activeFile_ == file) activeFile_ = nullptr;
  UnlockFiles();
  return kStatusOk;
}

// With two files, indexes 0 and 1 are valid and 2 gives kStatusBadIndex. An earlier failure in
// *status is kept.
DocumentFile* DocumentSet::GetFileAt(StatusCode* status, uint16_t index) const {
  if (*status) return nullptr;
  if (index >= files_.size()) {
    *status = kStatusBadIndex;
    return nullptr;
  }
  return files_[index];
}

// The caller owns the returned copy.
FilePath* DocumentSet::CopyDocumentPath() const {
  if (!documentPath_) return nullptr;
  return new FilePath(*documentPath_);
}

bool DocumentSet::NeedsDocumentFile() const {
  if (!resources_) return false;
  uint16_t n = resources_->LibraryCount();
  for (uint16_t i = 0; i < n; ++i) {
    FormCatalog* lib = resources_->LibraryAt(i);
    if (lib && lib->NeedsDocumentFile()) return true;
  }
  return false;
}

namespace {
bool SetLevelCode(uint16_t code) {
  EventClass c = ClassOfEvent(code);
  return c == EventClass::Set || c == EventClass::File || c == EventClass::Return || c == EventClass::Instance;
}
}  // namespace

// Set events are registered with this set as source, the other accepted classes with null.
// RemoveListener and HasListener choose the source the same way, so they address the same
// registration.
StatusCode DocumentSet::AddListener(uint16_t code, ModelListener* listener) {
  if (!SetLevelCode(code)) return kStatusBadListenerCode;
  return dispatcher_.Add(code, ClassOfEvent(code) == EventClass::Set ? this : nullptr, listener);
}

StatusCode DocumentSet::RemoveListener(uint16_t code, ModelListener* listener) {
  if (!SetLevelCode(code)) return kStatusBadListenerCode;
  return dispatcher_.Remove(code, ClassOfEvent(code) == EventClass::Set ? this : nullptr, listener);
}

bool DocumentSet::HasListener(uint16_t code, ModelListener* listener) const {
  if (!SetLevelCode(code)) return false;
  return dispatcher_.Has(code, ClassOfEvent(code) == EventClass::Set ? this : nullptr, listener);
}

// Unlike AddListener, this does not check the code's class, so form events can be registered here
// with an explicit source.
StatusCode DocumentSet::AddListenerFor(uint16_t code, const void* source, ModelListener* listener) {
  return dispatcher_.Add(code, source, listener);
}

StatusCode DocumentSet::RemoveListenerFor(uint16_t code, const void* source, ModelListener* listener) {
  return dispatcher_.Remove(code, source, listener);
}

bool DocumentSet::HasListenerFor(uint16_t code, const void* source, ModelListener* listener) const {
  return dispatcher_.Has(code, source, listener);
}

StatusCode DocumentSet::DropListener(ModelListener* listener) { return dispatcher_.Drop(listener); }

StatusCode DocumentSet::PostEvent(uint16_t code, const EventContext& context) {
  if (code != kEventFileMade) return kStatusBadEventCode;
  EventRecord r;
  r.set = this;
  // The cast is unchecked: context.target must point to a DocumentFile.
  r.file = static_cast<DocumentFile*>(context.target);
  ModelEvent e(code, r);
  return DispatchEvent(e, nullptr, context.value);
}

StatusCode DocumentSet::DispatchEvent(const ModelEvent& event, const void* source, uint32_t value) {
  EventRecord r = event.Record();
  if (!source) {
    switch (ClassOfEvent(event.Code())) {
      case EventClass::Instance: source = r.instance; break;
      case EventClass::Return: source = r.document; break;
      case EventClass::File: source = r.file; break;
      case EventClass::Form:
        // These two form events are dispatched with the return as source, other form events with
        // the instance.
        source = (event.Code() == kEventForm81 || event.Code() == kEventForm83)
                     ? static_cast<const void*>(r.document)
                     : static_cast<const void*>(r.instance);
        break;
      case EventClass::Set: source = r.set; break;
      default: return kStatusBadEventCode;
    }
  }
  return dispatcher_.Dispatch(event, source, value);
}

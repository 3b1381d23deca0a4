/*
 * Keeps one list of open indexed files and decides when a path is shared, refused, opened or
 * closed. Both open calls look the path up first and hand new files to OpenNew, which makes room,
 * opens, loads and registers them. Release either leaves a reader registered for reuse or commits
 * and removes a writer. The reference count drives all of this: only files with a count of 0 are
 * closed to make room or to free a path.
 */
#include "foundation/OpenFileRegistry.h"

#include <cstdlib>
#include <ctime>

namespace {

OpenFileRegistry::Clock gClock = nullptr;
ItemArray* gFiles = nullptr;
bool gCleanedUp = false;

void CleanUp() {
  if (gCleanedUp || !gFiles) return;
  // Set before the files go, so that a Release reached from here on returns without touching them.
  gCleanedUp = true;
  while (gFiles->Count() > 0) {
    IndexedFile* f = static_cast<IndexedFile*>(gFiles->RemoveLast());
    if (f->ReferenceCount() == 0 && f->IsOpen()) f->Close();
    delete f;
  }
  delete gFiles;
  gFiles = nullptr;
}

// Built on first use, before any file is registered, and registered for
// clean-up at exit at the same time.
ItemArray& Files() {
  if (!gFiles) {
    // Object mode without a callback: lookups use StdioFile::Compare.
    gFiles = new ItemArray(true, OpenFileRegistry::kKeepOpen, 1);
    std::atexit(CleanUp);
  }
  return *gFiles;
}

// Makes the registry during static initialisation.
const bool gFilesBuilt = (Files(), true);

}  // namespace

void OpenFileRegistry::SetClock(Clock clock) { gClock = clock; }

uint32_t OpenFileRegistry::Now() {
  return gClock ? gClock() : static_cast<uint32_t>(std::time(nullptr));
}

uint16_t OpenFileRegistry::Count() { return Files().Count(); }

IndexedFile* OpenFileRegistry::Find(const StdioFile& names) {
  return static_cast<IndexedFile*>(Files().Find(&names));
}

StatusCode OpenFileRegistry::OpenReadOnly(const StdioFile& names, IndexedFile** out) {
  *out = nullptr;
  if (IndexedFile* found = Find(names)) {
    if (!found->IsReader()) return kStatusResourceFileBusy;
    // No new stamp is needed: eviction skips a file in use, and Release stamps it when the count
    // returns to 0.
    ++found->referenceCount_;
    *out = found;
    return kStatusOk;
  }
  return OpenNew(new IndexedFileReader, names, StdioFile::kOpenRead, out);
}

StatusCode OpenFileRegistry::OpenReadWrite(const StdioFile& names, IndexedFile** out) {
  *out = nullptr;
  if (IndexedFile* found = Find(names)) {
    // This covers both cases, since a held writer is registered with a count of 1 just like a
    // reader in use.
    if (found->ReferenceCount() != 0) return kStatusResourceFileBusy;
    StatusCode s = CloseFile(found);
    if (s != kStatusOk) return s;
  }
  // Registered too (though never shared) so that readers and other writers
  // of the path are refused while it is held.
  return OpenNew(new IndexedFileWriter, names, StdioFile::kOpenUpdate, out);
}

StatusCode OpenFileRegistry::OpenNew(IndexedFile* file, const StdioFile& names, int32_t type,
                                     IndexedFile** out) {
  if (!file) return kStatusNoMemory;
  StatusCode s = file->CopyNames(names);
  if (s == kStatusOk) {
    EvictOldest();
    s = file->Open(type, true);
  }
  if (s != kStatusOk) {
    // The file did not open, so it is only deleted; a failure after this point has to close it
    // first.
    delete file;
    return s;
  }
  s = file->Load();
  if (s == kStatusOk) {
    // Stamp and count are set before Add, so the registry does not hold the new file as an unused
    // one.
    file->lastUse_ = Now();
    file->referenceCount_ = 1;
    s = Files().Add(file);
  }
  if (s != kStatusOk) {
    file->Close();
    delete file;
    return s;
  }
  *out = file;
  return kStatusOk;
}

StatusCode OpenFileRegistry::Release(IndexedFile* file) {
  // A handle of static storage may outlive the clean-up at exit, which has
  // deleted its file already.
  if (gCleanedUp) return kStatusOk;
  if (file->IsReader()) {
    if (file->referenceCount_ > 0) --file->referenceCount_;
    if (file->referenceCount_ == 0) {
      file->lastUse_ = Now();
      // The file just released is itself a candidate and may be deleted here, so it must not be
      // used after this call.
      EvictOldest();
    }
    return kStatusOk;
  }
  StatusCode s = file->Commit();
  // The writer stays registered with its count, so the path remains refused to others and the
  // caller can release it again.
  if (s != kStatusOk) return s;
  s = file->Close();
  Files().RemovePointer(file);
  delete file;
  return s;
}

void OpenFileRegistry::EvictOldest() {
  ItemArray& files = Files();
  if (files.Count() < kKeepOpen) return;
  IndexedFile* oldest = nullptr;
  for (uint16_t i = 0; i < files.Count(); ++i) {
    IndexedFile* f = static_cast<IndexedFile*>(files.At(i));
    if (f->ReferenceCount() != 0) continue;
    // The strict comparison keeps the first of equal stamps: unused files stamped 300, 100, 100
    // give the second one.
    if (!oldest || f->LastUseTime() < oldest->LastUseTime()) oldest = f;
  }
  if (oldest) CloseFile(oldest);
}

StatusCode OpenFileRegistry::CloseFile(IndexedFile* file) {
  StatusCode s = file->Close();
  if (s != kStatusOk) return s;
  Files().RemovePointer(file);
  delete file;
  return kStatusOk;
}

StatusCode OpenFileRegistry::CloseIfUnused(const StdioFile& names) {
  IndexedFile* found = Find(names);
  if (!found || found->ReferenceCount() != 0) return kStatusOk;
  return CloseFile(found);
}

StatusCode OpenFileRegistry::CloseAllUnused() {
  ItemArray& files = Files();
  // Walks down because CloseFile takes the entry out of the list being walked; i stays one above
  // the index so that the unsigned counter ends at 0 without wrapping.
  for (uint16_t i = files.Count(); i > 0; --i) {
    IndexedFile* f = static_cast<IndexedFile*>(files.At(static_cast<uint16_t>(i - 1)));
    if (f->ReferenceCount() != 0) continue;
    StatusCode s = CloseFile(f);
    if (s != kStatusOk) return s;
  }
  return kStatusOk;
}

/*
 * Gives one user access to an indexed resource file: opening asks OpenFileRegistry for an
 * IndexedFile, item calls pass through to it, and Close hands it back. The state it adds is file_,
 * where null means not open. The base class supplies the path the registry works with; only
 * CreateIndexedFile opens the base stream, to write a new file's header.
 */
#include "foundation/IndexedFileHandle.h"

#include "foundation/FilePath.h"
#include "foundation/OpenFileRegistry.h"

IndexedFileHandle::IndexedFileHandle(StatusCode* status, const FilePath& path) {
  if (*status != kStatusOk) return;
  *status = SetPath(path);
}

// A failure of Close is lost here, since a destructor returns nothing. A caller that must know
// whether a writer's last commit worked has to call Close first.
IndexedFileHandle::~IndexedFileHandle() {
  if (file_) Close();
}

StatusCode IndexedFileHandle::OpenReadOnly() {
  if (file_) return kStatusAlreadyOpen;
  return OpenFileRegistry::OpenReadOnly(*this, &file_);
}

StatusCode IndexedFileHandle::OpenReadWrite() {
  if (file_) return kStatusAlreadyOpen;
  return OpenFileRegistry::OpenReadWrite(*this, &file_);
}

bool IndexedFileHandle::HasItem(uint16_t type, uint16_t subId) const {
  uint32_t offset = 0;
  return file_ && file_->FindOffset(type, subId, &offset) == kStatusOk;
}

StatusCode IndexedFileHandle::ReadItem(MemoryBlock& block, uint16_t type, uint16_t subId) {
  if (!file_) return kStatusHandleNotOpen;
  return file_->ReadItem(block, type, subId);
}

StatusCode IndexedFileHandle::WriteItem(uint16_t type, uint16_t subId, MemoryBlock& block) {
  if (!file_) return kStatusHandleNotOpen;
  return file_->WriteItem(type, subId, block);
}

StatusCode IndexedFileHandle::DeleteItem(uint16_t type, uint16_t subId) {
  if (!file_) return kStatusHandleNotOpen;
  return file_->DeleteItem(type, subId);
}

StatusCode IndexedFileHandle::Commit() {
  if (!file_) return kStatusHandleNotOpen;
  return file_->Commit();
}

StatusCode IndexedFileHandle::ListKeys(ItemArray& out) {
  if (!file_) return kStatusHandleNotOpen;
  return file_->ListKeys(out);
}

StatusCode IndexedFileHandle::Close() {
  if (!file_) return kStatusHandleNotOpen;
  StatusCode s = OpenFileRegistry::Release(file_);
  if (s == kStatusOk) file_ = nullptr;
  return s;
}

StatusCode IndexedFileHandle::CloseIfUnused() {
  if (file_) return kStatusAlreadyOpen;
  return OpenFileRegistry::CloseIfUnused(*this);
}

StatusCode IndexedFileHandle::CloseAllUnused() { return OpenFileRegistry::CloseAllUnused(); }

StatusCode IndexedFileHandle::CloseUnusedFile(const FilePath& path) {
  StatusCode s = kStatusOk;
  // The registry takes the path in the form of a StdioFile, so a temporary one carries it.
  StdioFile names(&s, path);
  if (s != kStatusOk) return s;
  return OpenFileRegistry::CloseIfUnused(names);
}

StatusCode IndexedFileHandle::CreateIndexedFile(uint8_t orderByte) {
  if (file_) return kStatusAlreadyOpen;
  if (Exists()) return kStatusFileExists;
  StatusCode s = Open(StdioFile::kOpenReadWrite, false);
  if (s != kStatusOk) return s;
  s = StdioFile::Close();
  if (s != kStatusOk) return s;
  s = Open(StdioFile::kOpenWrite, true);
  if (s != kStatusOk) return s;
  uint8_t header[resfile::kHeaderSize];
  resfile::EncodeHeader(0, 0, 0, header);
  s = Write(header, sizeof header);
  // EncodeHeader was given zeros, so the caller's order byte is patched in afterwards at offset 4.
  if (s == kStatusOk) s = Seek(4, 0);
  if (s == kStatusOk) s = Write(&orderByte, 1);
  // Closes even after a failed write, so the stream does not stay open; the earlier failure is the
  // one reported.
  StatusCode closed = StdioFile::Close();
  return s != kStatusOk ? s : closed;
}

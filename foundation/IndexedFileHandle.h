#pragma once
// One user's handle on an indexed resource file, named by its folder and
// name (the StdioFile base carries them; its stream is never opened). Opening
// read-only shares the registry's reader; opening read-write takes a writer
// of its own. The item operations, commit, list keys and close return 145
// while the handle is not open.
#include <cstdint>

#include "foundation/IndexedFile.h"

class FilePath;

class IndexedFileHandle : public StdioFile {
public:
  IndexedFileHandle() = default;
  // Status convention: nothing when *status already holds a failure;
  // otherwise *status receives the result of taking the path.
  IndexedFileHandle(StatusCode* status, const FilePath& path);
  // Releases the file when the handle is still open (a writer commits).
  ~IndexedFileHandle() override;
  IndexedFileHandle(const IndexedFileHandle&) = delete;
  IndexedFileHandle& operator=(const IndexedFileHandle&) = delete;

  // 106 when this handle is already open; else the registry's open.
  StatusCode OpenReadOnly();
  StatusCode OpenReadWrite();
  bool IsOpen() const { return file_ != nullptr; }

  // Whether the file's index holds the key (false when not open).
  bool HasItem(uint16_t type, uint16_t subId) const;
  StatusCode ReadItem(MemoryBlock& block, uint16_t type, uint16_t subId);
  StatusCode WriteItem(uint16_t type, uint16_t subId, MemoryBlock& block);
  StatusCode DeleteItem(uint16_t type, uint16_t subId);
  StatusCode Commit();
  StatusCode ListKeys(ItemArray& out);
  // Lets go of the file (a writer commits first); on success the handle is no
  // longer open, on failure it still holds the file.
  StatusCode Close();

  // The shared file, or null when not open.
  IndexedFile* File() const { return file_; }

  // 106 when this handle is open; else closes the registry's unused reader
  // of this handle's path.
  StatusCode CloseIfUnused();
  static StatusCode CloseAllUnused();
  static StatusCode CloseUnusedFile(const FilePath& path);

  // Creates an empty indexed resource file at the handle's path with the
  // given byte-order byte (0 or 1); the handle stays closed. 106 when open,
  // 136 when the file exists.
  StatusCode CreateIndexedFile(uint8_t orderByte);

private:
  IndexedFile* file_ = nullptr;
};

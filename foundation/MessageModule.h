#pragma once
// A source of numbered data behind one path: an indexed resource file (items
// by type and sub-id) or a module of message texts (a string table).
//
// Opening tries the indexed file first; a file that is not a consistent
// indexed resource file (120, 146) is loaded as a text module instead, as a
// data file whose code never runs (DataModule.h). States: closed, indexed
// file open, or text module loaded; at most one at a time.
//
// Texts come only from a text module: without one LoadText gives none. In a
// text, every "%1" is replaced by LoadText's argument.
#include <cstdint>

#include "foundation/DataModule.h"
#include "foundation/FilePath.h"
#include "foundation/IndexedFileHandle.h"

class TextString;

class MessageModule : public IndexedFileHandle {
public:
  // The placeholder that LoadText replaces by its argument.
  static constexpr const char* kPlaceholder = "%1";
  // Characters of a loaded text (without the terminator).
  static constexpr int kMaxText = 254;

  MessageModule() = default;
  // Status convention: nothing when *status already holds a failure; else the
  // path is taken and *status receives the result of opening it.
  MessageModule(StatusCode* status, const FilePath& path);
  ~MessageModule() override;

  // Re-points the module. The same path (FilePath::Equals) while something is
  // open changes nothing; else the module is closed, takes the path and opens
  // it. 0 when either form opened; else the indexed file's status (117 for a
  // missing file, 120 or 146 for a file that is neither form, 124 ...).
  StatusCode Open(const FilePath& path);
  // Releases the indexed file, frees the text module.
  void Close();

  // 145 when no indexed file is open (also for a text module), 149 missing.
  StatusCode ReadItem(MemoryBlock& block, uint16_t type, uint16_t subId) {
    return IndexedFileHandle::ReadItem(block, type, subId);
  }
  bool HasItem(uint16_t type, uint16_t subId) const {
    return IndexedFileHandle::HasItem(type, subId);
  }

  // A new string (the caller deletes it) with the text of id, at most 254
  // characters, every placeholder replaced by argument when one is given; an
  // id without a text gives the empty text. None without a text module or
  // when the string cannot be allocated.
  TextString* LoadText(uint16_t id, const char* argument = nullptr) const;

  static StatusCode CloseUnusedFiles() { return IndexedFileHandle::CloseAllUnused(); }

  DataModuleHandle DllHandle() const { return module_; }
  const FilePath& Path() const { return path_; }

private:
  StatusCode OpenFileOrDll();

  DataModuleHandle module_ = nullptr;
  FilePath path_;
};

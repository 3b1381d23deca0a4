#pragma once
// A file-system path in the Windows form, held as four parts:
//
//   drive      empty, or a letter and its colon            C:
//   folder     empty (relative to the current folder), the root (one
//              backslash), or backslash-separated levels without a trailing
//              backslash; a relative folder has no leading backslash
//                                                          \TAX\FORMS
//   name       file or last folder name without extension  F1120
//   extension  empty, or from the last dot, dot included   .DAT
//
// Parts are compared case-sensitively for equality and without regard to case
// for ordering. Whole path texts are built in 512-character working buffers.
//
// Parse, GoUp, MakeAbsolute and SetParts are guarded operations (TryStack.h):
// they return the status of their first failing step and leave the parts that
// earlier steps changed as they are. Status codes: 101 going up from the root,
// 102 a path that cannot be made absolute, 141 testing an empty path; string
// failures (3 out of memory, 10 text cut) pass through.
#include <cstddef>
#include <cstdint>

#include "foundation/RootObject.h"
#include "foundation/TextString.h"

class FilePath : public RootObject {
public:
  // Characters of a whole path text (a buffer holds one more).
  static constexpr size_t kTextRoom = 512;

  FilePath() = default;
  // Status convention: nothing but four empty parts when *status already
  // holds a failure; otherwise *status receives SetText's result.
  FilePath(StatusCode* status, const char* text);
  FilePath(StatusCode* status, const char* drive, const char* folder, const char* name,
           const char* extension);
  FilePath(const FilePath& other) = default;
  FilePath& operator=(const FilePath& other) = default;
  ~FilePath() override = default;

  void Assign(const FilePath& other) { *this = other; }

  // Empties all four parts, then Parse.
  StatusCode SetText(const char* text);
  // Each given part is copied; a part given as null is emptied.
  StatusCode SetParts(const char* drive, const char* folder, const char* name,
                      const char* extension);
  // Parses text on top of this path: a drive in the text replaces drive and
  // folder, a leading backslash makes the folder the root, and each further
  // component descends (.. goes up, . is skipped); the last component becomes
  // name and extension. Text past 512 characters is cut.
  StatusCode Parse(const char* text);

  const TextString& Drive() const { return drive_; }
  const TextString& Folder() const { return folder_; }
  const TextString& Name() const { return name_; }
  const TextString& Extension() const { return extension_; }

  // The full text: drive, folder, a backslash between a non-root folder and a
  // name, name, extension.
  StatusCode ToString(TextString& out) const;
  // The same text into buffer (size characters with the terminator), each
  // piece cut to the room left; always terminated when size > 0.
  char* ToBuffer(char* buffer, size_t size) const;

  // Drops the name, else the last folder level; at the current folder (no
  // folder) the path is made absolute first. 101 at the root.
  StatusCode GoUp();
  // Expands a path without an absolute folder against the current folder
  // (drive and root-led folder afterwards). 102 when that fails.
  StatusCode MakeAbsolute();
  // Drive and root-led folder are set (and the name too when nameToo).
  bool IsAbsolute(bool nameToo = false) const;

  // Moves name and extension into the folder as a new level (nothing when
  // the name is empty); with emptyName set they are emptied afterwards.
  StatusCode AppendNameToFolder(bool emptyName);
  StatusCode DescendIntoName() { return AppendNameToFolder(true); }
  // Splits text at its last dot into name and extension.
  StatusCode SetNameAndExtension(const char* text);

  // Whether the path names something, and whether that is a folder. A path
  // that names nothing is no error; an empty path gives 141.
  StatusCode Exists(bool* exists, bool* isFolder) const;

  // All four parts equal, case-sensitively.
  bool Equals(const FilePath& other) const;
  // Drive, folder, name, extension without regard to case; 1 against null.
  int16_t Compare(const RootObject* other) const override;
  // Sort callback over two FilePath pointers, either possibly null.
  static int16_t ComparePaths(const void* a, const void* b, uint32_t userData);

private:
  void ParseSteps(const char* text);

  TextString drive_;
  TextString folder_;
  TextString name_;
  TextString extension_;
};

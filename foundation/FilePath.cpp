/*
 * Keeps a path as drive, folder, name and extension, and converts between these parts and text.
 * Parsing works on top of the path already held, so a relative text extends or climbs from the
 * current folder, while SetText empties the parts first. Components pass through the name part:
 * each new one pushes the previous into the folder, and the last stays as the name. Name and
 * extension together count as one level.
 */
#include "foundation/FilePath.h"

#include <cstring>

#include "foundation/FileSystem.h"
#include "foundation/SystemError.h"
#include "foundation/TryStack.h"

namespace {
// The name part counts as set when either name or extension is: a component
// such as .cfg has an empty name and must not be lost.
bool HasName(const TextString& name, const TextString& extension) {
  return name.Length() != 0 || extension.Length() != 0;
}

bool IsRoot(const TextString& folder) { return folder.Length() == 1 && folder.CharAt(0) == '\\'; }

// Copies piece into the room left at *at, cutting it; keeps the terminator.
void PutPiece(char* buffer, size_t size, size_t* at, const char* piece) {
  size_t n = std::strlen(piece);
  // The offset never exceeds size - 1, so room cannot go below zero. With size 8 and offset 5, two
  // characters fit and the terminator lands at 7.
  size_t room = size - 1 - *at;
  if (n > room) n = room;
  std::memcpy(buffer + *at, piece, n);
  *at += n;
  buffer[*at] = 0;
}
}  // namespace

FilePath::FilePath(StatusCode* status, const char* text) {
  if (*status == kStatusOk) *status = SetText(text);
}

FilePath::FilePath(StatusCode* status, const char* drive, const char* folder, const char* name,
                   const char* extension) {
  if (*status == kStatusOk) *status = SetParts(drive, folder, name, extension);
}

StatusCode FilePath::SetText(const char* text) {
  StatusCode status = SetParts(nullptr, nullptr, nullptr, nullptr);
  if (status != kStatusOk) return status;
  return Parse(text);
}

StatusCode FilePath::SetParts(const char* drive, const char* folder, const char* name,
                              const char* extension) {
  return TryStack::Guard([&] {
    TextString* parts[] = {&drive_, &folder_, &name_, &extension_};
    const char* texts[] = {drive, folder, name, extension};
    for (int i = 0; i < 4; ++i) {
      if (texts[i]) {
        TryStack::Raise(parts[i]->AssignText(texts[i]));
      } else {
        parts[i]->Clear();
      }
    }
  });
}

StatusCode FilePath::Parse(const char* text) {
  return TryStack::Guard([&] { ParseSteps(text ? text : ""); });
}

void FilePath::ParseSteps(const char* text) {
  // A private copy: the text may be one of this path's own parts.
  char copy[kTextRoom + 4];
  size_t length = std::strlen(text);
  // A longer text is cut, not refused. The room allows for a two-character drive and a backslash
  // in front of the kTextRoom characters that rest can take.
  if (length > sizeof copy - 1) length = sizeof copy - 1;
  std::memcpy(copy, text, length);
  copy[length] = 0;
  name_.Clear();
  extension_.Clear();
  const char* p = copy;
  if (p[0] != 0 && p[1] == ':') {
    TryStack::Raise(drive_.AssignBytes(p, 2));
    // The old folder belonged to the old drive, so D:x drops it even without a leading backslash.
    folder_.Clear();
    p += 2;
  }
  if (*p == '\\') {
    TryStack::Raise(folder_.AssignText("\\"));
    ++p;
  }
  char rest[kTextRoom + 1];
  size_t n = std::strlen(p);
  if (n > kTextRoom) n = kTextRoom;
  std::memcpy(rest, p, n);
  rest[n] = 0;

  char* cursor = rest;
  while (*cursor) {
    while (*cursor == '\\') ++cursor;
    if (!*cursor) break;
    char* component = cursor;
    while (*cursor && *cursor != '\\') ++cursor;
    if (*cursor) *cursor++ = 0;
    if (std::strcmp(component, "..") == 0) {
      // GoUp first drops a pending name: parsing a\b\..\c into an empty path reaches folder a with
      // name b, then .. clears b and c takes its place, giving a\c.
      TryStack::Raise(GoUp());
    } else if (std::strcmp(component, ".") != 0) {
      TryStack::Raise(AppendNameToFolder(false));
      TryStack::Raise(SetNameAndExtension(component));
    }
  }
}

StatusCode FilePath::ToString(TextString& out) const {
  StatusCode status = out.AssignObject(drive_);
  if (status == kStatusOk) status = out.AppendString(folder_);
  if (status == kStatusOk && folder_.Length() != 0 && HasName(name_, extension_) && !IsRoot(folder_)) {
    status = out.AppendChar('\\');
  }
  if (status == kStatusOk) status = out.AppendString(name_);
  if (status == kStatusOk) status = out.AppendString(extension_);
  return status;
}

char* FilePath::ToBuffer(char* buffer, size_t size) const {
  if (!buffer || size == 0) return buffer;
  size_t at = 0;
  buffer[0] = 0;
  PutPiece(buffer, size, &at, drive_.Text());
  PutPiece(buffer, size, &at, folder_.Text());
  if (folder_.Length() != 0 && HasName(name_, extension_) && !IsRoot(folder_)) {
    PutPiece(buffer, size, &at, "\\");
  }
  PutPiece(buffer, size, &at, name_.Text());
  PutPiece(buffer, size, &at, extension_.Text());
  return buffer;
}

StatusCode FilePath::GoUp() {
  return TryStack::Guard([&] {
    if (HasName(name_, extension_)) {
      name_.Clear();
      extension_.Clear();
      return;
    }
    // With no level left to remove, the path is expanded first. If that gives C:\work\sub, sub
    // lands in the name part and the repeated call clears it, leaving C:\work; the check in
    // between prevents endless recursion.
    if (folder_.Length() == 0) {
      TryStack::Raise(MakeAbsolute());
      if (folder_.Length() == 0) TryStack::Raise(kStatusFullPathFailed);
      TryStack::Raise(GoUp());
      return;
    }
    if (IsRoot(folder_)) TryStack::Raise(kStatusPathAtRoot);
    char levels[kTextRoom + 1];
    size_t n = folder_.Length();
    if (n > kTextRoom) n = kTextRoom;
    std::memcpy(levels, folder_.Text(), n);
    levels[n] = 0;
    char* last = std::strrchr(levels, '\\');
    // One level is cut at the last backslash: data becomes empty, \data becomes the root, and
    // \data\x becomes \data.
    if (!last) {
      folder_.Clear();
    } else if (last == levels) {
      TryStack::Raise(folder_.AssignText("\\"));
    } else {
      TryStack::Raise(folder_.AssignBytes(levels, static_cast<size_t>(last - levels)));
    }
  });
}

StatusCode FilePath::MakeAbsolute() {
  if (IsAbsolute(false)) return kStatusOk;
  return TryStack::Guard([&] {
    char full[kTextRoom + 1];
    ToBuffer(full, sizeof full);
    char expanded[kTextRoom];
    if (!FsFullPath(full, expanded, sizeof expanded)) TryStack::Raise(kStatusFullPathFailed);
    // Parsing leaves the last component in the name part even when it was a folder level before,
    // so callers wanting a folder descend into it afterwards.
    TryStack::Raise(Parse(expanded));
  });
}

bool FilePath::IsAbsolute(bool nameToo) const {
  if (drive_.Length() == 0 || folder_.Length() == 0 || folder_.CharAt(0) != '\\') return false;
  return !nameToo || HasName(name_, extension_);
}

StatusCode FilePath::AppendNameToFolder(bool emptyName) {
  if (!HasName(name_, extension_)) return kStatusOk;
  StatusCode status = kStatusOk;
  if (folder_.Length() != 0 && !IsRoot(folder_)) status = folder_.AppendChar('\\');
  if (status == kStatusOk) status = folder_.AppendString(name_);
  // Name and extension join as one level: v1 and .2 append v1.2. They are cleared only after both
  // appends succeed.
  if (status == kStatusOk) status = folder_.AppendString(extension_);
  if (status == kStatusOk && emptyName) {
    name_.Clear();
    extension_.Clear();
  }
  return status;
}

StatusCode FilePath::SetNameAndExtension(const char* text) {
  if (!text) text = "";
  const char* dot = std::strrchr(text, '.');
  if (!dot) {
    extension_.Clear();
    return name_.AssignText(text);
  }
  StatusCode status = extension_.AssignText(dot);
  if (status == kStatusOk) status = name_.AssignBytes(text, static_cast<size_t>(dot - text));
  return status;
}

StatusCode FilePath::Exists(bool* exists, bool* isFolder) const {
  *exists = false;
  *isFolder = false;
  TextString text;
  StatusCode status = ToString(text);
  if (status != kStatusOk) return status;
  // A path that stat cannot find is a normal answer, kStatusOk with exists false; an empty path is
  // an error.
  if (text.Length() == 0) return kStatusEmptyPath;
  FsStat stat;
  if (FsStatPath(text.Text(), &stat)) {
    *exists = true;
    *isFolder = stat.isFolder;
  }
  return kStatusOk;
}

// Compares part by part, so folder a with name b differs from folder a\b without a name, though
// both read a\b.
bool FilePath::Equals(const FilePath& other) const {
  return drive_.EqualsObject(other.drive_) && folder_.EqualsObject(other.folder_) &&
         name_.EqualsObject(other.name_) && extension_.EqualsObject(other.extension_);
}

int16_t FilePath::Compare(const RootObject* other) const {
  if (!other) return 1;
  // The cast is unchecked, so other must be a FilePath.
  const FilePath& path = *static_cast<const FilePath*>(other);
  int16_t order = drive_.CompareNoCase(path.drive_.Text());
  if (order == 0) order = folder_.CompareNoCase(path.folder_.Text());
  if (order == 0) order = name_.CompareNoCase(path.name_.Text());
  if (order == 0) order = extension_.CompareNoCase(path.extension_.Text());
  return order;
}

int16_t FilePath::ComparePaths(const void* a, const void* b, uint32_t) {
  // Nulls sort first and two nulls are equal; a null b is left to Compare, which returns 1.
  if (!a) return b ? -1 : 0;
  return static_cast<const FilePath*>(a)->Compare(static_cast<const FilePath*>(b));
}

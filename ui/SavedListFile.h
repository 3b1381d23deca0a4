#pragma once
// The saved library links: a private INI file in the session's data folder
// (name: string 23681) that caches which form libraries link to which, so
// that the library-switch commands need not open every library. The first
// SavedListFile of a process checks the header (section 23682: the resource
// stamp under key 23684, the format under 23683) and rebuilds the file when
// it is stale; later ones only read. Each library's section holds its link
// count (23686) and the linked libraries' names (23687 + index); a linked
// library's section holds the text of the link to it (23688).
//
// A rebuild whose INI write fails answers 107 and leaves the file marked
// stale, so the next process rebuilds it; GetLinkCount then answers 0 for
// the rest of the process. Collecting links with recursion visits every
// library once, however the links loop.
//
// Win32 only.
#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

#include "foundation/ItemArray.h"
#include "foundation/Status.h"
#include "foundation/TextString.h"

class FilePath;
class ResourceRoot;
class ResourceSet;

enum : StatusCode { kStatusLinkFileWrite = 107 };  // the links file could not be written

enum : UINT {
  kStringLinksFile = 23681,     // the file's name, with its leading separator
  kStringLinksHeader = 23682,   // the header section
  kStringLinksFormat = 23683,   // the format key
  kStringLinksStamp = 23684,    // the stamp key
  kStringLinksCount = 23686,    // a library's link count
  kStringLinksIndex = 23687,    // followed by the index: a linked library
  kStringLinksText = 23688,     // the text of the link to a library
};

// One link of a library: the library it points to and its text.
struct LibraryLink {
  std::string target;
  std::string text;
};

// A library's links, from its type-1410 string table (rows in pairs: the
// linked library's name, the link's text). A pair whose library the root
// lacks is left out; a library without the table has no links.
class LibraryLinkTable {
 public:
  LibraryLinkTable(StatusCode* status, ResourceRoot* root, const char* library);
  virtual ~LibraryLinkTable() = default;
  virtual uint16_t GetLinkCount() const { return uint16_t(links_.size()); }
  virtual StatusCode GetLink(uint16_t index, LibraryLink& out) const;

 protected:
  LibraryLinkTable() = default;
  std::vector<LibraryLink> links_;
};

// Where the links come from: the session's libraries, their stamp, the
// data folder and the link tables. The program's is over the session's
// resource root; tests give their own.
class SavedListSource {
 public:
  virtual ~SavedListSource() = default;
  virtual uint32_t GetStamp() = 0;
  virtual std::vector<std::string> GetLibraryNames() = 0;
  // Null (with the status) when the table cannot be made.
  virtual LibraryLinkTable* MakeLinkTable(StatusCode* status, const char* library) = 0;
  // What CollectLinks appends for a name: the library, or null.
  virtual void* FindLibrary(const char* name) = 0;
  // The session's data folder completes the path.
  virtual StatusCode ResolvePath(FilePath& out) = 0;
};

// Over a resource root: its top-level sets, their type-1410 tables, the
// root's stamp; the folder from the resolver given.
class RootSavedListSource : public SavedListSource {
 public:
  using Resolver = StatusCode (*)(void* context, FilePath& out);
  RootSavedListSource(ResourceRoot* root, Resolver resolver, void* context)
      : root_(root), resolver_(resolver), context_(context) {}
  uint32_t GetStamp() override;
  std::vector<std::string> GetLibraryNames() override;
  LibraryLinkTable* MakeLinkTable(StatusCode* status, const char* library) override;
  void* FindLibrary(const char* name) override;
  StatusCode ResolvePath(FilePath& out) override;

 private:
  ResourceRoot* root_;
  Resolver resolver_;
  void* context_;
};

class SavedListFile {
 public:
  // The source every SavedListFile reads (not owned; null: none, and every
  // operation answers 10250).
  static void SetSource(SavedListSource* source);
  // Forgets the process-wide path and validity (tests).
  static void Reset();
  static const TextString& GetPath();
  static uint16_t IsValid();

  // Locates the file and validates it, rebuilding it when stale.
  explicit SavedListFile(StatusCode* status);

  // 0 while the file is not valid in this process.
  uint16_t GetLinkCount(StatusCode* status, const char* library);
  // Appends the linked libraries (null for a name no library has); with
  // recurse, each one's own links right after it, every library once.
  void CollectLinks(StatusCode* status, const char* library, ItemArray& out, uint16_t recurse);
  // The names of the libraries the library links to, in the file's order.
  void CollectLinkNames(StatusCode* status, const char* library, std::vector<std::string>& out);
  void GetLinkText(StatusCode* status, const char* library, TextString& out);
  void* FindLibrary(const char* name);

 private:
  void LocateFile(StatusCode* status);
  void Validate(StatusCode* status);
  static void ReadLinkNames(const std::string& library, std::vector<std::string>& out);
  void Collect(StatusCode* status, const std::string& library, ItemArray& out, uint16_t recurse,
               std::vector<std::string>& visited);
};

#include "ui/SavedListFile.h"

#include <cstdio>
#include <cstdlib>

#include "foundation/FilePath.h"
#include "foundation/ResourceScope.h"
#include "framework/Afx.h"
#include "render/ResourceString.h"
#include "resources/ResourceRoot.h"
#include "resources/ResourceSet.h"
#include "resources/TypedResource.h"

namespace {

const uint16_t kTypeLinkTable = 1410;
// Written to the header while a rebuild runs: neither reads as current.
const char kInterimStamp[] = "-";
const char kInterimFormat[] = "0";

SavedListSource* g_source = nullptr;
TextString g_path;
uint16_t g_valid = 0;

std::string Text(UINT id) {
  char text[256] = "";
  ::LoadStringA(AfxGetResourceHandle(), id, text, sizeof text);
  return text;
}

std::string Read(const std::string& section, const std::string& key) {
  char value[256] = "";
  ::GetPrivateProfileStringA(section.c_str(), key.c_str(), "", value, sizeof value, g_path.Text());
  return value;
}

bool Write(const std::string& section, const std::string& key, const std::string& value) {
  return ::WritePrivateProfileStringA(section.c_str(), key.c_str(), value.c_str(), g_path.Text()) != FALSE;
}

std::string IndexKey(unsigned index) {
  char number[16];
  std::snprintf(number, sizeof number, "%u", index);
  return Text(kStringLinksIndex) + number;
}

}  // namespace

LibraryLinkTable::LibraryLinkTable(StatusCode* status, ResourceRoot* root, const char* library) {
  if (*status != kStatusOk) return;
  ResourceSet* set = root != nullptr && library != nullptr ? root->FindSet(library) : nullptr;
  if (set == nullptr) return;
  StringTableResource table(set, kTypeLinkTable);
  if (table.Open() != kStatusOk) return;  // no table: no links
  const uint16_t rows = table.GetRowCount();
  for (uint16_t row = 0; row + 1 < rows; row = uint16_t(row + 2)) {
    TextString target, text;
    StatusCode s = table.GetString(row, target);
    if (s == kStatusOk) s = table.GetString(uint16_t(row + 1), text);
    if (s != kStatusOk) {
      *status = s;
      break;
    }
    if (root->FindSet(target) == nullptr) continue;
    links_.push_back({target.Text(), text.Text()});
  }
  table.Close();
}

StatusCode LibraryLinkTable::GetLink(uint16_t index, LibraryLink& out) const {
  if (index >= links_.size()) return 5;
  out = links_[index];
  return kStatusOk;
}

uint32_t RootSavedListSource::GetStamp() { return root_ != nullptr ? root_->GetStamp() : 0; }

std::vector<std::string> RootSavedListSource::GetLibraryNames() {
  std::vector<std::string> names;
  if (root_ == nullptr) return names;
  PtrArray& sets = root_->GetSetList();
  for (uint16_t i = 0; i < sets.Count(); ++i) {
    ResourceSet* set = static_cast<ResourceSet*>(sets.At(i));
    if (set != nullptr && set->NameText()[0] != '\0') names.push_back(set->NameText());
  }
  return names;
}

LibraryLinkTable* RootSavedListSource::MakeLinkTable(StatusCode* status, const char* library) {
  LibraryLinkTable* table = new (std::nothrow) LibraryLinkTable(status, root_, library);
  if (table == nullptr) *status = 3;
  return table;
}

void* RootSavedListSource::FindLibrary(const char* name) {
  return root_ != nullptr ? root_->FindSet(name) : nullptr;
}

StatusCode RootSavedListSource::ResolvePath(FilePath& out) {
  return resolver_ != nullptr ? resolver_(context_, out) : StatusCode{10250};
}

void SavedListFile::SetSource(SavedListSource* source) { g_source = source; }

void SavedListFile::Reset() {
  g_path.Clear();
  g_valid = 0;
}

const TextString& SavedListFile::GetPath() { return g_path; }

uint16_t SavedListFile::IsValid() { return g_valid; }

SavedListFile::SavedListFile(StatusCode* status) {
  if (*status != kStatusOk) return;
  if (g_source == nullptr) {
    *status = 10250;
    return;
  }
  ResourceScope scope(AfxGetInstanceHandle());
  LocateFile(status);
  Validate(status);
}

void SavedListFile::LocateFile(StatusCode* status) {
  if (*status != kStatusOk || g_path.Length() != 0) return;
  const std::string name = Text(kStringLinksFile);
  FilePath folder;
  g_source->ResolvePath(folder);
  StatusCode s = folder.DescendIntoName();
  TextString path;
  if (s == kStatusOk) s = folder.ToString(path);
  if (s == kStatusOk) s = path.AppendText(name.c_str());
  if (s != kStatusOk) {
    *status = s;
    return;
  }
  g_path = path;
}

void SavedListFile::Validate(StatusCode* status) {
  if (*status != kStatusOk || g_valid != 0) return;
  const std::string header = Text(kStringLinksHeader);
  const std::string stampKey = Text(kStringLinksStamp), formatKey = Text(kStringLinksFormat);
  const uint32_t stamp = g_source->GetStamp();
  const std::string storedStamp = Read(header, stampKey);
  if (!storedStamp.empty() && std::strtoul(storedStamp.c_str(), nullptr, 10) == stamp &&
      std::atoi(Read(header, formatKey).c_str()) == 1) {
    g_valid = 1;
    return;
  }
  if (!Write(header, stampKey, kInterimStamp) || !Write(header, formatKey, kInterimFormat)) {
    *status = kStatusLinkFileWrite;
    return;
  }
  const std::string countKey = Text(kStringLinksCount), textKey = Text(kStringLinksText);
  for (const std::string& library : g_source->GetLibraryNames()) {
    StatusCode s = kStatusOk;
    LibraryLinkTable* table = g_source->MakeLinkTable(&s, library.c_str());
    if (table == nullptr || s != kStatusOk) {
      delete table;
      *status = s != kStatusOk ? s : StatusCode{3};
      return;
    }
    const uint16_t n = table->GetLinkCount();
    bool written = Write(library, countKey, std::to_string(n));
    for (uint16_t i = 0; written && i < n; ++i) {
      LibraryLink link;
      s = table->GetLink(i, link);
      if (s != kStatusOk) break;
      written = Write(library, IndexKey(i), link.target) && Write(link.target, textKey, link.text);
    }
    delete table;
    if (s != kStatusOk) {
      *status = s;
      return;
    }
    if (!written) {
      *status = kStatusLinkFileWrite;
      return;
    }
  }
  if (!Write(header, stampKey, std::to_string(stamp)) || !Write(header, formatKey, "1")) {
    *status = kStatusLinkFileWrite;
    return;
  }
  g_valid = 1;
}

uint16_t SavedListFile::GetLinkCount(StatusCode* status, const char* library) {
  (void)status;
  if (g_valid == 0 || library == nullptr) return 0;
  ResourceScope scope(AfxGetInstanceHandle());
  return uint16_t(std::strtoul(Read(library, Text(kStringLinksCount)).c_str(), nullptr, 10));
}

void SavedListFile::CollectLinks(StatusCode* status, const char* library, ItemArray& out, uint16_t recurse) {
  if (*status != kStatusOk || library == nullptr) return;
  ResourceScope scope(AfxGetInstanceHandle());
  std::vector<std::string> visited{library};
  Collect(status, library, out, recurse, visited);
}

void SavedListFile::Collect(StatusCode* status, const std::string& library, ItemArray& out, uint16_t recurse,
                            std::vector<std::string>& visited) {
  std::vector<std::string> names;
  ReadLinkNames(library, names);
  for (const std::string& name : names) {
    bool seen = false;
    for (const std::string& v : visited) seen = seen || _stricmp(v.c_str(), name.c_str()) == 0;
    if (seen) continue;  // a library already collected (or the start): the links loop
    visited.push_back(name);
    void* found = FindLibrary(name.c_str());
    StatusCode s = out.Add(found);
    if (s != kStatusOk) {
      *status = s;
      return;
    }
    if (recurse != 0 && found != nullptr) {
      Collect(status, name, out, recurse, visited);
      if (*status != kStatusOk) return;
    }
  }
}

void SavedListFile::ReadLinkNames(const std::string& library, std::vector<std::string>& out) {
  const unsigned count = std::strtoul(Read(library, Text(kStringLinksCount)).c_str(), nullptr, 10);
  for (unsigned i = 0; i < count; ++i) out.push_back(Read(library, IndexKey(i)));
}

void SavedListFile::CollectLinkNames(StatusCode* status, const char* library, std::vector<std::string>& out) {
  if (*status != kStatusOk || library == nullptr) return;
  ResourceScope scope(AfxGetInstanceHandle());
  ReadLinkNames(library, out);
}

void SavedListFile::GetLinkText(StatusCode* status, const char* library, TextString& out) {
  if (*status != kStatusOk) return;
  ResourceScope scope(AfxGetInstanceHandle());
  out.AssignText(library != nullptr ? Read(library, Text(kStringLinksText)).c_str() : "");
}

void* SavedListFile::FindLibrary(const char* name) { return g_source != nullptr ? g_source->FindLibrary(name) : nullptr; }

#pragma once
// The saved-link tests' fixtures: a link table from a list, and a source
// whose data folder is a test folder (the libraries, stamp and tables are
// each test's own).
#include <string>
#include <utility>
#include <vector>

#include "foundation/FilePath.h"
#include "ui/SavedListFile.h"

class FixtureLinkTable : public LibraryLinkTable {
 public:
  explicit FixtureLinkTable(const std::vector<LibraryLink>& links) { links_ = links; }
};

class FolderSavedListSource : public SavedListSource {
 public:
  explicit FolderSavedListSource(std::string folder) : folder_(std::move(folder)) {}
  StatusCode ResolvePath(FilePath& out) override {
    StatusCode st = 0;
    FilePath folder(&st, (folder_ + "\\").c_str());
    out = folder;
    return st;
  }

 private:
  std::string folder_;
};

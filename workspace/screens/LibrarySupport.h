#pragma once
// What the hand-off screens know of a form library: its library support
// (typed resource 4170, authored in library.lib and compiled by formlib),
// the texts they show of a return and the tests they ask of a document file.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "foundation/Status.h"

class DocumentFile;
class FormCatalog;
class FormDocument;

struct SupportEntry {
  std::string form, field, text;
};

class LibrarySupport {
 public:
  enum : uint16_t {
    kResourceType = 4170,
    kVersion = 1,
    kTestChoosable = 1,  // its returns may be chosen for a hand-off
    kTestModeFirst = 2,  // the choice of how comes first (10518, else 10519)
  };
  // Reads the library's resource: 202 when it has none, 10250 when its
  // bytes are cut short or of another version.
  StatusCode Load(FormCatalog* library);
  StatusCode Parse(const uint8_t* data, size_t size);

  // Test 1 or 2 (0 for a library without support).
  int PassesTest(int n) const;
  const std::string& FormName() const { return form_; }
  const std::string& FieldName() const { return field_; }
  // Text n ("" when not given): 0-2 the summary's headings, 3 the review's, 5
  // the hand-off note.
  const std::string& GetText(int n) const;
  // The first (1) or second (2) field list.
  const std::vector<SupportEntry>& GetList(int n) const;

 private:
  uint16_t tests_ = 0;
  std::string form_, field_;
  std::vector<std::string> texts_;
  std::vector<SupportEntry> lists_[2];
};

// The return's texts for the hand-off: 0 the errors its review lists (one a
// line, "" when none or without the form-work engine), 1 its name.
std::string ReturnHandOffText(FormDocument* form, int n);

// Whether the document file holds a transfer state for the library name.
int FileHoldsLibraryState(DocumentFile* file, const char* library);

#pragma once
// Sample returns (FORMAT.md beside this file): a readable text source of a
// return's entered values, built into a return of the document model and
// written as a document file of its own.
#include <cstdint>
#include <string>
#include <vector>

class DocumentFile;
class FormCatalog;
class FormDocument;
class FormInstance;

// One value line: [imported] FORM[#COPY].FIELD[[ROW]] = VALUE.
struct SampleValue {
  std::string form, field, text;
  uint16_t copy = 1;  // counted from 1
  uint16_t row = 0;   // a table line's row counted from 1; 0 a field of one row
  uint32_t line = 0;
  bool imported = false;  // `imported FORM.FIELD = VALUE`: stored as a bookkeeping import
};

// An instance declared before its values: FORM[#COPY] under PARENT[#COPY]
// (a child of another instance than the main form), or FORM[#COPY] on
// FORM[#COPY].FIELD[[ROW]] (a statement attached to a line).
struct SampleInstance {
  std::string form;
  uint16_t copy = 1;
  std::string parentForm;
  uint16_t parentCopy = 1;
  std::string parentField;  // empty: a child, not a statement
  uint16_t parentRow = 0;
  uint32_t line = 0;
};

struct SampleSource {
  std::string file;
  std::string library;
  std::vector<SampleInstance> instances;
  std::vector<SampleValue> values;
  // The workspace screen the return was left on (0: none recorded).
  uint16_t workspaceScreen = 0;
};

// Parses a sample's text. False with "FILE:LINE: message" on the first fault.
bool ParseSample(const std::string& file, const std::string& text, SampleSource* out, std::string* error);

// Fills `document` (a new return of the sample's library) with the sample:
// the main form, every declared instance and every copy its values name
// (copies made in order, a form's missing lower copies first), then each
// value through the value store as the user's entry (an imported one as a
// bookkeeping import). False with
// "FILE:LINE: message" on the first value or instance that is refused.
bool FillSampleReturn(const SampleSource& sample, FormDocument* document, std::string* error);

// The instances of a form in a return, in the order they were made (copy 1
// first): how a sample's FORM#COPY is found again in a reloaded return.
std::vector<FormInstance*> SampleInstancesOf(FormDocument* document, const std::string& form);

// Compares the return with the sample: every value line holds its value,
// an imported one with the import's mark.
// False with "FILE:LINE: message" for each that differs, one a line.
bool CheckSampleReturn(const SampleSource& sample, FormDocument* document, std::string* error);

class ResourceRoot;
class RootForms;

// One form library loaded as the document model sees it: the library's
// compiled file copied from `formsFolder` into `scratchFolder` (so no index
// cache is written beside the build's files) and loaded there. Folders
// are the host's paths.
class SampleLibrary {
public:
  SampleLibrary() = default;
  ~SampleLibrary();
  SampleLibrary(const SampleLibrary&) = delete;
  SampleLibrary& operator=(const SampleLibrary&) = delete;

  // False with a message when the file cannot be copied or loaded.
  bool Load(const std::string& formsFolder, const std::string& scratchFolder, const std::string& library,
            std::string* error);
  // Several libraries in one root, for a file of returns of each.
  bool Load(const std::string& formsFolder, const std::string& scratchFolder,
            const std::vector<std::string>& libraries, std::string* error);
  RootForms* Forms() const { return forms_; }

private:
  ResourceRoot* root_ = nullptr;
  RootForms* forms_ = nullptr;
  void* names_ = nullptr;  // the root's source list and its texts
};

// Builds a sample into the return file `output` (a host path): the return
// made in a scratch document file `work`, then written whole (every
// instance) by the document file's WriteFileImage. False with a
// message; no output is left behind on failure.
bool WriteSampleFile(const SampleSource& sample, RootForms* forms, const std::string& work,
                     const std::string& output, std::string* error);
// As above, one file holding a return of each sample, in their order (each
// of another library); a sample's workspace line is kept for its return.
bool WriteSampleFile(const std::vector<SampleSource>& samples, RootForms* forms, const std::string& work,
                     const std::string& output, std::string* error);

// A host path in the form the foundation opens (on Linux under the host root Z:).
std::string SampleProgramPath(const std::string& host);

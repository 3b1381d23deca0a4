/*
 * Decodes a form library's support resource into test bits, texts and two field lists, and builds
 * the texts a hand-off shows for a return. Load fetches the raw bytes from the catalog and passes
 * them to Parse, which reads them in their stored order through a bounds-checked cursor. A parse
 * fills the object only when every part could be read, so the accessors see complete support or
 * empty defaults. ReturnHandOffText and FileHoldsLibraryState work on live documents and use none
 * of the parsed state.
 */
#include "workspace/screens/LibrarySupport.h"

#include "service/TransferLibraryStates.h"

#include "app/MainApp.h"
#include "document/FormDocument.h"
#include "document/FormInstance.h"
#include "document/FormShape.h"
#include "engine/FormEngine.h"
#include "engine/document/DocumentEngineHost.h"
#include "engine/document/ReturnEngine.h"

namespace {

// Forward cursor over borrowed bytes, which must outlive it. Every read checks what is left before
// moving, so at_ never passes size_ and the unsigned size_ - at_ cannot wrap.
class Bytes {
 public:
  Bytes(const uint8_t* data, size_t size) : data_(data), size_(size) {}
  bool Word(uint16_t* v) {
    if (size_ - at_ < 2) return false;
    *v = uint16_t(data_[at_] | data_[at_ + 1] << 8);
    at_ += 2;
    return true;
  }
  // An 8-byte name, its padding dropped.
  bool Name(std::string* out) {
    if (size_ - at_ < 8) return false;
    out->assign(reinterpret_cast<const char*>(data_ + at_), 8);
    at_ += 8;
    size_t end = out->find_last_not_of(' ');
    out->resize(end == std::string::npos ? 0 : end + 1);
    return true;
  }
  // The length is one byte, with 255 as the escape to a 16-bit length, low byte first: FF 2C 01
  // announces 300 characters.
  bool Counted(std::string* out) {
    if (size_ - at_ < 1) return false;
    size_t len = data_[at_++];
    if (len == 255) {
      uint16_t wide = 0;
      if (!Word(&wide)) return false;
      len = wide;
    }
    if (size_ - at_ < len) return false;
    out->assign(reinterpret_cast<const char*>(data_ + at_), len);
    at_ += len;
    return true;
  }

 private:
  const uint8_t* data_;
  size_t size_;
  size_t at_ = 0;
};

const std::string kNoText;

}  // namespace

StatusCode LibrarySupport::Load(FormCatalog* library) {
  std::vector<uint8_t> bytes;
  if (library == nullptr || library->ReadTypedResource(kResourceType, bytes) != kStatusOk) return 202;
  return Parse(bytes.data(), bytes.size());
}

// The object is cleared first and replaced only at the end, so a failed parse leaves it empty, not
// half filled. Bytes after the second list are ignored.
StatusCode LibrarySupport::Parse(const uint8_t* data, size_t size) {
  *this = LibrarySupport();
  if (data == nullptr || size == 0) return 202;
  LibrarySupport read;
  Bytes in(data, size);
  uint16_t version = 0, count = 0;
  if (!in.Word(&version) || version != kVersion || !in.Word(&read.tests_) || !in.Name(&read.form_) ||
      !in.Name(&read.field_) || !in.Word(&count))
    return 10250;
  read.texts_.resize(count);
  for (std::string& text : read.texts_)
    if (!in.Counted(&text)) return 10250;
  for (std::vector<SupportEntry>& list : read.lists_) {
    if (!in.Word(&count)) return 10250;
    for (uint16_t i = 0; i < count; ++i) {
      SupportEntry entry;
      if (!in.Name(&entry.form) || !in.Name(&entry.field) || !in.Counted(&entry.text)) return 10250;
      list.push_back(std::move(entry));
    }
  }
  *this = std::move(read);
  return 0;
}

// Test n is bit n - 1: with tests_ = 2, test 1 gives 0 and test 2 gives 1.
int LibrarySupport::PassesTest(int n) const {
  if (n < 1 || n > 2) return 0;
  return (tests_ >> (n - 1) & 1) ? 1 : 0;
}

const std::string& LibrarySupport::GetText(int n) const {
  return n >= 0 && size_t(n) < texts_.size() ? texts_[size_t(n)] : kNoText;
}

// Any n other than 2 gives the first list, so the index stays within the array.
const std::vector<SupportEntry>& LibrarySupport::GetList(int n) const { return lists_[n == 2 ? 1 : 0]; }

std::string ReturnHandOffText(FormDocument* form, int n) {
  if (form == nullptr) return std::string();
  if (n == 1) {
    // The name its main form is listed by (the label field's text).
    FormCatalog* library = form->GetFormLibrary();
    NameKey main;
    FormInstance* instance = nullptr;
    if (library && library->MainFormName(main) == kStatusOk) instance = form->FindFirstOfForm(main);
    TextString name;
    if (instance == nullptr || instance->GetEntryName(name) != kStatusOk) return std::string();
    return name.Text();
  }
  MainApp* app = MainApp::Instance();
  if (app == nullptr) return std::string();
  DocumentEngineHost* host = app->Environment().GetSessionEngine().GetHost();
  FormEngine* engine = app->Environment().GetEngine();
  ReviewList* review = engine ? engine->GetReviewList() : nullptr;
  if (host == nullptr || review == nullptr) return std::string();
  if (review->RunReview(ReturnEngine(host, form).Id()) != 0) return std::string();
  std::string text;
  for (uint32_t i = 0; i < review->Count(); ++i) {
    std::string line;
    // A line whose text cannot be fetched is skipped before the separator is added, so it leaves
    // no blank line.
    if (review->GetText(i, line, 1) != 0) continue;
    if (!text.empty()) text += "\r\n";
    text += line;
  }
  return text;
}

int FileHoldsLibraryState(DocumentFile* file, const char* library) {
  return file && library && library[0] && TransferLibraryStates::Get(file, library) != 0 ? 1 : 0;
}

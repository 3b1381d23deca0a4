/*
 * Opens one path in whichever of two forms fits and builds message texts from the second. The
 * constructor and Open both end in OpenFileOrDll, which tries the indexed file and then the text
 * module; LoadText works only from the module.
 */
#include "foundation/MessageModule.h"

#include "foundation/TextString.h"

MessageModule::MessageModule(StatusCode* status, const FilePath& path)
    : IndexedFileHandle(status, path), path_(path) {
  if (*status == kStatusOk) *status = OpenFileOrDll();
}

MessageModule::~MessageModule() { Close(); }

StatusCode MessageModule::OpenFileOrDll() {
  StatusCode s = OpenReadOnly();
  if (s != kStatusBadResourceFile && s != kStatusEndOfFile) return s;
  char text[FilePath::kTextRoom + 1];
  path_.ToBuffer(text, sizeof text);
  module_ = DataModuleLoad(text);
  // s still holds the indexed file's failure, so a file that fits neither form reports that
  // status.
  if (!module_) return s;
  return kStatusOk;
}

StatusCode MessageModule::Open(const FilePath& path) {
  if (path.Equals(path_) && (IndexedFileHandle::IsOpen() || module_)) return kStatusOk;
  Close();
  // If the new path is refused, path_ keeps the old one with nothing open, so Open with the old
  // path opens it again.
  StatusCode s = SetPath(path);
  if (s != kStatusOk) return s;
  path_ = path;
  return OpenFileOrDll();
}

void MessageModule::Close() {
  if (IndexedFileHandle::IsOpen()) IndexedFileHandle::Close();
  if (module_) DataModuleFree(module_);
  module_ = nullptr;
}

TextString* MessageModule::LoadText(uint16_t id, const char* argument) const {
  if (!module_) return nullptr;
  char buffer[kMaxText + 1];
  DataModuleLoadText(module_, id, buffer, sizeof buffer);
  StatusCode s = kStatusOk;
  TextString* text = new TextString(&s, buffer);
  if (!text) return nullptr;
  if (s != kStatusOk) {
    delete text;
    return nullptr;
  }
  if (!argument) return text;
  TextString* replaced = new TextString;
  if (!replaced) return text;
  // A failed replacement is not fatal: the caller gets the text with its placeholder still in it.
  if (text->Replace(kPlaceholder, argument, *replaced) != kStatusOk) {
    delete replaced;
    return text;
  }
  delete text;
  return replaced;
}

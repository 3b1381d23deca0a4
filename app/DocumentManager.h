#pragma once
// Opens, saves and closes the documents of one kind: the texts and flags of
// its file dialogs, the question whether changes are saved, the safe write
// through a temporary file beside the document, and the messages for file
// errors. The deriving module makes the documents (CreateDocument) and names
// the one that single-document mode replaces (GetCurrentDocument).
//
// Statuses: the status pointer convention (nothing is done when it already
// holds a failure); 25001 is the cancelled save question, which
// SaveIfModified turns into a quiet stop. File errors reach the user only
// through ReportFileError, which the deriving module calls after a command.
//
// Win32 only.
#include <windows.h>

#include <cstdint>

#include "app/DocumentObject.h"
#include "app/NamedCommandTarget.h"
#include "foundation/Status.h"
#include "framework/AfxString.h"
#include "render/ResourceString.h"

class FileInputStream;
class FileNameDialog;
class FilePath;

enum : uint32_t {
  kNoTextId = 0xFFFF,
  kDialogMultiSelect = 0x200,   // OFN_ALLOWMULTISELECT: several files may be chosen
  kDialogKeepFolder = 0x8,      // OFN_NOCHANGEDIR: the current folder is restored
};

enum : uint16_t {
  kIdsConfirmPath = 9017,
  kIdsSaveCaption = 9003,       // after a save
  kIdsOpenCaption = 9004,       // after a new or opened document
  kIdsCloseCaption = 9005,      // after a close
};

class DocumentManager : public NamedCommandTarget {
 public:
  DocumentManager(uint32_t filterId, uint32_t secondId, uint32_t saveTitleId, uint32_t openTitleId,
                  uint32_t dialogFlags, uint32_t untitledNameId, int singleDocument, uint32_t saveQuestionId,
                  uint32_t streamFlags, const char* name);
  DocumentManager(const char* filterText, const char* secondText, uint32_t saveTitleId, uint32_t openTitleId,
                  uint32_t dialogFlags, uint32_t untitledNameId, int singleDocument, uint32_t saveQuestionId,
                  uint32_t streamFlags, const char* name);
  ~DocumentManager() override;
  DocumentManager(const DocumentManager&) = delete;
  DocumentManager& operator=(const DocumentManager&) = delete;

  static void* operator new(size_t size) noexcept { return ::operator new(size, std::nothrow); }
  static void operator delete(void* p) noexcept { ::operator delete(p); }

  // Assigns the texts that are given.
  void SetFileDialogTexts(const char* filterText, const char* secondText);
  // Store a new value; answer the old one.
  uint32_t SetStreamFlags(uint32_t flags);
  int SetSingleDocument(int flag);

  // Overridables.
  // Save As for an untitled document, else WriteFile; 1 when saved.
  virtual int Save(StatusCode* status, DocumentObject* document);
  // Asks a name and writes; the document is untitled again when the write
  // failed. 1 when saved.
  virtual int SaveAs(StatusCode* status, DocumentObject* document);
  // The message for a failure status with the caption; nothing for 0.
  virtual void ReportFileError(StatusCode* status, uint16_t captionId);
  virtual CString& GetDefaultName(CString& out, DocumentObject* document);
  // A new document for the path (empty: untitled) read from the stream (or
  // null), or null with the status set.
  virtual DocumentObject* CreateDocument(StatusCode* status, const char* path, FileInputStream* stream) = 0;
  // The document single-document mode replaces, or null.
  virtual DocumentObject* GetCurrentDocument(StatusCode* status) = 0;
  // After a document was made (opened 1 when read from its own file) or
  // switched its active return; nothing here.
  virtual void OnDocumentReady(DocumentObject* document, int opened);
  // Writes the document to its path through a temporary file beside it,
  // replacing the old file in one step; on failure the old file is left as
  // it was, the temporary file removed and the modified state restored.
  // 1 when written.
  virtual int WriteFile(StatusCode* status, DocumentObject* document);
  // The save question: 1 Yes; 0 No, or Cancel with status 25001. 1 at once
  // when the manager has no question.
  virtual int AskSave(StatusCode* status, const char* fileName);
  // 1 for Yes to text 9017 with the path as caption.
  virtual int ConfirmPath(const FilePath& path);

  // A new untitled document, or with a template path a new untitled one
  // read from the template; 1 on success.
  int Open(StatusCode* status, DocumentObject** out, const char* templatePath);
  // Opens the file at path (asked for when null; with several choosable,
  // OpenSeveral). The outcome is the status and *out; 1 on success.
  int OpenFile(StatusCode* status, DocumentObject** out, const char* path);
  // Asks for files and opens each as its own document; 1 when one opened.
  int OpenSeveral(StatusCode* status, DocumentObject* current);
  int OpenFileAt(StatusCode* status, DocumentObject** out, const char* path) {
    return OpenFile(status, out, path);
  }
  // Files dropped on the main window: with more than one, text 20504 naming
  // the first asks whether to go on (only the first opens); then the first
  // opens, a failure reported with caption 9004. 1 when it opened.
  int OpenDroppedFiles(const char* firstPath, uint32_t count);
  // 1 when the caller may go on (saved, not modified, or No).
  int SaveIfModified(StatusCode* status, DocumentObject* document);
  int SaveAndClose(StatusCode* status, DocumentObject* document, int value);
  // Closes (no question) and deletes the document; 1, or 0 with a status set.
  int CloseDocument(StatusCode* status, DocumentObject* document, DocumentObject* replacement);
  int IsUntitled(DocumentObject* document) const;
  // The file dialog (open or save) with path as the initial name; path
  // becomes the choice. 1 when a name was chosen.
  int AskFileName(StatusCode* status, CString& path, int open);

  uint32_t DialogFlags() const { return dialogFlags_; }
  uint32_t StreamFlags() const { return streamFlags_; }
  int IsTemplateMode() const { return templateMode_; }

 protected:
  // The manager's file dialog for open or save, or null without memory.
  FileNameDialog* MakeFileDialog(int open);

 private:
  int OpenOneOf(StatusCode* status, const char* path, DocumentObject** current, int* opened);

  uint32_t filterId_;
  uint32_t secondId_;
  ResourceString filterText_;
  ResourceString secondText_;
  uint32_t saveTitleId_;
  uint32_t openTitleId_;
  uint32_t dialogFlags_;
  uint32_t streamFlags_;
  uint32_t untitledNameId_;
  CString untitledName_;
  int singleDocument_;
  uint32_t saveQuestionId_;
  int templateMode_ = 0;
};

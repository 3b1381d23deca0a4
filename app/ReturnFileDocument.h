#pragma once
// A document over one client's return file: a DocumentFile handle on the
// application's document set, whose input is the file itself. Opening reads
// every return the file lists; a file not read whole (a damaged section)
// opens read-only with a message naming it, and no save writes it. Writing
// goes through the handle's whole-image writer, so the file holds every
// instance of its returns; the modified state is the handle's change query
// or the document's own word.
//
// Win32 only.
#include <cstdint>
#include <string>
#include <vector>

#include "app/DocumentObject.h"
#include "document/NavigationState.h"

class DocumentFile;
class DocumentSet;
class FileInputStream;
class FormCatalog;
class FormDocument;
class FormInstance;
class InstanceMaker;

enum : StatusCode {
  kStatusNotOwnReturn = 25157,  // the return is not one of the document's
  kStatusNoLinkedForm = 25605,  // the linked return has no form to show
  kStatusTemporaryNotSaved = 25001,  // the temporary copy was not written
};

class ReturnFileDocument : public DocumentObject, public NavigationContext {
 public:
  // The class name every return-file document carries.
  static const char* ClassName();

  // A new, untitled document with no return yet: 10250 without a set.
  ReturnFileDocument(StatusCode* status, DocumentSet* set);
  // The document of the file at path: 10250 without a set, the stream's
  // status when the file cannot be opened, the handle's for a file that is
  // not a return file. A damaged file opens (read-only, status 0) after a
  // message naming it; the message is left out when quiet is set.
  ReturnFileDocument(StatusCode* status, DocumentSet* set, const char* path, bool quiet = false);
  ~ReturnFileDocument() override;

  DocumentFile* GetDocumentFile() const { return file_; }
  FormDocument* GetActiveReturn() const { return activeReturn_; }
  bool IsReadOnly() const;
  // The document file holds (or its input lists) a return of the name.
  int HasReturn(StatusCode* status, const char* name) const;
  int HasReturnOf(StatusCode* status, const FormCatalog* library) const;

  // Makes the return the active one (flag 1) or lets it go (flag 0):
  // 25157 for a return of another document.
  virtual StatusCode SetActiveReturn(FormDocument* document, int flag);
  // Makes the return active in place of the present one and tells the
  // document manager the document is ready.
  void SwitchActiveReturn(FormDocument* document);
  // A new form window for the instance (a FieldEditWindow), or null.
  virtual CWnd* CreateFormWindow(FormInstance* instance);
  // The form window that shows the instance, its frame restored or brought
  // to the front; null when none does.
  CWnd* ActivateFormWindow(FormInstance* instance);
  // The form window that shows the instance, left as it is; null when none.
  CWnd* FindFormWindow(FormInstance* instance);
  // Makes the resolver of linked returns: none at this level. The caller
  // owns what it answers.
  virtual InstanceMaker* CreateLinkResolver();
  // Activates the instance's window, or opens one in a form frame of the
  // main window; 3 when none can be made, 25005 when the frame refuses it.
  // A form shown through its linked return (flag 4 on a form of its own,
  // not a child) shows that return's main form instead (25605 without
  // one); a form of kind 8 runs in the form dialog when one is registered.
  virtual StatusCode ShowFormInstance(FormInstance* instance, uint16_t field, uint16_t sub);
  // The window that shows the instance, activated, or a new one opened in
  // the main window; null when none can be made or opened.
  CWnd* OpenFormWindowFor(FormInstance* instance);
  // The instance to show for a form shown through its linked return: the
  // first instance of the active return's main form, made when there is
  // none; null without an active return, a main form or a resolver.
  FormInstance* OpenLinkedReturn();
  // The position a show goes to: a part-2 field clears it; a field of a
  // repeat group without a row goes to its first; without a field, the
  // instance's own position.
  static void AdjustPosition(FormInstance* instance, uint16_t& field, uint16_t& sub);
  // The sub-position a show of the field starts at: a repeat group's rows
  // count from 1, so row 0 of a group field becomes 1; others unchanged.
  static uint16_t FirstSubPosition(const FormInstance* instance, uint16_t field, uint16_t sub);

  // Runs a form of kind 8 modally for the document (the program's form
  // dialog); the dialog's status. None registered: such forms open in a
  // form window like any other.
  using FormDialogRunner = StatusCode (*)(ReturnFileDocument* document, FormInstance* instance);
  static void SetFormDialogRunner(FormDialogRunner runner);
  static FormDialogRunner GetFormDialogRunner();
  // Moves a form window to a field (the program's form windows); its
  // status. None registered: an open window is only activated.
  using FieldMover = StatusCode (*)(CWnd* window, uint16_t field, uint16_t sub);
  static void SetFieldMover(FieldMover mover);
  // Tells the document's modules of a form window a show opened (the
  // program's zoom module). None registered: nobody is told.
  using FormWindowNotice = void (*)(ReturnFileDocument* document, CWnd* window);
  static void SetFormWindowNotice(FormWindowNotice notice);

  // How a show brings its form window forward: 1 when the main window has
  // no active child, else whether that child is maximized; 0 when the
  // active child is the window shown (null: a new one).
  static int ActivationModeFor(CWnd* shown);

  // Writes the document to a temporary file of its own (the same one each
  // time, deleted when the document is saved to its path or goes); the
  // document keeps its path and, when it had changes, still has them.
  // 25001 when the save did not happen without a status of its own.
  StatusCode SaveToTemporaryFile();
  bool IsSavingTemporary() const { return temporarySaving_; }
  // Lets go of the document's own file (before an installer runs): the
  // handle keeps the bytes it read and the file is closed. 0; 543 when no
  // file is held open.
  StatusCode ReleaseDocumentFile();
  const std::string& GetTemporaryPath() const { return temporaryPath_; }
  // Works off the pending form work, saves through the document manager
  // and closes the main window.
  void SaveAndExit();
  // The active return's main form instance (made when the return has none),
  // or null.
  FormInstance* MainFormInstance(StatusCode* status);
  // The return of the name: the loaded one, else the one the file lists
  // (read now), else a new return of the library of that name. Null with
  // the status set (kStatusUnknownLibrary for a name no library has).
  FormDocument* OpenReturn(StatusCode* status, const char* name);
  // Deletes the loaded return of the name and drops it from the file's
  // index; the document is modified either way. The index removal's status
  // (0 when the file does not list the name).
  StatusCode DeleteReturn(const char* name);
  // Adds to `out`, once each and in file order, the libraries of the
  // file's returns (loaded or listed) chosen by the mask: 1 those with flag
  // 0x10000, 2 with 0x20000, 4 with 0x40000.
  StatusCode CollectLibraries(std::vector<FormCatalog*>& out, uint32_t mask) const;
  // A return read with parts left out is shown to the user (show set) and
  // answered 0: 523 text 10544, 542 and 501 text 10542, 213 text 10543, each
  // naming the return. Any other status is answered unchanged.
  static StatusCode ReportReturnError(StatusCode status, const char* name, int show);

  // Works off the engine's pending work (the calculations an activation
  // queued). A document unchanged before stays unchanged: what the engine
  // works out from the file's own values is worked out again at every open.
  void RunPendingCalculations();
  // A new return of the library made active; null with the status set.
  FormDocument* NewReturnOf(StatusCode* status, FormCatalog* library);

  // DocumentObject.
  CommandBarSet* Activate(int flag) override;
  uint16_t IsModified() const override;
  void SetModified(uint16_t value) override;
  StatusCode Write(StreamBase& stream) override;
  // An opened or saved file becomes the last document, which the next
  // start reopens.
  StatusCode Initialize(int folderFlag, int recentFlag) override;
  // Records the last document and drops the temporary copy; when the saved
  // file cannot be opened again, says so (10509) and closes the program.
  void AfterSave(int value, int recentFlag) override;

  // NavigationContext.
  DocumentFile* GetFile() override { return file_; }
  bool LibraryHasFlag10000() override;
  StatusCode ResolveLibraryName(TextString& out) override;
  StatusCode ActiveLibraryName(TextString& out) override;

 private:
  StatusCode MakeFile(DocumentSet* set);
  void ReportDamaged(const char* path);
  // The file at the document's path opens for reading (no path: true).
  bool SavedFileOpens();
  void RecordLastDocument();
  void DeleteTemporaryFile();

  DocumentSet* set_ = nullptr;
  DocumentFile* file_ = nullptr;
  FileInputStream* stream_ = nullptr;  // the document's file while it is the handle's input
  FormDocument* activeReturn_ = nullptr;
  std::string temporaryPath_;  // the temporary copy's file, once made
  bool temporarySaving_ = false;
};

#pragma once
// The document's first command module: it moves the user between the
// returns of a document file by library name. An attached library (one
// without flag 0x10000) hangs below a return of the file, its parent entry;
// ResolveLibraryName climbs from the active return's library to the main
// library at the top of its chain. SwitchTo walks from a return to the
// return of a library one step at a time: up until the target's chain
// passes through the return reached, then down, opening each return on the
// way and carrying the transfer rows' values into each return it enters.
//
// Commands: switch (to a saved target from a main return, back to the main
// return from an attached one), delete a return (chosen from a main return,
// the active attached one otherwise), and the library dialog (a return of an
// attached library added below the active main return).
#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

#include "app/NamedCommandTarget.h"
#include "framework/Afx.h"
#include "foundation/Status.h"
#include "foundation/TextString.h"
#include "workspace/screens/ScreenPorts.h"

class FormCatalog;
class FormDocument;
class ItemArray;
class NavigationContext;
class NavigationState;
class ReturnFileDocument;

// Command ids: 23600 switches (the one the program asks whether switching is
// on); 23607 is posted to the main window when the cached answers clear.
#define ID_CMD_SWITCH_LIBRARY 23600
#define ID_CMD_RETURN_TO_MAIN 23604
#define ID_CMD_DELETE_RETURN 23602
#define ID_CMD_LIBRARY_DIALOG 23603
#define ID_CMD_SWITCH_CLEARED 23607

enum : uint16_t {
  kIdsLibraryDialogTitle = 23650,
  kIdsDeleteReturnQuestion = 23651,
  kIdsSwitchToSaved = 23652,
  kIdsReturnToMain = 23653,
  kIdsDeleteActiveReturn = 23654,
  kIdsDeleteChosenReturn = 23655,
  kIdsLibraryDialogMenu = 23656,
  kIdsSwitchFailed = 23662,
  kIdsSwitchFailedInUse = 23663,
  kIdsSwitchBusy = 23664,
  kIdsLibraryDialogLabel = 23680,
};

enum : StatusCode { kStatusSwitchInUse = 128 };  // reported with its own text

class LibrarySwitchModule : public NamedCommandTarget, public LibrarySwitchPort, public SavedListPort {
public:
  // The document is not owned; the return operations need it to be a
  // ReturnFileDocument (with another context only the name look-ups work).
  explicit LibrarySwitchModule(NavigationContext* document);
  ~LibrarySwitchModule() override = default;

  NavigationContext* GetDocument() const { return document_; }

  // The four cached enabling answers become 0 (not worked out yet) and
  // command 23607 is posted to the main window.
  void ClearCache();
  // Each cached answer worked out for another library than the active
  // return's becomes 0; without an active return all do.
  void Revalidate();
  // 1 when the library lacks flag 0x10000 (an attached library), else 0.
  static uint16_t IsAttachedLibrary(const FormCatalog* library);
  virtual uint16_t IsAttachedReturn(FormDocument* document);

  // The parent entry of the library of that name: null for a library the
  // resources do not hold or a main library. Else the libraries of the file's
  // returns (read or only listed by its input) of the kind below it are
  // collected: those with flag 0x10000 for a library with flag 0x20000,
  // those with 0x20000 otherwise; exactly one is the parent; of several the
  // first whose saved list holds the name. Nothing when *status holds an
  // error.
  FormCatalog* FindParentEntry(StatusCode* status, const char* name) const;
  FormCatalog* FindParentEntryOfSet(const FormCatalog* set) const;
  // The parent entry's name into out (empty when there is none).
  StatusCode GetParentName(const char* name, TextString& out) const;
  // Starts from the active return's library name and follows the parent
  // entries while a step gives a name; out is the last name (the active
  // return's own library when it has no parent; empty without an active
  // return). The status pointer is not used; nothing is answered.
  void ResolveLibraryName(StatusCode* status, TextString& out) const;

  // Walks from `from` (null: the active return) to the return of the
  // target library, which with `refresh` becomes the active return (an
  // attached one then pulls from its parent). The return reached, or null
  // with the active return unchanged: nothing once *status holds an error;
  // 10250 when the walk has no next step.
  FormDocument* SwitchTo(StatusCode* status, const char* target, int refresh, FormDocument* from);
  FormDocument* SwitchToLibraryOf(StatusCode* status, const FormCatalog* set, int refresh, FormDocument* from);
  // 1 and the active return's library name when that library is attached.
  int GetAttachedLibraryName(TextString& out);
  // A return of a library with flag 0x20000 of the file: the only one, or
  // one chosen in template 23601; 1 when there is a choice.
  int ChooseKind2Return(TextString& out);
  // The choice (template 23600) of one or all of the libraries of the
  // file's returns of the kinds in mask a (titled by string b, labelled by
  // string c; d rides along with the choice); the chosen libraries go into
  // *chosen, read first as the preselection. 1 when the user accepted.
  int ChooseWithHandler(uint32_t a, uint32_t b, uint32_t c, uint32_t d, ItemArray* chosen);
  // A failed switch told to the user: nothing for 0 and 25001.
  void ReportSwitchFailure(StatusCode status);
  // Whether command 23600 is currently on.
  int IsSwitchEnabled();

  // The library dialog: the attached libraries that can hang below the
  // active return and that the file holds no return of; the chosen one's
  // return is made and switched to. With d, the library named by the text
  // d points to opens without asking. 1 when a return was switched to.
  virtual uint16_t RunLibraryDialog(int b, int c, const char* d);
  // The libraries the library dialog offers.
  std::vector<FormCatalog*> LibraryDialogChoices();

  // The halves of the commands and their enabling answers.
  void SwitchToSaved();
  void ReturnToMain();
  void DeleteChosenReturn();
  void DeleteActiveReturn();
  StatusCode DeleteReturnByName(const char* name);
  int HasSavedTargets();
  uint16_t BuildSavedList();
  const std::vector<FormCatalog*>& SavedList() const { return savedList_; }
  StatusCode ChooseSavedTarget(TextString& out);
  uint16_t CountAttachedReturns();

  // LibrarySwitchPort: a screen's switch into another return.
  StatusCode SwitchTo(const char* library, int show, int flag) override;
  // SavedListPort: the libraries saved for the library, for the screens.
  void ReadEntries(const char* library, std::vector<std::string>& out) override { out = SavedNames(library); }

  afx_msg void OnSwitchLibrary();
  afx_msg void OnUpdateSwitchLibrary(CCmdUI* ui);
  afx_msg void OnReturnToMain();
  afx_msg void OnUpdateReturnToMain(CCmdUI* ui);
  afx_msg void OnDeleteReturn();
  afx_msg void OnUpdateDeleteReturn(CCmdUI* ui);
  afx_msg void OnLibraryDialog();
  afx_msg void OnUpdateLibraryDialog(CCmdUI* ui);
  DECLARE_MESSAGE_MAP()

protected:
  // The transfer of a step down (mode 1: from the library `source`'s return
  // into `into`; 0 is a refusal) and after a switch into an attached
  // return (mode 0: the active return pulls from its parent; `into` null).
  // The session's form engine carries them.
  virtual int RunTransfer(int mode, const char* source, FormDocument* into);
  // Works off the pending form work before a step down.
  virtual void RunPendingWork(StatusCode* status);

private:
  struct Answer {
    uint32_t value = 0;  // 0 not worked out, 1 yes, 2 no
    const FormCatalog* library = nullptr;
  };
  FormCatalog* ActiveLibrary() const;
  NavigationState* Navigation() const;
  bool FirstSwitchOn() const;
  bool SecondSwitchOn() const;
  bool IsMainActive() const;
  bool WorkspaceModeOn() const;
  // Whether a return of the library goes on in its workspace: the first
  // switch for a main library, the second for one with flag 0x20000.
  bool InWorkspaceMode(const FormCatalog* library) const;
  // After a command's switch: the return reached, when active and not in
  // its workspace, shows its main form (its window brought forward or
  // opened); the switch alone changes nothing on the screen.
  void ShowReached(FormDocument* reached);
  FormDocument* FindTarget(StatusCode* status, FormDocument* from, const std::string& target, int depth);
  void TransferInto(StatusCode* status, FormDocument* from, FormDocument* into);
  // The saved list's library names of a library.
  static std::vector<std::string> SavedNames(const char* library);
  int Ask(uint16_t text, unsigned style);
  void UpdateReturnToMain(CCmdUI* ui);
  void UpdateSwitchToSaved(CCmdUI* ui);
  void UpdateDeleteChosenReturn(CCmdUI* ui);
  void UpdateDeleteActiveReturn(CCmdUI* ui);

  NavigationContext* document_;
  ReturnFileDocument* returns_;
  Answer mainReturn_, savedTargets_, attachedReturns_, activeAttached_;
  std::vector<FormCatalog*> savedList_;
  HWND recordedWindow_ = nullptr;  // active right after the busy message appeared
};

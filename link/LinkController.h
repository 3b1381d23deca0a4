#pragma once
// Win32 only. LinkController: the command object through which a return
// document reaches the two outside bookkeeping programs. It detects their
// installations, says whether each link is possible for the current return,
// and runs an import from the choice of program to the values in the
// return: the session over the bridge, the checks of the other program and
// its data file, the period and basis, the link main dialog, the record in
// the return's LinkSettings and the fill through a TransactionList.
//
// The controller reaches the program's document and windows through a
// LinkHost, which the document's command modules supply.
#include <windows.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "app/NamedCommandTarget.h"
#include "commands/LinkedValues.h"
#include "foundation/Status.h"
#include "link/BridgeLibrary.h"

class CCmdUI;
class CWnd;
class FormDocument;
class FormInstance;
class LinkSession;
struct ReviewEntry;

// What the controller needs of the program around it.
class LinkHost {
public:
  virtual ~LinkHost() = default;
  // The owner document's current return; null without one.
  virtual FormDocument* CurrentReturn() = 0;
  // The owner document's path (the link report names it).
  virtual std::string DocumentPath() { return std::string(); }
  // Works off the form work the stores left behind (threshold 25, busy
  // text 10546, at least 500 ms).
  virtual void RunPendingWork() {}
  // Opens a form copy in its window.
  virtual void ShowFormInstance(FormInstance* /*instance*/) {}
  // The active field window shows its values again.
  virtual void RefreshActiveField() {}
  // Makes and runs the tax-line mapping sheet (LinkPropertySheet): 0, or
  // the status that kept it from running (25603, 25411 cancelled). Bit 0
  // of accepted: the sheet ended changed; bit 1: the period or basis was
  // changed on it. The data file becomes the one the sheet ended with.
  virtual StatusCode RunPropertySheet(LinkSession& session, std::string& dataFile, int sessionKind,
                                      int* accepted);
  // The window the run disables and the dialogs belong to.
  virtual CWnd* MainWindow();
  // The field under the caret of the active form window; false without one.
  virtual bool FieldUnderCaret(FormInstance** /*instance*/, uint16_t* /*field*/, uint16_t* /*sub*/) {
    return false;
  }
  enum : StatusCode { kStatusNoPropertySheet = 25603 };
};

// The controller is also the document's answer to its form windows about
// imported values and forms (ImportedValueLink, LinkedFormRelease), from the
// record of places imports wrote into the return.
class LinkController : public NamedCommandTarget, public ImportedValueLink, public LinkedFormRelease {
public:
  // The name the document's handler list finds the controller by.
  static const char kName[];
  // The value a dismissed notice stores.
  static const char kDismissalMarker[];
  // The data-file name a failed import would have stored (kept: a failure
  // does not forget which file the return is linked to).
  static const char kResetText[];
  enum : int32_t { kSessionPersonal = 0, kSessionAccounting = 1, kSessionNone = 99 };
  enum : StatusCode {
    kStatusFileGone = 25409,
    kStatusCancelled = 25411,
    kStatusBridgeFailed = 25412,
    kStatusNoRows = 25413,
    kStatusNoDataFile = 25414,
    kStatusFileUnknown = 25416,
    kStatusOtherFileOpen = 25417,
    kStatusChangedWhileShown = 25418,
    kStatusWrongTaxForm = 25419,
    kStatusAlreadyLinked = 25420,
  };
  // Answers of the program choice (string 24460).
  enum : int { kChoosePersonal = 1002, kChooseAccounting = 1003 };

  explicit LinkController(LinkHost* host);
  ~LinkController() override;

  void BindDocument(FormDocument* document);
  uint16_t DetectPersonalFinance();
  uint16_t DetectAccounting();
  int CanLinkPersonalFinance() const;
  int CanLinkAccounting() const;
  int CanLinkBoth() const { return CanLinkPersonalFinance() && CanLinkAccounting() ? 1 : 0; }
  int CanLinkAny();
  int IsLinkedToPersonalFinance();
  int IsLinkedToAccounting();
  int HasNoImport();
  void ClearImport();
  uint16_t PersonalFinanceVersion() const { return personalVersion_; }
  uint16_t AccountingVersion() const { return accountingVersion_; }
  uint16_t ProgramVersion() const;
  int32_t SetSessionKind(uint8_t linkKind);
  int32_t SessionKind() const { return sessionKind_; }
  int IsDataFilePresent(UINT stringId) const;
  static int IsNoticeDismissed();
  int IsDataFileDifferent(const std::string& name);
  static int HasFieldFlag(FormInstance* instance, uint16_t field, uint16_t sub);
  int AccountingEntryMissing() const { return accountingEntryMissing_; }
  const std::string& FormCode() const { return formCode_; }
  FormDocument* BoundReturn() const { return bound_; }

  void DisableMainWindow();
  void EnableMainWindow();

  // The runs.
  StatusCode RunImport(int32_t requestedKind, int interactive);
  int32_t ChooseLinkKind(int32_t requestedKind);
  StatusCode ImportWithSession(LinkSession& session, int askNotice, std::string& name);
  StatusCode ChooseDataFile(LinkSession& session, std::string& name);
  StatusCode SetUpPeriod(LinkSession& session, const std::string& name);
  void UpdateLinkFile();
  StatusCode RunPropertySheet(LinkSession& session, std::string& name);
  StatusCode FinishImport(LinkSession& session, int quiet);
  void RecordModificationTime();
  void StoreDataFileName(const std::string& name);
  StatusCode RefreshImport(const std::vector<uint16_t>& lines);
  void ReportStatus(StatusCode status);
  // The rows behind a field in their dialog (command 10009); the field's
  // tax lines are refreshed from the other program first when it runs.
  void ShowImportedRows(FormInstance* instance, uint16_t field);

  // The form windows' questions.
  int IsImportedValue(FormInstance* instance, uint16_t field, uint16_t sub) override;
  // The field's tax lines imported again (RefreshImport); the active field
  // window shows them.
  int RefreshFieldTransactions(FormInstance* instance, uint16_t field, uint16_t sub) override;
  // An imported field's rows in their dialog (ShowImportedRows).
  int ShowFieldTransactions(FormInstance* instance, uint16_t field, uint16_t sub) override;
  int IsLinkedForm(FormInstance* instance) override;
  // The instance's places are forgotten (a later import or removal will not
  // look for them); the delete goes on.
  int ReleaseLinkedForm(FormInstance* instance, ReturnFileDocument* document) override;

  // Commands.
  void OnImport();
  void OnUpdateImport(CCmdUI* pCmdUI);
  void OnRemoveLink();
  void OnUpdateRemoveLink(CCmdUI* pCmdUI);
  // Command 10009, the field's second button: the rows behind the field
  // under the caret; enabled when that field carries the import mark.
  void OnImportedRows();
  void OnUpdateImportedRows(CCmdUI* pCmdUI);

  LinkHost* Host() const { return host_; }
  BridgeLibrary* Bridge() const { return bridge_.get(); }
  // The other program's version as the link report prints it: the version
  // entry of the personal-finance program's WIN.INI section or of the
  // accounting program's settings file, as it stands; empty when it cannot
  // be read.
  static std::string ReportedProgramVersion(int32_t kind);
  // The program's text of a string id (the current resource module).
  static std::string Text(UINT id);
  // A string's text with its %1 (and %2) inserts filled.
  static std::string Format(UINT id, const std::string& a, const std::string& b = std::string());

  DECLARE_MESSAGE_MAP()

private:
  void RebindIfNeeded();
  CWnd* Parent() const;
  int Box(const std::string& text, UINT style) const;

  uint16_t personalVersion_ = 0;
  uint16_t accountingVersion_ = 0;
  uint16_t accountingAllowed_ = 0;
  uint16_t personalAllowed_ = 0;
  FormDocument* bound_ = nullptr;
  LinkHost* host_;
  int32_t sessionKind_ = kSessionNone;
  std::string formCode_;
  std::unique_ptr<BridgeLibrary> bridge_;
  uint16_t accountingEntryMissing_ = 0;
  uint16_t mainWindowDisabled_ = 1;
  HWND focusWindow_ = nullptr;
  HWND mainWindow_ = nullptr;
  uint8_t previousKind_ = 0;
};

/*
 * Carries figures from two outside programs into the bound return and answers questions about
 * values already imported. RunImport is the full path: ChooseLinkKind settles the program,
 * ImportWithSession opens the data file and reads the totals, a dialog confirms them, and
 * FinishImport fills the return through a TransactionList. RefreshImport reuses ImportWithSession
 * to fill given tax lines again. The steps share bound_, sessionKind_, the detected versions and
 * the record in LinkSettings, where a last-import value of 0 means no import. First and repeated
 * imports are told apart by that value, so it has to stay 0 until FinishImport has made its
 * checks.
 */
#include "link/LinkController.h"

#include <cctype>
#include <cstdio>

#include "document/FormDocument.h"
#include "document/FormInstance.h"
#include "document/LinkSettings.h"
#include "framework/App.h"
#include "framework/CmdTarget.h"
#include "framework/TestHook.h"
#include "framework/Wnd.h"
#include "link/LinkDialogs.h"
#include "link/LinkIds.h"
#include "link/LinkSession.h"
#include "link/TransactionList.h"
#include "ui/MessageBox.h"
#include "ui/StatusDialog.h"

const char LinkController::kName[] = "LinkController";
const char LinkController::kDismissalMarker[] = "Off";
const char LinkController::kResetText[] = "";

namespace {

// Class code of a return that takes no import.
constexpr uint32_t kNoImportClass = 317;
// Library flags of the two links.
constexpr uint32_t kAllowsPersonal = 0x8;
constexpr uint32_t kAllowsAccounting = 0x200;
// The modification time the bridge is asked for.
constexpr long kModificationQuery = 97;
// The default of the accounting settings read.
constexpr char kSettingsDefault[] = "";
constexpr char kFolderSeparator[] = "\\";
// The longest form code exchanged with the bridge. Answer buffers are declared one larger and
// zeroed, so a full 120 characters still end in a null.
constexpr size_t kFormCodeChars = 120;

// True for a file alone: an empty path, a missing one and a folder of that name all give false.
bool FileExists(const std::string& path) {
  if (path.empty()) return false;
  const DWORD a = ::GetFileAttributesA(path.c_str());
  return a != INVALID_FILE_ATTRIBUTES && !(a & FILE_ATTRIBUTE_DIRECTORY);
}

// A missing key gives the fallback. The size passed is 255 with the closing null counted, so a
// value longer than 254 characters comes back cut.
std::string Profile(const std::string& file, const std::string& section, const std::string& key,
                    const char* fallback = "") {
  char value[256] = {0};
  ::GetPrivateProfileStringA(section.c_str(), key.c_str(), fallback, value, sizeof value - 1, file.c_str());
  return value;
}

std::string Lower(std::string s) {
  // The cast to unsigned char is needed because tolower is undefined for negative values, which
  // accented characters have where char is signed.
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

bool SameNoCase(const std::string& a, const std::string& b) { return Lower(a) == Lower(b); }

// With the pattern "%s, not %s" and the arguments A and B the result is "A, not B"; a third %s
// would be copied as it stands. Inserted text is not scanned again, so a file name that itself
// holds %s comes out unchanged.
std::string Printf2(const std::string& pattern, const std::string& a, const std::string& b) {
  // The patterns' %s inserts, filled in order; any other % stays as it is.
  std::string out;
  const std::string* args[2] = {&a, &b};
  int next = 0;
  for (size_t i = 0; i < pattern.size(); ++i) {
    if (pattern[i] == '%' && i + 1 < pattern.size() && pattern[i + 1] == 's' && next < 2) {
      out += *args[next++];
      ++i;
    } else {
      out += pattern[i];
    }
  }
  return out;
}

// A progress window (template 12413) while a step of the run works.
class Progress {
public:
  // Open gets the address of holder_, through which the destructor later reaches the window. The
  // object is deleted here only when Open fails.
  Progress(uint32_t textId, CWnd* parent) {
    auto* window = new StatusDialog(IDD_LINK_BUSY, textId, 0, parent);
    if (!window->Open(&holder_, parent)) delete window;
    if (auto* open = static_cast<StatusDialog*>(holder_)) open->Pump();
  }
  ~Progress() {
    if (holder_) holder_->DestroyWindow();
  }
  Progress(const Progress&) = delete;
  Progress& operator=(const Progress&) = delete;

private:
  BaseDialog* holder_ = nullptr;
};

// The calls count up and down, so the cursor of RunImport survives the nested one in
// ImportWithSession.
class WaitCursor {
public:
  WaitCursor() { if (CWinApp* app = AfxGetApp()) app->DoWaitCursor(1); }
  ~WaitCursor() { if (CWinApp* app = AfxGetApp()) app->DoWaitCursor(-1); }
};

}  // namespace

CWnd* LinkHost::MainWindow() { return AfxGetMainWnd(); }

BEGIN_MESSAGE_MAP(LinkController, CCmdTarget)
ON_COMMAND(ID_LINK_IMPORT, OnImport)
ON_UPDATE_COMMAND_UI(ID_LINK_IMPORT, OnUpdateImport)
ON_COMMAND(ID_LINK_REMOVE, OnRemoveLink)
ON_UPDATE_COMMAND_UI(ID_LINK_REMOVE, OnUpdateRemoveLink)
ON_COMMAND(ID_FIELD_IMPORTED_ROWS, OnImportedRows)
ON_UPDATE_COMMAND_UI(ID_FIELD_IMPORTED_ROWS, OnUpdateImportedRows)
END_MESSAGE_MAP()

std::string LinkController::Text(UINT id) {
  // An id without a string leaves the text empty; no error is raised.
  CString s;
  s.LoadString(id);
  return std::string(s);
}

std::string LinkController::Format(UINT id, const std::string& a, const std::string& b) {
  const std::string pattern = Text(id);
  const char* inserts[2] = {a.c_str(), b.c_str()};
  CString out;
  AfxFormatStrings(out, pattern.c_str(), inserts, 2);
  return std::string(out);
}

// The return is bound first because DetectPersonalFinance writes the version it finds into bound_.
// The bridge is not made here but by the first run or refresh.
LinkController::LinkController(LinkHost* host) : NamedCommandTarget(kName), host_(host) {
  BindDocument(host_ ? host_->CurrentReturn() : nullptr);
  DetectPersonalFinance();
  DetectAccounting();
}

LinkController::~LinkController() {
  // The bridge exists only after a run or refresh, so a controller that did neither has no
  // sessions to close.
  if (bridge_) {
    bridge_->CloseApplicationSession();
    bridge_->CloseTaxSession();
  }
}

CWnd* LinkController::Parent() const { return host_ ? host_->MainWindow() : AfxGetMainWnd(); }

int LinkController::Box(const std::string& text, UINT style) const {
  MessageBoxDialog box(text.c_str(), style);
  return box.Run(Parent());
}

// Takes over what the controller keeps about a return: the links its form library allows, the
// stored kind and the form code. Without a document or library the flags are 0 and both links are
// refused. The detected program versions are not touched.
void LinkController::BindDocument(FormDocument* document) {
  bound_ = document;
  const uint32_t flags = document && document->GetFormLibrary() ? document->GetFormLibrary()->LibraryFlags() : 0;
  personalAllowed_ = (flags & kAllowsPersonal) ? 1 : 0;
  accountingAllowed_ = (flags & kAllowsAccounting) ? 1 : 0;
  SetSessionKind(LinkSettings::GetKind(document));
  // Cleared first so that the code of the previous return cannot remain when the new one has none.
  formCode_.clear();
  if (document) {
    TextString code;
    if (document->GetFormCode(code) == kStatusOk && code.Text()) formCode_ = code.Text();
  }
}

// Compares pointers only: while the same return stays current, the cached flags, session kind and
// form code are kept. Methods that work on bound_ after the user may have switched returns call
// this first.
void LinkController::RebindIfNeeded() {
  FormDocument* current = host_ ? host_->CurrentReturn() : nullptr;
  if (current != bound_) BindDocument(current);
}

// The version counts only when the program file named in the profile exists. Just its first
// character is read: "6.01" gives 6, and a text that does not start with 2 to 9 gives 0.
uint16_t LinkController::DetectPersonalFinance() {
  personalVersion_ = 0;
  const std::string file = Text(24408), section = Text(24410);
  const std::string program = Profile(file, section, Text(24411));
  if (FileExists(program)) {
    const std::string version = Profile(file, section, Text(24409));
    if (!version.empty() && version[0] >= '2' && version[0] <= '9')
      personalVersion_ = static_cast<uint16_t>(version[0] - '0');
  }
  StatusCode st = kStatusOk;
  // Stored even when it is 0, so the return does not keep the version of a program that is gone.
  LinkSettings::SetPersonalFinanceVersion(st, personalVersion_, bound_);
  return personalVersion_;
}

// Works in two steps: one profile entry names the program file, and the settings file in that
// program's folder holds the version. A first character from 3 to 9 becomes the version; anything
// else leaves 0.
uint16_t LinkController::DetectAccounting() {
  accountingVersion_ = 0;
  accountingEntryMissing_ = 0;
  const std::string program = Profile(Text(9041), Text(24400), Text(24401));
  // Leaves before the missing-entry flag can be set, so the flag means that the program is there
  // but its version cannot be read.
  if (!FileExists(program)) return 0;
  const size_t slash = program.find_last_of("\\/");
  // For example, C:\Books\app.exe gives the folder C:\Books; a bare file name gives an empty
  // folder.
  const std::string folder = slash == std::string::npos ? std::string() : program.substr(0, slash);
  const std::string settings = folder + kFolderSeparator + Text(24402);
  const std::string version = Profile(settings, Text(24403), Text(24404), kSettingsDefault);
  if (version.empty()) {
    accountingEntryMissing_ = 1;
  } else if (version[0] >= '3' && version[0] <= '9') {
    accountingVersion_ = static_cast<uint16_t>(version[0] - '0');
  }
  return accountingVersion_;
}

// Returns the whole version text, not the single digit the detection keeps. Each kind other than
// accounting reads the personal-finance entry, and the program file itself is not checked for
// existence.
std::string LinkController::ReportedProgramVersion(int32_t kind) {
  if (kind != kSessionAccounting) return Profile(Text(24408), Text(24410), Text(24409));
  const std::string program = Profile(Text(9041), Text(24400), Text(24401));
  const size_t slash = program.find_last_of("\\/");
  if (program.empty() || slash == std::string::npos) return std::string();
  return Profile(program.substr(0, slash) + kFolderSeparator + Text(24402), Text(24403), Text(24404), kSettingsDefault);
}

// The string id names a file in the link's program folder. With an empty folder the bare name is
// tested, which Windows resolves against the current directory.
int LinkController::IsDataFilePresent(UINT stringId) const {
  std::string folder = LinkSession::ProgramFolder();
  if (!folder.empty() && folder.back() != '\\') folder += '\\';
  return FileExists(folder + Text(stringId)) ? 1 : 0;
}

// Needs three things at once: the form library's permission, version 6 to 9 and the link's own
// file. Versions 2 to 5 are detected but cannot start a new link.
int LinkController::CanLinkPersonalFinance() const {
  return personalAllowed_ && personalVersion_ > 5 && IsDataFilePresent(24310) ? 1 : 0;
}

// Same three conditions as for the personal link, with versions 4 to 9. A detected version 3 does
// not qualify.
int LinkController::CanLinkAccounting() const {
  return accountingAllowed_ && accountingVersion_ > 3 && IsDataFilePresent(24390) ? 1 : 0;
}

// The third case keeps the command enabled when the accounting program is installed without a
// readable version. RunImport then explains this to the user and may offer the other program.
int LinkController::CanLinkAny() {
  RebindIfNeeded();
  return CanLinkPersonalFinance() || CanLinkAccounting() || (accountingEntryMissing_ && accountingAllowed_) ? 1 : 0;
}

// Asks the host's current return, not bound_, whenever there is a host. Methods that mix this with
// settings of bound_ therefore rely on a rebind beforehand.
int LinkController::HasNoImport() {
  FormDocument* d = host_ ? host_->CurrentReturn() : bound_;
  StatusCode st = kStatusOk;
  return LinkSettings::GetLastImport(st, d) == 0 ? 1 : 0;
}

// The kind alone does not prove a link, because ChooseLinkKind stores it before anything has been
// imported; a recorded import is required too.
int LinkController::IsLinkedToPersonalFinance() {
  FormDocument* d = host_ ? host_->CurrentReturn() : bound_;
  return !HasNoImport() && LinkSettings::GetKind(d) == LinkSettings::kKindPersonal ? 1 : 0;
}

int LinkController::IsLinkedToAccounting() {
  FormDocument* d = host_ ? host_->CurrentReturn() : bound_;
  return !HasNoImport() && LinkSettings::GetKind(d) == LinkSettings::kKindAccounting ? 1 : 0;
}

// Resets the last-import value alone. The kind, data file name, period and basis stay in the
// settings, and OnRemoveLink still reads the kind afterwards.
void LinkController::ClearImport() {
  StatusCode st = kStatusOk;
  LinkSettings::SetLastImport(st, 0, host_ ? host_->CurrentReturn() : bound_);
}

uint16_t LinkController::ProgramVersion() const {
  if (sessionKind_ == kSessionPersonal) return personalVersion_;
  if (sessionKind_ == kSessionAccounting) return accountingVersion_;
  return 0;
}

// The personal session is 0 and no session is 99, so callers must compare with kSessionNone and
// not test for zero.
int32_t LinkController::SetSessionKind(uint8_t linkKind) {
  switch (linkKind) {
    case LinkSettings::kKindNone: sessionKind_ = kSessionNone; break;
    case LinkSettings::kKindPersonal: sessionKind_ = kSessionPersonal; break;
    case LinkSettings::kKindAccounting: sessionKind_ = kSessionAccounting; break;
    default: break;
  }
  return sessionKind_;
}

int LinkController::IsNoticeDismissed() {
  CWinApp* app = AfxGetApp();
  if (!app) return 0;
  const CString value = app->GetProfileString(Text(24328).c_str(), Text(24329).c_str(), "");
  return SameNoCase(std::string(value), kDismissalMarker) ? 1 : 0;
}

// A return without a readable stored name counts as different, so the answer is 1.
int LinkController::IsDataFileDifferent(const std::string& name) {
  TextString stored;
  if (LinkSettings::GetDataFileName(stored, bound_) != kStatusOk || !stored.Text()) return 1;
  return SameNoCase(stored.Text(), name) ? 0 : 1;
}

int LinkController::IsImportedValue(FormInstance* instance, uint16_t field, uint16_t sub) {
  return TransactionList::IsImportedPlace(instance, field, sub);
}

// Answers 1 only after the refresh has returned kStatusOk. A field without tax lines gives 0
// before the other program is contacted.
int LinkController::RefreshFieldTransactions(FormInstance* instance, uint16_t field, uint16_t /*sub*/) {
  std::vector<uint16_t> lines;
  if (!instance || !TransactionList::CollectTaxLinesForField(instance, field, lines)) return 0;
  if (RefreshImport(lines) != kStatusOk) return 0;
  if (host_) host_->RefreshActiveField();
  return 1;
}

int LinkController::IsLinkedForm(FormInstance* instance) { return TransactionList::IsImportedForm(instance); }

int LinkController::ReleaseLinkedForm(FormInstance* instance, ReturnFileDocument* /*document*/) {
  TransactionList::ReleaseForm(instance);
  return 1;
}

int LinkController::HasFieldFlag(FormInstance* instance, uint16_t field, uint16_t sub) {
  return TransactionList::HasFieldFlag(instance, field, sub);
}

// Remembers the window and the focus only if the window was enabled, so that EnableMainWindow does
// not enable a window somebody else had disabled. Calls must not nest: a second one finds the
// window disabled and clears the flag, and the window then stays disabled.
void LinkController::DisableMainWindow() {
  CWnd* main = Parent();
  HWND h = main ? main->GetSafeHwnd() : nullptr;
  if (h && ::IsWindowEnabled(h)) {
    mainWindowDisabled_ = 1;
    focusWindow_ = ::GetFocus();
    mainWindow_ = h;
    ::EnableWindow(h, FALSE);
  } else {
    mainWindowDisabled_ = 0;
  }
}

void LinkController::EnableMainWindow() {
  if (!mainWindowDisabled_) return;
  mainWindowDisabled_ = 0;
  // The window is enabled before the focus goes back, since Windows refuses the focus to a window
  // whose parent is disabled. Both handles are tested because either window may have been
  // destroyed during the run.
  if (mainWindow_ && ::IsWindow(mainWindow_)) ::EnableWindow(mainWindow_, TRUE);
  if (focusWindow_ && ::IsWindow(focusWindow_)) ::SetFocus(focusWindow_);
}

// ---- runs -----------------------------------------------------------------

StatusCode LinkController::RunImport(int32_t requestedKind, int interactive) {
  // Each way out of this method must pass EnableMainWindow, or the program stays locked after the
  // run.
  WaitCursor wait;
  DisableMainWindow();
  if (!bridge_) bridge_.reset(new BridgeLibrary());
  RebindIfNeeded();
  // Detected again on each run, after the rebind, because the test of accountingEntryMissing_
  // below needs the present state.
  DetectAccounting();
  if (!bound_) {
    EnableMainWindow();
    return kStatusCancelled;
  }
  // Without a readable accounting version the user may go on with the personal link if that is
  // possible. These early returns skip the restore of the kind at the end, which is right because
  // ChooseLinkKind has not changed it yet.
  if (accountingEntryMissing_ && requestedKind != kSessionPersonal) {
    bool go = false;
    if (CanLinkPersonalFinance()) go = Box(Text(24480), MB_YESNO | MB_ICONQUESTION) == IDYES;
    else Box(Text(24481), MB_ICONEXCLAMATION);
    if (!go) {
      EnableMainWindow();
      return kStatusCancelled;
    }
    requestedKind = kSessionPersonal;
  }
  // The code may have been unavailable when the return was bound, so it is asked for once more.
  if (formCode_.empty()) {
    TextString code;
    if (bound_->GetFormCode(code) == kStatusOk && code.Text()) formCode_ = code.Text();
  }
  if (formCode_.empty() && requestedKind != kSessionPersonal) {
    // A return without a form code takes no accounting link.
    accountingAllowed_ = 0;
  }
  ChooseLinkKind(requestedKind);
  StatusCode status = kStatusOk;
  if (sessionKind_ == kSessionNone) {
    status = kStatusCancelled;
  } else {
    // Built after ChooseLinkKind because both the session kind and ProgramVersion depend on its
    // choice.
    LinkSession session(sessionKind_, formCode_, ProgramVersion());
    std::string name;
    StatusCode st = kStatusOk;
    // A repeated import starts from the recorded file. For a first import the name stays empty,
    // which makes ImportWithSession look for one.
    if (LinkSettings::GetLastImport(st, bound_) != 0) {
      TextString stored;
      LinkSettings::GetDataFileName(stored, bound_);
      name = stored.Text() ? stored.Text() : "";
      // Stops before the other program is contacted. The status is not kStatusCancelled, so the
      // return keeps its kind and its recorded import.
      if (!name.empty() && ::GetFileAttributesA(name.c_str()) == INVALID_FILE_ATTRIBUTES) {
        Box(Format(24497, name), MB_ICONEXCLAMATION);
        status = kStatusFileGone;
      }
    }
    if (status == kStatusOk) status = ImportWithSession(session, 1, name);
    // ImportWithSession leaves this case unreported and the session open, so the bridge can be
    // asked again here for the form code it answers with, which the message shows next to the
    // return's own.
    if (status == kStatusWrongTaxForm && sessionKind_ == kSessionAccounting) {
      char answer[kFormCodeChars + 1] = {0};
      const std::string code = formCode_.substr(0, kFormCodeChars);
      if (!session.Bridge() || !session.Bridge()->VerifyFormSetInfo(code.c_str(), answer, kFormCodeChars)) {
        Box(Format(24406, formCode_, answer) + Format(24407, formCode_), MB_ICONINFORMATION);
      }
    }
    if (status == kStatusOk) {
      LinkDialog dialog(&session, name, Parent());
      const int result = dialog.DoModal();
      if (result == IDCANCEL) {
        status = kStatusCancelled;
      } else if (dialog.IsDataFileChanged()) {
        status = kStatusChangedWhileShown;
        ReportStatus(status);
      } else if (result == IDOK) {
        status = FinishImport(session, interactive ? 0 : 1);
      } else {
        // A result other than OK or Cancel opens the mapping sheet first; the fill follows only if
        // the sheet ends with kStatusOk.
        status = RunPropertySheet(session, name);
        if (status == kStatusOk) status = FinishImport(session, interactive ? 0 : 1);
      }
    }
    // Personal version 4 keeps its session open after the run. Otherwise Close may come a second
    // time, since ImportWithSession has already closed the session on several failures, so it has
    // to accept that.
    if (!(personalVersion_ == 4 && sessionKind_ == kSessionPersonal)) session.Close();
  }
  // ChooseLinkKind has already stored the new kind, so a cancelled run puts the old one back in
  // the settings and in sessionKind_. Other failures keep the new kind.
  if (status == kStatusCancelled) {
    StatusCode st = kStatusOk;
    LinkSettings::SetKind(st, previousKind_, bound_);
    SetSessionKind(previousKind_);
  }
  EnableMainWindow();
  return status;
}

// A return with a recorded import keeps its kind whatever is requested. Otherwise the request
// decides only when both links are possible: asking for accounting where only the personal link is
// possible still gives the personal one.
int32_t LinkController::ChooseLinkKind(int32_t requestedKind) {
  uint8_t kind = LinkSettings::GetKind(bound_);
  previousKind_ = kind;
  StatusCode st = kStatusOk;
  // A kind without an import can be left by a failed run, so it does not bind the next choice.
  if (kind == LinkSettings::kKindNone || LinkSettings::GetLastImport(st, bound_) == 0) {
    const bool personal = CanLinkPersonalFinance() != 0, accounting = CanLinkAccounting() != 0;
    if (personal && accounting) {
      if (requestedKind == kSessionPersonal) {
        kind = LinkSettings::kKindPersonal;
      } else if (requestedKind == kSessionAccounting) {
        kind = LinkSettings::kKindAccounting;
      } else {
        // Style 0x38: the exclamation icon and three buttons of the caller's labels.
        MessageBoxDialog box(Text(24460).c_str(), MB_ICONEXCLAMATION | 0x8, 24461,
                             nullptr, 0xFFFF, 0, 0, 24462, 24463, 24464);
        const int answer = box.Run(Parent());
        // An answer that is neither button id, such as a dismissed box, gives no kind, and
        // RunImport treats that as cancelled.
        kind = answer == kChoosePersonal   ? LinkSettings::kKindPersonal
               : answer == kChooseAccounting ? LinkSettings::kKindAccounting
                                             : LinkSettings::kKindNone;
      }
    } else if (personal) {
      kind = LinkSettings::kKindPersonal;
    } else if (accounting) {
      kind = LinkSettings::kKindAccounting;
    } else {
      kind = LinkSettings::kKindNone;
    }
  }
  LinkSettings::SetKind(st, kind, bound_);
  // SetSessionKind leaves an unknown kind's session as it was; none is 99.
  sessionKind_ = kSessionNone;
  return SetSessionKind(kind);
}

// On success the session stays open and holds the totals for the caller, and name holds the file
// used. The last-import value is not set here, so HasNoImport still tells a first import from a
// repeated one throughout.
StatusCode LinkController::ImportWithSession(LinkSession& session, int askNotice, std::string& name) {
  WaitCursor wait;
  const bool accounting = sessionKind_ == kSessionAccounting;
  // Accounting version 3 has to be running already; it is looked for by its window class before a
  // session is opened.
  if (accounting && accountingVersion_ == 3 && !::FindWindowA(Text(24405).c_str(), nullptr)) {
    Box(Text(24466), MB_ICONEXCLAMATION);
    return kStatusBridgeFailed;
  }
  // Open is called again further on and in ChooseDataFile and SetUpPeriod, so it must accept a
  // session that is already open.
  if (session.Open() != 0) {
    session.Close();
    return kStatusBridgeFailed;
  }
  StatusCode status = kStatusOk;
  if (name.empty()) {
    status = ChooseDataFile(session, name);
    // For accounting, ChooseDataFile can succeed with an empty name; that is turned into an error
    // here.
    if (status == kStatusOk && name.empty()) status = kStatusFileUnknown;
  }
  if (status == kStatusOk) {
    // The file the other program has open now (it names it once it is opened).
    BridgeLibrary* bridge = session.Bridge();
    const bool running = bridge && bridge->ApplicationIsStillRunning();
    if (running) session.OpenApplication("");
    std::string current;
    const StatusCode named = session.GetApplicationFileName(current);
    session.Open();
    // Only a program that was already running and names a file can conflict. In all other cases
    // the run goes on and opens the wanted file below. The message is shown here, which is why
    // ReportStatus stays silent on this status.
    if (named == 0 && running && !current.empty() &&
        !SameNoCase(current, name)) {
      const std::string given = Lower(name), open = Lower(current);
      Box(accounting ? Printf2(Text(24417), given, given) : Printf2(Text(24367), open, given), MB_ICONINFORMATION);
      session.Close();
      return kStatusOtherFileOpen;
    }
  }
  if (status == kStatusOk && accounting) status = SetUpPeriod(session, name);
  if (status) {
    ReportStatus(status);
    session.Close();
    return status;
  }
  status = session.OpenApplication(name);
  if (status == kStatusOk && accounting && session.Bridge()) {
    char answer[kFormCodeChars + 1] = {0};
    const std::string code = formCode_.substr(0, kFormCodeChars);
    // An answer of 0 from VerifyFormSetInfo means that the company's tax form does not match the
    // return's form code.
    if (!session.Bridge()->VerifyFormSetInfo(code.c_str(), answer, kFormCodeChars)) status = kStatusWrongTaxForm;
  }
  // On a first import the basis was stored by SetUpPeriod a moment ago and is handed over again
  // now that the file is open.
  if (status == kStatusOk && accounting && HasNoImport()) {
    StatusCode st = kStatusOk;
    session.SetCashOrAccrual(LinkSettings::GetBasis(st, bound_));
  }
  if (status) {
    // The wrong form is left to the caller: RunImport explains it, while RefreshImport passes over
    // it.
    if (status != kStatusWrongTaxForm) ReportStatus(status);
    return status;
  }
  if (!accounting && askNotice && !IsNoticeDismissed()) {
    ImportNoticeDialog notice(IDD_LINK_IMPORT_NOTICE, Parent());
    notice.DoModal();
  }
  // Runs before the import, so that a merge of the link file is finished when the totals are read.
  if (HasNoImport()) UpdateLinkFile();
  int imported = 0;
  {
    // The block ends the progress window before an error box can appear.
    Progress progress(24493, Parent());
    imported = session.Import();
  }
  // Exactly 1 is success. The file name, period and basis are recorded only now, the latter two
  // read back from the session so that the settings hold what was really used.
  if (imported == 1) {
    StoreDataFileName(name);
    if (accounting) {
      LinkDate start, end;
      session.GetPeriod(start, end);
      StatusCode st = kStatusOk;
      LinkSettings::SetPeriodStart(st, start, bound_);
      LinkSettings::SetPeriodEnd(st, end, bound_);
      LinkSettings::SetBasis(st, session.GetCashOrAccrual(), bound_);
    }
    return kStatusOk;
  }
  // The recorded data file stays: one failure does not unlink the return.
  ReportStatus(kStatusBridgeFailed);
  session.Close();
  return kStatusBridgeFailed;
}

// Accounting takes the file the other program has open and does not ask. For the personal link
// that file is offered in a dialog on a first import, and used without asking on a repeated one.
StatusCode LinkController::ChooseDataFile(LinkSession& session, std::string& name) {
  if (session.Open() != 0) return kStatusBridgeFailed;
  BridgeLibrary* bridge = session.Bridge();
  if (bridge && bridge->ApplicationIsStillRunning()) {
    const StatusCode st = session.OpenApplication("");
    if (st) return st;
  }
  StatusCode st = session.GetApplicationFileName(name);
  if (st && sessionKind_ == kSessionAccounting) return st;
  // For the personal link a missing name is no failure; the dialog simply starts empty.
  if (st) name.clear();
  if (sessionKind_ == kSessionAccounting || (!HasNoImport() && !name.empty())) return kStatusOk;
  DataFileDialog dialog(name, Parent());
  if (dialog.DoModal() != IDOK) return kStatusCancelled;
  name = dialog.FileName();
  // The caller reports the status, once.
  if (name.empty()) return kStatusNoDataFile;
  StoreDataFileName(name);
  return kStatusOk;
}

// A first import asks the user, with the other program's period and basis as the starting values.
// A repeated one takes the recorded period without a dialog and fails if either date cannot be
// read.
StatusCode LinkController::SetUpPeriod(LinkSession& session, const std::string& name) {
  if (session.Open() != 0) return kStatusBridgeFailed;
  BridgeLibrary* bridge = session.Bridge();
  if (bridge && bridge->ApplicationIsStillRunning()) {
    const StatusCode st = session.OpenApplication(name);
    if (st) return st;
  }
  if (HasNoImport()) {
    const long basis = session.GetCashOrAccrual();
    LinkDate start, end;
    session.GetPeriod(start, end);
    if (name.empty()) return kStatusFileUnknown;
    ImportPeriodDialog dialog(name, ImportPeriodDialog::DateText(start), ImportPeriodDialog::DateText(end),
                              basis ? 1 : 0, Parent());
    if (dialog.DoModal() != IDOK) return kStatusCancelled;
    LinkDate a, b;
    ImportPeriodDialog::ParseDate(dialog.StartText(), a);
    ImportPeriodDialog::ParseDate(dialog.EndText(), b);
    session.SetPeriod(a, b);
    session.SetCashOrAccrual(dialog.AccrualFlag());
    StatusCode st = kStatusOk;
    // The basis is stored at once because ImportWithSession reads it back after opening the file.
    // The dates are recorded only after a successful import.
    LinkSettings::SetBasis(st, dialog.AccrualFlag(), bound_);
    return kStatusOk;
  }
  StatusCode st = kStatusOk, st2 = kStatusOk;
  LinkDate start, end;
  LinkSettings::GetPeriodStart(start, st, bound_);
  LinkSettings::GetPeriodEnd(end, st2, bound_);
  if (st || st2) return kStatusBridgeFailed;
  session.SetPeriod(start, end);
  session.SetCashOrAccrual(session.GetCashOrAccrual());
  return kStatusOk;
}

// Does something only for an accounting session before the first import, and only when
// DidImportIn1994 answers 1. Version 3 goes ahead unasked, while later versions need a Yes from
// the user. Nothing is returned, so a refusal or a missing file does not stop the import.
void LinkController::UpdateLinkFile() {
  const bool accounting = sessionKind_ == kSessionAccounting;
  const UINT fileId = accounting ? 24469 : 24468;
  if (!HasNoImport() || !bridge_ || bridge_->DidImportIn1994() != 1 || !accounting) return;
  bool go = accountingVersion_ == 3;
  if (accountingVersion_ > 3) go = Box(Text(24467), MB_YESNO | MB_ICONEXCLAMATION) == IDYES;
  if (!go) return;
  std::string folder = LinkSession::ProgramFolder();
  if (!folder.empty() && folder.back() != '\\') folder += '\\';
  const std::string path = folder + Text(fileId);
  if (folder.empty() || !FileExists(path)) {
    AfxMessageBox(Format(24312, Text(fileId)).c_str(), MB_ICONEXCLAMATION);
    return;
  }
  bridge_->UpdateMaps(path.c_str());
  Progress progress(24496, Parent());
  bridge_->MergeAndUpdate();
}

// Each failure is turned into kStatusCancelled after it has been reported, so RunImport restores
// the previous kind.
StatusCode LinkController::RunPropertySheet(LinkSession& session, std::string& name) {
  int accepted = 0;
  StatusCode st = host_ ? host_->RunPropertySheet(session, name, sessionKind_, &accepted)
                        : static_cast<StatusCode>(LinkHost::kStatusNoPropertySheet);
  if (st) {
    ReportStatus(st);
    return kStatusCancelled;
  }
  // While the sheet was open the user may have closed the other program or opened another file.
  // The totals would then not belong to name, so both are checked before anything is stored.
  BridgeLibrary check;
  std::string current;
  if (!check.ApplicationIsStillRunning() || session.GetApplicationFileName(current) != 0 ||
      !SameNoCase(current, name)) {
    ReportStatus(kStatusChangedWhileShown);
    return kStatusCancelled;
  }
  // With accepted at 1 the file name is stored, and with 3 the accounting period and basis as
  // well. Both 0 and 2 end as cancelled.
  if (!(accepted & 1)) return kStatusCancelled;
  // The sheet's data file and period are the ones the import goes on with.
  StoreDataFileName(name);
  if ((accepted & 2) && sessionKind_ == kSessionAccounting) {
    LinkDate start, end;
    session.GetPeriod(start, end);
    StatusCode status = kStatusOk;
    LinkSettings::SetPeriodStart(status, start, bound_);
    LinkSettings::SetPeriodEnd(status, end, bound_);
    LinkSettings::SetBasis(status, session.GetCashOrAccrual(), bound_);
  }
  return kStatusOk;
}

StatusCode LinkController::FinishImport(LinkSession& session, int quiet) {
  if (HasNoImport()) {
    StatusCode empty = session.TopList().empty() ? static_cast<StatusCode>(kStatusNoRows) : static_cast<StatusCode>(kStatusOk);
    if (!empty && sessionKind_ == kSessionPersonal && session.TopList().back()->record.taxLine == 0)
      empty = kStatusNoRows;
    if (empty) {
      ReportStatus(empty);
      return empty;
    }
  }
  // Must follow the check above, because from here on HasNoImport answers 0. If the fill fails,
  // ClearImport takes the record back.
  RecordModificationTime();
  TransactionList list(bound_, LinkSettings::GetKind(bound_));
  StatusCode status = kStatusOk;
  {
    LinkBusyNotice busy(12401, Parent());
    status = list.FillFromTotals(session.Totals(), session.GetCashOrAccrual(), session.GetTaxLineTable());
    if (host_) host_->RunPendingWork();
  }
  if (status) {
    ClearImport();
    ReportStatus(status);
    return status;
  }
  // The review appears even in a quiet run; quiet only suppresses the message after a fill with
  // nothing to review.
  if (!list.IsReviewClean()) {
    ImportReviewDialog review(list.Review(), bound_, host_, Parent());
    review.DoModal();
  } else if (!quiet) {
    Box(Text(12702), MB_ICONINFORMATION);
  }
  return kStatusOk;
}

void LinkController::RecordModificationTime() {
  const long time = bridge_ ? bridge_->GetModificationTime(kModificationQuery) : 0;
  StatusCode st = kStatusOk;
  // A time of 0 would read as "no import": an import is always recorded.
  LinkSettings::SetLastImport(st, time ? static_cast<uint32_t>(time) : 1u, bound_);
}

void LinkController::StoreDataFileName(const std::string& name) {
  StatusCode st = kStatusOk;
  LinkSettings::SetDataFileName(st, name.c_str(), bound_);
}

// Refreshes an existing link without the link dialog. It relies on the session kind set when the
// return was bound, and it leaves the recorded modification time as it was.
StatusCode LinkController::RefreshImport(const std::vector<uint16_t>& lines) {
  RebindIfNeeded();
  if (!bound_ || sessionKind_ == kSessionNone) return kStatusCancelled;
  if (!bridge_) bridge_.reset(new BridgeLibrary());
  LinkSession session(sessionKind_, formCode_, ProgramVersion());
  TextString stored;
  LinkSettings::GetDataFileName(stored, bound_);
  std::string name = stored.Text() ? stored.Text() : "";
  if (sessionKind_ == kSessionAccounting) {
    // The company the accounting program has open must be the recorded one.
    std::string current;
    // Each step runs only if the one before it succeeded, so a session that fails to open counts
    // as a different company and nothing is filled.
    bool same = session.Open() == 0 && session.Bridge();
    if (same && session.Bridge()->ApplicationIsStillRunning()) same = session.OpenApplication("") == 0;
    same = same && session.GetApplicationFileName(current) == 0 && SameNoCase(current, name);
    if (!same) {
      Box(Printf2(Text(24383), Lower(name), std::string()), MB_ICONINFORMATION);
      session.Close();
      return kStatusCancelled;
    }
  }
  StatusCode status = ImportWithSession(session, 0, name);
  if (status == kStatusOk) {
    // Only the given lines are filled again; the other program's mapping
    // stays as it is.
    TransactionList list(bound_, LinkSettings::GetKind(bound_));
    status = list.FillFromTotals(session.Totals(), session.GetCashOrAccrual(), session.GetTaxLineTable(), &lines);
    // Given lines may have no rows in the other program; for a refresh that is a valid result.
    if (status == TransactionList::kStatusNoRows) status = kStatusOk;
    if (host_) host_->RunPendingWork();
  }
  session.Close();
  // A wrong tax form skips the fill above and is not passed on as an error.
  return status == kStatusWrongTaxForm ? static_cast<StatusCode>(kStatusOk) : status;
}

// Silent for success and for cases that are cancelled or explained elsewhere. For the rest the
// text follows the status and often the program: 25413 shows string 24361 for both, while 25412
// shows 24415 for accounting and 24362 for personal finance.
void LinkController::ReportStatus(StatusCode status) {
  if (status == 0 || status == kStatusCancelled || status == kStatusOtherFileOpen || status == kStatusWrongTaxForm)
    return;
  const bool accounting = sessionKind_ == kSessionAccounting;
  UINT id = accounting ? 24416 : 24363;
  switch (status) {
    case kStatusBridgeFailed: id = accounting ? 24415 : 24362; break;
    case kStatusNoRows: id = 24361; break;
    case kStatusNoDataFile: id = 24364; break;
    case kStatusFileUnknown: id = accounting ? 24418 : 24365; break;
    case kStatusChangedWhileShown: id = accounting ? 24420 : 24379; break;
    default: break;
  }
  Box(Text(id), MB_ICONINFORMATION);
}

void LinkController::ShowImportedRows(FormInstance* instance, uint16_t field) {
  std::vector<uint16_t> lines;
  if (!instance || !TransactionList::CollectTaxLinesForField(instance, field, lines)) return;
  // Works on the instance's own document and not on bound_, so no rebind is needed.
  TransactionList list(instance->GetDocument(), LinkSettings::GetKind(instance->GetDocument()));
  list.LoadImportedRows(lines);
  TextString label;
  instance->GetFieldLabel(label, field, 0);
  ImportedRowsDialog dialog(label.Text() ? label.Text() : "", list.ShownRows(), Parent());
  dialog.DoModal();
}

int LinkController::ShowFieldTransactions(FormInstance* instance, uint16_t field, uint16_t sub) {
  if (instance == nullptr || IsImportedValue(instance, field, sub) != 1) return 0;
  std::vector<uint16_t> lines;
  // ShowImportedRows returns nothing and quietly does nothing without tax lines, so they are
  // tested here first; the answer 1 then means that the dialog was shown.
  if (!TransactionList::CollectTaxLinesForField(instance, field, lines)) return 0;
  ShowImportedRows(instance, field);
  return 1;
}

// ---- commands -------------------------------------------------------------

void LinkController::OnImport() { RunImport(kSessionNone, 1); }

void LinkController::OnUpdateImport(CCmdUI* pCmdUI) {
  FormDocument* d = host_ ? host_->CurrentReturn() : nullptr;
  // Tested before CanLinkAny, which looks only at the links and not at the class of the return.
  if (!d || d->ClassId() == kNoImportClass) {
    pCmdUI->Enable(FALSE);
    return;
  }
  pCmdUI->Enable(CanLinkAny());
}

void LinkController::OnRemoveLink() {
  RemoveLinkDialog dialog(Parent());
  if (dialog.DoModal() != IDYES) return;
  RebindIfNeeded();
  ClearImport();
  WaitCursor wait;
  // ClearImport has left the kind in place, so the list can still be built for the program whose
  // values are to be removed.
  TransactionList list(bound_, LinkSettings::GetKind(bound_));
  list.RemoveImportedValues(0);
  if (host_) {
    // The pending form work comes first, so that the active field shows values that already
    // reflect the removal.
    host_->RunPendingWork();
    host_->RefreshActiveField();
  }
  Box(Text(24479), MB_ICONINFORMATION);
}

void LinkController::OnUpdateRemoveLink(CCmdUI* pCmdUI) { pCmdUI->Enable(!HasNoImport()); }

void LinkController::OnImportedRows() {
  FormInstance* instance = nullptr;
  uint16_t field = 0, sub = 0;
  if (host_ && host_->FieldUnderCaret(&instance, &field, &sub)) ShowImportedRows(instance, field);
}

void LinkController::OnUpdateImportedRows(CCmdUI* pCmdUI) {
  // FieldUnderCaret fills these in, and the later tests run only after it has succeeded, so they
  // do not see the null instance set here.
  FormInstance* instance = nullptr;
  uint16_t field = 0, sub = 0;
  // The mark alone is not enough: values carried from another return carry
  // it too, and the import has no rows behind them.
  pCmdUI->Enable(host_ && host_->FieldUnderCaret(&instance, &field, &sub) && HasFieldFlag(instance, field, sub) &&
                 IsImportedValue(instance, field, sub));
}

/*
 * Takes the application from process start to its first document, then works off pending form work
 * while the message loop is idle. InitInstance checks the stored version, runs the start-up step,
 * creates the field-status map and opens the document, in that order, and a failure ends the
 * start. Outcome and version are kept in the profile, which is how one start tells the next
 * whether to run as a first run. The idle lock starts at 1 and is released only when InitInstance
 * succeeds, so OnIdle does no form work before that.
 */
#include "app/AppShell.h"

#include <cstdio>

#include "app/DocumentLink.h"
#include "app/ShellIds.h"
#include "app/StartupText.h"
#include "ui/MessageBox.h"

AppShell::AppShell() = default;

// The map made by CreateFieldStatusTextMap belongs to this object, so an override must return one
// that can be deleted.
AppShell::~AppShell() { delete fieldStatusTexts_; }

AppShell* AppShell::Instance() { return dynamic_cast<AppShell*>(AppBase::Instance()); }

DocumentObject* AppShell::GetCurrentDocument() {
  DocumentObject* doc = GetActiveDocument();
  return doc != nullptr && GetDocumentLink().IsReturnDocument(doc) != 0 ? doc : nullptr;
}

CString AppShell::Text(uint16_t id) {
  CString text;
  // 0xFFFF means no text and yields an empty string, which lets ReadSetting offer an empty
  // default.
  if (id != 0xFFFF) text.LoadString(id);
  return text;
}

CString AppShell::ReadSetting(uint16_t section, uint16_t key, uint16_t defaultId) {
  return GetProfileString(Text(section), Text(key), Text(defaultId));
}

void AppShell::WriteSetting(uint16_t section, uint16_t key, const char* value) {
  WriteProfileString(Text(section), Text(key), value);
}

FieldStatusTextMap* AppShell::CreateFieldStatusTextMap() { return new FieldStatusTextMap; }

uint16_t AppShell::GetFieldStatusText(uint32_t type, uint32_t kind, uint32_t flags, uint32_t flags2, int flag,
                                      int flag2) const {
  // Until InitInstance has created the map, each query gets the no-text value.
  if (fieldStatusTexts_ == nullptr) return kFieldStatusNoText;
  return fieldStatusTexts_->Map(type, kind, flags, flags2, flag, flag2);
}

int AppShell::CheckVersion(StatusCode* status) {
  if (m_pszProfileName == nullptr || GetFileAttributesA(m_pszProfileName) == INVALID_FILE_ATTRIBUTES) {
    *status = 1004;
    return 0;
  }
  const CString stored = ReadSetting(IDS_SECTION_STARTUP, IDS_KEY_VERSION, IDS_NO_VERSION);
  // Holding Ctrl forces a first run even when the stored version matches.
  if (stored != Text(IDS_VERSION) || IsControlDown()) {
    if (stored == Text(IDS_PREVIOUS_VERSION)) TouchMarkerFile();
    const CString firstRun = Text(IDS_FIRST_RUN);
    WriteSetting(IDS_SECTION_STARTUP, IDS_KEY_OUTCOME, firstRun);
    // The first-run text replaces the version until RecordStartupStatus stores the outcome. As
    // long as it differs from the version text, a start that breaks off in between is a first run
    // again next time.
    WriteSetting(IDS_SECTION_STARTUP, IDS_KEY_VERSION, firstRun);
    return 1;
  }
  return 0;
}

void AppShell::TouchMarkerFile() {
  CString folder = ReadSetting(IDS_SECTION_MARKER, IDS_KEY_MARKER_FOLDER, 0xFFFF);
  if (folder.IsEmpty()) return;
  if (folder[folder.GetLength() - 1] != '\\') folder += '\\';
  const CString path = folder + Text(IDS_MARKER_FILE);
  if (path.GetLength() >= MAX_PATH) return;
  // Mode r+b opens only an existing file, so a missing marker is not created.
  FILE* f = fopen(path, "r+b");
  if (f == nullptr) return;
  if (fseek(f, 12, SEEK_SET) == 0) {
    // The byte at offset 12 is read and written back unchanged, so only the file's write time
    // moves. A file of 12 bytes or fewer gives EOF and is left alone. The second fseek is
    // required, because C demands repositioning between a read and a write on one stream.
    const int c = fgetc(f);
    if (c != EOF && fseek(f, 12, SEEK_SET) == 0) fputc(c, f);
  }
  fclose(f);
}

int AppShell::RecordStartupStatus(StatusCode status, uint16_t textId) {
  bool withNumber = false;
  const uint16_t outcome = StartupOutcomeText(status, textId, &withNumber);
  if (outcome != 0) {
    CString text;
    if (withNumber) {
      char number[16];
      snprintf(number, sizeof number, "%u", static_cast<unsigned>(status));
      AfxFormatString1(text, outcome, number);
    } else {
      text = Text(outcome);
    }
    WriteSetting(IDS_SECTION_STARTUP, IDS_KEY_OUTCOME, text);
    // A failure stores the no-version text, so even a failed document opening after a good
    // start-up step makes the next start a first run, provided that text differs from the version
    // text.
    WriteSetting(IDS_SECTION_STARTUP, IDS_KEY_VERSION, Text(status == 0 ? IDS_VERSION : IDS_NO_VERSION));
  }
  return status == 0 ? 1 : 0;
}

void AppShell::ShowStartupFailure() {
  // The text comes from the profile, so RecordStartupStatus has to run first. When the INI file is
  // missing, the default text is shown.
  const CString text = ReadSetting(IDS_SECTION_STARTUP, IDS_KEY_OUTCOME, IDS_OUTCOME_DEFAULT);
  MessageBoxDialog box(text, MB_OK, 0xFFFF, nullptr, IDI_FAILURE, 1);
  box.Run(m_pMainWnd);
}

BOOL AppShell::InitInstance() {
  StatusCode status = 0;
  const char* line = m_lpCmdLine != nullptr ? m_lpCmdLine : "";
  const CString setup = Text(IDS_SETUP_COMMAND);
  // Only a command line that equals the setup text exactly gets here. It runs the first-run step
  // without a main window, and FALSE then ends the program before its message loop.
  if (!setup.IsEmpty() && setup == line) {
    BusyWindow busy(IDS_FIRST_RUN, 9);
    busy.Show(1);
    CheckVersion(&status);
    if (status == 0) {
      status = RunStartupStep(1);
      RecordStartupStatus(status, IDS_OUTCOME_STARTUP);
    }
    return FALSE;
  }
  if (InitMainWindow() == 0) return FALSE;
  const int firstRun = CheckVersion(&status);
  if (status != 0) {
    RecordStartupStatus(status, IDS_OUTCOME_STARTUP);
    ShowStartupFailure();
    return FALSE;
  }
  if (firstRun != 0) {
    BusyWindow busy(IDS_FIRST_RUN, 9);
    busy.Show(IDB_BUSY_FIRST);
    BeginWaitCursor();
    status = RunStartupStep(firstRun);
    EndWaitCursor();
  } else {
    status = RunStartupStep(0);
  }
  if (RecordStartupStatus(status, IDS_OUTCOME_STARTUP) == 0) {
    ShowStartupFailure();
    return FALSE;
  }
  fieldStatusTexts_ = CreateFieldStatusTextMap();
  if (fieldStatusTexts_ == nullptr) {
    RecordStartupStatus(25207, IDS_OUTCOME_DOCUMENT);
    ShowStartupFailure();
    return FALSE;
  }
  uint32_t startupCommand = 0;
  if (*line != '\0') {
    const StartupCommandLine parsed =
        ParseStartupCommandLine(line, Text(IDS_PREFIX_PRINT), Text(IDS_PREFIX_VIEW));
    startupCommand = parsed.command;
    status = OpenStartupDocument(parsed.path.empty() ? nullptr : parsed.path.c_str(), parsed.moreWords);
  } else {
    status = OpenStartupDocument(nullptr, 0);
  }
  if (status != 0) {
    RecordStartupStatus(status, IDS_OUTCOME_DOCUMENT);
    ShowStartupFailure();
    return FALSE;
  }
  // The start-up command is posted ahead of the command taken from the command line, whose
  // document has been opened by now.
  PostCommand(ID_CMD_STARTUP_DONE, 0, 0);
  if (startupCommand != 0) PostCommand(startupCommand, 0, 0);
  // The lock is set to 0, not lowered by one, so suspensions left over from the start-up do not
  // hold up idle work.
  idleLock_ = 0;
  return TRUE;
}

BOOL AppShell::OnIdle(LONG count) {
  const BOOL more = AppBase::OnIdle(count);
  int worked = 0;
  PendingWorkSource* source = WorkSource();
  if (source != nullptr && source->PendingCount() != 0 && IsIdleWorkAllowed()) {
    StatusCode status = 0;
    PendingWorkRunner runner(*source, *this);
    // One item is worked per idle call, so three pending items take at least three calls, with
    // messages handled in between.
    worked = runner.RunOne(&status, 0);
    if (worked == 0 && m_pMainWnd != nullptr) m_pMainWnd->PostMessage(0xBD5, 0, 0);
    MSG msg;
    // The message is only looked at; unless it is a 0x118 message, it stays queued for the main
    // loop. A waiting paint is served through UpdateWindow, so windows keep redrawing between
    // items.
    if (PeekMessageA(&msg, nullptr, 0, 0, PM_NOREMOVE)) {
      if (msg.message == 0x118 && PeekMessageA(&msg, msg.hwnd, 0x118, 0x118, PM_REMOVE)) {
        if (!PreTranslateMessage(&msg)) {
          TranslateMessage(&msg);
          DispatchMessageA(&msg);
        }
      } else if (msg.message == WM_PAINT && msg.hwnd != nullptr) {
        UpdateWindow(msg.hwnd);
      }
    }
  }
  // A nonzero result asks the framework for another idle call. When nothing was worked, the base
  // class alone decides, which avoids a busy loop.
  return more || worked != 0;
}

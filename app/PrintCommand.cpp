#include "app/PrintCommand.h"

#include <cstring>
#include <new>

#include "app/AppShell.h"
#include "app/DocumentObject.h"
#include "app/ShellIds.h"
#include "framework/ResourceIds.h"
#include "app/ReturnFileDocument.h"
#include "app/SessionEnvironment.h"
#include "document/DocumentFile.h"
#include "document/DocumentSet.h"
#include "engine/FormEngine.h"
#include "engine/document/DocumentEngineHost.h"
#include "engine/document/SessionEngine.h"
#include "export/Exporters.h"
#include "foundation/FilePath.h"
#include "document/ReturnInstanceWalk.h"
#include "document/FormDocument.h"
#include "document/FormInstance.h"
#include "framework/App.h"
#include "framework/Dialog.h"
#include "framework/PrintDialog.h"
#include "framework/TestHook.h"
#include "render/FormSelectionIterator.h"
#include "render/PageEngine.h"
#include "render/ResourceString.h"
#include "engine/document/PendingWorkRunner.h"
#include "ui/MarkFormsDialog.h"
#include "ui/PrintCancelDialog.h"
#include "ui/PrintDialog.h"

IMPLEMENT_DYNAMIC(PrintCommand, CCmdTarget)
IMPLEMENT_DYNAMIC(ReturnPrintCommand, PrintCommand)

BEGIN_MESSAGE_MAP(PrintCommand, NamedCommandTarget)
  ON_COMMAND(ID_FILE_PRINT, OnPrint)
  ON_COMMAND(ID_CMD_PRINT_ALIGNMENT, PrintFixedText)
  ON_UPDATE_COMMAND_UI(ID_FILE_PRINT, OnUpdatePrint)
END_MESSAGE_MAP()

StatusCode RunPendingPrintWork() {
  auto* app = dynamic_cast<AppShell*>(AfxGetApp());
  PendingWorkSource* source = app != nullptr ? app->WorkSource() : nullptr;
  if (source == nullptr) return kStatusOk;
  PendingWorkRunner runner(*source, *app);
  if (runner.HasNoPendingWork()) return kStatusOk;
  StatusCode status = kStatusOk;
  runner.RunAll(&status, kWorkBusyThreshold, kTextWorkingOffForms, kWorkBusyMinimumMs);
  return status;
}

int MarkFormsRunner::Run() {
  if (RunPendingPrintWork() != kStatusOk) return IDCANCEL;
  auto* file = dynamic_cast<ReturnFileDocument*>(document_);
  MarkFormsDialog* dialog = MarkFormsDialog::Create(file != nullptr ? file->GetActiveReturn() : nullptr, templateId_);
  if (dialog == nullptr) return IDCANCEL;
  const int result = int(dialog->DoModal());
  delete dialog;
  return result;
}

CDialog* ProgramPrintFactory::MakePrintDialog(StatusCode* status, int variant, PrintCommand* command) {
  *status = kStatusOk;
  auto* dialog = new (std::nothrow) PrintDialog(UINT(variant), &command->GetSettings());
  if (dialog == nullptr) {
    *status = kStatusPrintNoMemory;
    return nullptr;
  }
  dialog->SetMarkForms([command] { MarkFormsRunner(command->GetDocument()).Run(); });
  return dialog;
}

PrintCancelWindow* ProgramPrintFactory::MakeCancelWindow(StatusCode* status) {
  *status = kStatusOk;
  auto* window = new (std::nothrow) PrintCancelHolder;
  if (window == nullptr) *status = kStatusPrintNoMemory;
  return window;
}

ReturnPrintCommand::ReturnPrintCommand(const char* moduleName, DocumentObject* document, PrintCommandFactory* factory)
    : PrintCommand(moduleName, factory != nullptr ? factory : new ProgramPrintFactory), document_(document) {}

std::string ReturnPrintCommand::ExportFolder() {
  SessionEnvironment* environment = SessionEnvironment::Instance();
  DocumentSet* set = environment != nullptr ? environment->GetDocumentSet() : nullptr;
  FilePath* file = set != nullptr ? set->CopyDocumentPath() : nullptr;
  if (file == nullptr) return std::string();
  FilePath folder;
  TextString text;
  std::string out;
  if (folder.SetParts(file->Drive().Text(), file->Folder().Text(), nullptr, nullptr) == kStatusOk &&
      folder.ToString(text) == kStatusOk && text.Text() != nullptr)
    out = text.Text();
  delete file;
  return out;
}

void ReturnPrintCommand::Prepare(ExternalExporter& exporter) {
  SessionEnvironment* environment = SessionEnvironment::Instance();
  FormEngine* engine = environment != nullptr ? environment->GetEngine() : nullptr;
  DocumentEngineHost* host = environment != nullptr ? environment->GetSessionEngine().GetHost() : nullptr;
  if (engine != nullptr && host != nullptr && exporter.Return() != nullptr) {
    const ReturnId id = host->ReturnIdOf(exporter.Return());
    if (id != kNoInstance) exporter.SetReview(engine->GetReviewList(), id);
  }
  exporter.SetTempFolder(ExportFolder());
}

void ReturnPrintCommand::ReportStatus(StatusCode* status) {
  // The review found items: the exporter's own message, nothing sent.
  if (*status == kStatusExportReviewItems) {
    ShowMessage(kStringExporterProblem);
    *status = kStatusOk;
    return;
  }
  PrintCommand::ReportStatus(status);
}

int ReturnPrintCommand::ExporterAccepts() {
  FormCatalog* library = settings_.ret != nullptr ? settings_.ret->GetFormLibrary() : nullptr;
  SessionEnvironment* environment = SessionEnvironment::Instance();
  if (library == nullptr || environment == nullptr) return 0;
  StatusCode status = kStatusOk;
  KeyValueExporter exporter(&status, settings_.ret, 0, 1);
  return exporter.CheckFormSet(environment->GetResourceRoot(), library->LibraryName().Text());
}

int ReturnPrintCommand::CheckExporter() {
  settings_.exporterStatus = 0;
  if (settings_.ret == nullptr) return 1;
  int go = 1;
  if (settings_.mode == kPrintModeExporter) {
    StatusCode status = kStatusOk;
    KeyValueExporter exporter(&status, settings_.ret, 0, 1);
    if (!exporter.IsLoaded()) return 1;
    Prepare(exporter);
    go = exporter.Run();
    settings_.exporterStatus = exporter.GetStatus();
  } else if (settings_.mode == kPrintModeFilterA) {
    FileExporter exporter(settings_.ret, 1);
    Prepare(exporter);
    go = exporter.Run();
    settings_.exporterStatus = exporter.GetStatus();
  }
  return go;
}

StatusCode ReturnPrintCommand::PrintWithExporter(PrintPageTarget* target, int32_t value) {
  auto* returns = dynamic_cast<ReturnFileDocument*>(document_);
  DocumentFile* file = returns != nullptr ? returns->GetDocumentFile() : nullptr;
  if (file == nullptr || settings_.ret == nullptr) return kStatusPrintNoMemory;
  StatusCode status = kStatusOk;
  KeyValueExporter exporter(&status, settings_.ret, value, 1);
  if (!exporter.IsLoaded()) return kStatusPrintExporterProblem;
  Prepare(exporter);
  // Marked and reviewed first: review items keep the return from the DLL.
  if (exporter.Run() == 0) return exporter.GetStatus() != 0 ? StatusCode{exporter.GetStatus()} : StatusCode(kStatusPrintNoMemory);
  TextString path;
  status = exporter.WriteTempCopy(file, path);
  if (status == kStatusOk) {
    status = exporter.Begin(static_cast<uint32_t>(reinterpret_cast<uintptr_t>(target->Hdc())), 1);
  }
  if (status == kStatusOk) {
    TextString result;
    status = exporter.Transfer(path, result);
    const StatusCode ended = exporter.End();
    if (status == kStatusExportNoResult) {
      // The DLL's own words for what went wrong.
      TextString text;
      exporter.GetResultText(text);
      exporterMessage_ = text.Text() != nullptr && text.Length() > 0 ? text.Text() : "";
      return exporterMessage_.empty() ? StatusCode{kStatusPrintNoDC} : StatusCode{kStatusPrintExporterMessage};
    }
    if (status == kStatusOk) status = ended;
  }
  // The exporter's end deletes the copy.
  return status;
}

void PrintCommand::OnUpdatePrint(CCmdUI* cmdUI) { cmdUI->Enable(CanPrint() ? TRUE : FALSE); }

CDialog* PrintCommandFactory::MakePrintDialog(StatusCode* status, int, PrintCommand*) {
  *status = kStatusOk;
  return nullptr;
}

PrintCommand::PrintCommand(const char* moduleName, PrintCommandFactory* factory)
    : NamedCommandTarget(moduleName), factory_(factory) {}

PrintCommand::~PrintCommand() {
  settings_.ReleaseSetup();
  delete factory_;
}

FormDocument* PrintCommand::ActiveReturnOf(DocumentObject* document) {
  auto* file = dynamic_cast<ReturnFileDocument*>(document);
  return file != nullptr ? file->GetActiveReturn() : nullptr;
}

FormInstance* PrintCommand::CurrentFormOf(DocumentObject* document) {
  FormDocument* ret = ActiveReturnOf(document);
  return ret != nullptr ? ret->GetCurrentInstance() : nullptr;
}

StatusCode PrintCommand::RunPendingWork(DocumentObject*) { return RunPendingPrintWork(); }

StatusCode PrintCommand::PrintWithExporter(PrintPageTarget*, int32_t) { return kStatusPrintNoMemory; }

void PrintCommand::PrintMode(StatusCode* status, int16_t* done, int32_t mode, int dialog) {
  *status = kStatusOk;
  *done = 0;
  DocumentObject* document = GetDocument();
  if (document == nullptr) return;
  TakeDefaultPrinter(0);
  CString name;
  document->GetFileName(name);
  StatusCode st = kStatusOk;
  settings_.title = TextString(&st, static_cast<LPCSTR>(name));
  settings_.ret = ActiveReturnOf(document);
  if (mode >= 0) settings_.mode = mode;
  Run(status, done, document, dialog);
}

void PrintCommand::PrintWithFilterA(StatusCode* status, int16_t* done) { PrintMode(status, done, kPrintModeFilterA, 0); }
void PrintCommand::PrintThroughExporter(StatusCode* status, int16_t* done) {
  PrintMode(status, done, kPrintModeExporter, 0);
}
void PrintCommand::PrintWithFilterB(StatusCode* status, int16_t* done) { PrintMode(status, done, kPrintModeFilterB, 0); }

void PrintCommand::PrintItems(StatusCode* status, int16_t* done, const std::vector<FormInstance*>& forms,
                              int32_t mode) {
  settings_.forms = forms;
  PrintMode(status, done, mode, 0);
}

void PrintCommand::OnPrint() {
  StatusCode status = kStatusOk;
  int16_t done = 0;
  PrintMode(&status, &done, -1, 1);
}

void PrintCommand::PrintCurrentForm() {
  DocumentObject* document = GetDocument();
  if (document == nullptr) return;
  TakeDefaultPrinter(0);
  CString name;
  document->GetFileName(name);
  StatusCode status = kStatusOk;
  settings_.title = TextString(&status, static_cast<LPCSTR>(name));
  settings_.ret = ActiveReturnOf(document);
  settings_.currentForm = CurrentFormOf(document);
  settings_.mode = kPrintModeCurrent;
  status = RunPendingWork(document);
  if (status == kStatusOk) status = PrintToPrinter();
  ReportStatus(&status);
  settings_.ReleaseSetup();
  ClearMarks();
}

void PrintCommand::Run(StatusCode* status, int16_t* done, DocumentObject* document, int dialog) {
  *status = kStatusOk;
  *done = 0;
  settings_.currentForm = CurrentFormOf(document);
  settings_.currentRow = -1;
  int print = 1;
  if (dialog) {
    print = RunPrintDialog(status) == 1 ? 1 : 0;
    if (print && CheckExporter() == 0) {
      print = 0;
      ShowMessage(settings_.exporterStatus == kStatusPrintExporterProblem ? kStringExporterProblem
                                                                          : kStringExporterUnsupported);
    }
  } else if (!settings_.HasSetup()) {
    ShowPrinterProperties();
    TakeDefaultPrinter(1);
    if (!settings_.HasSetup()) {
      // No printer: the set-up and the system's settings were offered.
      ClearMarks();
      return;
    }
  }
  if (print) {
    *status = RunPendingWork(document);
    if (*status == kStatusOk) {
      *status = PrintToPrinter();
      if (*status == kStatusOk) *done = 1;
    }
  }
  ReportStatus(status);
  settings_.ReleaseSetup();
  ClearMarks();
}

int PrintCommand::RunPrintDialog(StatusCode* status) {
  // No exporter is loaded: the variants without the exporter's choice.
  FormCatalog* library = settings_.ret != nullptr ? settings_.ret->GetFormLibrary() : nullptr;
  const int accepts = library != nullptr ? ExporterAccepts() : 0;
  const int variant =
      int(PrintDialog::ChooseTemplate(library, IsKindOf(RUNTIME_CLASS(PrintCommand)) != FALSE, accepts));
  if (settings_.mode == kPrintModeExporter && accepts == 0) settings_.mode = kPrintModeFilterA;
  CDialog* dialog = factory_ != nullptr ? factory_->MakePrintDialog(status, variant, this) : nullptr;
  if (dialog == nullptr) return *status;
  const INT_PTR result = dialog->DoModal();
  delete dialog;
  return result == IDOK ? 1 : 0;
}

StatusCode PrintCommand::PrintToPrinter() {
  StatusCode status = kStatusOk;
  PrintPageTarget* target = factory_ != nullptr ? factory_->MakeTarget(&status) : nullptr;
  if (target == nullptr) return status != kStatusOk ? status : StatusCode(kStatusPrintNoDC);
  if (target->Hdc() != nullptr) {
    status = PrintOnTarget(target, 0);
  } else {
    PrinterDC dc;
    if (!dc.Create(1, settings_.devNames, settings_.devMode)) {
      status = kStatusPrintNoDC;
    } else {
      target->AttachDC(&dc);
      status = PrintOnTarget(target, 0);
      target->AttachDC(nullptr);
      dc.DeleteDC();
    }
  }
  delete target;
  return status;
}

StatusCode PrintCommand::PrintOnTarget(PrintPageTarget* target, int32_t value) {
  if (settings_.ret == nullptr) {
    DocumentObject* document = GetDocument();
    settings_.ret = document != nullptr ? ActiveReturnOf(document) : nullptr;
    if (settings_.ret == nullptr) return kStatusPrintNoReturn;
  }
  if (CWnd* main = AfxGetMainWnd()) {
    if (main->GetSafeHwnd() != nullptr) ::UpdateWindow(main->GetSafeHwnd());
  }
  if (settings_.mode != kPrintModeKeepList) settings_.forms.clear();
  StatusCode status = kStatusOk;
  switch (settings_.mode) {
    case kPrintModeFilterA: status = CollectWithFilter(kSelectPrintList); break;
    case kPrintModeFilterB: status = CollectWithFilter(kSelectReturnOrder); break;
    case kPrintModeMarked: status = CollectMarkedForms(); break;
    case kPrintModeCurrent: status = CollectCurrentForm(); break;
    default: break;
  }
  if (status != kStatusOk) return status;
  if (target->Hdc() == nullptr) return kStatusPrintNoDC;
  switch (settings_.mode) {
    case kPrintModeNothing:
      return kStatusOk;
    case kPrintModeExporter:
      return PrintWithExporter(target, value);
    default:
      break;
  }
  if (settings_.forms.empty()) return kStatusPrintNothing;
  FormPrintRun* run = MakeRun(settings_.forms);
  if (run == nullptr) return kStatusPrintNoMemory;
  status = run->Run(target, settings_.trueSize, settings_.optionB, settings_.filingCopy, settings_.copies,
                    settings_.title.Text() != nullptr ? settings_.title.Text() : "", 0, settings_.fieldNames,
                    settings_.statements, settings_.freshSetup == 0 ? 1 : 0);
  delete run;
  if (target->IsStopped()) status = kStatusStopped;
  return status;
}

StatusCode PrintCommand::CollectWithFilter(int16_t kind) {
  StatusCode status = kStatusOk;
  const uint16_t flags = settings_.optionA ? 15 : 7;
  FormSelectionIterator it(&status, settings_.ret, 0, flags, kind, kind == kSelectPrintList ? 0 : 1, 0, 1);
  for (FormInstance* instance = it.First(&status); instance != nullptr && status == kStatusOk;
       instance = it.Next(&status)) {
    settings_.forms.push_back(instance);
  }
  return status;
}

StatusCode PrintCommand::CollectMarkedForms() {
  StatusCode status = kStatusOk;
  ReturnInstanceWalk walk(&status, settings_.ret);
  if (status != kStatusOk) return status;
  for (FormInstance* instance = walk.First(); instance != nullptr; instance = walk.Next()) {
    if ((instance->GetFlags() & kFormMarkedForPrint) != 0) settings_.forms.push_back(instance);
  }
  settings_.optionB = 1;
  return kStatusOk;
}

StatusCode PrintCommand::CollectCurrentForm() {
  if (settings_.currentForm != nullptr) settings_.forms.push_back(settings_.currentForm);
  settings_.optionB = 1;
  return kStatusOk;
}

void PrintCommand::ClearMarks() {
  if (settings_.ret == nullptr) return;
  for (FormInstance* instance : settings_.ret->GetInstanceList()) instance->ClearFlags(kFormMarkedForPrint);
}

void PrintCommand::TakeDefaultPrinter(int keep) {
  settings_.ReleaseSetup();
  CPrintDialog dialog(TRUE, CPrintDialog::kDefaultFlags);
  if (dialog.GetDefaults()) {
    settings_.devMode = dialog.m_pd.hDevMode;
    settings_.devNames = dialog.m_pd.hDevNames;
    dialog.m_pd.hDevMode = dialog.m_pd.hDevNames = nullptr;
  }
  settings_.freshSetup = 0;
  if (!keep) {
    settings_.ret = nullptr;
    settings_.currentForm = nullptr;
  }
}

void PrintCommand::PrintFixedText() {
  TakeDefaultPrinter(1);
  if (!settings_.HasSetup()) {
    ShowPrinterProperties();
    TakeDefaultPrinter(1);
    if (!settings_.HasSetup()) return;
  }
  ResourceString title;
  title.Load(kStringAlignmentTitle);
  StatusCode status = kStatusOk;
  settings_.title = TextString(&status, title.Text() != nullptr ? title.Text() : "");
  int16_t offsetX = 0, offsetY = 0;
  FormPrintRun::IniOffsets(&offsetX, &offsetY);
  // One page in a document of its own, named by the fixed text of the
  // device it goes to.
  auto printOn = [&](PrintPageTarget* target, uint16_t nameId) {
    ResourceString name;
    name.Load(nameId);
    StatusCode st = target->BeginDocument(name.Text() != nullptr ? name.Text() : "", 0);
    if (st != kStatusOk) return st;
    st = FormPrintRun::PrintAlignmentPage(target, offsetX, offsetY);
    if (st == kStatusOk) return target->EndDocument();
    target->AbortDocument();
    return st;
  };
  PrintPageTarget* target = factory_ != nullptr ? factory_->MakeTarget(&status) : nullptr;
  if (target == nullptr) {
    if (status == kStatusOk) status = kStatusPrintNoDC;
  } else if (target->Hdc() != nullptr) {
    status = printOn(target, kStringAlignmentDocument2);
  } else {
    PrinterDC dc;
    if (!dc.Create(1, settings_.devNames, settings_.devMode)) {
      status = kStatusPrintNoDC;
    } else {
      target->AttachDC(&dc);
      status = printOn(target, kStringAlignmentDocument);
      target->AttachDC(nullptr);
      dc.DeleteDC();
    }
  }
  delete target;
  ReportStatus(&status);
  settings_.ReleaseSetup();
}

void PrintCommand::ShowPrinterProperties() {
  CPrintDialog dialog(TRUE, CPrintDialog::kDefaultFlags);
  CString device;
  if (dialog.GetDefaults()) device = dialog.GetDeviceName();
  dialog.ReleaseSetup();
  CWnd* main = AfxGetMainWnd();
  HWND owner = main != nullptr ? main->GetSafeHwnd() : nullptr;
  if (!device.IsEmpty()) {
    AfxPrinterProperties(owner, device);
    return;
  }
  dialog.DoModal();
  dialog.ReleaseSetup();
  if (!StartPrinterSettings()) ShowMessage(kStringPrinterSettingsFailed);
}

BOOL PrintCommand::StartPrinterSettings() {
  ResourceString text;
  text.Load(kStringPrinterSettings);
  std::string line = text.Text() != nullptr ? text.Text() : "";
  if (line.empty()) return FALSE;
  const size_t blank = line.find(' ');
  const std::string program = line.substr(0, blank);
  const std::string arguments = blank == std::string::npos ? "" : line.substr(blank + 1);
  char folder[MAX_PATH] = {};
  if (::GetSystemDirectoryA(folder, MAX_PATH) == 0) return FALSE;
  // The full path, quoted, so no other program of that name can run instead.
  const std::string path = std::string(folder) + "\\" + program;
  std::string command = "\"" + path + "\"";
  if (!arguments.empty()) command += " " + arguments;
  STARTUPINFOA startup = {};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESHOWWINDOW;
  startup.wShowWindow = SW_SHOWNORMAL;
  PROCESS_INFORMATION process = {};
  if (!::CreateProcessA(path.c_str(), &command[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                        &process)) {
    return FALSE;
  }
  ::CloseHandle(process.hThread);
  ::CloseHandle(process.hProcess);
  return TRUE;
}

void PrintCommand::ShowMessage(uint16_t stringId, const char* text) {
  if (text != nullptr) {
    AfxMessageBox(text, MB_OK | MB_ICONEXCLAMATION);
  } else {
    AfxMessageBox(stringId, MB_OK | MB_ICONEXCLAMATION);
  }
}

void PrintCommand::ReportStatus(StatusCode* status) {
  switch (*status) {
    case kStatusOk:
    case kStatusStopped:
    case kStatusPrintExporterRefused:
      break;
    case kStatusPrintNoDC: ShowMessage(kStringPrintFailed); break;
    case kStatusPrintNothing: ShowMessage(kStringPrintNothing); break;
    case kStatusPrintNoMemory: ShowMessage(kStringPrintNoMemory); break;
    case kStatusFormNotPrintable: ShowMessage(kStringPrintFormFailed); break;
    case kStatusPrintExporterMessage: ShowMessage(0, exporterMessage_.c_str()); break;
    default: ShowMessage(kStringPrintFailed); break;
  }
  *status = kStatusOk;
}

void PrintAndClose(DocumentObject* document, const char* commandName) {
  if (document == nullptr) return;
  auto* command = dynamic_cast<PrintCommand*>(document->Handlers().Find(commandName));
  if (command == nullptr) return;
  StatusCode status = kStatusOk;
  int16_t done = 0;
  command->PrintWithFilterB(&status, &done);
  // Closed only after a print that succeeded: a failed one leaves the
  // preparer the return to try again.
  if (done == 1) {
    if (CWnd* main = AfxGetMainWnd()) ::PostMessageA(main->GetSafeHwnd(), WM_CLOSE, 0, 0);
  }
}

#pragma once
// The command module that prints a document's return: it keeps the print
// settings, takes the default printer (or shows the print dialog through its
// factory), collects the forms by mode, prints them with a FormPrintRun on a
// page target of its factory, reports a failure once, releases the printer
// set-up and clears the return's print marks.
//
// PrintAndClose prints a document's return (every form in the return's
// order) and closes the main window once the print succeeded.
#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

#include "app/NamedCommandTarget.h"
#include "foundation/RootObject.h"
#include "foundation/Status.h"
#include "render/FormPrintRun.h"
#include "render/PageRenderer.h"
#include "render/PrintSettings.h"

class CCmdUI;
class CDialog;
class DocumentObject;
class FormDocument;
class FormInstance;
class PrintCommand;

enum : StatusCode {
  kStatusPrintNoMemory = 3,
  kStatusPrintNoReturn = 4,
  kStatusPrintNoDC = 10250,
  kStatusPrintExporterRefused = 25152,
  kStatusPrintExporterProblem = 25155,
  kStatusPrintNothing = 25156,
  kStatusPrintExporterMessage = 25159,
};

enum : uint16_t {
  kStringPrintBusy = 10546,
  kStringPrintFailed = 12104,
  kStringPrintNothing = 12105,
  kStringPrintNoMemory = 12107,
  kStringPrintFormFailed = 12114,
  kStringPrinterSettings = 12115,
  kStringExporterUnsupported = 12116,
  kStringExporterProblem = 12117,
  kStringPrinterSettingsFailed = 12118,
  kStringAlignmentTitle = 12142,     // the alignment page's title
  kStringAlignmentDocument = 12143,  // its document's name on a printer of the set-up
  kStringAlignmentDocument2 = 12144, // on the factory's own device
  kPrintDialogNoExporter = 12003,
};

// The print command's factory: page targets, the abort guard and cancel
// window (PrintTargetFactory), and the print dialog of a variant.
class PrintCommandFactory : public PrintTargetFactory {
 public:
  // The print dialog for the command (null: none, with *status); its modal
  // run answers IDOK to print.
  virtual CDialog* MakePrintDialog(StatusCode* status, int variant, PrintCommand* command);
};

class PrintCommand : public NamedCommandTarget {
  DECLARE_DYNAMIC(PrintCommand)
 public:
  // Takes the factory (deleted with the command).
  PrintCommand(const char* moduleName, PrintCommandFactory* factory);
  ~PrintCommand() override;

  PrintSettings& GetSettings() { return settings_; }
  const std::string& ExporterMessage() const { return exporterMessage_; }

  // The print operations: *done becomes 1 only when pages were printed
  // without error. Nothing is done without a document.
  void PrintWithFilterA(StatusCode* status, int16_t* done);   // mode 0
  void PrintThroughExporter(StatusCode* status, int16_t* done);  // mode 2
  void PrintWithFilterB(StatusCode* status, int16_t* done);   // mode 4
  void PrintItems(StatusCode* status, int16_t* done, const std::vector<FormInstance*>& forms, int32_t mode);
  // The menu's print (the dialog, the mode kept) and print current form.
  void OnPrint();
  void PrintCurrentForm();
  // The printer's properties, or the set-up and the system's printer
  // settings when there is no printer.
  void ShowPrinterProperties();
  // Prints the alignment test page on the default printer.
  void PrintFixedText();
  bool CanPrint() { return GetDocument() != nullptr; }
  void OnUpdatePrint(CCmdUI* cmdUI);

  void Run(StatusCode* status, int16_t* done, DocumentObject* document, int dialog);
  virtual int RunPrintDialog(StatusCode* status);
  virtual StatusCode PrintOnTarget(PrintPageTarget* target, int32_t value);
  virtual StatusCode PrintToPrinter();
  // The default printer's set-up into the settings; without keep the return
  // and the current form are forgotten too.
  virtual void TakeDefaultPrinter(int keep);
  // One message for a failure; the status becomes 0.
  virtual void ReportStatus(StatusCode* status);
  virtual DocumentObject* GetDocument() = 0;
  virtual StatusCode CollectMarkedForms();

 protected:
  virtual FormDocument* ActiveReturnOf(DocumentObject* document);
  virtual FormInstance* CurrentFormOf(DocumentObject* document);
  // Works off the return's pending form work before a print (0: done).
  virtual StatusCode RunPendingWork(DocumentObject* document);
  virtual FormPrintRun* MakeRun(const std::vector<FormInstance*>& forms) { return new FormPrintRun(forms); }
  // Mode 2: no exporter is loaded, so nothing can be sent (3).
  virtual StatusCode PrintWithExporter(PrintPageTarget* target, int32_t value);
  // 1 when the chosen forms can go to the exporter (none loaded: 1).
  virtual int CheckExporter() { return 1; }
  // 1 when the print dialog offers the exporter for the return (none: 0).
  virtual int ExporterAccepts() { return 0; }
  // Starts the system's printer settings (string 12115: program and
  // arguments; the program is looked up in the system folder and quoted).
  virtual BOOL StartPrinterSettings();
  virtual void ShowMessage(uint16_t stringId, const char* text = nullptr);

  StatusCode CollectWithFilter(int16_t kind);
  StatusCode CollectCurrentForm();
  void ClearMarks();
  void PrintMode(StatusCode* status, int16_t* done, int32_t mode, int dialog);

  PrintSettings settings_;
  PrintCommandFactory* factory_;
  std::string exporterMessage_;

  DECLARE_MESSAGE_MAP()
};

// The program's factory: page targets on the printer, the cancel dialog,
// and the print dialog of the variant, whose marking button marks the
// document's forms.
class ProgramPrintFactory : public PrintCommandFactory {
 public:
  CDialog* MakePrintDialog(StatusCode* status, int variant, PrintCommand* command) override;
  PrintCancelWindow* MakeCancelWindow(StatusCode* status) override;
};

// The print command of a return document. Mode 2 sends the active return
// to the export DLL: the key-value exporter marks and reviews it, a
// temporary copy of the document file in the data folder goes to the DLL
// on the printer's device, and the copy is deleted on every path.
class ReturnPrintCommand : public PrintCommand {
  DECLARE_DYNAMIC(ReturnPrintCommand)
 public:
  ReturnPrintCommand(const char* moduleName, DocumentObject* document, PrintCommandFactory* factory = nullptr);
  DocumentObject* GetDocument() override { return document_; }

  // The folder of the exporters' temporary copies: the data folder (the
  // shared document file's); empty without a session.
  static std::string ExportFolder();

 protected:
  StatusCode PrintWithExporter(PrintPageTarget* target, int32_t value) override;
  // Mode 2: the key-value exporter's preparation (its status kept, 25154
  // when the review lists items); mode 0: the file exporter's; else 1.
  int CheckExporter() override;
  // The export DLL supports the return's form set.
  int ExporterAccepts() override;
  // 25154 (the review lists items) shows the exporter's problem (12117).
  void ReportStatus(StatusCode* status) override;

 private:
  // The review, the pending work and the data folder for an exporter.
  void Prepare(class ExternalExporter& exporter);
  DocumentObject* document_;
};

// Marks the forms of the document's active return for printing: works off
// the pending form work, then runs the marking dialog (template 12001).
class MarkFormsRunner : public RootObject {
 public:
  MarkFormsRunner(DocumentObject* document, UINT templateId = 12001) : document_(document), templateId_(templateId) {}
  int Run();

 private:
  DocumentObject* document_;
  UINT templateId_;
};

// The pending form work before a print or a marking (0: done).
StatusCode RunPendingPrintWork();

// Prints the document's return through its print command (found by name in
// the document's handlers) and closes the main window when that succeeded.
void PrintAndClose(DocumentObject* document, const char* commandName);

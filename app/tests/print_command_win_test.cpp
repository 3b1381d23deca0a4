// The print command over a small return: the forms each mode collects, the
// message each status shows, the marks cleared after a run, mode 3, the
// no-printer path and printing before closing. The form print run is
// replaced by one that records its forms and answers a chosen status; the
// page target draws on a memory DC.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/DocumentFormIterator.h"
#include "app/DocumentObject.h"
#include "app/PrintCommand.h"
#include "app/tests/DocumentTest.h"
#include "document/tests/DocumentFixture.h"
#include "framework/PrintDialog.h"

namespace {

DocumentTestApp gApp;
::testing::Environment* const gEnv = ::testing::AddGlobalTestEnvironment(new DocumentTestEnvironment);

const char kModule[] = "Print";

// The runs take the default printer: the test printer. Without it a test is
// skipped loudly, except in CI, where it fails.
bool HaveTestPrinter() {
  // (winspool.h's DocumentEvent clashes with the document event: no GetDefaultPrinter here.)
  CPrintDialog defaults(TRUE);
  const bool found = defaults.GetDefaults() && std::string(defaults.GetDeviceName()) == "taxdesk Test PS";
  defaults.ReleaseSetup();
  if (found) return true;
  if (std::getenv("CI") != nullptr) ADD_FAILURE() << "the test printer is not installed";
  std::fprintf(stderr, "*** SKIPPED: the test printer is not installed\n");
  return false;
}

std::string Label(FormInstance* instance) {
  char name[16] = {};
  instance->GetNameKey()->ToText(name);
  std::string s = name;
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s + "#" + std::to_string(instance->GetCopyNumber());
}

struct RunRecord {
  std::vector<std::string> forms;
  int runs = 0;
  int16_t copies = 0, filingCopy = 0, useOffsets = -1;
  StatusCode answer = kStatusOk;
};

// Records what it was given and answers the chosen status.
class AnsweringRun : public FormPrintRun {
 public:
  AnsweringRun(const std::vector<FormInstance*>& forms, RunRecord* record) : FormPrintRun(forms), record_(record) {
    ++record_->runs;
    record_->forms.clear();
    for (FormInstance* f : forms) record_->forms.push_back(Label(f));
  }
  StatusCode Run(PrintPageTarget*, int16_t, int16_t, int16_t filingCopy, int16_t copies, const char*, int32_t,
                 int16_t, int16_t, int16_t useOffsets) override {
    record_->copies = copies;
    record_->filingCopy = filingCopy;
    record_->useOffsets = useOffsets;
    return record_->answer;
  }

 private:
  RunRecord* record_;
};

// Page targets on a memory DC.
class MemoryFactory : public PrintCommandFactory {
 public:
  ~MemoryFactory() override { dc_.DeleteDC(); }
  PrintPageTarget* MakeTarget(StatusCode* status) override {
    *status = kStatusOk;
    auto* target = new PrintPageTarget(this);
    if (dc_.GetSafeHdc() == nullptr) dc_.Attach(::CreateCompatibleDC(nullptr));
    target->AttachDC(&dc_);
    return target;
  }
  PrintCancelWindow* MakeCancelWindow(StatusCode* status) override {
    *status = kStatusOk;
    return nullptr;
  }
  CDC dc_;
};

class TestCommand : public PrintCommand {
 public:
  TestCommand(DocumentObject* document, FormDocument* ret)
      : PrintCommand(kModule, new MemoryFactory), document_(document), ret_(ret) {}
  DocumentObject* GetDocument() override { return document_; }
  RunRecord record;
  FormInstance* current = nullptr;
  int settingsStarted = 0;

 protected:
  FormDocument* ActiveReturnOf(DocumentObject*) override { return ret_; }
  FormInstance* CurrentFormOf(DocumentObject*) override { return current; }
  FormPrintRun* MakeRun(const std::vector<FormInstance*>& forms) override { return new AnsweringRun(forms, &record); }
  BOOL StartPrinterSettings() override {
    ++settingsStarted;
    return TRUE;
  }

 private:
  DocumentObject* document_;
  FormDocument* ret_;
};

class PrintCommandTest : public ::testing::Test {
 protected:
  void SetUp() override {
    StatusCode st = kStatusOk;
    main_ = Make(ret_, "MAIN", 0, &st);
    ASSERT_EQ(kStatusOk, st);
    for (uint16_t c = 1; c <= 2; ++c) {
      sched_.push_back(Make(ret_, "SCHED", c, &st));
      ASSERT_EQ(kStatusOk, st);
    }
    const uint16_t l1a = main_->GetDefinition()->FindField(NameKey("L1A"));
    ASSERT_EQ(kStatusOk, main_->Values().StoreUnits(l1a, 0, 100, false, StoreOrigin::Transfer));
    document_ = new DocumentObject("C:\\TAX\\ACME.DAT", "Return");
    command_ = new TestCommand(document_, ret_);
    command_->current = sched_[1];
  }
  void TearDown() override {
    delete command_;
    delete document_;
  }
  std::vector<std::string> MessageTexts() const {
    std::vector<std::string> out;
    for (const AfxTestHook::Shown& s : AfxTestHook::Transcript()) {
      if (s.kind == AfxTestHook::kMessageBox) out.push_back(static_cast<LPCSTR>(s.text));
    }
    return out;
  }
  static std::string Text(UINT id) {
    CString s;
    s.LoadString(id);
    return static_cast<LPCSTR>(s);
  }

  DocFixture fx_{TestPath("print_command.doc")};
  FormDocument* ret_ = fx_.NewReturn();
  FormInstance* main_ = nullptr;
  std::vector<FormInstance*> sched_;
  DocumentObject* document_ = nullptr;
  TestCommand* command_ = nullptr;
};

TEST_F(PrintCommandTest, EachModeCollectsItsForms) {
  if (!HaveTestPrinter()) return;
  std::string problems;
  AfxTestHookScope hook([&](const char* p) { problems += p; });
  struct Case {
    const char* name;
    int32_t mode;
    int16_t optionA;
    std::vector<std::string> forms;
  } cases[] = {
      {"every form in the return's order", kPrintModeFilterB, 0, {}},
      {"leave out forms with no entries", kPrintModeFilterB, 1, {"MAIN#0"}},
      {"the marked forms", kPrintModeMarked, 1, {"SCHED#1"}},
      {"the current form", kPrintModeCurrent, 1, {"SCHED#2"}},
  };
  for (FormInstance* i : ret_->GetInstanceList()) cases[0].forms.push_back(Label(i));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    sched_[0]->AddFlags(kFormMarkedForPrint);
    command_->record = RunRecord();
    command_->GetSettings().optionA = c.optionA;
    StatusCode status = kStatusOk;
    int16_t done = 0;
    command_->PrintItems(&status, &done, {}, c.mode);
    EXPECT_EQ(1, command_->record.runs);
    EXPECT_EQ(c.forms, command_->record.forms);
    EXPECT_EQ(1, done);
    EXPECT_EQ(0, status);
    // The marks are gone after the run, and the printer set-up released.
    EXPECT_EQ(0, sched_[0]->GetFlags() & kFormMarkedForPrint);
    EXPECT_FALSE(command_->GetSettings().HasSetup());
    // The default printer was taken for this run: its offsets apply.
    EXPECT_EQ(1, command_->record.useOffsets);
  }
  EXPECT_TRUE(MessageTexts().empty());
  EXPECT_EQ("", problems);
}

TEST_F(PrintCommandTest, EachStatusShowsItsMessageOnce) {
  struct Case {
    StatusCode status;
    UINT message;  // 0: none
  } cases[] = {{0, 0},           {10261, 0},     {25152, 0},     {10250, 12104}, {25156, 12105},
               {3, 12107},       {130, 12114},   {10263, 12104}, {777, 12104}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.status);
    std::string problems;
    AfxTestHookScope hook([&](const char* p) { problems += p; });
    if (c.message != 0) AfxTestHook::QueueMessageBox(IDOK);
    StatusCode status = c.status;
    command_->ReportStatus(&status);
    EXPECT_EQ(0, status);
    const std::vector<std::string> shown = MessageTexts();
    if (c.message == 0) {
      EXPECT_TRUE(shown.empty());
    } else {
      ASSERT_EQ(1u, shown.size());
      EXPECT_EQ(Text(c.message), shown[0]);
      EXPECT_FALSE(shown[0].empty());
      EXPECT_EQ(UINT(MB_OK | MB_ICONEXCLAMATION), AfxTestHook::Transcript()[0].type);
    }
    EXPECT_EQ("", problems);
  }
}

TEST_F(PrintCommandTest, NothingToPrintAndAFailedRunShowOneMessage) {
  if (!HaveTestPrinter()) return;
  std::string problems;
  AfxTestHookScope hook([&](const char* p) { problems += p; });
  // The sample library has no print list: mode 0 finds nothing.
  AfxTestHook::QueueMessageBox(IDOK);
  StatusCode status = kStatusOk;
  int16_t done = 1;
  command_->PrintWithFilterA(&status, &done);
  EXPECT_EQ(0, done);
  EXPECT_EQ(0, command_->record.runs);
  command_->record.answer = kStatusDocFailed;
  AfxTestHook::QueueMessageBox(IDOK);
  command_->PrintWithFilterB(&status, &done);
  EXPECT_EQ(0, done);
  EXPECT_EQ((std::vector<std::string>{Text(12105), Text(12104)}), MessageTexts());
  EXPECT_EQ("", problems);
}

TEST_F(PrintCommandTest, ModeThreePrintsAndReportsNothing) {
  if (!HaveTestPrinter()) return;
  std::string problems;
  AfxTestHookScope hook([&](const char* p) { problems += p; });
  StatusCode status = kStatusOk;
  int16_t done = 0;
  command_->PrintItems(&status, &done, {}, kPrintModeNothing);
  EXPECT_EQ(0, command_->record.runs);
  EXPECT_EQ(1, done);
  EXPECT_TRUE(MessageTexts().empty());
  EXPECT_EQ("", problems);
}

TEST_F(PrintCommandTest, WithoutAPrinterTheSetUpAndTheSystemSettingsAreOfferedAndNoMessageShows) {
  std::string problems;
  AfxTestHookScope hook([&](const char* p) { problems += p; });
  AfxSetNoPrinterForTest(TRUE);
  sched_[0]->AddFlags(kFormMarkedForPrint);
  AfxTestHook::QueueCommonDialog(IDCANCEL);  // the print set-up dialog
  StatusCode status = kStatusOk;
  int16_t done = 0;
  command_->PrintWithFilterB(&status, &done);
  AfxSetNoPrinterForTest(FALSE);
  EXPECT_EQ(0, done);
  EXPECT_EQ(0, command_->record.runs);
  EXPECT_EQ(1, command_->settingsStarted);
  ASSERT_EQ(1u, AfxTestHook::Transcript().size());
  EXPECT_EQ(AfxTestHook::kCommonDialog, AfxTestHook::Transcript()[0].kind);
  EXPECT_EQ("print setup", std::string(AfxTestHook::Transcript()[0].text));
  EXPECT_TRUE(MessageTexts().empty());
  EXPECT_EQ(0, sched_[0]->GetFlags() & kFormMarkedForPrint);
  EXPECT_EQ("", problems);
}

TEST_F(PrintCommandTest, PrintAndCloseClosesOnlyAfterASuccessfulPrint) {
  if (!HaveTestPrinter()) return;
  std::string problems;
  AfxTestHookScope hook([&](const char* p) { problems += p; });
  CFrameWnd* frame = new CFrameWnd;
  ASSERT_TRUE(frame->Create(nullptr, "main"));
  CWnd* kept = gApp.m_pMainWnd;
  gApp.m_pMainWnd = frame;
  ASSERT_EQ(kStatusOk, document_->Handlers().Add(command_));
  auto closeQueued = [&]() {
    MSG msg;
    return ::PeekMessageA(&msg, frame->GetSafeHwnd(), WM_CLOSE, WM_CLOSE, PM_REMOVE) != 0;
  };
  command_->record.answer = kStatusDocFailed;
  AfxTestHook::QueueMessageBox(IDOK);
  PrintAndClose(document_, kModule);
  EXPECT_FALSE(closeQueued());
  command_->record.answer = kStatusOk;
  PrintAndClose(document_, kModule);
  EXPECT_TRUE(closeQueued());
  document_->Handlers().Remove(kModule);  // deletes the command
  command_ = nullptr;
  gApp.m_pMainWnd = kept;
  frame->DestroyWindow();
  EXPECT_EQ("", problems);
}

TEST_F(PrintCommandTest, TheDocumentsFormWalkNeedsAReturnDocument) {
  // A document that is not a return file has no active return.
  StatusCode status = kStatusOk;
  DocumentFormIterator walk(&status, document_);
  EXPECT_EQ(kStatusNoDocumentFile, status);
  EXPECT_EQ(document_, walk.Document());
  EXPECT_EQ(nullptr, walk.FirstMatch());
}

}  // namespace

namespace {

// Targets without a device: the command makes the printer's DC itself.
class PrinterFactory : public PrintCommandFactory {
 public:
  PrintCancelWindow* MakeCancelWindow(StatusCode* status) override {
    *status = kStatusOk;
    return nullptr;
  }
};

class PrinterCommand : public PrintCommand {
 public:
  explicit PrinterCommand(DocumentObject* document) : PrintCommand(kModule, new PrinterFactory), document_(document) {}
  DocumentObject* GetDocument() override { return document_; }

 private:
  DocumentObject* document_;
};

// The alignment page goes to the default printer as a document of its own,
// with no message; Ghostscript reads its texts (app_alignment_page_output).
TEST_F(PrintCommandTest, TheAlignmentPagePrintsOnTheDefaultPrinter) {
  if (!HaveTestPrinter()) return;
  const char* out = std::getenv("TD_PRINTER_OUT");
  ASSERT_NE(nullptr, out);
  ::DeleteFileA(out);
  PrinterCommand command(document_);
  const size_t before = MessageTexts().size();
  command.PrintFixedText();
  EXPECT_EQ(before, MessageTexts().size());
  EXPECT_FALSE(command.GetSettings().HasSetup());
  EXPECT_TRUE(::CopyFileA(out, (std::string(TD_TEST_OUT) + "\\alignment.ps").c_str(), FALSE));
}

}  // namespace

// The document's find panel: its command follows the resolved library's
// flag 0x1, a second opening brings the open panel forward instead of
// making another, a closed panel leaves the document and a later opening
// makes a new one, the module takes an open panel with it, and the phrase
// file is searched only for a library with flag 16 and only when it is the
// library's, its phrases going to their form's field.
#include <windows.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "app/ReturnFileDocument.h"
#include "app/tests/DocumentTest.h"
#include "commands/CommandNames.h"
#include "commands/LibrarySwitchModule.h"
#include "commands/LookupWindowModule.h"
#include "document/DocumentSet.h"
#include "document/FormDocument.h"
#include "document/FormInstance.h"
#include "document/FormShape.h"
#include "kit/PanelFrame.h"
#include "kit/PanelWindow.h"
#include "kit/ShellHost.h"

namespace {

DocumentTestApp g_app;
::testing::Environment* const g_env = ::testing::AddGlobalTestEnvironment(new DocumentTestEnvironment);

// The main window: takes a panel into the frame of the asked kind, as the
// program's frame does.
class OpeningFrame : public CFrameWnd {
 public:
  int opened = 0;
  afx_msg LRESULT OnOpenWindow(WPARAM, LPARAM lParam) {
    const auto* request = reinterpret_cast<const WindowOpenRequest*>(lParam);
    auto* panel = dynamic_cast<PanelWindow*>(request->window);
    if (panel == nullptr || request->value != 1) return 0;
    PanelFrame* frame = panel->CreateFrame(1);
    if (frame == nullptr || !frame->CreateFrameWindow(request->text, this)) return 0;
    ++opened;
    return 1;
  }
  DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(OpeningFrame, CFrameWnd)
  ON_MESSAGE(kMsgOpenWindow, OnOpenWindow)
END_MESSAGE_MAP()

// Records what it is asked to show instead of opening windows.
class ShowingDocument : public ReturnFileDocument {
 public:
  ShowingDocument(StatusCode* status, DocumentSet* set) : ReturnFileDocument(status, set) {}
  StatusCode ShowFormInstance(FormInstance* instance, uint16_t field, uint16_t) override {
    shown.push_back({instance, field});
    return 0;
  }
  std::vector<std::pair<FormInstance*, uint16_t>> shown;
};

class LookupWindowTest : public DocumentTestBase {
 protected:
  void SetUp() override {
    DocumentTestBase::SetUp();
    for (auto [name, flags] : {std::pair<const char*, uint32_t>{"LOOK", 0x10011}, {"NOLOOK", 0x10010},
                               {"NOPHRASE", 0x10001}}) {
      MemoryLibrary* l = catalog_.Add(new MemoryLibrary(name, "MAIN", flags));
      MemoryForm* main = l->Add(new MemoryForm("MAIN", 0, 1, 0));
      main->AddField("L1A", 10);
      main->AddField("L10", 10);
    }
    StatusCode status = 0;
    set_.reset(new DocumentSet(&status, &catalog_, nullptr));
    ASSERT_EQ(0, status);
    char folder[MAX_PATH] = "";
    ::GetTempPathA(sizeof folder, folder);
    folder_ = std::string(folder) + "lookup_window_test";
    ::CreateDirectoryA(folder_.c_str(), nullptr);
    frame_ = new OpeningFrame;
    ASSERT_TRUE(frame_->Create(nullptr, "main", WS_OVERLAPPEDWINDOW, CRect(0, 0, 400, 300)));
    AfxGetApp()->m_pMainWnd = frame_;
  }
  void TearDown() override {
    documents_.clear();
    AfxGetApp()->m_pMainWnd = nullptr;
    frame_->DestroyWindow();
    ::DeleteFileA(PhraseFile().c_str());
    ::RemoveDirectoryA(folder_.c_str());
    DocumentTestBase::TearDown();
  }
  // A document whose active return is of the library, with its switch module.
  ShowingDocument* Document(const char* library, bool withSwitch = true) {
    StatusCode status = 0;
    auto* document = new ShowingDocument(&status, set_.get());
    documents_.emplace_back(document);
    EXPECT_EQ(0, status);
    FormCatalog* l = catalog_.FindLibrary(library);
    EXPECT_NE(nullptr, document->NewReturnOf(&status, l)) << library;
    FormDocument* active = document->GetActiveReturn();
    if (active != nullptr && active->FindFirstOfForm(NameKey("MAIN")) == nullptr)
      active->CreateInstance(&status, NameKey("MAIN"), 0, nullptr);
    if (withSwitch) {
      EXPECT_EQ(0, document->Handlers().Add(new LibrarySwitchModule(document)));
    }
    return document;
  }
  std::string PhraseFile() const { return PhraseFilePath(folder_, LoadText(kIdsPhraseFile)); }
  void WritePhrases(const char* library) {
    const std::vector<uint8_t> bytes = WritePhraseFile(
        library, {{"Gross receipts", "MAIN", "L1A"}, {"Other income", "MAIN", "L10"}, {"Receipts returned", "MAIN", "L1A"}});
    HANDLE h = ::CreateFileA(PhraseFile().c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    ASSERT_NE(INVALID_HANDLE_VALUE, h);
    DWORD written = 0;
    ::WriteFile(h, bytes.data(), DWORD(bytes.size()), &written, nullptr);
    ::CloseHandle(h);
  }
  static bool Enabled(LookupWindowModule& module) {
    CCmdUI ui;
    ui.m_nID = ID_CMD_FIND;
    ui.m_bEnabled = TRUE;
    EXPECT_TRUE(module.OnCmdMsg(ID_CMD_FIND, CN_UPDATE_COMMAND_UI, &ui, nullptr));
    return ui.m_bEnabled != FALSE;
  }

  MemoryCatalog catalog_;
  std::unique_ptr<DocumentSet> set_;
  std::vector<std::unique_ptr<ShowingDocument>> documents_;
  OpeningFrame* frame_ = nullptr;
  std::string folder_;
};

TEST_F(LookupWindowTest, TheCommandFollowsTheResolvedLibrarysFlag) {
  struct Case {
    const char* library;
    bool withSwitch;
    bool enabled;
  } cases[] = {
      {"LOOK", true, true},
      {"NOPHRASE", true, true},
      {"NOLOOK", true, false},
      {"LOOK", false, false},  // no switch module to resolve the library
  };
  for (const Case& c : cases) {
    ShowingDocument* document = Document(c.library, c.withSwitch);
    LookupWindowModule module(document);
    EXPECT_EQ(c.enabled ? 1 : 0, module.CanOpen()) << c.library << " switch " << c.withSwitch;
    EXPECT_EQ(c.enabled, Enabled(module)) << c.library << " switch " << c.withSwitch;
    if (!c.enabled) {
      EXPECT_EQ(6, module.OpenLookup()) << c.library;
      EXPECT_EQ(nullptr, module.GetWindow());
    }
  }
  // Without an active return.
  StatusCode status = 0;
  ShowingDocument empty(&status, set_.get());
  LookupWindowModule module(&empty);
  EXPECT_EQ(0, module.CanOpen());
}

TEST_F(LookupWindowTest, ASecondOpeningBringsTheOpenPanelForward) {
  ShowingDocument* document = Document("LOOK");
  auto module = std::make_unique<LookupWindowModule>(document);
  ASSERT_EQ(0, module->OpenLookup());
  FindPanel* panel = module->GetWindow();
  ASSERT_NE(nullptr, panel);
  ASSERT_NE(nullptr, panel->GetSafeHwnd());
  EXPECT_TRUE(document->HasWindow(panel)) << "a window of the document";
  HWND frame = ::GetParent(panel->GetSafeHwnd());
  ASSERT_NE(nullptr, frame);
  EXPECT_EQ(frame_->GetSafeHwnd(), ::GetWindow(frame, GW_OWNER)) << "a tool frame owned by the main window";
  RECT client = {};
  ::GetClientRect(panel->GetSafeHwnd(), &client);
  EXPECT_EQ(panel->GetTemplateRect().Width(), client.right) << "the frame fits the template";
  EXPECT_EQ(panel->GetTemplateRect().Height(), client.bottom);

  // Hidden (as Go to hides it), the command shows the same panel again.
  ::ShowWindow(frame, SW_HIDE);
  ASSERT_EQ(0, module->OpenLookup());
  EXPECT_EQ(panel, module->GetWindow());
  EXPECT_EQ(1, frame_->opened) << "no second panel";
  EXPECT_TRUE(::IsWindowVisible(frame));

  // Closed, the panel leaves the document; the next opening makes a new one.
  ::DestroyWindow(frame);
  EXPECT_EQ(nullptr, module->GetWindow());
  EXPECT_FALSE(document->HasWindow(panel));
  ASSERT_EQ(0, module->OpenLookup());
  ASSERT_NE(nullptr, module->GetWindow());
  EXPECT_EQ(2, frame_->opened);

  // The module takes its open panel with it.
  FindPanel* second = module->GetWindow();
  frame = ::GetParent(second->GetSafeHwnd());
  module.reset();
  EXPECT_FALSE(::IsWindow(frame));
  EXPECT_FALSE(document->HasWindow(second));
}

// Closing the document's windows took the panel out of its tool frame and
// left the empty frame on the screen.
TEST_F(LookupWindowTest, ClosingTheDocumentsWindowsClosesThePanelsFrame) {
  ShowingDocument* document = Document("LOOK");
  LookupWindowModule module(document);
  ASSERT_EQ(0, module.OpenLookup());
  HWND frame = ::GetParent(module.GetWindow()->GetSafeHwnd());
  ASSERT_TRUE(::IsWindow(frame));
  document->CloseWindows();
  MSG msg;
  while (::PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) ::DispatchMessageA(&msg);
  EXPECT_EQ(nullptr, module.GetWindow());
  EXPECT_FALSE(::IsWindow(frame)) << "no empty frame is left";
}

TEST_F(LookupWindowTest, ARefusedOpeningLeavesNoPanel) {
  ShowingDocument* document = Document("LOOK");
  LookupWindowModule module(document);
  AfxGetApp()->m_pMainWnd = nullptr;
  EXPECT_EQ(kStatusWindowRefused, module.OpenLookup());
  EXPECT_EQ(nullptr, module.GetWindow());
  EXPECT_TRUE(document->GetWindowList().empty());
  AfxGetApp()->m_pMainWnd = frame_;
}

TEST_F(LookupWindowTest, PhrasesAreSearchedForALibraryWithPhrasesInItsOwnFile) {
  struct Case {
    const char* library;
    const char* fileOf;  // the library the file is written for; null: no file
    const char* query;
    std::vector<std::string> hits;
  } cases[] = {
      {"LOOK", "LOOK", "receipts", {"Gross receipts", "Receipts returned"}},
      {"LOOK", "LOOK", "\"other income\"", {"Other income"}},
      {"LOOK", "LOOK", "ceipts", {}},          // inside a word only
      {"LOOK", "OTHER", "receipts", {}},       // a foreign file
      {"LOOK", nullptr, "receipts", {}},       // no file
      {"NOPHRASE", "NOPHRASE", "receipts", {}},  // the library has no phrases
  };
  for (const Case& c : cases) {
    ::DeleteFileA(PhraseFile().c_str());
    if (c.fileOf != nullptr) {
      ASSERT_NO_FATAL_FAILURE(WritePhrases(c.fileOf));
    }
    ShowingDocument* document = Document(c.library);
    ReturnPhraseSource source(document, folder_);
    SearchQuery query;
    ASSERT_EQ(0, query.Parse(c.query));
    HitList hits;
    EXPECT_EQ(0, source.Search(0, query, hits)) << c.query;
    std::vector<std::string> texts;
    StatusCode status = 0;
    for (uint16_t i = 0; i < hits.Count(); ++i) texts.push_back(hits.GetAt(&status, i)->text);
    EXPECT_EQ(c.hits, texts) << c.library << " " << c.query;
  }
}

TEST_F(LookupWindowTest, APhraseGoesToItsFormsField) {
  ASSERT_NO_FATAL_FAILURE(WritePhrases("LOOK"));
  ShowingDocument* document = Document("LOOK");
  ReturnPhraseSource source(document, folder_);
  SearchQuery query;
  ASSERT_EQ(0, query.Parse("income"));
  HitList hits;
  ASSERT_EQ(0, source.Search(0, query, hits));
  StatusCode status = 0;
  SearchHit* hit = hits.GetAt(&status, 0);
  ASSERT_NE(nullptr, hit);
  EXPECT_EQ(0, hit->GoTo());
  FormInstance* main = document->GetActiveReturn()->FindFirstOfForm(NameKey("MAIN"));
  const uint16_t l10 = main->GetDefinition()->FindField(NameKey("L10"));
  ASSERT_NE(0, l10);
  ASSERT_EQ(1u, document->shown.size());
  EXPECT_EQ(main, document->shown[0].first);
  EXPECT_EQ(l10, document->shown[0].second);

  // A phrase whose form the return does not hold goes nowhere.
  PhraseFormHit missing(document);
  missing.form = "GONE";
  missing.field = "L1";
  EXPECT_NE(0, missing.GoTo());
  EXPECT_EQ(1u, document->shown.size());
}

TEST(PhraseFilePath, JoinsWithOneBackslash) {
  struct Case {
    const char* folder;
    const char* expected;
  } cases[] = {{"C:\\prog\\", "C:\\prog\\TAXDESK.PHR"}, {"C:\\prog", "C:\\prog\\TAXDESK.PHR"}, {"", "TAXDESK.PHR"}};
  for (const Case& c : cases) EXPECT_EQ(c.expected, PhraseFilePath(c.folder, "TAXDESK.PHR")) << c.folder;
}

}  // namespace

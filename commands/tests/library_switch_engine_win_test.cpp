// The library switch with the session's form engine over the linked fixture
// libraries: a file of a 1120 return (whose library's saved link names
// LINKB) and an attached return A (LINKA, flag 0x20000) below it; B (LINKB)
// hangs below A. The switch walks from the 1120 return down through A into
// a new B, each step carrying the rows of the library it enters; the values
// are read back from the returns' stores.
#include <windows.h>

#include <memory>
#include <string>

#include "app/ReturnFileDocument.h"
#include "app/SessionEnvironment.h"
#include "app/tests/DocumentTest.h"
#include "commands/LibrarySwitchModule.h"
#include "document/DocumentFile.h"
#include "document/DocumentSet.h"
#include "document/FormDocument.h"
#include "document/FormInstance.h"
#include "document/FormShape.h"
#include "document/NavigationState.h"
#include "document/ValueStore.h"
#include "foundation/FilePath.h"
#include "foundation/ItemArray.h"
#include "ui/SavedListFile.h"

#ifndef TD_LINKED_FORMS
#define TD_LINKED_FORMS ""
#define TD_LINKED_RETURN ""
#define TD_LINKED_MESSAGES ""
#define TD_MAIN_FILE ""
#endif

namespace {

DocumentTestApp g_app;
::testing::Environment* const g_env = ::testing::AddGlobalTestEnvironment(new DocumentTestEnvironment);

constexpr int64_t kGrossReceipts = 734250;  // F1120.L1A of the fixture's 1120 return
constexpr int64_t kAdjustments = -4200;     // LINKA.ADJUST, entered in A
const char kCorporation[] = "HARBORLIGHT MARINE SUPPLY INC";

StatusCode ResolveTestFolder(void* context, FilePath& out) {
  StatusCode status = 0;
  out = FilePath(&status, static_cast<std::string*>(context)->c_str());
  return status;
}

class LinkedReturnsTest : public DocumentTestBase {
 protected:
  void SetUp() override {
    DocumentTestBase::SetUp();
    if (std::string(TD_LINKED_FORMS).empty()) GTEST_SKIP() << "the linked fixture libraries are not built";
    char temp[MAX_PATH] = "";
    ::GetTempPathA(sizeof temp, temp);
    folder_ = std::string(temp) + "library_switch_engine\\";
    ::CreateDirectoryA(folder_.c_str(), nullptr);
    ASSERT_TRUE(::CopyFileA(TD_LINKED_MESSAGES, (folder_ + "TAXMSG.DLL").c_str(), FALSE)) << GetLastError();
    ASSERT_TRUE(::CopyFileA(TD_MAIN_FILE, (folder_ + "TAXDESK.PRF").c_str(), FALSE)) << GetLastError();
    ::DeleteFileA((folder_ + "TDLINKS.INI").c_str());
    path_ = folder_ + "LINKED.DAT";
    ASSERT_TRUE(::CopyFileA(TD_LINKED_RETURN, path_.c_str(), FALSE)) << GetLastError();
    StatusCode status = 0;
    forms_ = new FilePath(&status, (std::string(TD_LINKED_FORMS) + "\\").c_str());
    ASSERT_EQ(0, status);
    ASSERT_EQ(0, folders_.Append(forms_));
    FilePath program(&status, folder_.c_str());
    env_.reset(new SessionEnvironment);
    ASSERT_EQ(0, env_->Start(&folders_, 0, &program));
    dataFolder_ = folder_.substr(0, folder_.size() - 1);
    links_.reset(new RootSavedListSource(env_->GetResourceRoot(), ResolveTestFolder, &dataFolder_));
    SavedListFile::Reset();
    SavedListFile::SetSource(links_.get());
  }
  void TearDown() override {
    module_.reset();
    document_.reset();
    SavedListFile::SetSource(nullptr);
    SavedListFile::Reset();
    if (env_) env_->Stop();
    env_.reset();
    folders_.RemoveAll();
    delete forms_;
    forms_ = nullptr;
    DocumentTestBase::TearDown();
  }
  // The fixture's file, its 1120 return active, out of the workspace.
  void OpenFile() {
    StatusCode status = 0;
    document_.reset(new ReturnFileDocument(&status, env_->GetDocumentSet(), path_.c_str(), true));
    ASSERT_EQ(0, status);
    document_->SetPathName(path_.c_str());
    Activate("F1120");
    module_.reset(new LibrarySwitchModule(document_.get()));
  }
  // A new, untitled document with a 1120 return, active.
  void NewFile() {
    StatusCode status = 0;
    document_.reset(new ReturnFileDocument(&status, env_->GetDocumentSet()));
    ASSERT_EQ(0, status);
    ASSERT_NE(nullptr, document_->OpenReturn(&status, "F1120"));
    Activate("F1120");
    module_.reset(new LibrarySwitchModule(document_.get()));
  }
  void Activate(const char* name) {
    StatusCode status = 0;
    FormDocument* r = document_->OpenReturn(&status, name);
    ASSERT_NE(nullptr, r) << name;
    document_->SwitchActiveReturn(r);
    NavigationState* state = NavigationState::GetOrCreate(status, document_.get());
    ASSERT_NE(nullptr, state);
    state->SetFirstSwitch(0);
    state->SetSecondSwitch(0);
  }
  std::string Active() const {
    FormDocument* r = document_->GetActiveReturn();
    return r ? r->GetName().Text() : "";
  }
  FormDocument* Held(const char* name) const { return document_->GetDocumentFile()->FindDocumentByName(name); }
  // The stored value of a field of a return's main form: null when unset.
  const FieldObject* Value(const char* library, const char* field) const {
    FormDocument* r = Held(library);
    FormInstance* main = r ? r->FindFirstOfForm(NameKey(library)) : nullptr;
    if (!main) return nullptr;
    const FieldObject* o = main->Values().Find(main->GetDefinition()->FindField(NameKey(field)), 0);
    return o && o->IsSet() ? o : nullptr;
  }
  void ExpectCarried(const char* library, const char* field, int64_t units) {
    SCOPED_TRACE(std::string(library) + "." + field);
    const FieldObject* o = Value(library, field);
    ASSERT_NE(nullptr, o) << "nothing carried";
    EXPECT_EQ(units, o->units);
    EXPECT_NE(0, o->state & kStateTransferred) << "carried, not entered";
    EXPECT_EQ(0, o->state & kStateEntered);
  }
  void ExpectText(const char* library, const char* field, const char* text) {
    const FieldObject* o = Value(library, field);
    ASSERT_NE(nullptr, o) << library << "." << field;
    EXPECT_STREQ(text, o->text.Text()) << library << "." << field;
  }
  void Run(UINT id) { EXPECT_TRUE(module_->OnCmdMsg(id, CN_COMMAND, nullptr, nullptr)) << id; }
  bool Enabled(UINT id) {
    CCmdUI ui;
    ui.m_nID = id;
    CMenu menu;
    menu.CreatePopupMenu();
    menu.AppendMenu(MF_STRING, id, "placeholder");
    ui.m_pMenu = &menu;
    ui.m_nIndex = 0;
    ui.m_nIndexMax = 1;
    EXPECT_TRUE(module_->OnCmdMsg(id, CN_UPDATE_COMMAND_UI, &ui, nullptr)) << id;
    return (::GetMenuState(menu.m_hMenu, 0, MF_BYPOSITION) & (MF_GRAYED | MF_DISABLED)) == 0;
  }
  // The libraries the library dialog offers, blank-separated.
  std::string Choices() {
    std::string names;
    for (FormCatalog* l : module_->LibraryDialogChoices())
      names += (names.empty() ? "" : " ") + std::string(l->LibraryName().Text());
    return names;
  }
  static int Dialogs() {
    int n = 0;
    for (const auto& shown : AfxTestHook::Transcript()) n += shown.kind == AfxTestHook::kDialog ? 1 : 0;
    return n;
  }

  std::string folder_, dataFolder_, path_;
  FilePath* forms_ = nullptr;
  ItemArray folders_;
  std::unique_ptr<SessionEnvironment> env_;
  std::unique_ptr<RootSavedListSource> links_;
  std::unique_ptr<ReturnFileDocument> document_;
  std::unique_ptr<LibrarySwitchModule> module_;
};

TEST_F(LinkedReturnsTest, TheOneSavedTargetIsReachedThroughAWithTheCarriedValues) {
  OpenFile();
  ASSERT_NE(nullptr, Held("LINKA")) << "the file holds A";
  ASSERT_EQ(nullptr, Held("LINKB"));
  TextString parent;
  module_->GetParentName("LINKB", parent);
  EXPECT_STREQ("LINKA", parent.Text());
  module_->GetParentName("LINKA", parent);
  EXPECT_STREQ("F1120", parent.Text());
  ASSERT_EQ(1, module_->HasSavedTargets());
  ASSERT_EQ(1u, module_->SavedList().size());
  EXPECT_STREQ("LINKB", module_->SavedList()[0]->LibraryName().Text());
  ASSERT_TRUE(Enabled(ID_CMD_SWITCH_LIBRARY));

  Run(ID_CMD_SWITCH_LIBRARY);
  EXPECT_EQ(0, Dialogs()) << "one saved target is switched to without a choice";
  EXPECT_TRUE(Boxes().empty());
  EXPECT_EQ("LINKB", Active());
  ASSERT_NE(nullptr, Held("LINKB")) << "B was made on the way";
  // A took the 1120's lines, B took A's: B's amounts could come only from
  // an A that was carried into first.
  ExpectCarried("LINKA", "GROSS", kGrossReceipts);
  ExpectText("LINKA", "NAME", kCorporation);
  ExpectCarried("LINKB", "GROSS", kGrossReceipts);
  ExpectText("LINKB", "NAME", kCorporation);
  ExpectCarried("LINKB", "ADJUST", kAdjustments);
  // A's own entry stays the preparer's.
  const FieldObject* entered = Value("LINKA", "ADJUST");
  ASSERT_NE(nullptr, entered);
  EXPECT_EQ(kAdjustments, entered->units);
  EXPECT_NE(0, entered->state & kStateEntered);

  // From B the command goes back to the main return.
  ASSERT_TRUE(Enabled(ID_CMD_SWITCH_LIBRARY));
  Run(ID_CMD_RETURN_TO_MAIN);
  EXPECT_EQ("F1120", Active());
  EXPECT_NE(nullptr, Held("LINKB"));
}

TEST_F(LinkedReturnsTest, AWalkFromATakesTheStepDownOnly) {
  OpenFile();
  Activate("LINKA");
  StatusCode status = 0;
  FormDocument* reached = module_->SwitchTo(&status, "LINKB", 1, nullptr);
  EXPECT_EQ(0, status);
  ASSERT_NE(nullptr, reached);
  EXPECT_EQ("LINKB", Active());
  // A was not entered, so nothing was carried into it.
  EXPECT_EQ(nullptr, Value("LINKA", "GROSS"));
  EXPECT_EQ(nullptr, Value("LINKB", "GROSS"));
  ExpectCarried("LINKB", "ADJUST", kAdjustments);
}

TEST_F(LinkedReturnsTest, DeletingTheActiveAttachedReturnGoesBackToTheMainReturn) {
  OpenFile();
  Run(ID_CMD_SWITCH_LIBRARY);
  ASSERT_EQ("LINKB", Active());
  AfxTestHook::QueueMessageBox(IDOK);
  ASSERT_TRUE(Enabled(ID_CMD_DELETE_RETURN));
  Run(ID_CMD_DELETE_RETURN);
  EXPECT_EQ("F1120", Active());
  EXPECT_EQ(nullptr, Held("LINKB"));
  EXPECT_NE(nullptr, Held("LINKA"));
  EXPECT_EQ(1u, Boxes().size()) << "asked once";
  // Written and read again, the file holds the 1120 and A, with A's values.
  const std::string saved = folder_ + "DELETED.DAT";
  ASSERT_EQ(0, document_->GetDocumentFile()->SaveFileImageAs(saved.c_str()));
  module_.reset();
  document_.reset();
  path_ = saved;
  OpenFile();
  EXPECT_NE(nullptr, Held("LINKA"));
  EXPECT_EQ(nullptr, Held("LINKB"));
  ExpectCarried("LINKA", "GROSS", kGrossReceipts);
}

TEST_F(LinkedReturnsTest, AnUntitledDocumentOffersNoSavedTarget) {
  ASSERT_NO_FATAL_FAILURE(NewFile());
  EXPECT_EQ(0, module_->HasSavedTargets());
  EXPECT_FALSE(Enabled(ID_CMD_SWITCH_LIBRARY));
  Run(ID_CMD_SWITCH_LIBRARY);
  EXPECT_EQ("F1120", Active());
  EXPECT_EQ(0, Dialogs());
}

TEST_F(LinkedReturnsTest, AnAddedLinkedReturnTakesTheMainReturnsLines) {
  ASSERT_NO_FATAL_FAILURE(NewFile());
  StatusCode status = 0;
  FormInstance* main = document_->MainFormInstance(&status);
  ASSERT_NE(nullptr, main);
  ASSERT_EQ(0, main->StoreValue(main->GetDefinition()->FindField(NameKey("L1A")), 0, 51000, false, StoreOrigin::User));
  // Only A can hang below the 1120 return; B needs an A first.
  EXPECT_EQ("LINKA", Choices());
  EXPECT_EQ(1, module_->RunLibraryDialog(0, 1, "LINKA"));
  EXPECT_EQ(0, Dialogs()) << "a named library is added without a choice";
  EXPECT_EQ("LINKA", Active());
  ExpectCarried("LINKA", "GROSS", 51000);
}

}  // namespace

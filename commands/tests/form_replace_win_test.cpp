// Replacing the active form window's form by a variant of its form: the
// command's enabling, the variants offered in the pick list, the windows
// closed, the values carried and the old instance gone; a cancel leaves
// the return and its windows as they were.
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "app/ReturnFileDocument.h"
#include "app/tests/DocumentTest.h"
#include "commands/DocumentModules.h"
#include "commands/FormCommandIds.h"
#include "document/DocumentSet.h"
#include "document/FormDocument.h"
#include "document/FormInstance.h"
#include "document/FormShape.h"
#include "resources/VariantTable.h"
#include "ui/FormBoundWindow.h"

namespace {

// Runs the replace command of FormPartsModule against a library and a return built in memory. The
// fixture gives the return a SHORT form holding an amount, a PART child below it and a window for
// each. Each test puts its own module over that document and calls ReplaceActiveForm, which takes
// its choice from the picker set with SetFormPickChooser, or from the program's dialog when none
// is set. The outcome is read back from the document: its instances, its window list and the forms
// it was asked to show.
DocumentTestApp g_app;
::testing::Environment* const g_env = ::testing::AddGlobalTestEnvironment(new DocumentTestEnvironment);

// Showing a form is only recorded and opens no window, so after a replace the window list tells
// just which of the fixture's windows were closed.
class ShowingDocument : public ReturnFileDocument {
 public:
  ShowingDocument(StatusCode* status, DocumentSet* set) : ReturnFileDocument(status, set) {}
  StatusCode ShowFormInstance(FormInstance* instance, uint16_t field, uint16_t sub) override {
    shown.push_back({instance, field});
    (void)sub;
    return 0;
  }
  std::vector<std::pair<FormInstance*, uint16_t>> shown;
};

// Plays the user: returns the first offered form whose name equals pick. A pick that matches none
// returns null, which the module reports as a cancel.
class FakePicker : public FormPickChooser {
 public:
  FormShape* ChooseForm(CWnd*, const std::vector<FormShape*>& forms, const char* caption) override {
    title = caption != nullptr ? caption : "";
    offered.clear();
    for (FormShape* f : forms) offered += std::string(offered.empty() ? "" : " ") + f->Title();
    for (FormShape* f : forms)
      if (f->FormName() == NameKey(pick)) return f;
    return nullptr;
  }
  const char* pick = "LONG";
  std::string offered;
  std::string title;
};

// A name fills exactly eight bytes, padded with blanks and without a closing zero: SHORT is five
// letters and three blanks.
void AddName(std::vector<uint8_t>& t, const char* name) {
  std::string s(name);
  s.resize(8, ' ');
  t.insert(t.end(), s.begin(), s.end());
}

class FormReplaceTest : public DocumentTestBase {
 protected:
  void SetUp() override {
    DocumentTestBase::SetUp();
    MemoryLibrary* l = catalog_.Add(new MemoryLibrary("F1120", "MAIN", 0x10000));
    l->Add(new MemoryForm("MAIN", 0, 1, 0));
    MemoryForm* s = l->Add(new MemoryForm("SHORT", 0, 1, kVariantFormFlag));
    s->SetTitle("Short");
    s->AddField("AMT", 10);
    MemoryForm* g = l->Add(new MemoryForm("LONG", 0, 1, kVariantFormFlag));
    g->SetTitle("Long");
    g->AddField("NOTE", 7);
    g->AddField("AMT", 10);
    l->Add(new MemoryForm("WIDE", 0, 1, 0))->SetTitle("Wide");
    l->Add(new MemoryForm("PART", 4, 0, kFormChildMayGo))->SetParent("SHORT");
    // Counts are two bytes, low byte first. The leading 2 is the number of entries; SHORT is
    // followed by 2 and its variants LONG and WIDE, LONG by 1 and its variant SHORT. WIDE has no
    // entry of its own.
    std::vector<uint8_t> t{2, 0};
    AddName(t, "SHORT");
    t.insert(t.end(), {2, 0});
    AddName(t, "LONG");
    AddName(t, "WIDE");
    AddName(t, "LONG");
    t.insert(t.end(), {1, 0});
    AddName(t, "SHORT");
    l->SetTypedResource(kVariantTableType, t);
    StatusCode status = 0;
    set_.reset(new DocumentSet(&status, &catalog_, nullptr));
    ASSERT_EQ(0, status);
    document_.reset(new ShowingDocument(&status, set_.get()));
    ASSERT_EQ(0, status);
    ASSERT_NE(nullptr, document_->NewReturnOf(&status, l));
    short_ = Top("SHORT");
    // Fields are numbered from 1 in the order they were added, so 1 is AMT here.
    ASSERT_EQ(0, short_->StoreValue(1, 0, 4200, false, StoreOrigin::User));
    FormShape* part = document_->GetActiveReturn()->GetFormLibrary()->FindForm(NameKey("PART"));
    part_ = short_->CreateChildOfForm(status, part, 0);
    ASSERT_EQ(0, status);
    Window(part_);
    // The command works on the active window's form, so SHORT's window is made active and PART's
    // is merely open.
    document_->SetActiveWindow(Window(short_));
  }
  void TearDown() override {
    // The chooser is a local object of the test, so the pointer to it must not outlive the test.
    SetFormPickChooser(nullptr);
    document_.reset();
    DocumentTestBase::TearDown();
  }
  FormInstance* Top(const char* form) {
    StatusCode status = 0;
    FormInstance* made = document_->GetActiveReturn()->CreateInstance(&status, NameKey(form), 0, nullptr);
    EXPECT_EQ(0, status) << form;
    return made;
  }
  FormBoundWindow* Window(FormInstance* instance) {
    auto* window = new FormBoundWindow(document_.get(), instance);
    EXPECT_EQ(0, document_->AddWindow(window));
    return window;
  }
  // Compares pointers without following them, so it can be asked about an instance that has
  // already been deleted.
  bool Holds(FormInstance* instance) {
    for (FormInstance* i : document_->GetActiveReturn()->GetInstanceList())
      if (i == instance) return true;
    return false;
  }
  // The module must handle the update request even when it disables the command; the result tells
  // only which of the two states it set.
  bool Enabled(FormPartsModule& module) {
    CCmdUI ui;
    ui.m_nID = ID_CMD_REPLACE_FORM;
    EXPECT_TRUE(module.OnCmdMsg(ID_CMD_REPLACE_FORM, CN_UPDATE_COMMAND_UI, &ui, nullptr));
    return ui.m_bEnabled != 0;
  }

  MemoryCatalog catalog_;
  std::unique_ptr<DocumentSet> set_;
  std::unique_ptr<ShowingDocument> document_;
  FormInstance* short_ = nullptr;
  FormInstance* part_ = nullptr;
};

TEST_F(FormReplaceTest, TheVariantTakesTheValuesAndTheOldFormGoes) {
  FormPartsModule module(document_.get());
  EXPECT_TRUE(Enabled(module));
  FakePicker picker;
  SetFormPickChooser(&picker);
  StatusCode status = 0;
  FormInstance* made = module.ReplaceActiveForm(&status);
  ASSERT_NE(nullptr, made);
  EXPECT_EQ(0, status);
  EXPECT_EQ("Long Wide", picker.offered);
  EXPECT_EQ("Replace with Variant", picker.title) << "the pick list's own caption";
  EXPECT_EQ(NameKey("LONG"), *made->GetNameKey());
  EngineValue v;
  // In LONG, NOTE is field 1 and AMT field 2. A carry by number would have put the 4200 into NOTE,
  // so finding it in 2 shows that fields are matched by name.
  ASSERT_EQ(0, made->ReadValue(2, 0, v));
  EXPECT_EQ(4200, v.units) << "AMT carried to its own number";
  EXPECT_FALSE(Holds(short_));
  EXPECT_TRUE(document_->GetWindowList().empty()) << "the form's window and its child's closed";
  EXPECT_EQ((std::vector<std::pair<FormInstance*, uint16_t>>{{made, 0}}), document_->shown);
  EXPECT_TRUE(document_->IsModified());

  // Without a variant flag the command is disabled.
  FormInstance* wide = Top("WIDE");
  // WIDE was offered as a variant of SHORT, yet that alone does not make a WIDE form replaceable.
  document_->SetActiveWindow(Window(wide));
  EXPECT_FALSE(Enabled(module));
}

TEST_F(FormReplaceTest, ACancelChangesNothing) {
  FormPartsModule module(document_.get());
  FakePicker picker;
  picker.pick = "NONE";
  SetFormPickChooser(&picker);
  StatusCode status = 0;
  EXPECT_EQ(nullptr, module.ReplaceActiveForm(&status));
  EXPECT_EQ(25001, status);
  EXPECT_TRUE(Holds(short_));
  EXPECT_TRUE(Holds(part_));
  EXPECT_EQ(2u, document_->GetWindowList().size()) << "no window closed";
  EXPECT_TRUE(document_->shown.empty());
  // With no chooser set, the module falls back to its own dialog, which the queued answers below
  // drive.
  SetFormPickChooser(nullptr);

  // The program's pick list: cancelled, then a line picked.
  AfxTestHook::QueueDialog(12205, IDCANCEL);
  EXPECT_EQ(nullptr, module.ReplaceActiveForm(&status));
  EXPECT_EQ(25001, status);
  EXPECT_TRUE(Holds(short_));
  AfxTestHook::QueueDialog(12205, IDOK, [](CWnd* d) {
    char caption[64] = "";
    GetWindowTextA(d->GetSafeHwnd(), caption, sizeof caption);
    EXPECT_STREQ("Replace with Variant", caption);
    HWND list = GetDlgItem(d->GetSafeHwnd(), 1000);
    // A start of -1 searches the whole list from the top.
    const LRESULT line = SendMessageA(list, LB_FINDSTRINGEXACT, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>("Wide"));
    SendMessageA(list, LB_SETCURSEL, static_cast<WPARAM>(line), 0);
    // LB_SETCURSEL sends no notification to the parent, so the dialog hears of the selection only
    // through this message.
    SendMessageA(d->GetSafeHwnd(), WM_COMMAND, MAKEWPARAM(1000, LBN_SELCHANGE), reinterpret_cast<LPARAM>(list));
  });
  FormInstance* made = module.ReplaceActiveForm(&status);
  ASSERT_NE(nullptr, made);
  EXPECT_EQ(NameKey("WIDE"), *made->GetNameKey());
  EXPECT_FALSE(Holds(short_));
}

}  // namespace

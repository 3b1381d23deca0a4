// The sample 1120's form view in an MDI frame, held on screen for
// fields/tests/form_view_screenshots.sh (skipped otherwise): an amount being
// typed on line 1a, the state list dropped open, the statement of line 26
// with its table scrolled to row 6, or that statement in its dialog.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

#include "fields/DisplayTextSource.h"
#include "fields/FieldCell.h"
#include "fields/FieldGrid.h"
#include "fields/FieldGridWindow.h"
#include "fields/FormGridDialog.h"
#include "render/PageRenderer.h"
#include "document/value/ValueRecord.h"
#include "ui/tests/FormWindowTest.h"

// Puts one view of a sample form on screen and keeps it there while an outside script takes its
// picture. Environment variables give the view to show and the paths of two marker files. The test
// opens the form in a maximized MDI child, moves to the field that the view calls for and paints
// everything. It then creates the ready file and keeps handling messages until the done file
// appears or the wait runs out.
CWinApp theApp("taxdesk");

namespace {

::testing::Environment* const g_env = ::testing::AddGlobalTestEnvironment(new formtest::FormEnvironment);

class MainFrame : public CMDIFrameWnd {
 public:
  BOOL OnCreateClient(LPCREATESTRUCT lpcs, void* pContext) override {
    return CreateClient(lpcs, nullptr) && CMDIFrameWnd::OnCreateClient(lpcs, pContext);
  }
};

bool Exists(const char* path) { return ::GetFileAttributesA(path) != INVALID_FILE_ATTRIBUTES; }

// Returns as soon as the queue is empty, so it never blocks; it lets posted messages and paints
// take effect before the next step.
void Pump() {
  MSG msg;
  while (::PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
    ::TranslateMessage(&msg);
    ::DispatchMessageA(&msg);
  }
}

TEST(Screenshot, HoldsAFormViewForTheCamera) {
  const char* ready = std::getenv("TD_SCREENSHOT_READY");
  const char* done = std::getenv("TD_SCREENSHOT_DONE");
  const char* shot = std::getenv("TD_VIEW_SHOT");
  // All three variables are needed, so an ordinary test run skips here before any window is made.
  if (!ready || !done || !shot) GTEST_SKIP() << "only for fields/tests/form_view_screenshots.sh";
  const bool statement = std::strcmp(shot, "table") == 0 || std::strcmp(shot, "dialog") == 0;
  const bool schedule = std::strcmp(shot, "schedule") == 0;
  FormInstance* instance = formtest::Sample().Form(statement ? "OTHDED" : schedule ? "SCHJ" : "F1120");
  InstallDisplayTextSource();
  ASSERT_NE(instance, nullptr);
  if (statement) {
    // Rows past the four the page shows.
    const char* rows[][2] = {{"Postage", "640"}, {"Travel", "2300"}, {"Telephone", "1180"},
                             {"Dues and subscriptions", "450"}, {"Bank charges", "210"}};
    // New rows go after the ones in use: with 5 used, the loop fills rows 6 to 10.
    uint16_t row = static_cast<uint16_t>(instance->UsedRows(0) + 1);
    for (const auto& r : rows) {
      for (int i = 0; i < 2; ++i) {
        const uint16_t f = instance->GetDefinition()->FindField(NameKey(i == 0 ? "OTHDESC" : "OTHAMT"));
        const FieldEntry* e = instance->GetDefinition()->Entry(f);
        StatusCode made = 0;
        // The column's own code and subKind decide how the text becomes a value; the record stays
        // the caller's and is deleted after storing.
        ValueRecord* value = ValueRecord::Make(&made, e->code, e->subKind, r[i]);
        ASSERT_EQ(instance->SetFieldValue(f, row, value, StoreOrigin::User), 0);
        delete value;
      }
      ++row;
    }
  }
  MainFrame* main = new MainFrame;
  ASSERT_TRUE(main->Create(nullptr, "taxdesk", WS_OVERLAPPEDWINDOW | WS_VISIBLE, CRect(0, 0, 900, 700)));
  AfxGetApp()->m_pMainWnd = main;
  StatusCode st = 0;
  FieldGridWindow view(&st, nullptr, instance);
  ASSERT_EQ(st, 0);
  TextString title;
  view.GetTitle(title);
  PanelFrame* frame = view.CreateFrame(0);
  ASSERT_TRUE(frame->CreateFrameWindow(title.Text(), main));
  static_cast<CMDIChildWnd*>(frame->Frame())->MDIMaximize();
  Pump();
  ASSERT_NE(view.GetFieldGrid(), nullptr);
  const FormShape* shape = instance->GetDefinition();
  FormGridDialog* dialog = nullptr;
  BaseDialog* holder = nullptr;
  if (std::strcmp(shot, "table") == 0) {
    // The statement's table shows 4 of its 10 rows at a time.
    view.GoToField(shape->FindField(NameKey("OTHTOTAL")), 0, 1, 0);
    ASSERT_EQ(view.FitWidth(120, 1), 0);
    // Row 6 lies beyond the four rows on show, so opening it is what scrolls the table.
    ASSERT_EQ(view.GoToField(shape->FindField(NameKey("OTHAMT")), 6, 1, 0), 0);
    Pump();
  } else if (std::strcmp(shot, "dialog") == 0) {
    dialog = new FormGridDialog(nullptr, instance);
    // holder stays null for the other views, which is how the cleanup at the end knows whether
    // there is a dialog to destroy.
    ASSERT_TRUE(dialog->CreateModeless(&holder, main));
    dialog->ShowWindow(SW_SHOW);
    Pump();
    dialog->GetContent()->SetFocus();
    Pump();
    ASSERT_EQ(dialog->GetContent()->GoToField(shape->FindField(NameKey("OTHDESC")), 2, 1, 0), 0);
    dialog->UpdateTableButtons();
    Pump();
  } else if (std::strcmp(shot, "button") == 0) {
    // Line 26 with its Statement button open.
    ASSERT_EQ(view.FitWidth(120, 1), 0);
    ASSERT_EQ(view.GoToField(shape->FindField(NameKey("L26STMT")), 0, 1, 0), 0);
    Pump();
  } else if (schedule) {
    // The corporation's name and EIN shown from page 1.
    ASSERT_EQ(view.FitWidth(120, 1), 0);
    ASSERT_EQ(view.GoToField(shape->FindField(NameKey("L2")), 0, 1, 0), 0);
    Pump();
  } else if (std::strcmp(shot, "list") == 0) {
    ASSERT_EQ(view.GoToField(shape->FindField(NameKey("STATE")), 0, 1, 0), 0);
    Pump();
    // The cast relies on STATE opening a choice list, whose focus window is a combo box. Focus
    // comes first because a combo box closes its list on losing it.
    auto* list = static_cast<CComboBox*>(view.GetFieldGrid()->GetActiveCell()->GetFocusWindow());
    list->SetFocus();
    list->ShowDropDown(TRUE);
  } else {
    ASSERT_EQ(view.FitWidth(150, 1), 0);
    ASSERT_EQ(view.GoToField(shape->FindField(NameKey("L1A")), 0, 1, 0), 0);
    Pump();
    HWND edit = view.GetFieldGrid()->GetActiveCell()->GetFocusWindow()->m_hWnd;
    ::SetFocus(edit);
    ::SendMessageA(edit, EM_SETSEL, 0, -1);
    // The whole text is selected, so the first character replaces it. Nothing commits the entry,
    // so the picture shows it still being typed.
    for (const char* c = "1234.50"; *c; ++c) ::SendMessageA(edit, WM_CHAR, static_cast<unsigned char>(*c), 1);
  }
  Pump();
  // Paints the view and its children at once, so that the ready file is not written over a
  // half-drawn window.
  view.RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
  // The file stays empty; its existence is the signal.
  FILE* f = std::fopen(ready, "w");
  ASSERT_NE(f, nullptr);
  std::fclose(f);
  // Waits at most 1200 times 50 ms, about a minute, and then ends without failing. Pumping keeps
  // the window painted meanwhile.
  for (int i = 0; i < 1200 && !Exists(done); ++i) {
    Pump();
    ::Sleep(50);
  }
  if (holder != nullptr) holder->DestroyWindow();
  // Cleared first, so the application does not keep a pointer to a destroyed frame.
  AfxGetApp()->m_pMainWnd = nullptr;
  main->DestroyWindow();
}

}  // namespace

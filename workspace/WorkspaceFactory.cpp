/*
 * Makes the workspace window and the parts, pane controllers and screens around it, and answers
 * questions about the active return that the choice of screen depends on. A screen code passes
 * through the rules with a short-lived conditions object over the window, then through the screen
 * table, which names a screen class and the code to build it with. The factory's methods keep no
 * state of their own here; what they need is read from the window and its documents at the time of
 * the call.
 */
#include "workspace/WorkspaceFactory.h"

#include <cstring>
#include <new>

#include "app/DocumentObject.h"
#include "app/ProgramDocument.h"
#include "document/FormDocument.h"
#include "document/FormShape.h"
#include "document/NavigationState.h"
#include "foundation/ResourceScope.h"
#include "workspace/ItemActions.h"
#include "workspace/PaneController.h"
#include "workspace/ScreenBase.h"
#include "workspace/ScreenPaneController.h"
#include "workspace/WorkspacePanels.h"
#include "workspace/WorkspaceFonts.h"
#include "workspace/WorkspaceTabs.h"
#include "workspace/WorkspaceWindow.h"

// The order matters: a document that implements StartScreenSource decides for itself, even when it
// is also a MainDocument. A null document fails both casts and gives 0.
int ChooseStartScreen(DocumentObject* document) {
  if (auto* source = dynamic_cast<StartScreenSource*>(document)) return source->HasStartScreen();
  if (auto* main = dynamic_cast<MainDocument*>(document)) return main->HasLibraryStartPair();
  return 0;
}

namespace {

int StartScreenOf(WorkspaceWindow* window) { return ChooseStartScreen(window ? window->GetDocumentObject() : nullptr); }

// The rules' conditions over a window's return. Those whose engines come
// later answer "no".
class WindowConditions : public ScreenCodeConditions {
 public:
  // The window may be null: the conditions that look at it go through helpers that answer 0 for
  // null.
  explicit WindowConditions(WorkspaceWindow* window) : window_(window) {}
  int PassesWorkTest() override { return 1; }
  int ListedFilesExist() override { return 0; }
  ScreenCode ResolveLinkScreenCode(ScreenCode code) override { return code; }
  int IsSpecialReturn() override { return WorkspaceFactory::IsSpecialReturn(window_); }
  int LibraryHasFlag2() override { return WorkspaceFactory::LibraryHasFlag(window_, 2); }
  int ExporterCheckFails() override { return 0; }
  int RecordedIsNamedReturnOnly() override { return 0; }
  int CountReturnsOfKind2() override { return 0; }
  void SetModes(int, int) override {}
  ScreenCode PrepareWorkCode(ScreenCode code) override { return code; }
  int SavedListCount() override { return 0; }
  int HasStartForm() override { return StartScreenOf(window_); }

 private:
  WorkspaceWindow* window_;
};

}  // namespace

WorkspaceWindow* WorkspaceFactory::CreateWorkspaceWindow(WorkspaceWindow** out, DocumentObject* document) {
  // The cast gives null for a null document or one that is no NavigationContext, and the window is
  // then constructed with a null context.
  auto* context = dynamic_cast<NavigationContext*>(document);
  WorkspaceWindow* window = new WorkspaceWindow(document, context, this, out);
  if (window == nullptr && out) *out = nullptr;
  return window;
}

WorkspaceStyle* WorkspaceFactory::CreateStyle() { return new WorkspaceStyle; }

WorkspaceFonts* WorkspaceFactory::CreateFonts() { return new WorkspaceFonts; }

CaptionPainter* WorkspaceFactory::CreateCaptionPainter(int large) { return new CaptionPainter(large); }

// The nothrow form returns null when memory runs out, so the caller has to test the result. The
// panel's own window is created later by the caller.
CWnd* WorkspaceFactory::CreateItemPanel(WorkspaceWindow* window) { return new (std::nothrow) WorkspaceItemPanel(window); }

CWnd* WorkspaceFactory::CreateMonitorPanel(WorkspaceWindow* window) {
  return new (std::nothrow) WorkspaceMonitorPanel(window);
}

WorkspaceTabs* WorkspaceFactory::CreateTabs(WorkspaceWindow* window) { return new WorkspaceTabs(window); }

ScreenCode WorkspaceFactory::ResolveScreenCode(ScreenCode code, WorkspaceWindow* window) {
  // The conditions object lives on the stack for this one call, so the rules must not keep a
  // reference to it.
  WindowConditions conditions(window);
  return ApplyScreenCodeRules(code, conditions);
}

PaneController* WorkspaceFactory::CreateScreenController(WorkspaceWindow* window, ScreenCode code) {
  // The same list test picks the controller kind here.
  if (IsListScreenCode(code)) return new ListScreenPaneController(window);
  return new ScreenPaneController(window);
}

ScreenBase* WorkspaceFactory::CreateListScreen(ScreenCode code, PaneController* controller) {
  return new HandlerScreen(controller, code);
}

ScreenBase* WorkspaceFactory::CreateScreen(ScreenCode code, PaneController* controller) {
  WorkspaceWindow* window = controller ? controller->GetWorkspaceWindow() : nullptr;
  // The table may answer with another code than the one asked for, so the screens below are built
  // with choice.code and not with code. A null controller gives a null window, and both flags are
  // then 0.
  ScreenChoice choice = ChooseScreen(code, IsSpecialReturn(window), LibraryHasFlag(window, 2));
  switch (choice.screenClass) {
    case ScreenClass::kNone: return nullptr;
    case ScreenClass::kHandler: return new HandlerScreen(controller, choice.code);
    default: return new ScreenBase(controller, choice.code);
  }
}

int WorkspaceFactory::IsSpecialReturn(WorkspaceWindow* window) {
  FormDocument* form = window ? window->GetFormDocument() : nullptr;
  if (form == nullptr) return 0;
  // Starts empty so that a missing string 228 leaves an empty text. The text[0] test below then
  // answers 0, even for a return whose own name is empty.
  char text[64] = "";
  ::LoadStringA(window->GetResourceDll(), 228, text, sizeof text);
  return text[0] && _stricmp(form->GetName().Text(), text) == 0 ? 1 : 0;
}

int WorkspaceFactory::LibraryHasFlag(WorkspaceWindow* window, uint32_t flag) {
  FormDocument* form = window ? window->GetFormDocument() : nullptr;
  FormCatalog* library = form ? form->GetFormLibrary() : nullptr;
  // With several bits in flag, one common bit is enough: library flags 6 and flag 2 give 1,
  // library flags 4 and flag 2 give 0.
  return library && (library->LibraryFlags() & flag) ? 1 : 0;
}

void WorkspaceFactory::RecordFramedReturnScreen(WorkspaceWindow* window) {
  // The state lives with the document: without one nothing was recorded.
  NavigationContext* context = window != nullptr ? window->GetNavigationContext() : nullptr;
  NavigationState* state = context != nullptr ? window->GetNavigationState() : nullptr;
  if (state == nullptr) return;
  uint16_t code = 0;
  TextString recorded;
  state->GetScreen(context->LibraryHasFlag10000(), code, recorded);
  // Other recorded codes leave the third screen pair as it was.
  if (!((code >= 10401 && code <= 10405) || code == 10627)) return;
  TextString name;
  // Code 10627 takes the active library's name and is stored as 10628; 10403, for instance, takes
  // the resolved name and is stored as 10404.
  const StatusCode status = code == 10627 ? context->ActiveLibraryName(name) : context->ResolveLibraryName(name);
  // A failed lookup does not stop the recording: the pair is stored with an empty name, so no
  // partly filled name gets through.
  if (status != 0) name.AssignText("");
  state->SetThirdScreen(code == 10627 ? 10628 : 10404, name.Text() != nullptr ? name.Text() : "");
}

void* WorkspaceFactory::CreateItemAction(const uint8_t* record, void* names) {
  return CreateItemActionFor(record, static_cast<const NameTable*>(names));
}

/*
 * Implements small command targets whose message maps tie menu commands to a modeless calculator,
 * a toggled flag and jumps to screens, plus a timed picture that plays a sound. The screen
 * commands decide through overridable questions, asked both when a command runs and when its menu
 * item is updated. The sound picture is described by a spec object, which makes the dialog that
 * loads, plays and finally releases the sound.
 */
#include "app/AppModules.h"

#include <mmsystem.h>

#include "app/AppBase.h"
#include "app/ShellIds.h"
#include "ui/CalculatorDialog.h"
#include "ui/MessageBox.h"

BEGIN_MESSAGE_MAP(CalculatorCommand, CCmdTarget)
  ON_COMMAND(ID_CMD_CALCULATOR, OnOpenCalculator)
END_MESSAGE_MAP()

CalculatorCommand::CalculatorCommand() : NamedCommandTarget("CalculatorCommand") {}

CalculatorCommand::~CalculatorCommand() {
  // An open calculator outlives nothing it points to: close it.
  if (calculator_ != nullptr && calculator_->GetSafeHwnd() != nullptr) calculator_->DestroyWindow();
}

StatusCode CalculatorCommand::OpenCalculator() {
  if (calculator_ == nullptr) {
    auto* dialog = new CalculatorDialog(this, AfxGetResourceHandle());
    if (dialog == nullptr) return 3;
    // CreateModeless receives the address of calculator_, which is how the open dialog becomes
    // known here. When it fails, the dialog still belongs to this method and is deleted.
    if (!dialog->CreateModeless(&calculator_, nullptr)) {
      delete dialog;
      return 25012;
    }
  }
  // Reached both for a calculator just made and for one already open, so either way it is shown
  // and raised.
  if (calculator_ != nullptr) {
    calculator_->ShowWindow(SW_SHOW);
    calculator_->BringWindowToTop();
  }
  return 0;
}

void CalculatorCommand::OnOpenCalculator() { OpenCalculator(); }

BEGIN_MESSAGE_MAP(AppFlagModule, CCmdTarget)
  ON_COMMAND(ID_CMD_FLAG_TOGGLE, OnToggle)
  ON_UPDATE_COMMAND_UI(ID_CMD_FLAG_TOGGLE, OnUpdateToggle)
END_MESSAGE_MAP()

AppFlagModule::AppFlagModule(uint16_t value) : NamedCommandTarget("AppFlagModule"), value_(value) {}

// Any non-zero value counts as set, so 5 turns into 0 and the next toggle gives 1.
void AppFlagModule::OnToggle() { value_ = value_ != 0 ? 0 : 1; }

void AppFlagModule::OnUpdateToggle(CCmdUI* cmdUI) { cmdUI->SetCheck(value_ != 0 ? 1 : 0); }

BEGIN_MESSAGE_MAP(AppScreenCommands, CCmdTarget)
  ON_COMMAND(ID_CMD_SCREEN_10538, GoToScreen10538)
  ON_COMMAND(ID_CMD_SCREEN_10525, GoToScreen10525)
  ON_COMMAND(ID_CMD_SCREEN_10529, GoToScreen10529)
  ON_UPDATE_COMMAND_UI(ID_CMD_SCREEN_10538, EnableScreen10538)
  ON_UPDATE_COMMAND_UI(ID_CMD_SCREEN_10525, EnableScreen10525)
  ON_UPDATE_COMMAND_UI(ID_CMD_SCREEN_10529, EnableScreen10529)
END_MESSAGE_MAP()

AppScreenCommands::AppScreenCommands() : NamedCommandTarget("AppScreenCommands") {}

void AppScreenCommands::ShowCheckRefusal() {
  CString text;
  AppBase* app = AppBase::Instance();
  HINSTANCE library = app != nullptr ? app->GetResourceHandle() : AfxGetInstanceHandle();
  // Starts empty so that the box shows no stray characters if the text cannot be loaded.
  char buffer[512] = "";
  ::LoadStringA(library, 435, buffer, sizeof buffer);
  MessageBoxDialog box(buffer, MB_OK | MB_ICONEXCLAMATION);
  box.Run(AfxGetMainWnd());
}

void AppScreenCommands::GoToScreen10538() {
  if (LibraryHasFlag1() == 0) return;
  // The check is made again here although EnableScreen10538 disables the item when it fails,
  // because a command can also arrive without the menu. A failure shows the refusal and leads to
  // screen 10501 instead.
  if (CheckPasses() != 0) {
    GoToScreen(10538);
    return;
  }
  ShowCheckRefusal();
  GoToScreen(10501);
}

void AppScreenCommands::GoToScreen10525() {
  if (LibraryHasFlag1() != 0) GoToScreen(10525);
}

void AppScreenCommands::GoToScreen10529() {
  if (LibraryHasFlag1() == 0) return;
  // Test 0 has priority: if both names pass, the jump goes to 10529; if only test 1 passes, to
  // 10530; if neither does, nothing happens.
  if (NameTestAccepts(0) != 0) GoToScreen(10529);
  else if (NameTestAccepts(1) != 0) GoToScreen(10530);
}

void AppScreenCommands::EnableScreen10538(CCmdUI* cmdUI) {
  cmdUI->Enable(LibraryHasFlag1() != 0 && CheckPasses() != 0);
}

void AppScreenCommands::EnableScreen10525(CCmdUI* cmdUI) {
  cmdUI->Enable(LibraryHasFlag1() != 0 && CheckPasses() != 0);
}

void AppScreenCommands::EnableScreen10529(CCmdUI* cmdUI) {
  // The library flag is asked first, so without it neither the check nor the name tests run. One
  // accepted name is enough, matching the two targets of GoToScreen10529.
  cmdUI->Enable(LibraryHasFlag1() != 0 && CheckPasses() != 0 && (NameTestAccepts(0) != 0 || NameTestAccepts(1) != 0));
}

SoundPictureSpec::SoundPictureSpec(uint16_t bitmapId, uint32_t displayTime, int useDib, uint16_t templateId,
                                   const char* text)
    : TimedBitmapRequest(bitmapId, displayTime, useDib, templateId) {
  if (text != nullptr) text_ = text;
}

// Passes the request's own fields on to a dialog that adds the sound, so code working with a
// TimedBitmapRequest needs no special case for it.
TimedBitmapDialog* SoundPictureSpec::MakeDialog(StatusCode* status) {
  auto* dialog = new SoundPictureDialog(bitmapId_, displayTime_, useDib_, templateId_, text_);
  if (dialog == nullptr) *status = 3;
  return dialog;
}

SoundPictureDialog::SoundPictureDialog(uint16_t bitmapId, uint32_t displayTime, int useDib, uint16_t templateId,
                                       const char* text)
    : TimedBitmapDialog(bitmapId, displayTime, useDib, templateId), text_(text != nullptr ? text : "") {}

SoundPictureDialog::~SoundPictureDialog() {
  // The sound plays asynchronously out of the resource's memory, so playback is stopped before
  // that memory is released. A null sound_ means nothing was started.
  if (sound_ != nullptr) {
    ::PlaySoundA(nullptr, nullptr, 0);
    ::FreeResource(sound_);
  }
}

BOOL SoundPictureDialog::OnInitDialog() {
  char type[32] = "";
  ::LoadStringA(AfxGetInstanceHandle(), IDS_SOUND_TYPE, type, sizeof type);
  // Each step hands null on to the next, so a missing type text, resource or load just means no
  // sound, and the picture is still shown.
  HRSRC found = type[0] != '\0' ? ::FindResourceA(AfxGetInstanceHandle(), MAKEINTRESOURCEA(IDR_STARTUP_SOUND), type)
                                : nullptr;
  HGLOBAL loaded = found != nullptr ? ::LoadResource(AfxGetInstanceHandle(), found) : nullptr;
  const void* data = loaded != nullptr ? ::LockResource(loaded) : nullptr;
  if (data != nullptr) {
    // Kept because SND_ASYNC returns while the data is still being read; the destructor needs the
    // handle to stop and release it.
    sound_ = loaded;
    ::PlaySoundA(static_cast<const char*>(data), nullptr, SND_MEMORY | SND_ASYNC | SND_NODEFAULT);
  }
  if (!text_.IsEmpty()) SetTitle(text_);
  return TimedBitmapDialog::OnInitDialog();
}

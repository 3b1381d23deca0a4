#pragma once
// Win32 only. ButtonPanel: a dialog panel of choice buttons. It remembers the
// window that gets the focus back, and inside a dialog with the two radio
// buttons 1001 and 1003 it lets Alt plus either button's mnemonic check it:
// the buttons change and the dialog gets the button's BN_CLICKED, so the
// dialog acts on the choice from its own notification.
//
// ButtonPanelFiller: asks one question with such a panel. Its subclass gives
// the entries, makes one button item per entry and takes the pick back.
#include <windows.h>

#include <cstdint>

#include "foundation/Status.h"
#include "kit/DialogPanel.h"

class ItemArray;

enum : uint16_t {
  kStringChoiceText = 11394,  // given to each entry before its item is made
  kRadioExisting = 1001,
  kRadioNew = 1003,
};

enum : StatusCode { kStatusChoiceCancelled = 25001 };

class ButtonPanel : public DialogPanel {
  DECLARE_DYNAMIC(ButtonPanel)
 public:
  explicit ButtonPanel(CWnd* parent = nullptr, uint16_t templateId = kNoTemplate);
  ~ButtonPanel() override;

  // Gives the focus to the stored window when there is one and it still exists.
  void RestoreFocus();
  // Alt+mnemonic of radio 1001 or 1003 of the parent dialog; 1 when handled.
  BOOL PreTranslateMessage(MSG* pMsg) override;
  // The character after the first '&' of the window's text, or -1 when there
  // is none (an empty text, no '&', or '&' as the last character).
  static int16_t GetMnemonic(HWND window);

 private:
  // Checks `on`, clears `off` and sends the parent on's BN_CLICKED.
  void ChooseRadio(HWND dialog, HWND on, HWND off, UINT onId);
};

class ButtonPanelFiller {
 public:
  ButtonPanelFiller() = default;
  virtual ~ButtonPanelFiller() = default;
  ButtonPanelFiller(const ButtonPanelFiller&) = delete;
  ButtonPanelFiller& operator=(const ButtonPanelFiller&) = delete;

  // The chosen entry's object after the one run, or null (status set: 3 an
  // item could not be made, 25001 cancelled; the base's own failures).
  void* GetChoice(StatusCode& status);
  // Shows the choices on the first call; every call answers that run's status.
  StatusCode RunOnce();
  // 1 when the user confirmed the panel; else 0 (status 3 or 25001, or
  // untouched when there are no entries).
  int ShowChoices(StatusCode& status);
  uint16_t ItemIdFor(void* entry);

  ButtonPanel* GetShownPanel() const { return shown_; }
  int HasRun() const { return ran_; }

 protected:
  // The entries (null: none to show).
  virtual ItemArray* GetEntries() = 0;
  virtual int EntryKind(void* entry) = 0;
  virtual int EntryState(void* entry) = 0;
  virtual void SetEntryText(void* entry, const char* text) = 0;
  virtual int16_t GetBaseFlag() = 0;
  // The button item of an entry of kind 4, and of any other kind (null: none).
  virtual TemplateItem* MakeKind4Item(void* entry, ButtonPanel& panel, uint16_t itemId) = 0;
  virtual TemplateItem* MakeItem(void* entry, ButtonPanel& panel, uint16_t itemId) = 0;
  // The picked entry's object (null: none) and what taking it answers.
  virtual void* GetResult(StatusCode& status) = 0;
  virtual StatusCode ApplyChoice(void* result) = 0;
  // The window the panel runs over (null: the main window).
  virtual CWnd* GetPanelParent() { return nullptr; }
  // Runs the filled panel modally: 1 when confirmed.
  virtual int RunPanel(ButtonPanel& panel) { return panel.RunModal(GetPanelParent()); }

 private:
  ButtonPanel* shown_ = nullptr;
  uint16_t ran_ = 0;
  StatusCode status_ = 0;
};

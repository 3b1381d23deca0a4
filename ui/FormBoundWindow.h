#pragma once
// The window base of everything that shows one form instance in a window of
// its own (FormBoundWindow), and the MDI child frame that holds such a window
// in the main frame (FormChildFrame).
//
// FormBoundWindow keeps the instance (not owned; may be null), titles the
// window after the form, routes commands to its command target first and
// turns the first sizing with a positive width and height into one call of
// Initialize. It also keeps a 16-bit activation word for its subclasses
// (0 at construction).
//
// FormChildFrame counts the open form frames of the process. It is made
// with its window's title as caption (so the main frame's window list names
// the form), unless it is given one. Creating a frame
// while more than 25 are open first closes the frame of the current
// document's first form window that can give up its window: each window is
// asked to commit what is typed in it (CommitEdit), one that refuses is
// skipped. New frames cascade downwards in the main frame's MDI client; once
// the user maximises a form frame, later ones open maximised until the user
// leaves that state.
#include <windows.h>

#include <cstdint>

#include "foundation/Status.h"
#include "foundation/TextString.h"
#include "kit/PanelFrame.h"
#include "kit/PanelWindow.h"

class FormInstance;

class FormBoundWindow : public PanelWindow {
  DECLARE_DYNAMIC(FormBoundWindow)
 public:
  FormBoundWindow(DocumentObject* document, FormInstance* instance);
  ~FormBoundWindow() override;

  FormInstance* GetFormInstance() const { return instance_; }
  void SetFormInstance(FormInstance* instance) { instance_ = instance; }

  // With an instance: the qualified name for forms of kind 2 and 4, the
  // display name for every other kind. Without one: the base's title.
  TextString& GetTitle(TextString& out) override;
  // In a FormChildFrame: the frame's caption becomes the title when it
  // reads otherwise, and the main frame's window list follows. Elsewhere
  // (a dialog, a pane) nothing.
  void ApplyTitle();

  // The first positive sizing's values; clears the initial-sizing flag.
  // Subclasses extend it; the result is the first failing status.
  virtual StatusCode Initialize(UINT type, int cx, int cy);
  bool IsInitialSizingPending() const { return initialSizing_ != 0; }

  // The window base's own update with `what` (a subclass's Update is bypassed).
  virtual void Refresh(uint32_t what, uint32_t a, uint32_t b, uint32_t c);

  // 0 a FormChildFrame holding this window, 1 the base's tool frame, else null.
  PanelFrame* CreateFrame(int kind) override;

  // Commits what the user typed into the window before it closes: 0 when
  // the window may close, else the status of the refusal. Nothing here.
  virtual StatusCode CommitEdit();

  // The view's field order, for the dialogs that list or fill its fields;
  // a window without fields answers 4 and leaves the position (0, 0).
  virtual void GetCurrentPosition(uint16_t& field, uint16_t& sub) const {
    field = 0;
    sub = 0;
  }
  // The first position (backwards: the last).
  virtual StatusCode GetFirstPosition(uint16_t& field, uint16_t& sub, int backwards) {
    (void)backwards;
    field = 0;
    sub = 0;
    return 4;
  }
  // The position after (direction 0) or before (1) the given one, wrapping.
  virtual StatusCode GetAdjacentPosition(uint16_t& outField, uint16_t& outSub, uint16_t field, uint16_t sub,
                                         int direction) {
    (void)field, (void)sub, (void)direction;
    outField = 0;
    outSub = 0;
    return 4;
  }
  // A value from outside (the calculator's result): 1 when the window has a
  // field that can take it now; TakeValue commits the text as typed input.
  virtual uint16_t CanTakeValue() { return 0; }
  virtual StatusCode TakeValue(const char* text) {
    (void)text;
    return 4;
  }

  // A close request: with the low 16 bits of code 0 the window destroys itself. 0.
  LRESULT OnCloseRequest(WPARAM code, LPARAM value);

  uint16_t GetActivationMode() const { return activationMode_; }
  void SetActivationMode(uint16_t mode) { activationMode_ = mode; }

  // The command target first, then the base's routing.
  BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) override;

  // Once its window was destroyed: a closed form window stays listed with
  // its document, showing nothing, until the document goes.
  bool IsClosed() const { return closed_; }

  afx_msg void OnSize(UINT nType, int cx, int cy);
  afx_msg void OnDestroy();
  DECLARE_MESSAGE_MAP()

 private:
  bool closed_ = false;
  FormInstance* instance_;
  int32_t initialSizing_ = 1;
  uint16_t activationMode_ = 0;
};

class FormChildFrame : public PanelChildFrame {
  DECLARE_DYNAMIC(FormChildFrame)
 public:
  enum : int32_t { kMaxOpenFrames = 25, kCascadeWidth = 640 };

  explicit FormChildFrame(PanelWindow* owner);
  ~FormChildFrame() override;

  // The computed cascade rectangle replaces rect; an empty window name, the
  // window's title. 0 (no frame) when more than 25 frames are open and there
  // is no current document.
  BOOL Create(LPCSTR lpszClassName, LPCSTR lpszWindowName, DWORD dwStyle, const RECT& rect,
              CMDIFrameWnd* pParentWnd = nullptr, void* pContext = nullptr) override;
  // As the base; a frame refused by Create is deleted here.
  BOOL CreateFrameWindow(const char* title, CWnd* owner) override;
  // Maximised while the open-maximised flag is set.
  void ActivateFrame(int nCmdShow = -1) override;

  // The rectangle the next frame gets in an MDI client of that client
  // rectangle, with `count` frames open (this one counted).
  static RECT CascadeRect(const RECT& client, int32_t count);

  static int32_t OpenFrameCount() { return openCount_; }
  static int16_t IsOpenMaximised() { return openMaximised_; }
  static void SetOpenMaximised(int16_t flag) { openMaximised_ = flag; }

  afx_msg void OnSysCommand(UINT nID, LPARAM lParam);
  DECLARE_MESSAGE_MAP()

 private:
  // Step 1 of Create: makes room when too many frames are open; false when
  // the frame may not be made.
  bool MakeRoom();

  bool refused_ = false;
  static int32_t openCount_;
  static int16_t openMaximised_;
};

#pragma once
// Win32 only. The workspace's two side panels, made by its factory from
// the template's panel items and owned by the workspace window:
// - WorkspaceItemPanel: one button per screen family (the family
//   commands), with a highlight around the family of the screen shown;
// - WorkspaceMonitorPanel: a label, one value of the active return (its
//   library's 4205 record, else 4200) with a leading symbol, and an
//   animated picture that runs while the return has much pending work.
//   The tip lists the library's 4220 values. It never makes a form: the
//   value's copy 0 is only looked up.
#include <windows.h>

#include <cstdint>
#include <memory>
#include <string>

#include "foundation/NameKey.h"
#include "foundation/Status.h"
#include "kit/PanelWindow.h"
#include "render/nodes/PictureElement.h"
#include "render/nodes/TextElement.h"
#include "workspace/ItemTablePanel.h"

class ButtonElement;
class FormDocument;
class FormInstance;
class FormLibrary;
class WorkspaceWindow;

class WorkspaceItemPanel : public MarkedItemWindow {
  DECLARE_DYNAMIC(WorkspaceItemPanel)
 public:
  enum : uint16_t { kButtonCount = 7, kCaptionFirst = 21037 };
  explicit WorkspaceItemPanel(WorkspaceWindow* window);
  ~WorkspaceItemPanel() override;

  // The family command of the 1-based button (0 out of range): the button of
  // family n goes to that family's first screen.
  static uint16_t CommandOfButton(int button);
  // Selects the button of the code's family (0 without a family source,
  // 10250 without such a button) and redraws the highlight.
  StatusCode Highlight(uint16_t code);
  WorkspaceWindow* GetWorkspaceWindow() const { return window_; }

  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  afx_msg int OnCreate(LPCREATESTRUCT cs);
  afx_msg void OnSize(UINT type, int cx, int cy);
  afx_msg BOOL OnEraseBkgnd(CDC* dc);
  DECLARE_MESSAGE_MAP()

 private:
  void PlaceButtons(int cx, int cy);
  WorkspaceWindow* window_;
  std::unique_ptr<ButtonElement> buttons_[kButtonCount];
};

// The number the animation asks for: the application's pending form work
// (0 without a source).
using MonitorActivitySource = uint32_t (*)();
void SetMonitorActivitySource(MonitorActivitySource source);

class WorkspaceMonitorPanel : public PanelWindow {
  DECLARE_DYNAMIC(WorkspaceMonitorPanel)
 public:
  enum : UINT {
    kMsgInstanceChanged = 3025,  // lParam: the instance
    kMsgReturnChanged = 3030,
    kTickTimer = 1,
    kAnimationTimer = 104,
    kCmdShowMainForm = 10018,
  };
  enum : uint16_t { kPicture = 104, kPictureStyles = 1501, kFrameCell = 5610, kTipText = 337 };
  // More pending work items than this animate the picture.
  static const uint32_t kBusyThreshold = 25;

  explicit WorkspaceMonitorPanel(WorkspaceWindow* window);
  ~WorkspaceMonitorPanel() override;

  // 1 when the watched return is no longer the active one: the sources are
  // remade for the new return (3 when one cannot be made).
  int CheckReturn();
  // Copy 0 of the main record's form, looked up, never made: 10250 without
  // both records, 0 otherwise (the instance may be null).
  StatusCode FindInstance();
  // The value's text and whether the main record gave it; the filler text
  // without an instance.
  StatusCode ReadValue(std::string& text, int& mainFlag);
  // The label of the main (else the second) record.
  void SetSource(int mainFlag, int redraw);
  // 1 when the shown text changed.
  int UpdateText(int redraw);
  // At the right end of the workspace's first area.
  void Layout();
  // The 4220 values, one line each; string 337 without entries.
  std::string BuildTip();
  // The periodic work (the panel's own one-second timer).
  void OnTick();
  void StartAnimation();
  void StopAnimation();

  const std::string& GetShownText() const { return shown_; }
  const std::string& GetLabelText() const { return label_; }
  FormInstance* GetInstance() const { return instance_; }
  int GetFrame() const { return frame_; }
  int GetFrameCount() const { return frameCount_; }
  int IsAnimating() const { return animating_; }
  int GetMainFlag() const { return mainFlag_; }
  char GetSymbol() const { return symbol_; }
  char GetEndMark() const { return endMark_; }
  static const char* FillerText() { return "not yet figured"; }

  // The tip's text request is answered with BuildTip.
  BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) override;
  afx_msg int OnCreate(LPCREATESTRUCT cs);
  afx_msg void OnDestroy();
  afx_msg void OnTimer(UINT_PTR id);
  afx_msg void OnLButtonUp(UINT flags, CPoint point);
  afx_msg BOOL OnEraseBkgnd(CDC* dc);
  afx_msg LRESULT OnReturnChanged(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnInstanceChanged(WPARAM wParam, LPARAM lParam);
  DECLARE_MESSAGE_MAP()

 private:
  void DropSources();
  FormLibrary* LibraryOf(FormDocument* ret) const;
  // The trimmed text of the field in copy 0 of the form; false without the
  // copy or the field.
  bool FieldText(const NameKey& form, const NameKey& field, std::string& out) const;
  void ShowFrame(int frame);
  void ApplyColours();
  void CreateTip();

  WorkspaceWindow* window_;
  LOGFONTA font_ = {};
  PictureElement picture_;
  TextElement labelNode_;
  TextElement valueNode_;
  int frameCount_ = 0;
  int frame_ = 0;
  std::string shown_;
  std::string label_;
  char symbol_ = '$';
  char endMark_ = '\0';
  int mainFlag_ = 1;
  int animating_ = 0;
  std::string last_;
  bool checked_ = false;  // watched_ was looked at once
  FormDocument* watched_ = nullptr;
  FormInstance* instance_ = nullptr;
  struct Sources;
  std::unique_ptr<Sources> sources_;
  HWND tip_ = nullptr;
  std::string tipText_;
};

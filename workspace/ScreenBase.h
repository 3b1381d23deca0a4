#pragma once
// A screen of the workspace's pane, described by resources: the dialog
// template whose id is the screen's code gives its controls, its record
// (RCDATA of the same id) where Continue, Back and the other controls lead.
#include <windows.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "framework/Afx.h"
#include "foundation/Status.h"
#include "workspace/ScreenCodes.h"
#include "workspace/ScreenRecord.h"

class PaneController;
class ScreenPaneController;
struct TemplateItem;

class ScreenBase : public CCmdTarget {
 public:
  ScreenBase(PaneController* controller, ScreenCode code);
  ~ScreenBase() override;

  // Builds the screen's parts from its template in the current resource
  // module: the template reader's status (149 without a template).
  virtual StatusCode Create();
  virtual void SetRect(const RECT*) {}
  // The workspace's one-value notification: its window timers.
  virtual void OnWorkspaceEvent(WPARAM value) { OnTimer(UINT(value)); }
  // Timer id = the screen's code: the animated picture drifts 3 pixels right
  // and 2 up until it would reach the pane's right or bottom edge, and the
  // timer stops there.
  virtual void OnTimer(UINT id);
  // 10100 until a control asked to leave; then the record's back code for
  // Back, else its next code.
  virtual ScreenCode GetNextScreenCode();
  virtual int ShowTopic();
  virtual RECT* GetRect(RECT* out);
  virtual int ShowsTabs() { return 1; }
  virtual int GetSidePanelShowCommand() { return SW_SHOW; }
  virtual int QueryValue(WPARAM) { return 0; }
  virtual void Activate() {}
  virtual int AddButtonItem(const TemplateItem& item);
  virtual int AddEditItem(const TemplateItem& item);
  virtual int AddListBoxItem(const TemplateItem& item);
  virtual int AddCustomItem(const TemplateItem& item);
  // The picture of the item's bitmap (its cy) in the workspace's resource
  // library, at the bitmap's size; null when the bitmap cannot be read or
  // the window made. An item of id 325 to 375 is the animated picture: a
  // 100 ms timer of the screen's code starts on the workspace window.
  virtual CWnd* AddPictureItem(const TemplateItem& item);
  // The template's static texts: the title (21120) in the large font, 21121
  // in the body font, the others in the text font. The last answer, 1 when
  // none ran.
  virtual int AddTexts(const std::vector<TemplateItem>& statics);
  virtual int AddText(HFONT font, int ramp, const TemplateItem& item);
  size_t GetTextCount() const { return texts_.size(); }
  size_t GetPictureCount() const { return pictures_.size(); }
  CWnd* GetPicture(size_t i) const { return pictures_[i].get(); }
  CWnd* GetAnimatedPicture() const { return animated_; }
  enum : uint16_t { kFirstAnimatedId = 325, kLastAnimatedId = 375 };
  enum : UINT { kAnimationMs = 100 };
  CWnd* GetText(size_t i) const { return texts_[i].get(); }

  // The template rectangle moved into the pane.
  void ToPaneRect(RECT* r);
  CWnd* FindPart(UINT id) const;
  void EnableParts(int flag);
  // Control handlers: a part's click, Continue and Back.
  void OnPartClicked(UINT id);
  void OnContinue();
  void OnBack();

  ScreenCode GetCode() const { return code_; }
  PaneController* GetController() const { return controller_; }
  const ScreenRecord* GetRecord() const { return record_.get(); }
  int IsLeaving() const { return leave_; }
  int GetPressedControl() const { return pressed_; }
  size_t GetPartCount() const { return parts_.size(); }
  CWnd* GetPart(size_t i) const { return parts_[i].get(); }

  BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) override;

  // The screen is left with the finishing id (what GetNextScreenCode reads).
  void Finish(UINT id) {
    leave_ = 1;
    pressed_ = int(id);
  }

  static void* operator new(size_t size) noexcept { return ::operator new(size, std::nothrow); }
  static void operator delete(void* p) noexcept { ::operator delete(p); }

 protected:
  CWnd* CreateButton(const TemplateItem& item);
  // The caption's width in the window's panel font with the face's margins
  // (0 for none).
  int CaptionWidth(const char* caption);
  // Texts end this far inside the window's right edge.
  enum { kTextEdgeGap = 10 };
  // A command of the screen's own, offered before the parts' clicks,
  // Continue and Back: 1 when handled.
  virtual int HandleCommand(UINT) { return 0; }
  // A control's notification (a list's selection change): 1 when handled.
  virtual int HandleNotification(UINT, int) { return 0; }

 private:
  ScreenCode code_;
  PaneController* controller_;
  std::vector<std::unique_ptr<CWnd>> parts_;
  std::vector<std::unique_ptr<CWnd>> texts_;
  std::vector<std::unique_ptr<CWnd>> pictures_;
  CWnd* animated_ = nullptr;  // one of pictures_
  std::unique_ptr<ScreenRecord> record_;
  int leave_ = 0;
  int pressed_ = -1;
};

// The screens whose controls run the document's print module: with one of
// the two form filters, through the exporter, and a finish towards 10501.
// Without a print module the print handlers do nothing.
// The entries a handler screen chooses from: each passes the list's first
// test (flag 0) or its second (flag 1); the chosen ones are kept.
class EntryChoices {
 public:
  virtual ~EntryChoices() = default;
  virtual int EntryCount() = 0;
  virtual int PassesTest(int index, int flag) = 0;
  virtual void ClearAll() = 0;
  virtual void Choose(int index) = 0;
  virtual int HasChosenEntry() = 0;
};

class HandlerScreen : public ScreenBase {
 public:
  enum : UINT {
    kCmdPrintFilterA = 21385,
    kCmdPrintExporter = 21386,
    kCmdPrintFilterB = 21387,
    kCmdFinishHandOff = 21388,
    kFinishPages = 21074,
    kFinishHandOff = 21345,
  };
  using ScreenBase::ScreenBase;
  // 21074 -> 99, 21345 -> 10501, else the record's answer.
  ScreenCode GetNextScreenCode() override;
  void PrintFilterA();
  void PrintThroughExporter();
  void PrintFilterB();
  // Chooses the entries passing the flag's test. With one chosen, the third
  // screen pair becomes (10542 with the flag, else 10504; the return's
  // library name): with both flags the workspace goes on to 94 (posted),
  // else the screen is finished with 21074. Nothing chosen leaves the
  // screen as it was. 1 when something was chosen.
  int ChooseEntries(EntryChoices& entries, int flag, int goFlag);

 protected:
  int HandleCommand(UINT id) override;
};

#pragma once
// Win32 only. The page tab of an interview pane: the form that the page
// being answered writes into, shown under its title inside a frame, with
// the line being answered highlighted. PageWindow is the tab page (id 300);
// its PageFieldPanel hosts the field window of the bound form instance and
// makes a new one whenever the page binds another instance.
#include <windows.h>

#include <cstdint>

#include "foundation/Status.h"
#include "foundation/TextString.h"
#include "kit/HostPanel.h"
#include "render/ViewNode.h"
#include "render/nodes/PanelNode.h"
#include "render/nodes/TextElement.h"

class DocumentObject;
class FieldBinding;
class FieldGridWindow;
class FormInstance;
class PageController;
class PageWindow;
class WorkspaceWindow;

enum : UINT { kPageWindowId = 300, kPageFieldWindowId = 10001 };

// A panel that shows one form instance in a field window; the field window
// is made for the instance a binding names and moved to its field.
class FieldHostPanel : public HostPanel {
  DECLARE_DYNAMIC(FieldHostPanel)
 public:
  // 4 when the window cannot be made.
  FieldHostPanel(StatusCode* status, CWnd* parent, const RECT& rect, UINT id, DocumentObject* document);
  ~FieldHostPanel() override;

  // A field window of the document for the instance, a child of parent;
  // null with the status set when it cannot be made (3 without memory).
  virtual FieldGridWindow* CreateFieldWindow(StatusCode* status, CWnd* parent, FormInstance* instance);
  // The entry mode its field windows take.
  virtual int32_t EntryModeOperation() const { return 1; }
  // Shows the binding's instance at its field: 4 without a binding, the
  // binding's own status (118 while unbound or its instance gone).
  StatusCode BindFieldBinding(FieldBinding* binding);
  // The shown form's title; empty without a field window.
  TextString& GetPanelTitle(TextString& out);
  void PassFocusValue(int32_t value);
  void ShowContent(int show);
  FieldGridWindow* GetFieldWindow() const { return field_; }
  FormInstance* GetShownInstance() const { return shown_; }
  int32_t GetFocusValue() const { return focusValue_; }
  int IsFlagged() const { return flag_ != 0 ? 1 : 0; }

  BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) override;

  // Destroyed with its parent, the field window still exists here: the
  // value being typed is stored before it goes.
  afx_msg void OnDestroy();
  DECLARE_MESSAGE_MAP()

 protected:
  void DestroyFieldWindow();
  uint32_t flag_ = 0;

 private:
  DocumentObject* document_;
  FieldGridWindow* field_ = nullptr;  // owned
  FormInstance* shown_ = nullptr;
  int32_t focusValue_ = 0;
};

class PageFieldPanel : public FieldHostPanel {
  DECLARE_DYNAMIC(PageFieldPanel)
 public:
  PageFieldPanel(StatusCode* status, PageWindow* page, const RECT& rect, DocumentObject* document);
  // The field window promotes to entry mode 2 on a click.
  FieldGridWindow* CreateFieldWindow(StatusCode* status, CWnd* parent, FormInstance* instance) override;
  PageWindow* GetPageWindow() const { return page_; }

 private:
  PageWindow* page_;
};

class PageWindow : public CWnd {
  DECLARE_DYNAMIC(PageWindow)
 public:
  // A child of the workspace window in rect; 4 when the window cannot be
  // made, 3 when the panel cannot be allocated, else the panel's or the
  // title's status. On failure the caller destroys what was made
  // (DestroyWindow when the window exists, else delete). owner is cleared
  // when the window deletes itself.
  // The workspace gives the pane offset, the title font, the document and
  // the Continue control (21050) the frame ends at; another parent window
  // gives none of them.
  PageWindow(StatusCode* status, CWnd* workspace, const RECT& rect, PageWindow** owner = nullptr,
             DocumentObject* document = nullptr);
  ~PageWindow() override;

  // Shows the form instance of the binding at its field under its title:
  // 4 without a panel, the panel's status, 10250 for an empty title.
  virtual StatusCode BindFields(FieldBinding* binding);
  void PassFocusValue(int32_t value);
  void ShowContent(int show);
  void OnFirstShow();
  void Layout();
  StatusCode LayoutTitle();

  PageFieldPanel* GetFieldPanel() const { return panel_; }
  // Told when the program's form work has run on an instance (0xBD1).
  void SetController(PageController* controller) { controller_ = controller; }
  const TextString& GetTitle() const { return title_; }
  const RECT& GetTitleRect() const { return titleRect_; }
  // What the last title change invalidated (page-window coordinates).
  const RECT& GetLastTitleInvalidation() const { return titleInvalid_; }

  BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) override;

  static void* operator new(size_t size) noexcept { return ::operator new(size, std::nothrow); }
  static void operator delete(void* p) noexcept { ::operator delete(p); }

  afx_msg void OnPaint();
  afx_msg BOOL OnEraseBkgnd(CDC* dc);
  afx_msg void OnSize(UINT nType, int cx, int cy);
  afx_msg LRESULT OnFormInstanceDone(WPARAM wParam, LPARAM lParam);
  DECLARE_MESSAGE_MAP()

 protected:
  void PostNcDestroy() override;

 private:
  StatusCode SetTitle(const char* text);

  CWnd* parent_;
  WorkspaceWindow* workspace_;
  PageFieldPanel* panel_ = nullptr;
  PageWindow** owner_;
  PageController* controller_ = nullptr;
  bool registered_ = false;
  ViewNode root_;
  PanelNode container_;
  BorderElement frame_{RGB(0, 0, 0), 1};
  PanelNode titleNode_;
  TextElement titleText_;
  TextString title_;
  RECT titleRect_ = {0, 0, 0, 0};
  RECT titleInvalid_ = {0, 0, 0, 0};
};

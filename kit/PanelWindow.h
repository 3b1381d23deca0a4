#pragma once
// Win32 only. The window base of the workspace, the panels and the control
// windows: a window that may belong to a document, knows the dialog it is
// attached to, answers its frame and its activation, and routes commands to
// its command target before its own map.
//
// Create may be refused by a subclass (it builds its parts first); the
// handlers OnShowWindow, OnDestroy and OnSize are for subclasses to call
// after their own work.
#include <windows.h>

#include <cstdint>

#include "foundation/Status.h"
#include "foundation/TextString.h"
#include "framework/Geometry.h"
#include "framework/Wnd.h"
#include "render/ViewNode.h"

class CommandBarSet;
class DocumentObject;
class PanelFrame;

class PanelWindow : public CWnd {
  DECLARE_DYNAMIC(PanelWindow)
 public:
  // value: the title's string id (0xFFFF: none).
  explicit PanelWindow(DocumentObject* document = nullptr, uint32_t value = 0xFFFF);
  ~PanelWindow() override;

  // Nonzero on success.
  BOOL Create(LPCSTR lpszClassName, LPCSTR lpszWindowName, DWORD dwStyle, const RECT& rect,
              CWnd* pParentWnd, UINT nID, void* pContext = nullptr) override;

  // Creates the window as a bar: a child of parent (style | WS_CHILD) sized
  // by the pair, with the bar style kept for the bar's host; shown when show
  // is nonzero. Nonzero on success.
  BOOL CreateBar(CSize pair, CWnd* parent, DWORD barStyle, DWORD style, UINT id, int show);
  DWORD GetBarStyle() const { return barStyle_; }

  DocumentObject* GetDocument() const { return document_; }
  // The window's view tree: WM_PAINT draws it, WM_SIZE sizes it to the client area.
  ViewNode& Root() { return root_; }
  void SetDocument(DocumentObject* document) { document_ = document; }
  uint32_t GetValue() const { return value_; }
  // The title: the window text, else the value's string-table text.
  virtual TextString& GetTitle(TextString& out);
  virtual void Update(uint32_t flags);
  // 4: the document's data changed; 1 redraws.
  virtual void UpdateView(uint32_t hint);
  // The command bars to install while the window is active (null: none).
  virtual CommandBarSet* OnActivateWindow(int16_t active);
  // Routed before the window's own map; null: none.
  virtual CCmdTarget* GetCommandTarget();
  // The frame that will hold the window: 0 an MDI child, 1 a popup tool
  // frame, else null. The base makes none (the frame pieces' subclasses do).
  virtual PanelFrame* CreateFrame(int kind);
  // Asks the document's owner to take the window (the document's window
  // list, message 2027): 0, or 25005 when refused or without a document.
  StatusCode OpenInHost(int kind, const char* title);

  void SetOwningDialog(CWnd* dialog) { owningDialog_ = dialog; }
  CWnd* GetOwningDialog() const { return owningDialog_; }

  BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) override;

  afx_msg void OnPaint();
  afx_msg void OnShowWindow(BOOL bShow, UINT nStatus);
  afx_msg void OnDestroy();
  afx_msg void OnSize(UINT nType, int cx, int cy);
  DECLARE_MESSAGE_MAP()

 private:
  ViewNode root_;
  DocumentObject* document_;
  uint32_t value_;
  CWnd* owningDialog_ = nullptr;
  DWORD barStyle_ = 0;
  bool routing_ = false;
};

#pragma once
// The application object's first level over the framework's CWinApp: the
// application's command modules, the broadcast list, the open documents, the
// display metrics, the palette and colour lookup table, the tooltip relay,
// and the shell services the windows call. It is the kit's shell host and
// the drawing services' render host from construction on.
//
// Exactly one application object exists; Instance() reaches it until
// ExitInstance. A failed allocation of an application-level object yields
// null (class-level nothrow new), which every caller reports as status 3.
//
// Win32 only.
#include <windows.h>

#include <cstddef>
#include <new>
#include <vector>

#include "document/HandlerList.h"
#include "engine/document/PendingWorkRunner.h"
#include "framework/App.h"
#include "kit/ShellHost.h"
#include "render/DisplayMetrics.h"
#include "render/RenderHost.h"

class DibBitmap;
class DocumentObject;
class RootObject;
class TipWindow;

class BusyWindow;

class AppBase : public CWinApp, public ShellHost, public RenderHost, public WorkShell {
 public:
  AppBase();
  ~AppBase() override;
  AppBase(const AppBase&) = delete;
  AppBase& operator=(const AppBase&) = delete;

  static void* operator new(size_t size) noexcept { return ::operator new(size, std::nothrow); }
  static void operator delete(void* p) noexcept { ::operator delete(p); }

  static AppBase* Instance();

  HandlerList& Handlers() { return handlers_; }

  // Makes the main window (CreateMainWindow), then OnMainWindowCreated and
  // ShowMainWindow; 0 when no window was made.
  int InitMainWindow();
  virtual CWnd* CreateMainWindow() = 0;
  virtual CWnd* GetStatusLine() { return nullptr; }
  // 1 for F6 without Shift and Ctrl: the frame moves the focus between panes.
  virtual int IsPaneSwitchKey(UINT virtualKey);
  virtual void OnMainWindowCreated() {}
  virtual void ShowMainWindow();

  // Sends message to every window of the broadcast list (a copy of it, so a
  // window may leave the list while it is told).
  void BroadcastMessage(UINT message, WPARAM wParam, LPARAM lParam);
  size_t BroadcastCount() const { return broadcast_.size(); }
  // Writes into the status line's first pane (nothing without one).
  void SetStatusText(const char* text);
  // The open documents; the active one is kept by SetActiveDocument.
  void AddDocument(DocumentObject* document);
  void RemoveDocument(DocumentObject* document);
  void SetActiveDocument(DocumentObject* document) { activeDocument_ = document; }
  const std::vector<DocumentObject*>& Documents() const { return documents_; }
  // Takes the last document out of the list, closes and deletes it, until
  // none is left (the main frame's close).
  void CloseAllDocuments();
  // The folder of the program's file, with a trailing backslash; empty when
  // it does not fit MAX_PATH.
  static CString GetProgramFolder();

  // The window kept beside the display metrics (the frame's current toolbar).
  CWnd* GetMetricsWindow() const { return metricsWindow_; }
  void SetMetricsWindow(CWnd* window) { metricsWindow_ = window; }
  void RefreshMetrics() { metrics_.Refresh(); }

  // Palette: replaces and owns it; the colour lookup table follows it.
  virtual void AdoptPalette(ColourPalette* palette);
  // A palette from the colour table of source: 3 without memory, else the
  // palette's status (the old palette is gone either way).
  virtual StatusCode CreatePalette(DibBitmap* source);
  // The palette of bitmap bitmapId of module (option 1): its status when it
  // cannot be loaded.
  StatusCode LoadPaletteFromBitmap(uint16_t bitmapId, HMODULE module);
  // The object the resource holder hands over, owned (deleted through its
  // virtual destructor).
  virtual void AdoptRenderObject(RootObject* object);
  RootObject* GetRenderObject() const { return renderObject_; }

  // The resource library's module when it is loaded, else the program's.
  HINSTANCE GetResourceHandle() const;
  void SetResourceLibrary(HMODULE library) { resourceLibrary_ = library; }

  // The first top-level window without owner, other than the main window,
  // whose title holds text titleId, whose class is className (any when null)
  // and whose process runs imagePath (any when null); null when none.
  HWND FindTopLevelWindow(uint16_t titleId, const char* className, const char* imagePath);
  // That window restored and brought to the top (0); else the program
  // started (CreateProcess, its path quoted, shown normally): 0, or 10250
  // after text 9049 and the command line in the system's message box.
  StatusCode ActivateOrRun(uint16_t titleId, const char* className, const char* program, const char* arguments);
  // 1 unless the command ends up disabled in a one-item menu updated
  // through the main window's routing (items without handler disabled).
  int IsCommandEnabled(UINT id);

  // ShellHost.
  void SetTipOwner(HWND owner, TipWindow* tip) override;
  int RealizePalette(CWnd* window, int redraw) override;
  void RegisterWindow(CWnd* window) override;
  void UnregisterWindow(CWnd* window) override;
  void PostCommand(UINT id, LPARAM lParam, UINT code) override;
  LRESULT SendCommand(UINT id, LPARAM lParam, UINT code) override;
  DocumentObject* GetActiveDocument() override { return activeDocument_; }
  void ShowHelpTopic(uint32_t topic) override;
  // A document's window list (DocumentObject's).
  StatusCode AddDocumentWindow(DocumentObject* document, CWnd* window) override;
  void RemoveDocumentWindow(DocumentObject* document, CWnd* window) override;
  StatusCode OpenDocumentWindow(DocumentObject* document, CWnd* window, int kind, const char* title,
                                CWnd* owner) override;
  void PostBroadcast(UINT message, WPARAM wParam, LPARAM lParam) override;
  // The document's form windows: its windows that show a form instance.
  CWnd* GetFormWindow(DocumentObject* document, size_t index) override;
  // The active return of a return-file document.
  FormDocument* GetActiveReturn(DocumentObject* document) override;

  // RenderHost.
  ColourPalette* GetPalette() override { return palette_; }
  void SetPalette(ColourPalette* palette) override;
  const ColourLookupTable* GetColourLookupTable() override { return lookup_; }
  void SetColourLookupTable(ColourLookupTable* table) override;
  CWnd* GetMainWindow() override { return m_pMainWnd; }
  void DoWaitCursor(int code) override { CWinApp::DoWaitCursor(code); }

  // WorkShell: the pending work runner's view of the program.
  void Broadcast(uint32_t message, uint32_t wParam, FormInstance* instance) override;
  void RedrawMainWindow(uint32_t flags) override;
  void EnterProgramResources() override;
  void LeaveProgramResources() override;
  void ShowBusyWindow(uint16_t textId, uint16_t style) override;
  void SetBusyRange(uint32_t range, uint16_t barColour, uint16_t fillColour) override;
  void SetBusyPosition(uint32_t position) override;
  void ShowBusyPicture(uint16_t pictureId) override;
  void CloseBusyWindow() override;
  uint32_t TickCount() override { return GetTickCount(); }
  // Waits for the time or a paint message, painting what needs it, until ms pass.
  void Pause(uint32_t ms) override;

  // CWinApp: the tip relay, then the framework; the application's modules
  // before the framework's routing.
  BOOL ProcessMessageFilter(int code, LPMSG msg) override;
  BOOL OnCmdMsg(UINT id, int code, void* extra, AFX_CMDHANDLERINFO* info) override;
  int ExitInstance() override;

 private:
  HandlerList handlers_;
  std::vector<CWnd*> broadcast_;
  std::vector<DocumentObject*> documents_;
  DocumentObject* activeDocument_ = nullptr;
  DisplayMetrics metrics_;
  CWnd* metricsWindow_ = nullptr;
  RootObject* renderObject_ = nullptr;
  HMODULE resourceLibrary_ = nullptr;
  ColourPalette* palette_ = nullptr;
  ColourLookupTable* lookup_ = nullptr;
  HWND tipOwner_ = nullptr;
  BusyWindow* busy_ = nullptr;
  std::vector<HINSTANCE> savedResources_;
  TipWindow* tip_ = nullptr;
};

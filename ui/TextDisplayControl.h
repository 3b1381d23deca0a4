#pragma once
// Win32 only. Child controls that show a formatted text laid out by a
// TextBlock and let the user follow its links:
// - TextDisplayControl: the base (scroll offset, margin, colours, an
//   optional text source from the document's catalog module, link hit
//   tests, painting);
// - ColourTextControl: black on white with blue links, a 7-pixel margin, a
//   vertical scroll bar with keyboard scrolling, and a mode that follows
//   links into the document.
// A control offers a text print a copy of its content.
// The services of other modules (the catalog's text source, the marked-up
// text parser, the element list, link targets) are reached through
// TextDisplayServices, which the module that builds each registers.
#include <windows.h>

#include <cstdint>
#include <memory>
#include <string>

#include "foundation/Status.h"
#include "kit/ControlWindow.h"
#include "render/PrintJob.h"
#include "render/TextBlock.h"

class DocumentObject;

enum : StatusCode {
  kStatusNoCatalog = 25421,   // the document has no catalog module
  kStatusNoSourceText = 11312,  // an empty text for the text source
};

// The catalog object: turns a plain text into a formatted text.
class TextSource {
 public:
  virtual ~TextSource() = default;
  virtual StatusCode Convert(const std::string& text, FormattedText* out) = 0;
};

// The document's catalog module, as the controls need it.
class TextSourceModule {
 public:
  virtual ~TextSourceModule() = default;
  virtual TextSource* AddRef() = 0;
  virtual void Release() = 0;
  virtual bool UsesFormPosition() const = 0;
};

class TextDisplayServices {
 public:
  virtual ~TextDisplayServices() = default;
  // The document's catalog module, or null.
  virtual TextSourceModule* FindCatalog(DocumentObject*) { return nullptr; }
  // Parses a marked-up text (ParseMarkup unless replaced).
  virtual StatusCode ParseMarkedText(const std::string& text, FormattedText* out);
  // Opens the element list for a form key.
  virtual void ShowElementList(DocumentObject*, const std::string&) {}
  // Shows a text link's target in the document (the status; 0 without one).
  virtual StatusCode ShowLinkTarget(DocumentObject*, const std::string&) { return kStatusOk; }

  // The registered services (a default set when none is).
  static TextDisplayServices& Get();
  static void Set(TextDisplayServices* services);
};

class TextDisplayControl : public ControlWindow, public TextContentSource {
  DECLARE_DYNAMIC(TextDisplayControl)
 public:
  TextDisplayControl(StatusCode* status, DocumentObject* document, int useSource, COLORREF text,
                     COLORREF background, COLORREF link, int transparent, int32_t margin);
  // The shared-source form: the module is always looked up; its text source
  // is kept only when the module uses the form position.
  struct Shared {};
  TextDisplayControl(Shared, StatusCode* status, DocumentObject* document, COLORREF text, COLORREF background,
                     COLORREF link, int transparent, int32_t margin);
  ~TextDisplayControl() override;

  virtual void Describe(std::string* out);
  virtual StatusCode SetContent(FormattedText* text, size_t runIndex);
  virtual StatusCode CreateContent(StatusCode* status);
  virtual void OnTextLink(const std::string& text);
  virtual void OnFormLink(const std::string& formKey);
  // The run under a client point (scroll offset already added), or null.
  virtual const LayoutRun* HitTest(POINT point);

  StatusCode EnsureContent();
  StatusCode SetSourceText(const std::string& text);
  StatusCode SetMarkedText(const std::string& text);
  StatusCode Relayout();
  StatusCode LayoutToWidth(int32_t width);
  int32_t GetContentWidth() const;
  void GetContentSize(SIZE* out, int columns, int rows);
  const FormattedText* GetContentText() const { return content_ ? content_->Content() : nullptr; }
  // TextContentSource
  FormattedText* CopyContent(StatusCode* status) const override;
  int IsInContent(int x, int y) const;
  void Close() { DestroyWindow(); }

  TextBlock* Content() const { return content_.get(); }
  POINT ScrollOffset() const { return scroll_; }
  int32_t Margin() const { return margin_; }
  bool HasTextSource() const { return source_ != nullptr; }
  DocumentObject* Document() const { return document_; }

  afx_msg void OnSize(UINT nType, int cx, int cy);
  afx_msg BOOL OnEraseBkgnd(CDC* pDC);
  afx_msg void OnPaint();
  afx_msg void OnLButtonDown(UINT nFlags, CPoint point);
  afx_msg BOOL OnSetCursor(CWnd* pWnd, UINT nHitTest, UINT message);
  void OnShiftClick(UINT flags, POINT point);
  DECLARE_MESSAGE_MAP()

 protected:
  // The link run at a point of the text (x already less the margin).
  const LayoutRun* LinkRunAt(int32_t x, int32_t y) const;
  const FormattedText::Piece* PieceOf(const LayoutRun& run) const;

  POINT scroll_ = {0, 0};
  std::unique_ptr<TextBlock> content_;
  TextSource* source_ = nullptr;
  TextSourceModule* module_ = nullptr;
  DocumentObject* document_;
  int transparent_;
  int32_t margin_;
  COLORREF textColour_, backColour_, linkColour_;
};

class ColourTextControl : public TextDisplayControl {
  DECLARE_DYNAMIC(ColourTextControl)
 public:
  // Mode 0: links are not followed.
  ColourTextControl(StatusCode* status, DocumentObject* document, int useSource, int transparent);
  // Mode 1: links are followed.
  struct Following {};
  ColourTextControl(Following, StatusCode* status, DocumentObject* document, int useSource, int transparent);
  // Mode 1 over the shared text source.
  ColourTextControl(Shared, StatusCode* status, DocumentObject* document, int transparent);

  BOOL Create(CWnd* parent, const RECT& rect, UINT id);
  void SetText(const std::string& text) { text_ = text; }
  const std::string& Text() const { return text_; }
  StatusCode SetTextAndShow(const std::string& text);
  void Describe(std::string* out) override;
  StatusCode SetContent(FormattedText* text, size_t runIndex) override;
  int32_t TopLine() const;
  int32_t LineHeight() const;
  void ScrollToY(int32_t y);
  StatusCode FollowLink(const std::string& target);
  int Mode() const { return mode_; }

  afx_msg void OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags);
  afx_msg void OnVScroll(UINT nSBCode, UINT nPos, CScrollBar* pScrollBar);
  afx_msg void OnSize(UINT nType, int cx, int cy);
  afx_msg void OnActivateWindow(BOOL active);
  DECLARE_MESSAGE_MAP()

 private:
  // The scroll-bar position for the current offset, as resizing sets it.
  void PlaceThumb(int redraw);
  std::string text_ = "-2";
  int mode_ = 0;
};

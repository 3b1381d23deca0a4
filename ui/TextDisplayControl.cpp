/*
 * Shows a formatted text in a child window and reacts to clicks on its links. Text enters through
 * SetSourceText or SetMarkedText, becomes a FormattedText and goes to the virtual SetContent,
 * which has it laid out for the client width. Layout, painting and hit tests share text
 * coordinates, which start right of the left margin and at the top of the whole text; scroll_ is
 * the offset from there to the view. ColourTextControl counts its scroll bar in lines but
 * scroll_.y in pixels, and LineHeight converts between them.
 */
#include "ui/TextDisplayControl.h"

#include <algorithm>
#include <new>

#include "render/DisplayMetrics.h"

IMPLEMENT_DYNAMIC(TextDisplayControl, ControlWindow)
IMPLEMENT_DYNAMIC(ColourTextControl, TextDisplayControl)

BEGIN_MESSAGE_MAP(TextDisplayControl, ControlWindow)
  ON_WM_SIZE()
  ON_WM_ERASEBKGND()
  ON_WM_PAINT()
  ON_WM_LBUTTONDOWN()
  ON_WM_SETCURSOR()
END_MESSAGE_MAP()

BEGIN_MESSAGE_MAP(ColourTextControl, TextDisplayControl)
  ON_WM_KEYDOWN()
  ON_WM_VSCROLL()
  ON_WM_SIZE()
END_MESSAGE_MAP()

namespace {

enum : uint16_t { kFaceString = 11250 };

TextDisplayServices g_defaultServices;
// Borrowed, not owned: registered services must stay alive until Set replaces them. Null brings
// the default set back.
TextDisplayServices* g_services = nullptr;

}  // namespace

// ---------------------------------------------------------------- TextDisplayServices

StatusCode TextDisplayServices::ParseMarkedText(const std::string& text, FormattedText* out) {
  return ParseMarkup(text.c_str(), out);
}

TextDisplayServices& TextDisplayServices::Get() { return g_services != nullptr ? *g_services : g_defaultServices; }

void TextDisplayServices::Set(TextDisplayServices* services) { g_services = services; }

// ---------------------------------------------------------------- TextDisplayControl

TextDisplayControl::TextDisplayControl(StatusCode* status, DocumentObject* document, int useSource, COLORREF text,
                                       COLORREF background, COLORREF link, int transparent, int32_t margin)
    : document_(document), transparent_(transparent), margin_(margin), textColour_(text), backColour_(background),
      linkColour_(link) {
  if (!useSource) return;
  module_ = TextDisplayServices::Get().FindCatalog(document);
  if (module_ == nullptr) {
    if (status != nullptr) *status = kStatusNoCatalog;
    return;
  }
  // This reference is given back in the destructor, which needs both pointers to do it.
  source_ = module_->AddRef();
}

TextDisplayControl::TextDisplayControl(Shared, StatusCode* status, DocumentObject* document, COLORREF text,
                                       COLORREF background, COLORREF link, int transparent, int32_t margin)
    : TextDisplayControl(status, document, 0, text, background, link, transparent, margin) {
  module_ = TextDisplayServices::Get().FindCatalog(document);
  if (module_ == nullptr) {
    if (status != nullptr) *status = kStatusNoCatalog;
    return;
  }
  if (module_->UsesFormPosition()) {
    source_ = module_->AddRef();
  } else {
    // No AddRef was made, so the module is forgotten and nothing is left for the destructor to
    // release.
    module_ = nullptr;
  }
}

TextDisplayControl::~TextDisplayControl() {
  if (source_ != nullptr && module_ != nullptr) module_->Release();
  // Messages sent during this call still find content_ alive, because members are destroyed after
  // the body.
  if (m_hWnd != nullptr) DestroyWindow();
}

void TextDisplayControl::Describe(std::string* out) { *out = "Formatted text"; }

StatusCode TextDisplayControl::CreateContent(StatusCode* status) {
  StatusCode local = kStatusOk;
  auto block = std::make_unique<ResourceTextBlock>(&local, kFaceString);
  if (local == kStatusOk) content_ = std::move(block);
  if (status != nullptr) *status = local;
  return local;
}

StatusCode TextDisplayControl::EnsureContent() {
  if (content_) return kStatusOk;
  StatusCode status = kStatusOk;
  // The return value is ignored here, so an override of CreateContent has to report failure
  // through the pointer.
  CreateContent(&status);
  return status;
}

StatusCode TextDisplayControl::SetSourceText(const std::string& text) {
  if (source_ == nullptr) return kStatusOk;
  if (text.empty()) return kStatusNoSourceText;
  auto formatted = std::make_unique<FormattedText>();
  StatusCode status = source_->Convert(text, formatted.get());
  if (status != kStatusOk) return status;
  // Ownership moves to SetContent. The call is virtual, so in a ColourTextControl it also brings
  // the scroll bar into line.
  return SetContent(formatted.release(), 0);
}

StatusCode TextDisplayControl::SetMarkedText(const std::string& text) {
  auto formatted = std::make_unique<FormattedText>();
  StatusCode status = TextDisplayServices::Get().ParseMarkedText(text, formatted.get());
  if (status != kStatusOk) return status;
  return SetContent(formatted.release(), 0);
}

StatusCode TextDisplayControl::SetContent(FormattedText* text, size_t runIndex) {
  // The text belongs to this method from here on, so it is freed if no block can be made;
  // otherwise content_ receives it.
  std::unique_ptr<FormattedText> owned(text);
  StatusCode status = EnsureContent();
  if (status != kStatusOk) return status;
  content_->SetContent(&status, owned.release());
  if (status != kStatusOk) return status;
  CRect client(0, 0, 0, 0);
  if (m_hWnd != nullptr) GetClientRect(&client);
  // A window with a non-empty client area gets its layout through WM_SIZE, so a derived OnSize can
  // adjust its scroll bar in the same pass. Otherwise the text is laid out directly.
  if (m_hWnd != nullptr && !client.IsRectEmpty()) {
    SendMessage(WM_SIZE, SIZE_RESTORED, MAKELPARAM(client.Width(), client.Height()));
  } else {
    status = LayoutToWidth(client.Width());
  }
  POINT at;
  content_->RunPosition(&at, runIndex);
  // The view starts at the top of the chosen run. This follows the layout because run positions
  // depend on the line breaks.
  scroll_.y = at.y;
  if (m_hWnd != nullptr) ::InvalidateRect(m_hWnd, nullptr, TRUE);
  return status;
}

StatusCode TextDisplayControl::Relayout() {
  if (!content_) return kStatusOk;
  CRect client(0, 0, 0, 0);
  if (m_hWnd != nullptr) GetClientRect(&client);
  return LayoutToWidth(client.Width());
}

StatusCode TextDisplayControl::LayoutToWidth(int32_t width) {
  if (!content_) return kStatusOk;
  // Both margins come off the width: 200 pixels with a margin of 7 leave 186. A width of 10 would
  // give -4 and is raised to 0.
  return content_->LayOut(std::max<int32_t>(0, width - 2 * margin_));
}

int32_t TextDisplayControl::GetContentWidth() const {
  if (!content_ || m_hWnd == nullptr) return 0;
  CRect client;
  GetClientRect(&client);
  if (client.Width() <= 0) return 0;
  // The width the text was laid out to, plus the margins.
  int32_t widest = 0;
  for (size_t i = 0; i < content_->RunCount(); ++i) {
    const LayoutRun* run = content_->Run(i);
    widest = std::max(widest, run->x + run->width);
  }
  return widest + 2 * margin_;
}

void TextDisplayControl::GetContentSize(SIZE* out, int columns, int rows) {
  out->cx = out->cy = 0;
  if (EnsureContent() != kStatusOk) return;
  HDC dc = ::GetDC(nullptr);
  // The text's own font sets the unit, or the GUI font if there is none. At an average width of 7
  // and a height of 16, 40 columns by 5 rows give 280 by 80.
  HGDIOBJ old = ::SelectObject(dc, content_->NormalFont() != nullptr ? HGDIOBJ(content_->NormalFont())
                                                                     : ::GetStockObject(DEFAULT_GUI_FONT));
  TEXTMETRICA tm = {};
  ::GetTextMetricsA(dc, &tm);
  ::SelectObject(dc, old);
  ::ReleaseDC(nullptr, dc);
  out->cx = tm.tmAveCharWidth * columns;
  out->cy = tm.tmHeight * rows;
}

int TextDisplayControl::IsInContent(int x, int y) const {
  if (!content_) return 0;
  int32_t widest = GetContentWidth() - 2 * margin_;
  return x > margin_ && x < widest + margin_ && y < content_->Height() ? 1 : 0;
}

FormattedText* TextDisplayControl::CopyContent(StatusCode* status) const {
  const FormattedText* content = GetContentText();
  if (content == nullptr) {
    if (status != nullptr) *status = kStatusNoTextContent;
    return nullptr;
  }
  auto* copy = new (std::nothrow) FormattedText(*content);
  if (copy == nullptr && status != nullptr) *status = kStatusNoMemory;
  return copy;
}

void TextDisplayControl::OnTextLink(const std::string&) {}

void TextDisplayControl::OnFormLink(const std::string& formKey) {
  TextDisplayServices::Get().ShowElementList(document_, formKey);
}

const LayoutRun* TextDisplayControl::LinkRunAt(int32_t x, int32_t y) const {
  if (!content_) return nullptr;
  for (size_t i = 0; i < content_->RunCount(); ++i) {
    const LayoutRun* run = content_->Run(i);
    if (!run->Link()) continue;
    // Right and bottom edges are excluded, so a point on the border of two touching links belongs
    // to one of them.
    if (x >= run->x && x < run->x + run->width && y >= run->y && y < run->y + run->height) return run;
  }
  return nullptr;
}

const FormattedText::Piece* TextDisplayControl::PieceOf(const LayoutRun& run) const {
  const FormattedText* text = GetContentText();
  if (text == nullptr || run.piece >= text->Pieces().size()) return nullptr;
  return &text->Pieces()[run.piece];
}

// Only x is corrected, because painting shifts the text right by the margin but leaves no margin
// at the top.
const LayoutRun* TextDisplayControl::HitTest(POINT point) { return LinkRunAt(point.x - margin_, point.y); }

// Claims the erase as done, which avoids a flash before OnPaint; that method fills the background
// itself unless the control is transparent.
BOOL TextDisplayControl::OnEraseBkgnd(CDC*) { return TRUE; }

void TextDisplayControl::OnSize(UINT nType, int cx, int cy) {
  if (content_ && cx != GetContentWidth()) LayoutToWidth(cx);
  ControlWindow::OnSize(nType, cx, cy);
}

void TextDisplayControl::OnPaint() {
  CPaintDC paint(this);
  HDC dc = paint.m_hDC;
  CRect r;
  GetClientRect(&r);
  r.right -= 2 * margin_;
  int oldMode = 0;
  if (transparent_) {
    oldMode = ::SetBkMode(dc, TRANSPARENT);
  } else {
    // The fill uses client coordinates, so it must happen before the viewport origin is moved.
    CRect all;
    GetClientRect(&all);
    HBRUSH brush = ::CreateSolidBrush(backColour_);
    ::FillRect(dc, &all, brush);
    ::DeleteObject(brush);
    oldMode = ::SetBkMode(dc, OPAQUE);
  }
  POINT oldOrigin;
  ::SetViewportOrgEx(dc, margin_, -scroll_.y, &oldOrigin);
  // Turns the client rectangle into the band of text to draw. With scroll_.y at 160 and a client
  // height of 100 the band is 160 to 260, and the moved origin places it at 0 to 100.
  r.OffsetRect(scroll_.x, scroll_.y);
  const COLORREF oldText = ::SetTextColor(dc, textColour_);
  const COLORREF oldBack = ::SetBkColor(dc, backColour_);
  if (content_) content_->DrawLines(dc, r.top, r.bottom, r.left, r.right, linkColour_);
  ::SetTextColor(dc, oldText);
  ::SetBkColor(dc, oldBack);
  ::SetViewportOrgEx(dc, oldOrigin.x, oldOrigin.y, nullptr);
  ::SetBkMode(dc, oldMode);
}

void TextDisplayControl::OnLButtonDown(UINT nFlags, CPoint point) {
  if (!content_) return;
  OnShiftClick(nFlags, point);
  if (nFlags & MK_SHIFT) return;
  POINT at = {point.x + scroll_.x, point.y + scroll_.y};
  const LayoutRun* run = HitTest(at);
  if (run == nullptr) return;
  const FormattedText::Piece* piece = PieceOf(*run);
  if (piece == nullptr) return;
  // Copies: the handlers may replace the content.
  const std::string target = piece->linkTarget;
  if (piece->linkKind == kLinkForm) {
    OnFormLink(target);
  } else if (piece->linkKind == kLinkText) {
    OnTextLink(target.empty() ? run->text : target);
  }
}

BOOL TextDisplayControl::OnSetCursor(CWnd* pWnd, UINT nHitTest, UINT message) {
  if (pWnd == this && nHitTest == HTCLIENT && content_) {
    POINT p;
    ::GetCursorPos(&p);
    ::ScreenToClient(m_hWnd, &p);
    p.x += scroll_.x;
    p.y += scroll_.y;
    if (HitTest(p) != nullptr) {
      HICON icon = GetProgramIcon();
      if (icon != nullptr) {
        ::SetCursor(HCURSOR(icon));
        return TRUE;
      }
    }
    ::SetCursor(::LoadCursor(nullptr, IDC_ARROW));
    return TRUE;
  }
  return CWnd::OnSetCursor(pWnd, nHitTest, message);
}

void TextDisplayControl::OnShiftClick(UINT flags, POINT) {
  if (!(flags & MK_SHIFT)) return;
  std::string text;
  Describe(&text);
  ::MessageBoxA(m_hWnd, text.c_str(), "Text display", MB_OK);
}

// ---------------------------------------------------------------- ColourTextControl

ColourTextControl::ColourTextControl(StatusCode* status, DocumentObject* document, int useSource, int transparent)
    : TextDisplayControl(status, document, useSource, RGB(0, 0, 0), RGB(255, 255, 255), RGB(0, 0, 255), transparent,
                         7) {}

ColourTextControl::ColourTextControl(Following, StatusCode* status, DocumentObject* document, int useSource,
                                     int transparent)
    : ColourTextControl(status, document, useSource, transparent) {
  mode_ = 1;
}

ColourTextControl::ColourTextControl(Shared, StatusCode* status, DocumentObject* document, int transparent)
    : TextDisplayControl(Shared{}, status, document, RGB(0, 0, 0), RGB(255, 255, 255), RGB(0, 0, 255), transparent,
                         7) {
  mode_ = 1;
}

BOOL ColourTextControl::Create(CWnd* parent, const RECT& rect, UINT id) {
  if (parent == nullptr) return FALSE;
  return CreateEx(0, nullptr, "", WS_CHILD | WS_VISIBLE | WS_VSCROLL, rect, parent, id);
}

StatusCode ColourTextControl::SetTextAndShow(const std::string& text) {
  // Stored first because SetSourceText can lead to WM_SIZE, whose handler writes Describe into the
  // parent's title; the title would otherwise show the old text.
  text_ = text;
  StatusCode status = SetSourceText(text);
  if (m_hWnd != nullptr) ::SetScrollPos(m_hWnd, SB_VERT, 0, TRUE);
  return status;
}

void ColourTextControl::Describe(std::string* out) {
  *out = "Text " + text_ + ", top line " + std::to_string(TopLine());
}

int32_t ColourTextControl::LineHeight() const {
  // Callers take 0 as an unknown height and must test for it before dividing.
  if (!content_ || content_->NormalFont() == nullptr) return 0;
  HDC dc = ::GetDC(nullptr);
  HGDIOBJ old = ::SelectObject(dc, content_->NormalFont());
  TEXTMETRICA tm = {};
  ::GetTextMetricsA(dc, &tm);
  ::SelectObject(dc, old);
  ::ReleaseDC(nullptr, dc);
  return tm.tmHeight;
}

int32_t ColourTextControl::TopLine() const {
  const int32_t l = LineHeight();
  return l > 0 ? scroll_.y / l : 0;
}

void ColourTextControl::ScrollToY(int32_t y) {
  if (y == scroll_.y) return;
  // Going from 32 to 48 gives -16, which moves the pixels up. The offset is stored before
  // scrolling, so the uncovered strip is painted at the new position.
  const int32_t delta = scroll_.y - y;
  scroll_.y = y;
  if (m_hWnd != nullptr) ::ScrollWindow(m_hWnd, 0, delta, nullptr, nullptr);
}

StatusCode ColourTextControl::FollowLink(const std::string& target) {
  if (mode_ != 1) return kStatusOk;
  StatusCode status = TextDisplayServices::Get().ShowLinkTarget(document_, target);
  return status == 25001 || status == 25150 ? StatusCode(kStatusOk) : status;
}

void ColourTextControl::OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags) {
  // -1 marks a key without a scroll meaning; 0 would not do, since SB_LINEUP is 0.
  int code = -1;
  switch (nChar) {
    case VK_PRIOR: code = SB_PAGEUP; break;
    case VK_NEXT: code = SB_PAGEDOWN; break;
    case VK_END: code = SB_BOTTOM; break;
    case VK_HOME: code = SB_TOP; break;
    case VK_UP: code = SB_LINEUP; break;
    case VK_DOWN: code = SB_LINEDOWN; break;
    default: break;
  }
  if (code < 0) {
    CWnd::OnKeyDown(nChar, nRepCnt, nFlags);
    return;
  }
  SendMessage(WM_VSCROLL, MAKEWPARAM(code, 0), 0);
}

void ColourTextControl::OnVScroll(UINT nSBCode, UINT nPos, CScrollBar*) {
  int minimum = 0, maximum = 0;
  ::GetScrollRange(m_hWnd, SB_VERT, &minimum, &maximum);
  // A range of 0 means the text fits and there is nowhere to scroll.
  if (maximum <= 0) return;
  const int old = ::GetScrollPos(m_hWnd, SB_VERT);
  int p = old;
  CRect client;
  GetClientRect(&client);
  const int32_t h = client.Height();
  const int32_t l = LineHeight();
  switch (nSBCode) {
    case SB_LINEUP: p -= 1; break;
    case SB_LINEDOWN: p += 1; break;
    // A page keeps one line of the previous view: 160 pixels at 16 per line hold 10 lines, so the
    // position moves by 9.
    case SB_PAGEUP: if (l > 0) p = p - h / l + 1; break;
    case SB_PAGEDOWN: if (l > 0) p = p + h / l - 1; break;
    case SB_THUMBPOSITION: p = int(nPos); break;
    case SB_TOP: p = minimum; break;
    case SB_BOTTOM: p = maximum; break;
    // Codes not listed, such as SB_THUMBTRACK, change nothing, so dragging moves the text once the
    // thumb is released.
    default: return;
  }
  p = std::clamp(p, minimum, maximum);
  if (content_ && p != old) {
    ::SetScrollPos(m_hWnd, SB_VERT, p, TRUE);
    ScrollToY(l * p);
  }
  // A transparent control takes a fresh background from its parent.
  HWND parent = ::GetParent(m_hWnd);
  // The parent is painted at once, before the control, so that the text is drawn over the fresh
  // background.
  if (parent != nullptr) {
    RECT r;
    ::GetWindowRect(m_hWnd, &r);
    ::MapWindowPoints(nullptr, parent, reinterpret_cast<POINT*>(&r), 2);
    ::InvalidateRect(parent, &r, TRUE);
    ::UpdateWindow(parent);
  }
  ::InvalidateRect(m_hWnd, nullptr, TRUE);
  ::UpdateWindow(m_hWnd);
}

void ColourTextControl::PlaceThumb(int redraw) {
  CRect client;
  GetClientRect(&client);
  const int32_t height = client.Height();
  const int32_t l = LineHeight();
  const int32_t textHeight = content_->Height();
  const int32_t n = l > 0 ? height / l : 0;
  const int32_t t = l > 0 ? textHeight / l : 0;  // the laid-out lines
  // Text of 480 pixels in a 160 pixel window with lines of 16 has 30 lines, 10 of them visible, so
  // positions run from 0 to 20.
  const int32_t range = std::max(0, t - n);
  ::SetScrollRange(m_hWnd, SB_VERT, 0, range, FALSE);
  if (scroll_.y >= textHeight) scroll_.y = std::max(0, textHeight - height);
  const int32_t divisor = textHeight - height - l;
  // In the same example the divisor is 304, and an offset of 160 gives 3200 / 304 = 10. An offset
  // of 320 gives 21, which is clamped to 20. The divisor is negative when the text overflows by
  // less than a line, and the clamp then yields 0.
  int32_t position = divisor != 0 ? int32_t(int64_t(scroll_.y) * range / divisor) : 0;
  position = std::clamp(position, 0, range);
  ::SetScrollPos(m_hWnd, SB_VERT, position, redraw);
}

void ColourTextControl::OnSize(UINT nType, int cx, int cy) {
  // Without content a range of 0 to 1 keeps the bar in view, because an empty range would hide it.
  if (!content_) {
    ::SetScrollRange(m_hWnd, SB_VERT, 0, 1, FALSE);
    return;
  }
  // A width of 0, as when minimised, leaves no room for text, so the old layout is kept.
  if (cx != 0) {
    TextDisplayControl::OnSize(nType, cx, cy);
    if (content_->Height() >= 1) {
      std::string title;
      Describe(&title);
      CWnd* parent = GetParent();
      if (parent != nullptr) ::SetWindowTextA(parent->m_hWnd, title.c_str());
    }
  }
  // Checked after the base class has laid out the text, since the height depends on the width. An
  // empty range hides the bar.
  if (cy < content_->Height()) {
    PlaceThumb(TRUE);
  } else {
    ::SetScrollRange(m_hWnd, SB_VERT, 0, 0, TRUE);
    scroll_.y = 0;
  }
}

StatusCode ColourTextControl::SetContent(FormattedText* text, size_t runIndex) {
  StatusCode status = TextDisplayControl::SetContent(text, runIndex);
  if (status != kStatusOk || m_hWnd == nullptr) return status;
  if (runIndex == 0) {
    ::SetScrollPos(m_hWnd, SB_VERT, 0, TRUE);
  } else {
    // The WM_SIZE sent by the base ran before the offset of the run was set, so the thumb has to
    // be placed again.
    PlaceThumb(TRUE);
  }
  return status;
}

void ColourTextControl::OnActivateWindow(BOOL active) {
  if (active && m_hWnd != nullptr) ::SetFocus(m_hWnd);
}

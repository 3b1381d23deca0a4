/*
 * Shows one page of formatted text in a child text control and builds it only when needed.
 * SetReference and SetText each choose what to show, cancel the other's choice and mark the pane
 * dirty. Refresh, called directly or when the pane is shown with nothing loaded, gets the page and
 * hands it to the control. A provider must be set before Refresh loads anything, even plain topic
 * text. Focus, keys and scrolling are passed on to the control once it has a window.
 */
#include "reference/ItemListWindow.h"

#include "framework/App.h"
#include "render/FormattedText.h"

IMPLEMENT_DYNAMIC(TextViewPane, PanelWindow)

BEGIN_MESSAGE_MAP(TextViewPane, PanelWindow)
  ON_WM_CREATE()
  ON_WM_SIZE()
  ON_WM_SETFOCUS()
  ON_WM_ERASEBKGND()
  ON_WM_SHOWWINDOW()
  ON_WM_KEYDOWN()
END_MESSAGE_MAP()

namespace {
// The page shown when a field has none of its own.
const char kDefaultPage[] =
    "<b>No help page</b><p>There is no page of this kind for the current line. Choose another line of the "
    "return, or another kind of page on the right.";
}  // namespace

TextViewPane::TextViewPane(StatusCode* status, DocumentObject* document, ItemListWindow* owner, int value)
    : PanelWindow(document), owner_(owner), value_(value) {
  *status = kStatusOk;
  control_ = new ColourTextControl(status, document, 1, 0);
  if (*status == kStatusNoCatalog) {
    // Without the document's catalog the pane shows provider pages only.
    delete control_;
    *status = kStatusOk;
    control_ = new ColourTextControl(status, document, 0, 0);
  }
}

TextViewPane::~TextViewPane() {
  // A control whose window never came is ours to free; one with a window
  // frees itself when it ends.
  if (control_ && !control_->m_hWnd) delete control_;
}

BOOL TextViewPane::CreatePane(CWnd* parent, const RECT& rect, UINT id, DWORD style) {
  return Create(nullptr, "", style, rect, parent, id);
}

int TextViewPane::OnCreate(LPCREATESTRUCT) {
  if (!control_) return -1;
  control_->EnsureContent();
  RECT r = {0, 0, 300, 300};
  if (!control_->Create(this, r, kChildTextControl)) return -1;
  return 0;
}

void TextViewPane::SetReference(FormInstance* copy, const NameKey& field) {
  topic_.AssignText("");
  copy_ = copy;
  field_ = field;
  if (control_ && control_->m_hWnd) control_->Relayout();
  loaded_ = 0;
  dirty_ = 1;
}

void TextViewPane::SetText(const char* topic) {
  topic_.AssignText(topic ? topic : "");
  copy_ = nullptr;
  if (control_ && control_->m_hWnd) control_->Relayout();
  loaded_ = 0;
  dirty_ = 1;
}

void TextViewPane::SetProvider(ItemContentProvider* provider) {
  // A provider already set is not replaced by another one: pass null first, then the new provider.
  if (provider_ && provider) return;
  provider_ = provider;
}

StatusCode TextViewPane::Refresh() {
  if (!dirty_) return kStatusOk;
  if (!provider_) return kStatusNoProvider;
  // The destructor takes the wait cursor away again on every return below.
  struct Wait {
    Wait() { AfxGetApp()->DoWaitCursor(1); }
    ~Wait() { AfxGetApp()->DoWaitCursor(-1); }
  } wait;
  if (CWnd* a = GetDlgItem(1011)) a->SetWindowText("");
  if (CWnd* b = GetDlgItem(1012)) b->SetWindowText("");
  StatusCode status = kStatusOk;
  FormattedText* text = nullptr;
  uint16_t position = 0;
  if (copy_) {
    text = new FormattedText();
    status = provider_->GetContent(copy_, field_, text, &position);
  } else if (topic_.Length() == 0) {
    status = kStatusNoSourceText;
  }
  // A field without a page, or an empty topic with no field, gets the default page. Other failures
  // are returned and leave the pane dirty, so a later Refresh tries again.
  if (status == kStatusNoSourceText) {
    status = kStatusOk;
    delete text;
    text = new FormattedText();
    status = ParseMarkup(kDefaultPage, text);
  }
  if (status) {
    delete text;
    return status;
  }
  if (!control_ || !control_->m_hWnd) {
    delete text;
    return kStatusGeneralFailure;
  }
  // text is still null only for a topic, which the control then takes as it is.
  if (text) {
    control_->SetText(topic_.Text());
    status = control_->SetContent(text, position);
  } else {
    status = control_->SetTextAndShow(topic_.Text());
  }
  if (status == kStatusOk) {
    loaded_ = 1;
    dirty_ = 0;
  }
  return status;
}

void TextViewPane::FindElementText(StatusCode& status, TextString& out) {
  if (status) return;
  out.AssignText("");
  const FormattedText* content = control_ ? control_->GetContentText() : nullptr;
  if (!content) return;
  // The heading is the content's first bold run.
  for (const FormattedText::Piece& piece : content->Pieces()) {
    // Leading paragraph breaks are skipped and the first real piece decides: a page that opens
    // with plain text or a link gives an empty heading.
    if (piece.paragraphBreak) continue;
    if ((piece.flags & kRunBold) && !(piece.flags & kRunLink)) {
      status = out.AssignText(piece.text.c_str());
      return;
    }
    break;
  }
}

void TextViewPane::ScrollToLine(int line) {
  if (!control_ || !control_->m_hWnd) return;
  ::SendMessageA(control_->m_hWnd, WM_VSCROLL, MAKEWPARAM(SB_THUMBPOSITION, line), reinterpret_cast<LPARAM>(m_hWnd));
}

int TextViewPane::GetFirstLine() const {
  if (!control_ || !control_->m_hWnd) return 0;
  return ::GetScrollPos(control_->m_hWnd, SB_VERT);
}

// Scrolls only if the control's scroll range is the expected one, and answers the range found.
// With a range of 0 to 120, expecting 120 scrolls and answers 120, while expecting 90 answers 120
// and moves nothing.
int TextViewPane::ScrollIfRange(int line, int expectedRange) {
  if (!control_ || !control_->m_hWnd) return 0;
  int lo = 0, hi = 0;
  ::GetScrollRange(control_->m_hWnd, SB_VERT, &lo, &hi);
  if (hi - lo != expectedRange) return hi - lo;
  ScrollToLine(line);
  return expectedRange;
}

int32_t TextViewPane::GetContentHeight() {
  // Zero means not measured yet, so the control is asked only until it gives a height.
  if (!contentHeight_ && control_ && control_->m_hWnd) {
    SIZE s = {0, 0};
    control_->GetContentSize(&s, 0, 0);
    contentHeight_ = s.cy;
  }
  return contentHeight_;
}

void TextViewPane::OnSize(UINT type, int cx, int cy) {
  PanelWindow::OnSize(type, cx, cy);
  if (control_ && control_->m_hWnd) {
    RECT client;
    GetClientRect(&client);
    // The last two numbers are a width and a height: a 300 by 200 client gives 294 by 180 at (1,
    // 5), leaving 5 pixels on the right and 15 below.
    control_->MoveWindow(client.left + 1, client.top + 5, client.right - 6, client.bottom - 20, TRUE);
  }
}

void TextViewPane::OnSetFocus(CWnd*) {
  if (control_ && control_->m_hWnd) control_->SetFocus();
}

BOOL TextViewPane::OnEraseBkgnd(CDC*) { return TRUE; }

void TextViewPane::OnShowWindow(BOOL show, UINT status) {
  PanelWindow::OnShowWindow(show, status);
  if (show && !loaded_) Refresh();
}

void TextViewPane::OnKeyDown(UINT key, UINT repeat, UINT flags) {
  // Tab is kept from the control and gets the default handling.
  if (key != VK_TAB && control_ && control_->m_hWnd) {
    ::SendMessageA(control_->m_hWnd, WM_KEYDOWN, key, MAKELPARAM(repeat, flags));
    return;
  }
  Default();
}

BOOL TextViewPane::PreTranslateMessage(MSG* msg) { return PanelWindow::PreTranslateMessage(msg); }

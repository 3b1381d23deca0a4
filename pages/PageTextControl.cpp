/*
 * Holds a page's formatted text and sizes its window to the laid-out lines. FitInto measures the
 * current content, so the text has to be set before it.
 */
#include "pages/PageTextControl.h"

#include <algorithm>
#include <memory>
#include <new>

#include "render/FormattedText.h"

IMPLEMENT_DYNAMIC(PageTextControl, TextDisplayControl)

PageTextControl::PageTextControl(StatusCode* status, DocumentObject* document)
    : TextDisplayControl(status, document, 0, RGB(44, 44, 32), kBackground, RGB(0, 0, 255), 0, 7) {}

BOOL PageTextControl::Create(CWnd* parent, const RECT& rect) {
  if (parent == nullptr) return FALSE;
  return CreateEx(0, nullptr, "", WS_CHILD | WS_VISIBLE, rect, parent, 0xFFFF);
}

StatusCode PageTextControl::SetFormattedText(const FormattedText* text) {
  if (text == nullptr) return kStatusOk;
  std::unique_ptr<FormattedText> copy(new (std::nothrow) FormattedText);
  if (!copy) return 3;
  *copy = *text;
  // The control gets the copy, and the caller keeps its own text.
  return SetContent(copy.release(), 0);
}

int PageTextControl::FitInto(RECT* rect) {
  const int32_t height = Content() != nullptr ? Content()->Height() : 0;
  // The last row is inclusive: top 10 and height 50 give 59, a window 50 high and a new top of 71.
  LONG bottom = rect->top + height - 1;
  int fits = 1;
  if (bottom > rect->bottom) {
    bottom = rect->bottom;
    fits = 0;
  }
  if (m_hWnd != nullptr) {
    ::MoveWindow(m_hWnd, rect->left, rect->top, rect->right - rect->left, std::max<LONG>(0, bottom - rect->top + 1),
                 TRUE);
  }
  rect->top = bottom + 12;
  return fits;
}

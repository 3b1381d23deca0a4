#pragma once
// Win32 only. The explanatory text of an interview page above its entries:
// a formatted text on the page's pale background with blue links (a form
// link opens the form's element list), as high as its laid-out lines up to
// the room the page leaves, the entries 12 pixels below it.
#include <windows.h>

#include "foundation/Status.h"
#include "ui/TextDisplayControl.h"

class FormattedText;

class PageTextControl : public TextDisplayControl {
  DECLARE_DYNAMIC(PageTextControl)
 public:
  static constexpr COLORREF kBackground = 0x02D0EEF2;  // palette-relative (242, 238, 208)

  PageTextControl(StatusCode* status, DocumentObject* document);
  // A child of parent (id 0xFFFF); nonzero on success.
  BOOL Create(CWnd* parent, const RECT& rect);
  // A copy of the text becomes the content: 0 for null, 3 without memory.
  StatusCode SetFormattedText(const FormattedText* text);
  // Takes the laid-out text's height from rect's top, cut at its bottom
  // (answer 0: cut; 1: the whole text fits); rect's top then lies 12 pixels
  // below the control.
  int FitInto(RECT* rect);
};

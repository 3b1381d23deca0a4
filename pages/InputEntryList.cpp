/*
 * Builds the input controls of one page, measures and places them, and carries values between them
 * and the page's variables or bound form fields. InputEntryList::Build makes one InputEntry per
 * page entry in page order, because an entry's constructor looks at the one before it. Layout then
 * gives each hidden, empty window its place, RefreshAll loads the stored values, and ShowAll makes
 * the windows visible. Control messages come in through OnControlNotify, which finds the owning
 * entry by control id; that entry stores its value or moves the field position. Choices are
 * numbered from 1 throughout, with 0 for none, while the engine and the Windows lists count from
 * 0.
 */
#include "pages/InputEntryList.h"

#include <algorithm>
#include <cctype>
#include <string>

#include "document/FieldBinding.h"
#include "document/FormInstance.h"
#include "document/FormShape.h"
#include "document/value/ValueRecord.h"
#include "fields/value/FieldValue.h"
#include "framework/Afx.h"
#include "framework/Wnd.h"
#include "kit/ButtonElement.h"
#include "pages/EntryWindows.h"
#include "pages/PageController.h"
#include "pages/PageWindow.h"
#include "workspace/RowLayoutList.h"
#include "workspace/WorkspaceWindow.h"

namespace {

// Gaps and margins in pixels: kGap lies between neighbours on a row, kLineGap between lines, and
// each margin is added on both sides. LayoutAligned computes with the same kGap that Place
// applies, so the two have to agree.
enum : int { kGap = 20, kLineGap = 3, kMarginH = 3, kMarginV = 5 };
const COLORREF kLinkLabelColour = RGB(0, 0, 255);

// The owner-drawn entries' pictures in the resource library, and the
// standard button widths.
enum : uint16_t {
  kPushFaces = 81, kPushStyles = 1505,
  kCheckGlyphs = 66, kCheckStyles = 1502,
  kRadioGlyphs = 61, kRadioStyles = 1504,
  kButtonRows = 51,
};

// Frames added to a measured text: 1 label or edit, 2 check or radio box,
// 3 drop-down list, 4 list box.
SIZE AddMargins(SIZE size, int box, int lineHeight) {
  // With a line height of 13, a 40 by 13 label text becomes 46 by 23, and a 100 by 13 drop-down
  // text becomes 127 by 46. The extra 15 pixels leave room for the check glyph or the drop-down
  // arrow.
  size.cx += 2 * kMarginH;
  if (box != 2) size.cy += 2 * kMarginV;
  if (box == 2 || box == 3) size.cx += 15;
  if (box == 3) size.cy += lineHeight + 10;
  if (box == 3 || box == 4) size.cx += 2 * kMarginH;
  return size;
}

// The window has to carry its final font already, since the device context does not take it over
// by itself. Without a font the stock GUI font is measured, and the old font goes back in before
// the context is released.
int LineHeight(HWND window) {
  HDC dc = ::GetDC(window);
  HGDIOBJ font = window != nullptr ? HGDIOBJ(::SendMessageA(window, WM_GETFONT, 0, 0)) : nullptr;
  HGDIOBJ old = ::SelectObject(dc, font != nullptr ? font : ::GetStockObject(DEFAULT_GUI_FONT));
  TEXTMETRICA tm = {};
  ::GetTextMetricsA(dc, &tm);
  ::SelectObject(dc, old);
  ::ReleaseDC(window, dc);
  return tm.tmHeight;
}

int AverageCharWidth(HWND window) {
  HDC dc = ::GetDC(window);
  HGDIOBJ font = window != nullptr ? HGDIOBJ(::SendMessageA(window, WM_GETFONT, 0, 0)) : nullptr;
  HGDIOBJ old = ::SelectObject(dc, font != nullptr ? font : ::GetStockObject(DEFAULT_GUI_FONT));
  TEXTMETRICA tm = {};
  ::GetTextMetricsA(dc, &tm);
  ::SelectObject(dc, old);
  ::ReleaseDC(window, dc);
  return tm.tmAveCharWidth;
}

// A TextString without text gives a null pointer, which std::string must not be built from; it
// counts as empty here.
std::string TextOf(const TextString& t) { return t.Text() != nullptr ? t.Text() : ""; }

RECT Union(const RECT& a, const RECT& b) {
  RECT r;
  ::UnionRect(&r, &a, &b);
  return r;
}

// An element's caption as its text style draws it (the mnemonic's '&'
// takes no room); the window's font without an element.
SIZE MeasureCaption(HWND window) {
  char text[256] = "";
  ::GetWindowTextA(window, text, sizeof text);
  // Looks in the permanent handle map, so a window not made through an element object yields null
  // and is measured with its own font below.
  auto* element = dynamic_cast<ButtonElement*>(CWnd::FromHandlePermanent(window));
  SIZE size = {0, 0};
  if (element == nullptr) {
    HDC dc = ::GetDC(window);
    HGDIOBJ old = ::SelectObject(dc, HGDIOBJ(::SendMessageA(window, WM_GETFONT, 0, 0)));
    RECT r = {0, 0, 0, 0};
    ::DrawTextA(dc, text, -1, &r, DT_CALCRECT | DT_SINGLELINE);
    ::SelectObject(dc, old);
    ::ReleaseDC(window, dc);
    return SIZE{r.right, r.bottom};
  }
  // Measuring through the element's own style keeps the size in step with what the element draws.
  // The style's text is replaced by the caption, of which at most 255 characters fit the buffer.
  TextStyle& style = element->GetTextStyle();
  style.SetText(text);
  style.Measure(&size);
  return size;
}

// A push button's size: the face's height, and the width of the first
// standard row that holds the caption (else the widest) with the face's
// caps, never narrower than the face. Without a face or rows the caption
// decides.
SIZE ButtonSize(const ButtonElement* element, SIZE caption) {
  SIZE size = AddMargins(caption, 1, 0);
  // The size used without a face: a 40 pixel caption gives 40 + 6 + 16 = 62, raised to 75, while
  // an 80 pixel caption gives 102.
  size.cx = std::max<LONG>(size.cx + 16, 75);
  RECT face, slice;
  if (element == nullptr || !element->GetKey().GetCellRect(kCellFace, &face, 1) || face.right <= face.left) {
    return size;
  }
  const int faceWidth = face.right - face.left;
  size.cy = face.bottom - face.top;
  // The caps are what the face has beyond its slice: a face 30 wide with a slice of 10 adds 20 to
  // the row's width. Without a slice rectangle nothing is added.
  const int caps = element->GetKey().GetCellRect(kCellSlice, &slice, 1) ? faceWidth - (slice.right - slice.left)
                                                                         : 0;
  StatusCode status = kStatusOk;
  RowLayoutList rows(&status, kButtonRows, AfxGetResourceHandle());
  // The row is looked up by the bare caption width, clamped to the 16 bits the lookup takes; the
  // caps are added afterwards.
  const RowLayoutRow* row = rows.FindRowByWidth(uint16_t(std::min<LONG>(caption.cx, 0xFFFF)));
  if (row == nullptr) row = rows.GetLastRow();
  const int wanted = row != nullptr ? row->GetWidth() + caps : int(caption.cx) + caps + 2 * kMarginH;
  size.cx = std::max(faceWidth, wanted);
  return size;
}

// ---------------------------------------------------------------- the kinds

// One push button: pressing it answers the page with its text, as Continue.
// Its face is the resource library's push face, as wide as the first
// standard button width that holds the caption.
class ButtonEntry : public InputEntry {
 public:
  ButtonEntry(StatusCode* status, InputEntryList* list, uint16_t position, uint16_t* nextId)
      : InputEntry(status, list, position, nextId) {
    if (*status != kStatusOk) return;
    element_.reset(new (std::nothrow) ButtonElement(EntryKey(kPushFaces, kPushStyles)));
    if (element_ == nullptr) {
      *status = 3;
      return;
    }
    element_->GetTextStyle().SetWrapValue(1);
    // The caption is label_, in which each '&' is doubled, while the answer is compared and stored
    // with the plain GetText. Mixing the two would stop a text with '&' from matching.
    first_ = MakeElement(element_.get(), TextOf(label_).c_str(), newGroup_ ? WS_GROUP : 0, nextId);
    if (first_ == nullptr) {
      element_.reset();
      *status = 4;
    }
  }
  ~ButtonEntry() override { DropElements(); }
  StatusCode Layout(const RECT& area, RECT* running, InputEntry*, uint16_t* maxRight, uint16_t* maxBottom) override {
    const SIZE size = ButtonSize(element_.get(), MeasureCaption(first_));
    return Place(GetPlacement(), area, running, *maxRight, *maxBottom, first_, size.cx, size.cy);
  }
  // The button of the stored answer draws as the default.
  StatusCode Refresh() override {
    // Both texts have to be equal character for character, and an empty stored answer makes no
    // button the default.
    const std::string chosen = TextOf(GetList()->GetPageController()->GetChosenText());
    const bool isDefault = !chosen.empty() && chosen == TextOf(GetText());
    ::SendMessageA(first_, BM_SETSTYLE, isDefault ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON, TRUE);
    return kStatusOk;
  }
  int OnCommand(StatusCode* result, WPARAM wParam, LPARAM, uint16_t*, uint16_t*) override {
    // Other notifications, the focus ones included, count as handled without effect, so a push
    // button does not move the field position.
    if (HIWORD(wParam) != BN_CLICKED) return 1;
    PageController* controller = GetList()->GetPageController();
    controller->SetChosenText(TextOf(GetText()).c_str());
    HWND parent = GetList()->GetEntryParent();
    // The answer is set before Continue is sent. Continue is posted rather than sent, so it runs
    // after this handler has returned and no longer uses the entry.
    if (parent != nullptr) ::PostMessageA(parent, WM_COMMAND, kControlContinue, 0);
    *result = kStatusOk;
    return 1;
  }

 private:
  // first_ is cleared because the window belongs to the element; the base destructor would
  // otherwise call DestroyWindow on a handle that is already gone.
  void DropElements() {
    first_ = nullptr;
    element_.reset();
  }
  std::unique_ptr<ButtonElement> element_;
};

// A text shown in as many lines as the area's width needs.
class TextEntry : public InputEntry {
 public:
  TextEntry(StatusCode* status, InputEntryList* list, uint16_t position, uint16_t* nextId)
      : InputEntry(status, list, position, nextId) {
    if (*status != kStatusOk) return;
    // Takes the plain text, not label_, because SS_NOPREFIX shows '&' as it stands; the doubled
    // form would appear doubled.
    first_ = MakeWindow("STATIC", TextOf(GetText()).c_str(), SS_LEFT | SS_NOPREFIX, nextId);
    if (first_ == nullptr) *status = 4;
  }
  HWND GetTabStopWindow() override { return nullptr; }
  StatusCode Layout(const RECT& area, RECT* running, InputEntry*, uint16_t* maxRight, uint16_t* maxBottom) override {
    const std::string text = TextOf(GetText());
    // The area's width goes in as the wrapping limit; DT_CALCRECT then sets the bottom to the
    // height of all lines and the right edge to the width used.
    RECT r = {0, 0, area.right - area.left, 0};
    HDC dc = ::GetDC(first_);
    HGDIOBJ old = ::SelectObject(dc, HGDIOBJ(::SendMessageA(first_, WM_GETFONT, 0, 0)));
    ::DrawTextA(dc, text.c_str(), -1, &r, DT_CALCRECT | DT_WORDBREAK | DT_NOPREFIX);
    ::SelectObject(dc, old);
    ::ReleaseDC(first_, dc);
    return Place(GetPlacement(), area, running, *maxRight, *maxBottom, first_, r.right + 2, r.bottom);
  }
};

// A label and a value control beside it (edit, drop-down list).
class LabelledEntry : public InputEntry {
 public:
  using InputEntry::InputEntry;
  HWND GetTabStopWindow() override { return second_; }
  StatusCode Layout(const RECT& area, RECT* running, InputEntry*, uint16_t* maxRight, uint16_t* maxBottom) override {
    // The label and its value sit side by side on one row. An empty label takes no width, and
    // extraWidth, set by LayoutAligned, widens the label so that the values of a column start at
    // the same x.
    SIZE label = AddMargins(MeasureText(first_, TextOf(label_).c_str()), 1, 0);
    if (TextOf(label_).empty()) label.cx = 0;
    if (extraWidth > 0) label.cx += extraWidth;
    const SIZE value = ValueSize();
    // The label gets the height of the taller of the two, so that its vertically centred text
    // stands level with the value.
    const int height = std::max(label.cy, value.cy);
    StatusCode status = Place(GetPlacement(), area, running, *maxRight, *maxBottom, first_, label.cx, height);
    if (status != kStatusOk) return status;
    const RECT labelRect = *running;
    // Placed relative to the label just set: a 46 wide label at x 10 puts the value at 10 + 46 +
    // 20 = 76. With a label width of 0 the value takes the label's own position, without the gap.
    status = Place(label.cx > 0 ? 1 : 0, area, running, *maxRight, *maxBottom, second_, value.cx, ValueHeight(value));
    *running = Union(labelRect, *running);
    // The running rectangle now covers label and value together, so that the next entry goes
    // beside or below the pair and not just the value.
    return status;
  }

 protected:
  virtual SIZE ValueSize() = 0;
  virtual int ValueHeight(SIZE size) { return size.cy; }
};

// A label with an edit control. The edit is bound either to a form field or to an engine variable,
// which decides the window class; both kinds are held as a CEdit in edit_.
class EditEntry : public LabelledEntry {
 public:
  EditEntry(StatusCode* status, InputEntryList* list, uint16_t position, uint16_t* nextId)
      : LabelledEntry(status, list, position, nextId) {
    if (*status != kStatusOk) return;
    first_ = MakeLabel(SS_LEFT | SS_CENTERIMAGE, nextId);
    if (first_ == nullptr) {
      *status = 4;
      return;
    }
    CWnd* parent = list->GetPageController()->GetEntryParent();
    const RECT empty = {0, 0, 0, 0};
    if (IsFieldBound()) {
      FormInstance* instance = nullptr;
      uint16_t field = 0, sub = 0;
      uint8_t kind = 0;
      *status = ResolveField(&instance, &field, &sub, &kind, nullptr);
      if (*status != kStatusOk) return;
      auto window = std::make_unique<EntryEditWindow>();
      *status = window->Create(list->GetPageController()->GetSite(), parent, empty, instance, field, sub, *nextId);
      // A second, non-owning pointer to the window that edit_ owns. It stays null for a variable,
      // and SyncEditWindow then has nothing to do.
      fieldWindow_ = window.get();
      edit_ = std::move(window);
    } else {
      auto window = std::make_unique<EntryShortEditWindow>(this);
      *status = window->Create(empty, *nextId);
      edit_ = std::move(window);
    }
    if (*status != kStatusOk || edit_->GetSafeHwnd() == nullptr) {
      if (*status == kStatusOk) *status = 4;
      return;
    }
    // Create was given the id but does not advance the counter, unlike MakeLabel and MakeWindow.
    // Without this step the next control would get the same id.
    ++*nextId;
    second_ = edit_->m_hWnd;
    SetEntryFont(second_);
  }
  // The edit object goes first and takes its window with it; second_ is then cleared so that the
  // base destructor destroys the label alone.
  ~EditEntry() override {
    edit_.reset();
    second_ = nullptr;
  }
  int CommitPending(StatusCode* status) override {
    *status = kStatusOk;
    // A result of 0 means the edit did not let its value go, and CommitAll stops there. An entry
    // without a committing window has nothing pending and answers 1.
    auto* commit = dynamic_cast<EntryCommit*>(edit_.get());
    return commit != nullptr ? commit->CommitNow() : 1;
  }
  StatusCode SyncEditWindow() override { return fieldWindow_ != nullptr ? fieldWindow_->SyncEditWindow() : StatusCode(kStatusOk); }
  // The text goes in again once the window has its width, so that it shows
  // from its start.
  StatusCode Layout(const RECT& area, RECT* running, InputEntry* previous, uint16_t* maxRight,
                    uint16_t* maxBottom) override {
    StatusCode status = LabelledEntry::Layout(area, running, previous, maxRight, maxBottom);
    if (status != kStatusOk) return status;
    ::SendMessageA(second_, EM_SETMARGINS, EC_LEFTMARGIN | EC_RIGHTMARGIN, MAKELONG(1, 1));
    // Setting the text clears the edit's modified flag, so the flag is read first and put back
    // last. Otherwise a layout in the middle of typing would make the typed value look unchanged.
    const LRESULT modified = ::SendMessageA(second_, EM_GETMODIFY, 0, 0);
    const int length = ::GetWindowTextLengthA(second_);
    std::string text(size_t(length) + 1, '\0');
    ::GetWindowTextA(second_, &text[0], length + 1);
    ::SetWindowTextA(second_, text.c_str());
    ::SendMessageA(second_, EM_SETSEL, 0, -1);
    ::SendMessageA(second_, EM_SETMODIFY, WPARAM(modified), 0);
    return kStatusOk;
  }
  int OnCommand(StatusCode* result, WPARAM wParam, LPARAM, uint16_t*, uint16_t*) override {
    if (second_ == nullptr || LOWORD(wParam) != ::GetDlgCtrlID(second_)) return 0;
    if (HIWORD(wParam) == EN_SETFOCUS) {
      *result = TakeFocus(second_);
      return 1;
    }
    // Losing the focus is reported as handled, but nothing is stored at this point.
    return HIWORD(wParam) == EN_KILLFOCUS ? 1 : 0;
  }

 protected:
  SIZE ValueSize() override {
    // Without a width of its own the edit holds 12 average characters: at 6 pixels each that is
    // 72, or 78 with the margins.
    const int chars = GetWidthChars() != 0 ? GetWidthChars() : 12;
    SIZE size = {LONG(chars * AverageCharWidth(second_)), LONG(LineHeight(second_))};
    return AddMargins(size, 1, 0);
  }

 private:
  std::unique_ptr<CEdit> edit_;
  EntryEditWindow* fieldWindow_ = nullptr;
};

// The drop-down's choice that stands for another value: the user types
// that value into an edit window beside the list.
const char kOtherValueText[] = "OTHER";

// A label with a drop-down list, whose value is one of the choices or, when the list offers the
// other choice, a text typed into a second edit. That edit belongs to this entry too, so the
// lookups by id and by window are extended to cover it.
class DropDownEntry : public LabelledEntry {
 public:
  DropDownEntry(StatusCode* status, InputEntryList* list, uint16_t position, uint16_t* nextId)
      : LabelledEntry(status, list, position, nextId) {
    if (*status != kStatusOk) return;
    first_ = MakeLabel(SS_LEFT | SS_CENTERIMAGE, nextId);
    // The style leaves out CBS_SORT, so the list keeps the order of the choices and list index i
    // stands for choice i + 1. The conversions below depend on that.
    second_ = MakeWindow("COMBOBOX", "", WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWNLIST | (newGroup_ ? WS_GROUP : 0),
                         nextId);
    if (first_ == nullptr || second_ == nullptr) {
      *status = 4;
      return;
    }
    for (uint16_t i = 0; i < GetChoiceCount(); ++i) {
      TextString text;
      GetChoiceText(i, &text);
      ::SendMessageA(second_, CB_ADDSTRING, 0, LPARAM(TextOf(text).c_str()));
      // Compared without regard to case or outer spaces. other_ holds the choice number, so a
      // match at i = 2 gives 3, and 0 means the list has no such choice.
      if (Normalise(TextOf(text)) == kOtherValueText) other_ = uint16_t(i + 1);
    }
    if (other_ != 0) *status = MakeOtherWindow(nextId);
  }
  ~DropDownEntry() override { otherEdit_.reset(); }

  HWND FindControl(uint16_t id) override {
    if (otherWindow_ != nullptr && ::GetDlgCtrlID(otherWindow_) == id) return otherWindow_;
    return LabelledEntry::FindControl(id);
  }
  HWND OwnsWindow(HWND window) override {
    if (window != nullptr && window == otherWindow_) return window;
    return LabelledEntry::OwnsWindow(window);
  }
  // Moving by Tab lands in the edit while the other choice is selected, and in the list otherwise.
  // A list without the tab stop style offers no stop at all.
  HWND GetTabStopWindow() override {
    if ((::GetWindowLongA(second_, GWL_STYLE) & WS_TABSTOP) == 0) return nullptr;
    return OtherSelected() && otherWindow_ != nullptr ? otherWindow_ : second_;
  }
  // The other-value window shows only while its choice is selected, beside
  // the list.
  void Show() override {
    // The second edit takes no part in Layout. It is placed here from the list's actual rectangle,
    // so showing has to follow the layout.
    LabelledEntry::Show();
    if (otherWindow_ == nullptr) return;
    RECT list;
    ::GetWindowRect(second_, &list);
    ::MapWindowPoints(nullptr, ::GetParent(otherWindow_), reinterpret_cast<POINT*>(&list), 2);
    const SIZE size = AddMargins(MeasureText(otherWindow_, "0000000000"), 1, 0);
    const int height = int(::SendMessageA(second_, CB_GETITEMHEIGHT, WPARAM(-1), 0)) + 6;
    ::MoveWindow(otherWindow_, list.right + 20, list.top, size.cx, std::max<int>(height, size.cy), TRUE);
    ::SendMessageA(otherWindow_, EM_SETMARGINS, EC_LEFTMARGIN | EC_RIGHTMARGIN, MAKELONG(1, 1));
    ::ShowWindow(otherWindow_, OtherSelected() ? SW_SHOW : SW_HIDE);
  }
  // Nothing selected until the value matches a choice (showing writes
  // nothing); a value that is none of them stands in the other-value window.
  StatusCode Refresh() override {
    uint16_t index = 0;
    TextString text;
    StatusCode status = FindCurrentChoice(&index, &text);
    // A non-empty value with no matching choice counts as the other choice. With the choices RED
    // and OTHER, a stored BLUE selects choice 2 and puts BLUE into the edit, with the modified
    // flag cleared so that it does not look typed. When the stored value is the other choice's own
    // text, the edit keeps its content.
    if (status == kStatusOk && index == 0 && other_ != 0 && !Normalise(TextOf(text)).empty()) {
      index = other_;
      std::string value = TextOf(text);
      while (!value.empty() && std::isspace(static_cast<unsigned char>(value.back()))) value.pop_back();
      ::SetWindowTextA(otherWindow_, value.c_str());
      ::SendMessageA(otherWindow_, EM_SETSEL, 0, -1);
      ::SendMessageA(otherWindow_, EM_SETMODIFY, FALSE, 0);
    } else if (otherWindow_ != nullptr && index != other_) {
      ::SetWindowTextA(otherWindow_, "");
      ::SendMessageA(otherWindow_, EM_SETSEL, 0, -1);
      ::SendMessageA(otherWindow_, EM_SETMODIFY, FALSE, 0);
    }
    ::SendMessageA(second_, CB_SETCURSEL, index != 0 ? WPARAM(index - 1) : WPARAM(-1), 0);
    return status;
  }
  // The other choice stores through its window.
  StatusCode Store() override {
    const uint16_t choice = ChoiceOfWindow(second_);
    // Leaving here for the other choice matters: WriteChoice without a text would store the
    // choice's caption in place of the typed value.
    if (choice == 0 || choice == other_) return kStatusOk;
    return WriteChoice(choice, 1, nullptr);
  }
  int CommitPending(StatusCode* status) override {
    *status = kStatusOk;
    // With the other choice selected the pending value is in the edit, which may refuse to commit;
    // a plain choice is written at once and its failure is reported through status.
    if (OtherSelected()) {
      auto* commit = dynamic_cast<EntryCommit*>(otherEdit_.get());
      return commit != nullptr ? commit->CommitNow() : 1;
    }
    *status = Store();
    return 1;
  }
  uint16_t ChoiceOfWindow(HWND window) override {
    if (window != nullptr && window == otherWindow_) return other_;
    const LRESULT s = ::SendMessageA(second_, CB_GETCURSEL, 0, 0);
    return s == CB_ERR ? 0 : uint16_t(s + 1);
  }
  // The other choice selected: its window shows and takes the focus, and
  // what it holds is the value at once.
  int TakeOtherValue(StatusCode* result) {
    // Returning 0 tells OnCommand that an ordinary choice is selected and has to be stored the
    // normal way.
    if (!OtherSelected() || otherWindow_ == nullptr) return 0;
    ::ShowWindow(otherWindow_, SW_SHOW);
    const int length = ::GetWindowTextLengthA(otherWindow_);
    std::string text(size_t(length) + 1, '\0');
    ::GetWindowTextA(otherWindow_, &text[0], length + 1);
    text.resize(size_t(length));
    ::SetWindowTextA(otherWindow_, text.c_str());
    ::SendMessageA(otherWindow_, EM_SETSEL, 0, -1);
    ::SetFocus(otherWindow_);
    ::SendMessageA(otherWindow_, EM_SETMODIFY, TRUE, 0);
    TextString value;
    // An empty edit writes nothing and leaves the result as it was. The modified flag set just
    // before follows the text change, which would have cleared it.
    if (value.AssignText(text.c_str()) == kStatusOk && !text.empty()) *result = WriteChoice(other_, 1, &value);
    return 1;
  }
  int OnCommand(StatusCode* result, WPARAM wParam, LPARAM, uint16_t*, uint16_t*) override {
    if (otherWindow_ != nullptr && LOWORD(wParam) == ::GetDlgCtrlID(otherWindow_)) {
      switch (HIWORD(wParam)) {
        case EN_SETFOCUS: *result = TakeFocus(otherWindow_); return 1;
        case EN_KILLFOCUS: return 1;
        default: return 0;
      }
    }
    if (LOWORD(wParam) != ::GetDlgCtrlID(second_)) return 0;
    switch (HIWORD(wParam)) {
      case CBN_SETFOCUS: *result = TakeFocus(second_); return 1;
      case CBN_KILLFOCUS:
      // A finished selection and the loss of focus run the same path, so a choice changed with the
      // arrow keys is stored when the focus leaves.
      case CBN_SELENDOK:
        if (TakeOtherValue(result)) return 1;
        *result = Store();
        if (otherWindow_ != nullptr) ::ShowWindow(otherWindow_, SW_HIDE);
        return 1;
      // The edit stays hidden while the list is open; the handling of the finished selection shows
      // it again if the other choice is taken.
      case CBN_DROPDOWN:
        if (otherWindow_ != nullptr && ::IsWindowVisible(otherWindow_)) ::ShowWindow(otherWindow_, SW_HIDE);
        return 1;
      default: return 0;
    }
  }
  uint16_t GetOtherChoice() const { return other_; }
  HWND GetOtherWindow() const { return otherWindow_; }

 protected:
  SIZE ValueSize() override {
    SIZE widest = {0, LONG(LineHeight(second_))};
    for (uint16_t i = 0; i < GetChoiceCount(); ++i) {
      TextString text;
      GetChoiceText(i, &text);
      widest.cx = std::max(widest.cx, MeasureText(second_, TextOf(text).c_str()).cx);
    }
    return AddMargins(widest, 3, LineHeight(second_));
  }
  // The dropped list's height goes to the window; the box shows one line.
  int ValueHeight(SIZE size) override { return size.cy + 8 * LineHeight(second_); }

 private:
  bool OtherSelected() const {
    const LRESULT s = ::SendMessageA(second_, CB_GETCURSEL, 0, 0);
    return other_ != 0 && s != CB_ERR && uint16_t(s + 1) == other_;
  }
  // As the edit entry makes its edit window, hidden until its choice is.
  StatusCode MakeOtherWindow(uint16_t* nextId) {
    CWnd* parent = list_->GetPageController()->GetEntryParent();
    const RECT empty = {0, 0, 0, 0};
    StatusCode status = kStatusOk;
    if (IsFieldBound()) {
      FormInstance* instance = nullptr;
      uint16_t field = 0, sub = 0;
      uint8_t kind = 0;
      status = ResolveField(&instance, &field, &sub, &kind, nullptr);
      if (status != kStatusOk) return status;
      auto window = std::make_unique<EntryEditWindow>();
      status = window->Create(list_->GetPageController()->GetSite(), parent, empty, instance, field, sub, *nextId);
      otherEdit_ = std::move(window);
    } else {
      auto window = std::make_unique<EntryShortEditWindow>(this);
      status = window->Create(empty, *nextId);
      otherEdit_ = std::move(window);
    }
    if (status != kStatusOk || otherEdit_->GetSafeHwnd() == nullptr) {
      // A half-made window is dropped here, so otherWindow_ stays null and the other methods treat
      // the list as having no edit.
      otherEdit_.reset();
      return status != kStatusOk ? status : 4;
    }
    ++*nextId;
    otherWindow_ = otherEdit_->m_hWnd;
    SetEntryFont(otherWindow_);
    ::ShowWindow(otherWindow_, SW_HIDE);
    return kStatusOk;
  }

  // The choice number of the other choice, 0 for none.
  uint16_t other_ = 0;
  std::unique_ptr<CEdit> otherEdit_;
  HWND otherWindow_ = nullptr;
};

// A check box over the resource library's check glyphs; every click
// stores its state.
class CheckEntry : public InputEntry {
 public:
  CheckEntry(StatusCode* status, InputEntryList* list, uint16_t position, uint16_t* nextId)
      : InputEntry(status, list, position, nextId) {
    if (*status != kStatusOk) return;
    // The first entry of a page starts a group.
    if (position == 1) newGroup_ = 1;
    element_.reset(new (std::nothrow) CheckBoxElement(EntryKey(kCheckGlyphs, kCheckStyles)));
    if (element_ == nullptr) {
      *status = 3;
      return;
    }
    first_ = MakeElement(element_.get(), TextOf(label_).c_str(), newGroup_ ? WS_GROUP : 0, nextId);
    if (first_ == nullptr) {
      element_.reset();
      *status = 4;
    }
  }
  // The element owns the window, so the handle is cleared to keep the base destructor from
  // destroying it a second time.
  ~CheckEntry() override {
    first_ = nullptr;
    element_.reset();
  }
  StatusCode Layout(const RECT& area, RECT* running, InputEntry*, uint16_t* maxRight, uint16_t* maxBottom) override {
    SIZE size = AddMargins(MeasureCaption(first_), 2, 0);
    size.cy = std::max<LONG>(size.cy, 16);
    return Place(GetPlacement(), area, running, *maxRight, *maxBottom, first_, size.cx, size.cy);
  }
  StatusCode Refresh() override {
    uint16_t checked = 0;
    if (IsFieldBound()) {
      FormInstance* instance = nullptr;
      uint16_t field = 0, sub = 0;
      uint8_t kind = 0;
      StatusCode status = ResolveField(&instance, &field, &sub, &kind, nullptr);
      if (status != kStatusOk) return status;
      CheckFieldValue value;
      status = value.Bind(instance, field, sub, checked);
      if (status != kStatusOk) return status;
    } else {
      // The value record belongs to the caller and is deleted after use. A missing or empty
      // variable shows as unchecked.
      ValueRecord* value = GetList()->GetEngine()->GetVariableValue(GetVariableId());
      checked = value != nullptr && !value->IsEmpty() && value->ToInteger() != 0 ? 1 : 0;
      delete value;
    }
    ::SendMessageA(first_, BM_SETCHECK, checked ? BST_CHECKED : BST_UNCHECKED, 0);
    return kStatusOk;
  }
  // A store of the same state changes nothing.
  StatusCode Store() override {
    const uint16_t checked = ::SendMessageA(first_, BM_GETCHECK, 0, 0) == BST_CHECKED ? 1 : 0;
    if (IsFieldBound()) {
      FormInstance* instance = nullptr;
      uint16_t field = 0, sub = 0;
      uint8_t kind = 0;
      StatusCode status = ResolveField(&instance, &field, &sub, &kind, nullptr);
      if (status != kStatusOk) return status;
      CheckFieldValue value;
      uint16_t current = 0;
      status = value.Bind(instance, field, sub, current);
      // Reads the field before writing it, so that an unchanged state does not reach the form.
      if (status != kStatusOk || current == checked) return status;
      return value.SetChecked(checked);
    }
    ValueRecord* current = GetList()->GetEngine()->GetVariableValue(GetVariableId());
    const uint16_t was = current != nullptr && !current->IsEmpty() && current->ToInteger() != 0 ? 1 : 0;
    // An empty variable is not the same as one holding 0: it is written even when the box is
    // unchecked, whereas a known 0 is left alone.
    const bool known = current != nullptr && !current->IsEmpty();
    delete current;
    if (known && was == checked) return kStatusOk;
    StatusCode status = kStatusOk;
    ValueRecord* value = ValueRecord::Make(&status, 3, 0, int64_t(checked));
    if (value == nullptr) return 3;
    // The record is handed over to the engine and is not deleted here.
    return GetList()->GetEngine()->SetVariableValue(GetVariableId(), value);
  }
  int OnCommand(StatusCode* result, WPARAM wParam, LPARAM, uint16_t*, uint16_t*) override {
    if (LOWORD(wParam) != ::GetDlgCtrlID(first_)) return 0;
    if (HIWORD(wParam) == BN_CLICKED) {
      *result = Store();
      return 1;
    }
    if (HIWORD(wParam) == BN_SETFOCUS) {
      *result = TakeFocus(first_);
      return 1;
    }
    return 0;
  }

 private:
  std::unique_ptr<CheckBoxElement> element_;
};

// A label and one radio button per choice, below one another.
class RadioEntry : public InputEntry {
 public:
  RadioEntry(StatusCode* status, InputEntryList* list, uint16_t position, uint16_t* nextId)
      : InputEntry(status, list, position, nextId) {
    if (*status != kStatusOk) return;
    if (!TextOf(label_).empty()) {
      first_ = MakeLabel(SS_LEFT | SS_CENTERIMAGE, nextId);
      if (first_ == nullptr) {
        *status = 4;
        return;
      }
    }
    for (uint16_t i = 0; i < GetChoiceCount(); ++i) {
      TextString text, caption;
      GetChoiceText(i, &text);
      // A button caption takes a single '&' as a mnemonic mark, so the choice text is escaped
      // before it becomes the caption.
      AppendEscaped(TextOf(text).c_str(), &caption);
      std::unique_ptr<RadioButtonElement> element(
          new (std::nothrow) RadioButtonElement(EntryKey(kRadioGlyphs, kRadioStyles)));
      if (element == nullptr) {
        *status = 3;
        return;
      }
      // The first choice starts the group and is the tab stop while none is
      // checked.
      HWND w = MakeElement(element.get(), TextOf(caption).c_str(), i == 0 ? WS_GROUP : 0, nextId);
      if (w == nullptr) {
        *status = 4;
        return;
      }
      // MakeElement gives every element the tab stop style; it is taken off again from the second
      // button on, so that the group starts with a single stop.
      if (i != 0) ::SetWindowLongA(w, GWL_STYLE, ::GetWindowLongA(w, GWL_STYLE) & ~LONG(WS_TABSTOP));
      elements_.push_back(std::move(element));
      // Filled in step with the choices: position i in this vector is choice i + 1, which Refresh,
      // Store and ChoiceOfWindow rely on.
      choices_.push_back(w);
    }
  }
  // Empties the handle list before the elements destroy their windows, so that the base destructor
  // finds no stale handles.
  ~RadioEntry() override {
    choices_.clear();
    elements_.clear();
  }
  // The first radio button is the tab stop while none is checked.
  HWND GetTabStopWindow() override {
    for (HWND w : choices_) {
      if (::SendMessageA(w, BM_GETCHECK, 0, 0) == BST_CHECKED) return w;
    }
    return choices_.empty() ? nullptr : choices_.front();
  }
  StatusCode Layout(const RECT& area, RECT* running, InputEntry*, uint16_t* maxRight, uint16_t* maxBottom) override {
    int32_t placement = GetPlacement();
    RECT all = {0, 0, 0, 0};
    bool any = false;
    if (first_ != nullptr) {
      SIZE size = AddMargins(MeasureText(first_, TextOf(label_).c_str()), 1, 0);
      StatusCode status = Place(placement, area, running, *maxRight, *maxBottom, first_, size.cx, size.cy);
      if (status != kStatusOk) return status;
      all = *running;
      any = true;
      // The entry's own placement applies to its first window, label or button; the rest go below
      // one another.
      placement = 2;
    }
    for (HWND w : choices_) {
      char text[256] = "";
      ::GetWindowTextA(w, text, sizeof text);
      SIZE size = AddMargins(MeasureCaption(w), 2, 0);
      size.cy = std::max<LONG>(size.cy, 16);
      StatusCode status = Place(placement, area, running, *maxRight, *maxBottom, w, size.cx, size.cy);
      if (status != kStatusOk) return status;
      all = any ? Union(all, *running) : *running;
      any = true;
      placement = 2;
    }
    // The whole group becomes the running rectangle, so that an entry placed to the right clears
    // the widest button and starts at the group's top.
    if (any) *running = all;
    return kStatusOk;
  }
  // Nothing checked until the value matches a choice; showing writes nothing.
  StatusCode Refresh() override {
    uint16_t index = 0;
    TextString text;
    // An index of 0 equals no i + 1, so an unmatched value, or a failed lookup, unchecks every
    // button.
    StatusCode status = FindCurrentChoice(&index, &text);
    for (size_t i = 0; i < choices_.size(); ++i) {
      ::SendMessageA(choices_[i], BM_SETCHECK, i + 1 == index ? BST_CHECKED : BST_UNCHECKED, 0);
    }
    return status;
  }
  StatusCode Store() override {
    for (size_t i = 0; i < choices_.size(); ++i) {
      if (::SendMessageA(choices_[i], BM_GETCHECK, 0, 0) == BST_CHECKED) return WriteChoice(uint16_t(i + 1), 1, nullptr);
    }
    return kStatusOk;
  }
  uint16_t ChoiceOfWindow(HWND window) override {
    for (size_t i = 0; i < choices_.size(); ++i) {
      if (choices_[i] == window) return uint16_t(i + 1);
    }
    return 0;
  }
  int OnCommand(StatusCode* result, WPARAM wParam, LPARAM, uint16_t*, uint16_t*) override {
    for (HWND w : choices_) {
      if (LOWORD(wParam) != ::GetDlgCtrlID(w)) continue;
      if (HIWORD(wParam) == BN_CLICKED) *result = Store();
      else if (HIWORD(wParam) == BN_SETFOCUS) *result = TakeFocus(w);
      else return 0;
      return 1;
    }
    return 0;
  }

 private:
  std::vector<std::unique_ptr<RadioButtonElement>> elements_;
};

// A list box that shows several choices at once. It has no label and keeps its window in second_;
// first_ stays null, which the base methods allow for.
class ListBoxEntry : public InputEntry {
 public:
  ListBoxEntry(StatusCode* status, InputEntryList* list, uint16_t position, uint16_t* nextId)
      : InputEntry(status, list, position, nextId) {
    if (*status != kStatusOk) return;
    // Without LBS_SORT the lines keep the order of the choices, so line i is choice i + 1.
    second_ = MakeWindow("LISTBOX", "",
                         WS_TABSTOP | WS_BORDER | WS_VSCROLL | LBS_NOTIFY | (newGroup_ ? WS_GROUP : 0), nextId);
    if (second_ == nullptr) {
      *status = 4;
      return;
    }
    for (uint16_t i = 0; i < GetChoiceCount(); ++i) {
      TextString text;
      GetChoiceText(i, &text);
      ::SendMessageA(second_, LB_ADDSTRING, 0, LPARAM(TextOf(text).c_str()));
    }
  }
  HWND GetTabStopWindow() override { return second_; }
  StatusCode Layout(const RECT& area, RECT* running, InputEntry*, uint16_t* maxRight, uint16_t* maxBottom) override {
    const int lines = GetVisibleLines() != 0 ? GetVisibleLines() : 5;
    SIZE size = {0, 0};
    for (uint16_t i = 0; i < GetChoiceCount(); ++i) {
      TextString text;
      GetChoiceText(i, &text);
      size.cx = std::max(size.cx, MeasureText(second_, TextOf(text).c_str()).cx);
    }
    size.cy = lines * LineHeight(second_);
    // Room for the scroll bar when not all choices fit: with the default of 5 lines, a sixth
    // choice adds the 15 pixels.
    if (GetChoiceCount() > lines) size.cx += 15;
    size = AddMargins(size, 4, 0);
    return Place(GetPlacement(), area, running, *maxRight, *maxBottom, second_, size.cx, size.cy);
  }
  StatusCode Refresh() override {
    uint16_t index = 0;
    TextString text;
    // Selecting by message sends no LBN_SELCHANGE, so showing the stored value does not store it
    // again.
    StatusCode status = FindCurrentChoice(&index, &text);
    ::SendMessageA(second_, WM_SETREDRAW, FALSE, 0);
    ::SendMessageA(second_, LB_SETCURSEL, index != 0 ? WPARAM(index - 1) : WPARAM(-1), 0);
    ::SendMessageA(second_, WM_SETREDRAW, TRUE, 0);
    return status;
  }
  StatusCode Store() override {
    const uint16_t choice = ChoiceOfWindow(second_);
    return choice == 0 ? StatusCode(kStatusOk) : WriteChoice(choice, 1, nullptr);
  }
  uint16_t ChoiceOfWindow(HWND) override {
    const LRESULT s = ::SendMessageA(second_, LB_GETCURSEL, 0, 0);
    return s == LB_ERR ? 0 : uint16_t(s + 1);
  }
  int OnCommand(StatusCode* result, WPARAM wParam, LPARAM, uint16_t*, uint16_t*) override {
    if (LOWORD(wParam) != ::GetDlgCtrlID(second_)) return 0;
    switch (HIWORD(wParam)) {
      // A double click acts as the Return key pressed in the list. The key is posted, so it is
      // handled after this notification has returned.
      case LBN_DBLCLK: ::PostMessageA(second_, WM_KEYDOWN, VK_RETURN, 0); return 1;
      case LBN_SETFOCUS: *result = TakeFocus(second_); return 1;
      case LBN_SELCHANGE:
      case LBN_KILLFOCUS: *result = Store(); return 1;
      default: return 0;
    }
  }
};

}  // namespace

// ---------------------------------------------------------------- InputEntry

InputEntry::InputEntry(StatusCode* status, InputEntryList* list, uint16_t position, uint16_t*)
    : list_(list), position_(position) {
  // A constructor cannot return a failure, so status carries it: nothing is done when it is
  // already set, and each derived constructor tests it before making windows.
  if (*status != kStatusOk) return;
  int32_t placement = 0;
  const EntryDescription* handle = nullptr;
  *status = list->GetEngine()->GetEntryLayout(uint16_t(position - 1), &placement, &handle);
  if (*status != kStatusOk) return;
  // The description is attached before GetText is used, since the text comes from it. Positions
  // count from 1 here but from 0 in the engine, hence the position - 1 above.
  AttachEngineEntry(handle);
  *status = AppendEscaped(TextOf(GetText()).c_str(), &label_);
  if (*status != kStatusOk) return;
  // Decides where a new WS_GROUP begins, which bounds the movement by arrow keys. An entry after a
  // radio entry starts one, and so does an entry other than a check box after a check box;
  // neighbouring check boxes stay together. The previous entry must already be in the list.
  if (position > 1) {
    InputEntry* previous = list->At(size_t(position - 2));
    if (previous != nullptr &&
        (previous->GetKind() == kEntryRadio || (previous->GetKind() == kEntryCheck && GetKind() != kEntryCheck))) {
      newGroup_ = 1;
    }
  }
}

// Destroys by handle the windows that no derived class has claimed. A derived class whose objects
// own their windows has to clear the handles first, as its destructor runs before this one.
InputEntry::~InputEntry() {
  for (HWND w : choices_) ::DestroyWindow(w);
  if (second_ != nullptr) ::DestroyWindow(second_);
  if (first_ != nullptr) ::DestroyWindow(first_);
}

// Appends to what the target already holds and doubles each '&', so that R&D becomes R&&D and is
// drawn as R&D.
StatusCode InputEntry::AppendEscaped(const char* source, TextString* target) {
  std::string out = TextOf(*target);
  for (const char* p = source; *p != '\0'; ++p) {
    out += *p;
    if (*p == '&') out += '&';
  }
  return target->AssignText(out.c_str());
}

// Makes a plain control without WS_VISIBLE and of zero size; Layout and Show give it its place and
// make it visible. The id is used up only when the window was made, and the font is the
// workspace's, so that measuring and drawing agree.
HWND InputEntry::MakeWindow(const char* cls, const char* text, DWORD style, uint16_t* nextId) {
  HWND parent = list_->GetEntryParent();
  HWND w = ::CreateWindowExA(0, cls, text, WS_CHILD | style, 0, 0, 0, 0, parent, HMENU(UINT_PTR(*nextId)), nullptr,
                             nullptr);
  if (w == nullptr) return nullptr;
  ++*nextId;
  HWND workspace = list_->GetWorkspace();
  HFONT font = workspace != nullptr ? HFONT(::SendMessageA(workspace, WM_GETFONT, 0, 0)) : nullptr;
  ::SendMessageA(w, WM_SETFONT, WPARAM(font != nullptr ? font : ::GetStockObject(DEFAULT_GUI_FONT)), FALSE);
  return w;
}

// A label whose field has a catalog item becomes a window that acts as a link; other labels are
// plain static texts. linkLabel_ keeps the window object alive for as long as the entry.
HWND InputEntry::MakeLabel(DWORD style, uint16_t* nextId) {
  if (GetKind() == kEntryText || !IsLinked()) return MakeWindow("STATIC", TextOf(label_).c_str(), style, nextId);
  auto label = std::make_unique<EntryLabelWindow>(this);
  CWnd* parent = CWnd::FromHandle(list_->GetEntryParent());
  if (parent == nullptr || !label->CreateEx(0, AfxRegisterWndClass(CS_HREDRAW | CS_VREDRAW), TextOf(label_).c_str(),
                                            WS_CHILD, CRect(0, 0, 0, 0), parent, *nextId)) {
    return nullptr;
  }
  ++*nextId;
  SetEntryFont(label->m_hWnd);
  linkLabel_ = std::move(label);
  return linkLabel_->m_hWnd;
}

// The form instance and field name behind the entry's link, or null when there is no link, no
// bound form or no valid field name. Callers may read the field name only when the result is not
// null.
FormInstance* InputEntry::LinkedField(NameKey* field) {
  if (!HasLink()) return nullptr;
  FieldBinding* binding = list_->GetPageController()->GetFieldBinding();
  StatusCode status = kStatusOk;
  FormInstance* instance = binding != nullptr ? binding->GetFormInstance(&status) : nullptr;
  uint16_t sub = 0;
  if (instance == nullptr || status != kStatusOk || GetFieldName(field, &sub) != kStatusOk) return nullptr;
  return instance;
}

int InputEntry::IsLinked() {
  NameKey field;
  FormInstance* instance = LinkedField(&field);
  return instance != nullptr ? list_->GetPageController()->ShowCatalogItem(instance, field) : 0;
}

StatusCode InputEntry::FollowLink() {
  NameKey field;
  FormInstance* instance = LinkedField(&field);
  return instance != nullptr ? list_->GetPageController()->QueryCatalogItem(instance, field) : StatusCode{kStatusOk};
}

// Serves two purposes so that both use the same geometry: with a point it tells whether the point
// lies on the text, without one it paints the label. The hit area is the text alone, so the blank
// part of a label widened by LayoutAligned does not act as a link.
int InputEntry::LayoutLabel(const POINT* point, CWnd* window) {
  HWND w = window != nullptr ? window->GetSafeHwnd() : nullptr;
  if (w == nullptr) return 0;
  const std::string text = TextOf(label_);
  RECT client;
  ::GetClientRect(w, &client);
  HDC dc = ::GetDC(w);
  LOGFONTA lf = {};
  HGDIOBJ font = HGDIOBJ(::SendMessageA(w, WM_GETFONT, 0, 0));
  ::GetObjectA(font != nullptr ? font : ::GetStockObject(DEFAULT_GUI_FONT), sizeof lf, &lf);
  lf.lfUnderline = TRUE;
  HFONT link = ::CreateFontIndirectA(&lf);
  HGDIOBJ old = ::SelectObject(dc, link);
  // The text as a static text draws it: at the left, centred in height.
  RECT r = {0, 0, 0, 0};
  ::DrawTextA(dc, text.c_str(), -1, &r, DT_CALCRECT | DT_SINGLELINE);
  // Centres the text as the drawing does: a text 13 high in a window of 23 starts at 5. A text
  // taller than the window starts at 0.
  const int top = (client.bottom - r.bottom) / 2;
  ::OffsetRect(&r, 0, top > 0 ? top : 0);
  int hit = 0;
  if (point != nullptr) {
    hit = ::PtInRect(&r, *point) ? 1 : 0;
  } else {
    // The parent's static-text colours for the background, the link colour
    // for the text.
    HWND parent = ::GetParent(w);
    // The parent may change the colours of the device context while it answers, so the link colour
    // is set after this call.
    HBRUSH brush = parent != nullptr ? HBRUSH(::SendMessageA(parent, WM_CTLCOLORSTATIC, WPARAM(dc), LPARAM(w))) : nullptr;
    ::FillRect(dc, &client, brush != nullptr ? brush : ::GetSysColorBrush(COLOR_BTNFACE));
    ::SetBkMode(dc, TRANSPARENT);
    ::SetTextColor(dc, kLinkLabelColour);
    RECT all = client;
    ::DrawTextA(dc, text.c_str(), -1, &all, DT_SINGLELINE | DT_VCENTER | DT_LEFT);
  }
  ::SelectObject(dc, old);
  ::DeleteObject(link);
  ::ReleaseDC(w, dc);
  return hit;
}

// Names a bitmap and its styles, both taken from the workspace's resource library. The library is
// null when the workspace window is not a WorkspaceWindow.
BitmapKey InputEntry::EntryKey(uint16_t bitmap, uint16_t styles) const {
  auto* workspace = dynamic_cast<WorkspaceWindow*>(CWnd::FromHandlePermanent(list_->GetWorkspace()));
  HMODULE library = workspace != nullptr ? workspace->GetResourceDll() : nullptr;
  return BitmapKey(bitmap, library, styles, library);
}

// The owner-drawn counterpart of MakeWindow. The element remains the caller's property, also on
// failure, and an id is used up only on success.
HWND InputEntry::MakeElement(ButtonElement* element, const char* caption, DWORD style, uint16_t* nextId) {
  CWnd* parent = list_->GetPageController()->GetEntryParent();
  if (parent == nullptr || parent->m_hWnd == nullptr) return nullptr;
  HWND workspace = list_->GetWorkspace();
  HFONT font = workspace != nullptr ? HFONT(::SendMessageA(workspace, WM_GETFONT, 0, 0)) : nullptr;
  if (font == nullptr) font = HFONT(::GetStockObject(DEFAULT_GUI_FONT));
  LOGFONTA lf = {};
  TextStyle& text = element->GetTextStyle();
  // The element draws and measures with its text style, not with the window's font, so the font is
  // copied into the style as well as sent by WM_SETFONT below.
  if (::GetObjectA(font, sizeof lf, &lf) != 0) text.SetFont(lf);
  text.SetWrapValue(1);
  // BS_NOTIFY: an owner-drawn button sends BN_SETFOCUS only with it, and the
  // page tab follows the entry that takes the focus.
  if (!element->Create(caption, WS_TABSTOP | BS_OWNERDRAW | BS_NOTIFY | style, CRect(0, 0, 0, 0), parent, *nextId)) {
    return nullptr;
  }
  ++*nextId;
  ::SendMessageA(element->m_hWnd, WM_SETFONT, WPARAM(font), FALSE);
  return element->m_hWnd;
}

void InputEntry::SetEntryFont(HWND window) {
  if (window == nullptr) return;
  HWND workspace = list_->GetWorkspace();
  HFONT font = workspace != nullptr ? HFONT(::SendMessageA(workspace, WM_GETFONT, 0, 0)) : nullptr;
  ::SendMessageA(window, WM_SETFONT, WPARAM(font != nullptr ? font : ::GetStockObject(DEFAULT_GUI_FONT)), TRUE);
}

// The form in which texts are compared: without outer white space and in upper case, so " Yes "
// and "YES" are equal. Inner spaces stay. The casts keep characters above 127 from reaching the
// character functions as negative numbers.
std::string InputEntry::Normalise(const std::string& text) {
  size_t b = 0, e = text.size();
  while (b < e && std::isspace(static_cast<unsigned char>(text[b]))) ++b;
  while (e > b && std::isspace(static_cast<unsigned char>(text[e - 1]))) --e;
  std::string out = text.substr(b, e - b);
  for (char& c : out) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return out;
}

// Finds the form field behind the entry. The instance is null until the lookups have succeeded,
// and the other outputs are left alone before that. It returns 118 without a form and 213 without
// a field entry; kind and text may be null when the caller does not need them.
StatusCode InputEntry::ResolveField(FormInstance** instance, uint16_t* field, uint16_t* sub, uint8_t* kind,
                                    TextString* text) {
  *instance = nullptr;
  FieldBinding* binding = list_->GetPageController()->GetFieldBinding();
  StatusCode status = kStatusOk;
  FormInstance* f = binding != nullptr ? binding->GetFormInstance(&status) : nullptr;
  if (status != kStatusOk) return status;
  NameKey name;
  uint16_t s = 0;
  status = GetFieldName(&name, &s);
  if (status != kStatusOk) return status;
  if (f == nullptr) return 118;
  const uint16_t number = f->GetFieldNumber(name, status);
  if (status != kStatusOk) return status;
  const FieldEntry* entry = f->GetFieldEntry(status, number);
  if (status != kStatusOk) return status;
  if (entry == nullptr) return 213;
  *instance = f;
  *field = number;
  *sub = s;
  if (kind != nullptr) *kind = entry->code;
  if (text != nullptr) {
    text->AssignText("");
    FieldObject* object = f->FindField(status, name, s, false);
    // The result of the search is dropped on purpose of the text alone: a field without an object
    // gives an empty text instead of a failure.
    status = kStatusOk;
    if (object != nullptr) status = object->FormatText(*text, 1);
  }
  return status;
}

// Finds which choice the stored value stands for and gives the value as text. The index is left as
// the caller set it when the value is missing or empty or the lookup fails, so callers start it at
// 0. A success with index 0 and a non-empty text means that the value is none of the choices.
StatusCode InputEntry::FindCurrentChoice(uint16_t* index, TextString* text) {
  ValueRecord* value = nullptr;
  uint8_t kind = 0;
  StatusCode status = kStatusOk;
  if (!IsFieldBound()) {
    value = list_->GetEngine()->GetVariableValue(GetVariableId());
    if (value != nullptr) {
      status = value->ToText(*text, 1, 0);
      if (status != kStatusOk) {
        delete value;
        return status;
      }
    }
  } else {
    FormInstance* instance = nullptr;
    uint16_t field = 0, sub = 0;
    status = ResolveField(&instance, &field, &sub, &kind, text);
    if (status != kStatusOk) return status;
    value = instance->GetFieldValueObject(status, field, sub, false);
    if (status != kStatusOk) {
      delete value;
      return status;
    }
  }
  if (value == nullptr || value->IsEmpty()) {
    delete value;
    return kStatusOk;
  }
  *index = 0;
  // For this kind the value is itself the choice number: with 4 choices, 3 selects the third,
  // while 0 or 5 selects none. A variable keeps kind 0 and takes the other branch.
  if (kind == 1) {
    const int32_t n = value->ToInteger();
    *index = n > 0 && n <= GetChoiceCount() ? uint16_t(n) : 0;
  } else {
    const std::string key = Normalise(TextOf(*text));
    const uint8_t code = value->GetKind();
    for (uint16_t i = 1; i <= GetChoiceCount() && *index == 0; ++i) {
      TextString choice;
      GetChoiceText(uint16_t(i - 1), &choice);
      // These kinds compare as normalised text. For the rest the choice text is made into a value
      // of the same kind, so that the values are compared and not their spelling.
      if (code == 7 || code > 21) {
        if (Normalise(TextOf(choice)) == key) *index = i;
        continue;
      }
      StatusCode made = kStatusOk;
      ValueRecord* other = ValueRecord::Make(&made, code, value->GetSubKind(), TextOf(choice).c_str());
      if (other == nullptr) {
        status = 3;
        break;
      }
      // The loop ends at the first match, so of two equal choices the earlier one wins. A choice
      // that makes an empty value does not match.
      if (!other->IsEmpty() && value->Equals(*other, 1)) *index = i;
      delete other;
    }
  }
  delete value;
  return status;
}

// Stores a choice, or the given text in its place, in the variable or the field. The choice counts
// from 1; a 0 has to be filtered out by the caller, as the Store methods do. A non-zero notify
// lets the field position follow the new choice.
StatusCode InputEntry::WriteChoice(uint16_t choice, int16_t notify, const TextString* text) {
  TextString chosen;
  if (text != nullptr) {
    chosen.Assign(*text);
  } else {
    StatusCode status = GetChoiceText(uint16_t(choice - 1), &chosen);
    if (status != kStatusOk) return status;
  }
  if (!IsFieldBound()) {
    StatusCode status = kStatusOk;
    ValueRecord* value = ValueRecord::Make(&status, 7, 0, TextOf(chosen).c_str());
    if (value == nullptr) return 3;
    return list_->GetEngine()->SetVariableValue(GetVariableId(), value);
  }
  FormInstance* instance = nullptr;
  uint16_t field = 0, sub = 0;
  uint8_t kind = 0;
  StatusCode status = ResolveField(&instance, &field, &sub, &kind, nullptr);
  if (status != kStatusOk) return status;
  if (kind == 1) {
    // The choice's own option field; the store keeps the group one-of.
    CheckFieldValue option;
    // The option fields follow the group's own field number: with the group at 40, choice 3 is
    // field 43. An option that is already checked is not written again.
    uint16_t checked = 0;
    status = option.Bind(instance, uint16_t(field + choice), sub, checked);
    if (status == kStatusOk && !checked) status = option.SetChecked(1);
  } else {
    const FieldEntry* entry = instance->GetFieldEntry(status, field);
    if (entry == nullptr) return status != kStatusOk ? status : 213;
    StatusCode made = kStatusOk;
    ValueRecord* wanted = ValueRecord::Make(&made, entry->code, entry->subKind, TextOf(chosen).c_str());
    if (wanted == nullptr) return 3;
    ValueRecord* current = instance->GetFieldValueObject(status, field, sub, false);
    // The choice is turned into a value of the field's own type first, so that an equal value ends
    // here and the field is not touched. Both records are deleted before either return.
    const bool same = status == kStatusOk && current != nullptr && current->Equals(*wanted, 0);
    delete current;
    delete wanted;
    if (status != kStatusOk || same) return status;
    StatusCode st = kStatusOk;
    FieldValue value(&st);
    TextString shown;
    status = value.Load(shown, instance, field, sub);
    if (status != kStatusOk) return status;
    // A fresh entry goes through the field's own parsing, as typed text would. A warning other
    // than 5 turns into failure 4.
    TextString typed(chosen);
    uint16_t warning = 0;
    status = value.Parse(typed, warning);
    if (status == kStatusOk && warning != 0 && warning != 5) status = 4;
  }
  // In a group of option fields the position depends on the selected choice. The focus stays in
  // the same list while the choice changes, so no focus message comes and the position has to be
  // moved here. Radio buttons report their own focus.
  if (status == kStatusOk && notify && (GetKind() == kEntryDrop || GetKind() == kEntryList) && kind == 1) {
    if (HWND w = GetTabStopWindow()) TakeFocus(w);
  }
  return status;
}

// Moves the field binding's position to the line that belongs to the window; the Windows focus
// itself is not touched. Entries bound to a variable, and kinds ordered before the edit, leave the
// position as it is.
StatusCode InputEntry::SetFocusTo(HWND window) {
  if (GetKind() < kEntryEdit || !IsFieldBound()) return kStatusOk;
  FormInstance* instance = nullptr;
  uint16_t field = 0, sub = 0;
  uint8_t kind = 0;
  StatusCode status = ResolveField(&instance, &field, &sub, &kind, nullptr);
  if (status != kStatusOk) return status;
  StatusCode st = kStatusOk;
  const FieldEntry* entry = instance->GetFieldEntry(st, field);
  if (entry != nullptr && entry->part2) return kStatusOk;
  // Uses the same numbering as WriteChoice. With nothing selected ChoiceOfWindow gives 0, and the
  // position stays on the group's own field.
  if (kind == 1) field = uint16_t(field + ChoiceOfWindow(window));
  return list_->GetPageController()->GetFieldBinding()->SetPosition(field, sub);
}

// Called when a control of the entry receives the focus. The position is moved first, since the
// page window then reads it from the binding; without a page or a bound form there is nothing to
// follow.
StatusCode InputEntry::TakeFocus(HWND window) {
  StatusCode status = SetFocusTo(window);
  if (status != kStatusOk) return status;
  PageController* controller = list_->GetPageController();
  FieldBinding* binding = controller->GetFieldBinding();
  PageWindow* page = controller->GetPageWindow();
  // The page tab follows the line that now has the focus.
  if (binding == nullptr || page == nullptr || !binding->IsBound()) return kStatusOk;
  return page->BindFields(binding);
}

HWND InputEntry::FindControl(uint16_t id) {
  for (HWND w : {first_, second_}) {
    if (w != nullptr && ::GetDlgCtrlID(w) == id) return w;
  }
  for (HWND w : choices_) {
    if (::GetDlgCtrlID(w) == id) return w;
  }
  return nullptr;
}

HWND InputEntry::OwnsWindow(HWND window) {
  if (window == nullptr) return nullptr;
  if (window == first_ || window == second_) return window;
  if (std::find(choices_.begin(), choices_.end(), window) != choices_.end()) return window;
  // An edit inside a combo box belongs to its box.
  if (second_ != nullptr && ::IsChild(second_, window)) return window;
  return nullptr;
}

// The default takes no room: the running rectangle stays, so the next entry is placed as if this
// one were not there.
StatusCode InputEntry::Layout(const RECT&, RECT*, InputEntry*, uint16_t*, uint16_t*) { return kStatusOk; }

void InputEntry::Show() {
  for (HWND w : {first_, second_}) {
    if (w != nullptr) ::ShowWindow(w, SW_SHOW);
  }
  for (HWND w : choices_) ::ShowWindow(w, SW_SHOW);
}

int InputEntry::OnCommand(StatusCode*, WPARAM, LPARAM, uint16_t*, uint16_t*) { return 0; }

SIZE InputEntry::MeasureText(HWND window, const char* text) {
  HDC dc = ::GetDC(window);
  HGDIOBJ font = window != nullptr ? HGDIOBJ(::SendMessageA(window, WM_GETFONT, 0, 0)) : nullptr;
  HGDIOBJ old = ::SelectObject(dc, font != nullptr ? font : ::GetStockObject(DEFAULT_GUI_FONT));
  RECT r = {0, 0, 0, 0};
  ::DrawTextA(dc, text, -1, &r, DT_CALCRECT | DT_SINGLELINE);
  ::SelectObject(dc, old);
  ::ReleaseDC(window, dc);
  return SIZE{r.right, r.bottom};
}

// Moves one window and makes its rectangle the new running one. From a running rectangle of 10,10
// to 56,33, placement 1 gives 76,10 and placement 2 gives 10,36. Placement 3 starts a row at the
// area's left below everything so far, and 4 starts a column at the area's top to the right of
// everything; other values fail.
StatusCode InputEntry::Place(int32_t placement, const RECT& area, RECT* running, uint16_t maxRight,
                             uint16_t maxBottom, HWND window, int width, int height) {
  POINT at;
  switch (placement) {
    case 0: at = {running->left, running->top}; break;
    case 1: at = {running->right + kGap, running->top}; break;
    case 2: at = {running->left, running->bottom + kLineGap}; break;
    case 3: at = {area.left, LONG(maxBottom) + kLineGap}; break;
    case 4: at = {LONG(maxRight) + kGap, area.top}; break;
    default: return 4;
  }
  RECT r = {at.x, at.y, at.x + width, at.y + height};
  HWND workspace = list_->GetWorkspace();
  HWND parent = ::GetParent(window);
  // The layout counts in workspace coordinates, but MoveWindow expects those of the parent. Only
  // this copy is converted; running stays in workspace coordinates for the next entry.
  RECT inParent = r;
  if (workspace != nullptr && parent != nullptr && parent != workspace) {
    ::MapWindowPoints(workspace, parent, reinterpret_cast<POINT*>(&inParent), 2);
  }
  ::MoveWindow(window, inParent.left, inParent.top, width, height, TRUE);
  *running = r;
  return kStatusOk;
}

// ---------------------------------------------------------------- InputEntryList

InputEntryList::InputEntryList(PageController* controller) : controller_(controller) {}

InputEntryList::~InputEntryList() { Clear(); }

PageEngine* InputEntryList::GetEngine() const { return controller_->GetEngine(); }

HWND InputEntryList::GetEntryParent() const {
  CWnd* parent = controller_->GetEntryParent();
  return parent != nullptr ? parent->m_hWnd : nullptr;
}

HWND InputEntryList::GetWorkspace() const {
  CWnd* workspace = controller_->GetSite()->GetWorkspace();
  return workspace != nullptr ? workspace->m_hWnd : nullptr;
}

RECT InputEntryList::GetWindowRectInWorkspace(HWND window) const {
  RECT r;
  ::GetWindowRect(window, &r);
  ::MapWindowPoints(nullptr, GetWorkspace(), reinterpret_cast<POINT*>(&r), 2);
  return r;
}

// Replaces the entries by those of a page. After any failure the list is empty, not half filled.
// empty_ stays set until the last entry exists, so messages that arrive meanwhile find no entry.
StatusCode InputEntryList::Build(uint16_t count) {
  Clear();
  uint16_t counter = 5000;
  for (uint16_t position = 1; position <= count; ++position) {
    // Control ids run on without gaps from 5001. If the first entry takes one id, the counter goes
    // to 5002, back to 5001 at the end of the round and to 5002 again for the second entry.
    ++counter;
    StatusCode status = CreateEntry(position, &counter);
    if (status != kStatusOk) {
      Clear();
      return status;
    }
    // The entry took ids from the counter's value; the next one starts after.
    --counter;
  }
  empty_ = 0;
  return kStatusOk;
}

// Makes the entry of the engine's kind. A failed entry is destroyed on return together with the
// windows it had made; an entry joins the list once it is complete.
StatusCode InputEntryList::CreateEntry(uint16_t position, uint16_t* nextId) {
  uint16_t kind = 0;
  StatusCode status = GetEngine()->GetEntryKind(uint16_t(position - 1), &kind);
  if (status != kStatusOk) return status;
  std::unique_ptr<InputEntry> entry;
  switch (kind) {
    case kEntryButton: entry = std::make_unique<ButtonEntry>(&status, this, position, nextId); break;
    case kEntryText: entry = std::make_unique<TextEntry>(&status, this, position, nextId); break;
    case kEntryEdit: entry = std::make_unique<EditEntry>(&status, this, position, nextId); break;
    case kEntryCheck: entry = std::make_unique<CheckEntry>(&status, this, position, nextId); break;
    case kEntryRadio: entry = std::make_unique<RadioEntry>(&status, this, position, nextId); break;
    case kEntryDrop: entry = std::make_unique<DropDownEntry>(&status, this, position, nextId); break;
    case kEntryList: entry = std::make_unique<ListBoxEntry>(&status, this, position, nextId); break;
    default: return 4;
  }
  if (status != kStatusOk) return status;
  entries_.push_back(std::move(entry));
  return kStatusOk;
}

StatusCode InputEntryList::Clear() {
  // Set before the windows go: destroying one that has the focus can send notifications, and the
  // lookups then answer that there is no entry.
  empty_ = 1;
  entries_.clear();
  return kStatusOk;
}

StatusCode InputEntryList::Layout(const RECT& area) {
  if (empty_) return kStatusOk;
  // The running rectangle starts without size at the area's corner, so a first entry with
  // placement 0 lands exactly there. The extents beside it are 16-bit, so the area has to lie at
  // non-negative workspace coordinates.
  RECT running = {area.left, area.top, area.left, area.top};
  uint16_t maxRight = uint16_t(area.left), maxBottom = uint16_t(area.top);
  bottom_ = uint16_t(area.top);
  InputEntry* previous = nullptr;
  for (auto& entry : entries_) {
    StatusCode status = entry->Layout(area, &running, previous, &maxRight, &maxBottom);
    if (status != kStatusOk) return status;
    // The extents grow after an entry is complete; the windows within one entry are therefore
    // placed against the extents of the entries before it.
    maxRight = std::max(maxRight, uint16_t(running.right));
    maxBottom = std::max(maxBottom, uint16_t(running.bottom));
    previous = entry.get();
  }
  bottom_ = maxBottom;
  return kStatusOk;
}

// Gives each entry a column number from its placement. The placements 0, 2, 1, 2, 3 give the
// columns 1, 1, 2, 2, 1 and a count of 2. The counter does not start again on a new row: 0, 1, 3,
// 1 gives 1, 2, 1, 3.
void InputEntryList::AssignColumns(uint16_t* columns) {
  uint16_t counter = 0, last = 0;
  for (auto& entry : entries_) {
    switch (entry->GetPlacement()) {
      case 0:
      case 3:
        entry->column = 1;
        if (counter == 0) counter = 1;
        break;
      case 1:
      case 4:
        entry->column = ++counter;
        break;
      default:
        entry->column = last != 0 ? last : 1;
        if (counter == 0) counter = 1;
        break;
    }
    last = entry->column;
  }
  *columns = counter;
}

// Lines up the values of each column by widening the shorter labels, then lays everything out
// again. It reads the positions of the windows, so Layout must have run before.
StatusCode InputEntryList::LayoutAligned(const RECT& area) {
  if (empty_) return kStatusOk;
  uint16_t columns = 0;
  AssignColumns(&columns);
  for (uint16_t c = 1; c <= columns; ++c) {
    std::vector<InputEntry*> members;
    for (auto& entry : entries_) {
      if (entry->column == c && (entry->GetKind() == kEntryEdit || entry->GetKind() == kEntryDrop) &&
          entry->GetFirstControl() != nullptr && entry->GetSecondControl() != nullptr) {
        members.push_back(entry.get());
      }
    }
    if (members.empty()) continue;
    const LONG labelLeft = GetWindowRectInWorkspace(members.back()->GetFirstControl()).left;
    LONG valueLeft = 0;
    for (InputEntry* e : members) valueLeft = std::max(valueLeft, GetWindowRectInWorkspace(e->GetSecondControl()).left);
    for (InputEntry* e : members) {
      RECT label = GetWindowRectInWorkspace(e->GetFirstControl());
      // The widening of an earlier call is taken off again, so that repeated calls do not let the
      // labels grow.
      const LONG width = label.right - label.left - std::max<int16_t>(e->extraWidth, 0);
      // With labels at x 10 of 46 and 86 pixels, the values stand at 76 and 116. The first label
      // gets 116 - 10 - 46 - 20 = 40 more, which puts its value at 116 too; the second already
      // fits and is left alone.
      if (width + kGap < valueLeft - labelLeft) e->extraWidth = int16_t(valueLeft - labelLeft - width - kGap);
    }
  }
  aligning_ = 1;
  StatusCode status = Layout(area);
  aligning_ = 0;
  return status;
}

// Moves the closing row of buttons to the lower right corner of the page, 7 pixels above its
// bottom. It needs the windows placed by Layout, and it leaves the page as it is when the last
// entry is no button or the content reaches below that line.
StatusCode InputEntryList::FitTrailingButtons(const RECT& content, int32_t pageBottom) {
  if (empty_ || entries_.empty() || entries_.back()->GetKind() != kEntryButton) return kStatusOk;
  const int32_t limit = pageBottom - 7;
  if (limit < bottom_) return kStatusOk;
  size_t first = 0;
  while (first < entries_.size() && entries_[first]->GetKind() != kEntryButton) ++first;
  const size_t last = entries_.size() - 1;
  // At most three entries from the first button to the last are moved, and each after the first
  // must be placed to the right of its neighbour; other arrangements keep their layout.
  if (last - first > 2) return kStatusOk;
  for (size_t i = first; i <= last; ++i) {
    if (entries_[i]->GetFirstControl() == nullptr) return 4;
    if (i > first && entries_[i]->GetPlacement() != kPlaceRight) return kStatusOk;
  }
  LONG right = LONG_MIN, bottom = LONG_MIN;
  for (size_t i = first; i <= last; ++i) {
    RECT r = GetWindowRectInWorkspace(entries_[i]->GetFirstControl());
    right = std::max(right, r.right);
    bottom = std::max(bottom, r.bottom);
  }
  // The shift that brings the rightmost edge to the content's right and the lowest edge to the
  // limit.
  const LONG dx = content.right - right, dy = limit - bottom;
  for (size_t i = first; i <= last; ++i) {
    HWND w = entries_[i]->GetFirstControl();
    // Counts from the last button, which moves by dx alone. The one before it moves 13 further and
    // the one before that 27, so gaps of 20 shrink to 7 and 6.
    const LONG d = LONG(last - i);
    RECT r = GetWindowRectInWorkspace(w);
    ::OffsetRect(&r, dx + 10 * d + (7 * d) / 2, dy);
    HWND parent = ::GetParent(w);
    if (parent != GetWorkspace()) ::MapWindowPoints(GetWorkspace(), parent, reinterpret_cast<POINT*>(&r), 2);
    ::MoveWindow(w, r.left, r.top, r.right - r.left, r.bottom - r.top, TRUE);
  }
  bottom_ = uint16_t(limit);
  return kStatusOk;
}

// Stops at the first entry that fails; those after it keep what they showed.
StatusCode InputEntryList::RefreshAll() {
  if (empty_) return kStatusOk;
  for (auto& entry : entries_) {
    StatusCode status = entry->Refresh();
    if (status != kStatusOk) return status;
  }
  return kStatusOk;
}

// Returns 0 as soon as an entry refuses to let its value go, and the entries after it are not
// asked. A failed store does not stop the round: the first such failure is kept in status and the
// result is still 1.
int InputEntryList::CommitAll(StatusCode* status) {
  *status = kStatusOk;
  if (empty_) return 1;
  for (auto& entry : entries_) {
    StatusCode st = kStatusOk;
    if (!entry->CommitPending(&st)) return 0;
    if (st != kStatusOk && *status == kStatusOk) *status = st;
  }
  return 1;
}

StatusCode InputEntryList::SyncEditWindows() {
  if (empty_) return kStatusOk;
  for (auto& entry : entries_) {
    StatusCode status = entry->SyncEditWindow();
    if (status != kStatusOk) return status;
  }
  return kStatusOk;
}

void InputEntryList::ShowAll() {
  if (empty_) return;
  for (auto& entry : entries_) entry->Show();
}

InputEntry* InputEntryList::FindByControlId(uint16_t id) {
  if (empty_) return nullptr;
  for (auto& entry : entries_) {
    if (entry->FindControl(id) != nullptr) return entry.get();
  }
  return nullptr;
}

InputEntry* InputEntryList::FindByWindow(HWND window) {
  if (empty_ || window == nullptr) return nullptr;
  for (auto& entry : entries_) {
    if (entry->OwnsWindow(window) != nullptr) return entry.get();
  }
  return nullptr;
}

// Returns 0 for a control id that belongs to no entry, or when the entry does not handle the
// message, so that the caller can deal with it.
int InputEntryList::OnControlNotify(StatusCode* result, WPARAM wParam, LPARAM lParam, uint16_t* finished,
                                    uint16_t* moved) {
  InputEntry* entry = FindByControlId(LOWORD(wParam));
  return entry != nullptr ? entry->OnCommand(result, wParam, lParam, finished, moved) : 0;
}

// Picks the window for the first focus: the button of the stored answer, then the entry the engine
// names, then the first entry with a tab stop. Null means that nothing on the page can take it.
HWND InputEntryList::FindFocusWindow() {
  if (empty_) return nullptr;
  const std::string chosen = TextOf(controller_->GetChosenText());
  if (!chosen.empty()) {
    for (auto& entry : entries_) {
      if (entry->GetKind() == kEntryButton && TextOf(entry->GetText()) == chosen) return entry->GetTabStopWindow();
    }
  }
  uint16_t index = 0;
  if (GetEngine()->GetFocusEntry(&index)) {
    InputEntry* entry = At(index);
    // The tab stop of the engine's entry is the answer as it is, even when that entry has none.
    if (entry != nullptr) return entry->GetTabStopWindow();
  }
  for (auto& entry : entries_) {
    if (HWND w = entry->GetTabStopWindow()) return w;
  }
  return nullptr;
}

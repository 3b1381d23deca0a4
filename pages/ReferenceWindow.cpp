/*
 * Builds a child window, laid out from a dialog template, that names one reference item and opens
 * it on a click. The constructor resolves the type id through the registered source. CreateCard
 * makes the window, and WM_CREATE runs BuildCard, which links the nodes, places them, makes the
 * buttons and sets the texts in that order. A type id of 0 stops this before the texts and also
 * makes OpenItem do nothing. Mouse capture drives the hovered state, which SetHover passes on to
 * the title colour and the picture cell.
 */
#include "pages/ReferenceWindow.h"

#include <algorithm>

#include "commands/ReferenceListModuleTypes.h"
#include "framework/Afx.h"
#include "kit/ButtonElement.h"
#include "kit/classnames.h"
#include "kit/DialogTemplate.h"
#include "workspace/WorkspaceWindow.h"

namespace {

// Held but not owned: Set replaces the pointer without deleting the old source, so whoever
// registers one keeps it alive while cards may call it.
ReferenceItemSource* g_source = nullptr;

// The colour slots: the title, three shades, the caption and hovered
// title, and two blues.
const COLORREF kSlotColours[8] = {RGB(0, 0, 0),   RGB(90, 82, 74),  RGB(115, 107, 99), RGB(148, 140, 132),
                                  RGB(0, 0, 255), RGB(0, 0, 255),   RGB(49, 90, 181),  RGB(123, 140, 181)};
const COLORREF kCardBackground = RGB(255, 251, 230);
const COLORREF kCardFrame = RGB(148, 140, 132);
const char kCardFace[] = "Arial";
// The pictures' class in template 25704.
const char kPictureClass[] = TDK_PICTURE;

// The card's template, pictures and captions are the program's own.
HMODULE CardModule() { return ::GetModuleHandleA(nullptr); }

// The height goes in negative so that GDI matches it against the character height, not the cell
// height: 19 gives lfHeight -19. A link face adds italic and underline and nothing else.
LOGFONTA CardFont(int height, bool link) {
  LOGFONTA font = {};
  font.lfHeight = -height;
  font.lfWeight = FW_NORMAL;
  font.lfItalic = link ? TRUE : FALSE;
  font.lfUnderline = link ? TRUE : FALSE;
  font.lfCharSet = ANSI_CHARSET;
  lstrcpynA(font.lfFaceName, kCardFace, LF_FACESIZE);
  return font;
}

}  // namespace

ReferenceItemSource* ReferenceItemSource::Get() { return g_source; }
void ReferenceItemSource::Set(ReferenceItemSource* source) { g_source = source; }

IMPLEMENT_DYNAMIC(ReferenceWindow, ScrollPanel)

BEGIN_MESSAGE_MAP(ReferenceWindow, ScrollPanel)
  ON_WM_CREATE()
  ON_WM_MOUSEMOVE()
  ON_WM_LBUTTONUP()
  ON_WM_SETCURSOR()
END_MESSAGE_MAP()

ReferenceWindow::ReferenceWindow(const char* typeText, const char* key, const char* title,
                                 WorkspaceWindow* workspace, DocumentObject* document)
    : workspace_(workspace), document_(document) {
  typeText_.AssignText(typeText != nullptr ? typeText : "");
  keyText_.AssignText(key != nullptr ? key : "");
  titleText_.AssignText(title != nullptr ? title : "");
  // Without a document the type id stays 0 and both cursors stay null, so such a card neither
  // opens an item nor sets a cursor.
  if (document_ == nullptr) return;
  if (ReferenceItemSource* source = ReferenceItemSource::Get()) {
    typeId_ = source->FindOfferedType(document_, typeText_.Text() != nullptr ? typeText_.Text() : "");
  }
  std::copy(std::begin(kSlotColours), std::end(kSlotColours), colours_);
  linkCursor_ = ::LoadCursorA(CardModule(), MAKEINTRESOURCEA(kReferenceCursor));
  arrowCursor_ = ::LoadCursorA(nullptr, IDC_ARROW);
}

// The window goes first, while the nodes and buttons it works with still exist. The buttons
// follow, since each was built on a face node. The nodes are members and not heap children, so
// each is unhooked by its number before the members are destroyed.
ReferenceWindow::~ReferenceWindow() {
  if (m_hWnd != nullptr) DestroyWindow();
  firstButton_.reset();
  secondButton_.reset();
  ViewNode* inside = frame_.GetContentNode();
  inside->RemoveChild(firstFace_.GetNumber());
  inside->RemoveChild(typePicture_.GetNumber());
  inside->RemoveChild(secondFace_.GetNumber());
  inside->RemoveChild(captionNode_.GetNumber());
  inside->RemoveChild(title_.GetNumber());
  GetContentNode()->RemoveChild(frame_.GetNumber());
}

uint16_t ReferenceWindow::NormalizeType(uint16_t type) { return ItemTypeTable::Normalize(type); }

// Create sends WM_CREATE before it returns, so the card has already been sized and built by the
// time the window text is set.
BOOL ReferenceWindow::CreateCard(CWnd* parent, POINT at) {
  if (parent == nullptr || parent->m_hWnd == nullptr) return FALSE;
  if (!Create(nullptr, "", kStyle, CRect(at.x, at.y, at.x, at.y), parent, kId)) return FALSE;
  // The window's text is the item's title.
  ::SetWindowTextA(m_hWnd, titleText_.Text() != nullptr ? titleText_.Text() : "");
  return TRUE;
}

// The status of BuildCard does not affect creation: a card whose template fails to load still
// exists as a window.
int ReferenceWindow::OnCreate(LPCREATESTRUCT) {
  if (Default() == -1) return -1;
  // The card never scrolls.
  ::ShowScrollBar(m_hWnd, SB_VERT, FALSE);
  BuildCard();
  return 0;
}

// The layout must come before the client rectangle is read, because LayoutFromTemplate resizes the
// window. Its status is returned at the end, but the later steps run even when it failed.
StatusCode ReferenceWindow::BuildCard() {
  ViewNode* content = GetContentNode();
  content->AddChild(&frame_);
  ViewNode* inside = frame_.GetContentNode();
  inside->AddChild(&title_);
  inside->AddChild(&captionNode_);
  inside->AddChild(&secondFace_);
  inside->AddChild(&typePicture_);
  inside->AddChild(&firstFace_);
  const StatusCode layout = LayoutFromTemplate();
  CRect client;
  GetClientRect(&client);
  SetRange(client.bottom, client.bottom, 16);
  frame_.SetBackground(kCardBackground);
  frame_.SetColour(kCardFrame);
  frame_.SetFrameWidth(1);
  // The frame stops 5 pixels short of the right and bottom edges: a 200 by 60 client gives 195 by
  // 55, and an empty client gives 0 instead of a negative size.
  frame_.SetRect({0, 0, std::max<LONG>(0, client.right - 5), std::max<LONG>(0, client.bottom - 5)});
  if (MakeButtons()) {
    SetupTexts();
    if (firstButton_ && firstButton_->m_hWnd != nullptr) firstButton_->ShowWindow(SW_SHOW);
    if (secondButton_ && secondButton_->m_hWnd != nullptr) secondButton_->ShowWindow(SW_SHOW);
  }
  return layout;
}

// The template's header gives the size, while the window keeps its position (SWP_NOMOVE). Items
// with an id not tested here are passed over. When the load fails, no rectangle is touched.
StatusCode ReferenceWindow::LayoutFromTemplate() {
  DialogTemplate layout;
  const StatusCode status = layout.Load(CardModule(), kReferenceCardTemplate);
  if (status != kStatusOk) return status;
  const CRect size = layout.HeaderRect();
  SetWindowPos(nullptr, 0, 0, size.Width(), size.Height(), SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  for (uint16_t i = 0; i < layout.Count(); ++i) {
    const TemplateItem& item = layout.At(i);
    if (item.IsClass(kPictureClass)) {
      // Placed by the top-left; the picture gives the size.
      const RECT at = {int16_t(item.x), int16_t(item.y), int16_t(item.x), int16_t(item.y)};
      if (item.id == kReferenceFirstFace) firstFace_.SetRect(at);
      if (item.id == kReferenceSecondFace) secondFace_.SetRect(at);
      if (item.id == kReferenceTypeStyles) typePicture_.SetRect(at);
    } else if (item.atom == kAtomStatic) {
      if (item.id == 1) captionNode_.SetRect(item.Rect());
      if (item.id == 2) title_.SetRect(item.Rect());
    }
  }
  return kStatusOk;
}

// A result of 1 needs both faces, both button windows and a known type. The first failure returns
// 0 and leaves what was already made to the destructor. buttons_ is set last, so it also means
// that the type picture has its key.
int ReferenceWindow::MakeButtons() {
  HMODULE module = CardModule();
  const struct {
    PictureElement* face;
    uint16_t bitmap;
    UINT id;
    std::unique_ptr<ButtonElement>* button;
  } faces[] = {{&firstFace_, kReferenceFirstFace, kReferenceFirstButton, &firstButton_},
               {&secondFace_, kReferenceSecondFace, kReferenceSecondButton, &secondButton_}};
  for (const auto& f : faces) {
    f.face->SetKey(BitmapKey(f.bitmap, module, f.bitmap, module));
    if (!f.face->ShowCell(kReferenceCell, 1)) return 0;
    // The corner is kept before the picture gives the face its extent. With the corner at (10, 4)
    // and a 16 by 16 picture, the button covers (10, 4, 26, 20).
    const RECT at = f.face->Rect();
    f.face->SizeToPicture();
    f.button->reset(new (std::nothrow) ButtonElement(f.face, kReferenceCell));
    if (!*f.button) return 0;
    const RECT r = f.face->Rect();
    if (!(*f.button)->Create("", BS_PUSHBUTTON, {at.left, at.top, at.left + (r.right - r.left), at.top + (r.bottom - r.top)},
                             this, f.id)) {
      f.button->reset();
      return 0;
    }
  }
  if (document_ == nullptr || typeId_ == 0) return 0;
  // The normalized type less 30 is the id of its bitmap: 25755 gives 25725, and 25750 gives 25720,
  // which is kReferenceTypeStyles itself.
  const uint16_t bitmap = uint16_t(NormalizeType(typeId_) - 30);
  typePicture_.SetKey(BitmapKey(bitmap, module, kReferenceTypeStyles, module));
  typePicture_.ShowCell(kReferenceCell, 1);
  typePicture_.SizeToPicture();
  buttons_ = 1;
  return 1;
}

// Fonts and texts go in before Measure, because the measured sizes replace those of the template.
// The caption's string id comes from the type: 25755 - 30 + 50 is 25775. If that string is
// missing, the caption is empty.
StatusCode ReferenceWindow::SetupTexts() {
  TextStyle& title = title_.Style();
  title.SetFont(CardFont(19, false));
  title.SetMode(1);
  title.SetForeColour(colours_[0]);
  title.SetDrawFlags(DT_LEFT | DT_TOP | DT_SINGLELINE | DT_NOPREFIX | DT_END_ELLIPSIS);
  title.SetText(titleText_.Text() != nullptr ? titleText_.Text() : "");
  TextStyle& caption = captionNode_.Style();
  caption.SetFont(CardFont(17, true));
  caption.SetMode(1);
  caption.SetForeColour(colours_[4]);
  caption.SetDrawFlags(DT_LEFT | DT_TOP | DT_SINGLELINE | DT_NOPREFIX);
  // The type's caption: the string of its picture's id + 50.
  char text[256] = "";
  ::LoadStringA(CardModule(), UINT(NormalizeType(typeId_) - 30 + 50), text, sizeof text);
  caption_.AssignText(text);
  caption.SetText(caption_.Text());
  SIZE size = {0, 0};
  // The title keeps its template width, at which the ellipsis cuts a long text, and takes the
  // height of the text.
  RECT t = title_.Rect();
  if (title.Measure(&size) == kStatusOk && size.cy > 0) t.bottom = t.top + size.cy;
  title_.SetRect(t);
  RECT c = captionNode_.Rect();
  // The caption lines up with the title's left edge and shrinks to its text, but keeps the
  // template's top.
  if (caption.Measure(&size) == kStatusOk) {
    c = {t.left, c.top, t.left + size.cx, c.top + size.cy};
  }
  captionNode_.SetRect(c);
  return kStatusOk;
}

COLORREF ReferenceWindow::GetTitleColour() const { return hover_ ? colours_[4] : colours_[0]; }

// Occurrence 2 of the cell is the hovered picture and 1 the plain one. The picture is left alone
// unless MakeButtons finished, as its key is set there.
void ReferenceWindow::SetHover(int hover) {
  hover_ = hover;
  typeOccurrence_ = hover ? 2 : 1;
  title_.Style().SetForeColour(GetTitleColour());
  if (buttons_) typePicture_.ShowCell(kReferenceCell, typeOccurrence_);
  Invalidate(FALSE);
}

// Capture is what reveals the mouse leaving: with it, moves outside the client still arrive here,
// and the PtInRect test ends the hover. It is taken when the active window is the card or contains
// it, so a card in an inactive window does not light up.
void ReferenceWindow::OnMouseMove(UINT flags, CPoint point) {
  if (::GetCapture() == m_hWnd) {
    CRect client;
    GetClientRect(&client);
    if (!client.PtInRect(point)) {
      ::ReleaseCapture();
      SetHover(0);
    }
  } else {
    HWND active = ::GetActiveWindow();
    if (active != nullptr && (active == m_hWnd || ::IsChild(active, m_hWnd))) {
      SetCapture();
      SetHover(1);
    }
  }
  ScrollPanel::OnMouseMove(flags, point);
}

// Capture and hover end before OpenItem, which may bring up another window that needs the mouse.
void ReferenceWindow::OnLButtonUp(UINT, CPoint) {
  if (::GetCapture() == m_hWnd) {
    ::ReleaseCapture();
    SetHover(0);
  }
  OpenItem();
}

// The arrow also stands in when the link cursor could not be loaded.
BOOL ReferenceWindow::OnSetCursor(CWnd*, UINT, UINT) {
  HCURSOR cursor = hover_ && linkCursor_ != nullptr ? linkCursor_ : arrowCursor_;
  if (cursor == nullptr) return FALSE;
  ::SetCursor(cursor);
  return TRUE;
}

BOOL ReferenceWindow::OnCommand(WPARAM wParam, LPARAM lParam) {
  const UINT id = LOWORD(wParam);
  if ((id == kReferenceFirstButton || id == kReferenceSecondButton) && HIWORD(wParam) == BN_CLICKED) {
    OpenItem();
    return TRUE;
  }
  return ScrollPanel::OnCommand(wParam, lParam);
}

void ReferenceWindow::OpenItem() {
  ReferenceItemSource* source = ReferenceItemSource::Get();
  if (source == nullptr || document_ == nullptr || typeId_ == 0) return;
  const char* key = keyText_.Text() != nullptr ? keyText_.Text() : "";
  // The library test uses the normalized type, while the file check and the element list below get
  // the type id as the source offered it.
  if (NormalizeType(typeId_) == kItemTypeLibraryDocument) {
    source->OpenLibraryDocument(document_, key, this);
    return;
  }
  // The last argument lets the source ask the user for the file; a 0 ends the click without the
  // element list.
  if (source->FindItemFile(document_, typeId_, this, 1) != 0) source->ShowElementList(document_, key, typeId_);
}

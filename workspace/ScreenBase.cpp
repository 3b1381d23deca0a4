/*
 * Builds a workspace screen from a dialog template and decides which screen follows it. Create
 * turns the template's items into child windows of the workspace window, shifted from template to
 * pane coordinates by ToPaneRect and owned here in three lists: parts, texts and pictures.
 * Commands enter through OnCmdMsg; leaving is recorded in leave_ and pressed_, which
 * GetNextScreenCode later reads to choose the code. HandlerScreen adds printing, choosing entries
 * and two further ways to finish.
 */
#include "workspace/ScreenBase.h"

#include <algorithm>

#include "app/DocumentObject.h"
#include "app/PrintCommand.h"
#include "foundation/ResourceScope.h"
#include "kit/DialogTemplate.h"
#include "document/NavigationState.h"
#include "kit/ShellHost.h"
#include "kit/classnames.h"
#include "workspace/ScreenPaneController.h"
#include "workspace/ScreenPicture.h"
#include "workspace/WorkspaceWindow.h"

ScreenBase::ScreenBase(PaneController* controller, ScreenCode code) : code_(code), controller_(controller) {
  ResourceScope scope(controller->GetResourceDll());
  StatusCode status = 0;
  // Allocation can fail without throwing and leave record_ null, which is why its users test it
  // first.
  record_.reset(new (std::nothrow) ScreenRecord(&status, code, AfxGetResourceHandle()));
}

ScreenBase::~ScreenBase() {
  WorkspaceWindow* window = controller_ ? controller_->GetWorkspaceWindow() : nullptr;
  // The timer carries the screen's code as its id and belongs to the window, which outlives this
  // screen, so it has to be stopped here.
  if (window && window->m_hWnd && ::IsWindow(window->m_hWnd)) ::KillTimer(window->m_hWnd, code_);
  animated_ = nullptr;
  for (auto& picture : pictures_) {
    if (picture->m_hWnd) picture->DestroyWindow();
  }
  for (auto& part : parts_) {
    if (part->m_hWnd) part->DestroyWindow();
  }
  for (auto& text : texts_) {
    if (text->m_hWnd) text->DestroyWindow();
  }
}

// Fails only when the template cannot be loaded. An item that cannot be made is left out and the
// rest of the screen still appears.
StatusCode ScreenBase::Create() {
  DialogTemplate dialog;
  StatusCode status = dialog.Load(AfxGetResourceHandle(), code_);
  if (status) return status;
  controller_->SetScrollText(dialog.Caption().Text());
  std::vector<TemplateItem> statics;
  for (uint16_t i = 0; i < dialog.Count(); ++i) {
    const TemplateItem& item = dialog.At(i);
    switch (item.atom) {
      case 0x80: AddButtonItem(item); break;
      case 0x81: AddEditItem(item); break;
      // Texts are held back because AddTexts creates them in an order of its own, after the other
      // controls.
      case 0x82: statics.push_back(item); break;
      case 0x83: AddListBoxItem(item); break;
      default: AddCustomItem(item); break;
    }
  }
  AddTexts(statics);
  return 0;
}

// Creates the ordinary texts first, then those with id 21121 in the body font, and the title,
// 21120, last. If several items have the title's id, the last one is used. The result is that of
// the last text made, or 1 when there are none.
int ScreenBase::AddTexts(const std::vector<TemplateItem>& statics) {
  WorkspaceWindow* window = controller_->GetWorkspaceWindow();
  const TemplateItem* title = nullptr;
  bool second = false;
  int result = 1;
  for (const TemplateItem& item : statics) {
    if (item.id == 21120) {
      title = &item;
    } else if (item.id == 21121) {
      second = true;
    } else {
      result = AddText(window->GetScreenFont(WorkspaceWindow::kTextFont), 0, item);
    }
  }
  if (second) {
    for (const TemplateItem& item : statics) {
      if (item.id == 21121) result = AddText(window->GetScreenFont(WorkspaceWindow::kBodyFont), 0, item);
    }
  }
  if (title) result = AddText(window->GetScreenFont(WorkspaceWindow::kTitleFont), -1, *title);
  return result;
}

int ScreenBase::AddText(HFONT font, int, const TemplateItem& item) {
  WorkspaceWindow* window = controller_->GetWorkspaceWindow();
  RECT r = item.Rect();
  ToPaneRect(&r);
  RECT content = window->GetContentRect();
  // Keeps 73 pixels free at the bottom of the content: with its bottom at 500, a text reaching 460
  // is cut back to 427.
  if (r.bottom > content.bottom - 73) r.bottom = content.bottom - 73;
  // A text wider than the window wraps inside it.
  CRect client;
  window->GetClientRect(&client);
  // The right edge is pulled in only if some width remains, so a text that starts beyond the limit
  // keeps its rectangle.
  if (r.right > client.right - kTextEdgeGap && client.right - kTextEdgeGap > r.left)
    r.right = client.right - kTextEdgeGap;
  DWORD align;
  // Of the item's own style only the alignment survives, and other kinds become left-aligned. Text
  // that does not wrap is also centred vertically.
  switch (item.style & 0xFF) {
    case SS_LEFTNOWORDWRAP: align = SS_LEFTNOWORDWRAP | SS_CENTERIMAGE; break;
    case SS_CENTER: align = SS_CENTER; break;
    case SS_RIGHT: align = SS_RIGHT; break;
    default: align = SS_LEFT; break;
  }
  std::unique_ptr<CWnd> text(new (std::nothrow) CWnd);
  if (!text) return 0;
  if (!text->CreateEx(0, "STATIC", item.text.Text(), WS_CHILD | WS_VISIBLE | SS_NOPREFIX | align, r, window,
                      item.id)) {
    return 0;
  }
  if (font) text->SendMessage(WM_SETFONT, WPARAM(font), FALSE);
  texts_.push_back(std::move(text));
  return 1;
}

// Until a control has marked the screen as leaving, or when there is no record, the answer is the
// home screen.
ScreenCode ScreenBase::GetNextScreenCode() {
  if (!leave_ || !record_) return kScreenHome;
  return pressed_ == kBackPressed ? record_->GetBackCode() : record_->GetNextCode();
}

int ScreenBase::ShowTopic() {
  uint16_t topic = record_ ? record_->GetTopic() : 0;
  if (topic == 0) return 0;
  GetShellHost().ShowHelpTopic(topic);
  return 1;
}

RECT* ScreenBase::GetRect(RECT* out) {
  *out = controller_->GetWorkspaceWindow()->GetThirdAreaRect();
  return out;
}

// Horizontally the pane offset and the first area's left edge are added, vertically the offset and
// the top from GetRect. With no offset, a left of 10 and a top of 60, the point (5, 8) becomes
// (15, 68).
void ScreenBase::ToPaneRect(RECT* r) {
  WorkspaceWindow* window = controller_->GetWorkspaceWindow();
  POINT offset;
  window->GetPaneOffset(&offset);
  RECT area;
  GetRect(&area);
  ::OffsetRect(r, offset.x + window->GetFirstAreaRect().left, offset.y + area.top);
}

int ScreenBase::CaptionWidth(const char* caption) {
  enum { kCaptionMargin = 16 };
  if (caption == nullptr || caption[0] == 0) return 0;
  WorkspaceWindow* window = controller_->GetWorkspaceWindow();
  HDC dc = ::GetDC(window->m_hWnd);
  if (dc == nullptr) return 0;
  HFONT font = window->GetPanelFont();
  // Measuring needs the font selected into the context; the old one is kept so that it can be put
  // back before the context is released.
  HGDIOBJ old = ::SelectObject(dc, font != nullptr ? HGDIOBJ(font) : ::GetStockObject(DEFAULT_GUI_FONT));
  RECT r = {0, 0, 0, 0};
  ::DrawTextA(dc, caption, -1, &r, DT_SINGLELINE | DT_CALCRECT);
  ::SelectObject(dc, old);
  ::ReleaseDC(window->m_hWnd, dc);
  // The margin leaves room around the text: 84 pixels of text need a button of 100.
  return r.right - r.left + kCaptionMargin;
}

CWnd* ScreenBase::CreateButton(const TemplateItem& item) {
  RECT r = item.Rect();
  ToPaneRect(&r);
  uint8_t kind = uint8_t(item.style & 0xFF);
  // Kinds 0 and 1, the plain and the default push button, have both bits clear. Kinds 2 to 7, such
  // as check boxes, have at least one set and keep their template width.
  if (!(kind & 2) && !(kind & 4)) {
    // A push button snaps to the first standard width that holds it.
    auto* panes = dynamic_cast<ScreenPaneController*>(controller_);
    const RowLayoutRow* row = nullptr;
    if (panes) {
      row = panes->GetRowLayouts().FindRowByWidth(item.cx);
      if (row == nullptr) row = panes->GetRowLayouts().GetLastRow();
    }
    // Without a ScreenPaneController or any rows there is no standard width, and no push button is
    // made. Past this point panes cannot be null, since the row came from it.
    if (row == nullptr) return nullptr;
    int width = row->GetWidth();
    // A caption wider than that takes the first standard width that holds
    // it, else its own width: it is never cut at both ends.
    const int needed = CaptionWidth(item.text.Text());
    if (needed > width) {
      // The search takes 16 bits, so the width is capped first: 70000 would otherwise wrap to 4464
      // and find too narrow a row. With rows of 75 and 100, a caption needing 90 gets 100, and one
      // needing 130 gets 130.
      const RowLayoutRow* wider = panes->GetRowLayouts().FindRowByWidth(uint16_t(std::min(needed, 0xFFFF)));
      width = wider != nullptr ? wider->GetWidth() : needed;
    }
    r.right = r.left + width;
  }
  std::unique_ptr<CWnd> button(new (std::nothrow) CWnd);
  if (!button) return nullptr;
  // The low style byte is replaced by 0x0B, so the kind tested above affects the width but not the
  // button that is made.
  if (!button->CreateEx(0, "BUTTON", item.text.Text(), (item.style & ~0xFFu) | 0x1000000B, r,
                        controller_->GetWorkspaceWindow(), item.id)) {
    return nullptr;
  }
  // Ownership passes to the caller; AddButtonItem puts the pointer into parts_.
  return button.release();
}

int ScreenBase::AddButtonItem(const TemplateItem& item) {
  CWnd* button = CreateButton(item);
  if (button == nullptr) return 0;
  parts_.emplace_back(button);
  return 1;
}

int ScreenBase::AddEditItem(const TemplateItem& item) {
  std::unique_ptr<CWnd> edit(new (std::nothrow) CWnd);
  if (!edit) return 0;
  RECT r = item.Rect();
  ToPaneRect(&r);
  if (!edit->CreateEx(WS_EX_CLIENTEDGE, "EDIT", item.text.Text(), item.style | WS_CHILD | WS_VISIBLE, r,
                      controller_->GetWorkspaceWindow(), item.id)) {
    return 0;
  }
  parts_.push_back(std::move(edit));
  return 1;
}

int ScreenBase::AddListBoxItem(const TemplateItem& item) {
  std::unique_ptr<CWnd> list(new (std::nothrow) CWnd);
  if (!list) return 0;
  RECT r = item.Rect();
  ToPaneRect(&r);
  if (!list->CreateEx(0, "LISTBOX", "", item.style | WS_CHILD, r, controller_->GetWorkspaceWindow(), item.id)) {
    return 0;
  }
  // Shown explicitly because, unlike for the edit control, WS_VISIBLE is not added to the style.
  list->ShowWindow(SW_SHOW);
  parts_.push_back(std::move(list));
  return 1;
}

int ScreenBase::AddCustomItem(const TemplateItem& item) {
  if (item.IsClass(TDK_PICTURE)) return AddPictureItem(item) != nullptr ? 1 : 0;
  if (item.IsClass(TDK_PICTURE_PANEL)) {
    // The panel is made by the window and not kept in pictures_, so the destructor here does not
    // destroy it. Its position is passed without going through ToPaneRect.
    WorkspaceWindow* window = controller_->GetWorkspaceWindow();
    return window->ShowPicturePanel(int16_t(item.x), int16_t(item.y), item.text.Text(), nullptr) != nullptr ? 1 : 0;
  }
  return 0;
}

CWnd* ScreenBase::AddPictureItem(const TemplateItem& item) {
  WorkspaceWindow* window = controller_->GetWorkspaceWindow();
  // The item's cy goes into the bitmap key and is not a height; the size is read from the picture.
  // A 100 by 50 bitmap at (20, 30) gives the rectangle 20, 30, 120, 80 before the shift.
  std::unique_ptr<ScreenPicture> picture(new (std::nothrow) ScreenPicture(
      BitmapKey(item.cy, window->GetResourceDll(), ScreenPicture::kStyleTable, AfxGetResourceHandle())));
  SIZE size;
  if (!picture || !picture->ReadSize(&size)) return nullptr;
  RECT r = {int16_t(item.x), int16_t(item.y), int16_t(item.x) + size.cx, int16_t(item.y) + size.cy};
  ToPaneRect(&r);
  if (!picture->CreatePicture(window, r, item.id)) return nullptr;
  CWnd* made = picture.get();
  pictures_.push_back(std::move(picture));
  // One picture at a time is animated: a later one in this id range replaces animated_, and
  // setting the same timer id again restarts the timer.
  if (item.id >= kFirstAnimatedId && item.id <= kLastAnimatedId && window->m_hWnd) {
    animated_ = made;
    ::SetTimer(window->m_hWnd, code_, kAnimationMs, nullptr);
  }
  return made;
}

void ScreenBase::OnTimer(UINT id) {
  // The id must be this screen's code, so ticks meant for other timers are ignored.
  if (animated_ == nullptr || animated_->m_hWnd == nullptr || id != code_) return;
  WorkspaceWindow* window = controller_->GetWorkspaceWindow();
  RECT r;
  ::GetWindowRect(animated_->m_hWnd, &r);
  ::MapWindowPoints(nullptr, window->m_hWnd, reinterpret_cast<POINT*>(&r), 2);
  ::OffsetRect(&r, 3, -2);
  RECT header;
  controller_->GetPaneArea(&header);
  // Tests the position after the step of 3 right and 2 up. With the pane's right edge at 300, a
  // picture whose right edge would reach 300 stays where it is and the timer ends.
  if (r.right < header.right && r.bottom < header.bottom) {
    // Moving repaints where it was and where it goes.
    ::MoveWindow(animated_->m_hWnd, r.left, r.top, r.right - r.left, r.bottom - r.top, TRUE);
  } else {
    ::KillTimer(window->m_hWnd, code_);
  }
}

// Searches buttons, edit controls and list boxes; texts and pictures are kept in other lists and
// are not found.
CWnd* ScreenBase::FindPart(UINT id) const {
  for (const auto& part : parts_) {
    if (part->m_hWnd && UINT(::GetDlgCtrlID(part->m_hWnd)) == id) return part.get();
  }
  return nullptr;
}

void ScreenBase::EnableParts(int flag) {
  for (const auto& part : parts_) {
    if (part->m_hWnd) ::EnableWindow(part->m_hWnd, flag);
  }
}

void ScreenBase::OnPartClicked(UINT id) {
  // Ids that are not parts of this screen must not make it leave.
  if (FindPart(id) == nullptr) return;
  leave_ = 1;
  pressed_ = int(id);
}

void ScreenBase::OnContinue() {
  // 0xFFFF means that Continue has no command, so the screen simply leaves; a missing record is
  // treated the same way.
  uint16_t command = record_ ? record_->GetContinueCommand() : 0xFFFF;
  if (command == 0xFFFF) {
    leave_ = 1;
    pressed_ = kContinueControl;
    return;
  }
  // The qualified call looks in the message map without passing through the override below. When a
  // handler there takes the command, this method does not mark the screen as leaving.
  if (CCmdTarget::OnCmdMsg(command, CN_COMMAND, nullptr, nullptr)) return;
  GetShellHost().SendCommand(command, 0, 0);
  leave_ = 1;
  pressed_ = command;
}

void ScreenBase::OnBack() {
  leave_ = 1;
  pressed_ = kBackPressed;
}

BOOL ScreenBase::OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) {
  // Positive codes are control notifications. A non-null pHandlerInfo means the caller is only
  // asking who would handle the command, so nothing may be carried out then.
  if (nCode > 0 && pHandlerInfo == nullptr && HandleNotification(nID, nCode)) return TRUE;
  if (nCode == CN_COMMAND && pHandlerInfo == nullptr) {
    // Asked before the built-in cases, so a screen can take over Continue, Back or one of its
    // parts by returning non-zero.
    if (HandleCommand(nID)) return TRUE;
    if (nID == kContinueControl) {
      OnContinue();
      return TRUE;
    }
    if (nID == kBackControl) {
      OnBack();
      return TRUE;
    }
    if (FindPart(nID)) {
      OnPartClicked(nID);
      return TRUE;
    }
  }
  return CCmdTarget::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo);
}

namespace {

// The document's print module, by its fixed name.
const char kPrintModuleName[] = "PrintModule";

// Gives null when the controller, window, document or module is missing, or when the module found
// is not a PrintCommand; the callers then print nothing.
PrintCommand* PrintModuleOf(PaneController* controller) {
  WorkspaceWindow* window = controller ? controller->GetWorkspaceWindow() : nullptr;
  DocumentObject* document = window ? window->GetDocumentObject() : nullptr;
  if (document == nullptr) return nullptr;
  return dynamic_cast<PrintCommand*>(document->Handlers().Find(kPrintModuleName));
}

}  // namespace

ScreenCode HandlerScreen::GetNextScreenCode() {
  // These two controls choose their own next screen; other ways of leaving fall back to the
  // record's codes.
  if (IsLeaving() && GetPressedControl() == int(kFinishPages)) return kScreenFramedPages;
  if (IsLeaving() && GetPressedControl() == int(kFinishHandOff)) return 10501;
  return ScreenBase::GetNextScreenCode();
}

void HandlerScreen::PrintFilterA() {
  StatusCode status = 0;
  int16_t done = 0;
  if (PrintCommand* print = PrintModuleOf(GetController())) print->PrintWithFilterA(&status, &done);
}

void HandlerScreen::PrintThroughExporter() {
  StatusCode status = 0;
  int16_t done = 0;
  if (PrintCommand* print = PrintModuleOf(GetController())) print->PrintThroughExporter(&status, &done);
}

void HandlerScreen::PrintFilterB() {
  StatusCode status = 0;
  int16_t done = 0;
  if (PrintCommand* print = PrintModuleOf(GetController())) print->PrintWithFilterB(&status, &done);
}

int HandlerScreen::ChooseEntries(EntryChoices& entries, int flag, int goFlag) {
  // Earlier choices are cleared first, so exactly the entries that pass the test now end up
  // chosen.
  entries.ClearAll();
  const int count = entries.EntryCount();
  for (int i = 0; i < count; ++i) {
    if (entries.PassesTest(i, flag ? 1 : 0)) entries.Choose(i);
  }
  // With no entry chosen the screen stays as it is, and 0 tells the caller so.
  if (!entries.HasChosenEntry()) return 0;
  WorkspaceWindow* window = GetController() != nullptr ? GetController()->GetWorkspaceWindow() : nullptr;
  NavigationContext* context = window != nullptr ? window->GetNavigationContext() : nullptr;
  TextString name;
  // A library name that cannot be resolved becomes empty, so no partial result is passed on.
  if (context != nullptr && context->ResolveLibraryName(name) != 0) name.AssignText("");
  if (NavigationState* state = window != nullptr ? window->GetNavigationState() : nullptr)
    state->SetThirdScreen(flag ? 10542 : 10504, name.Text() != nullptr ? name.Text() : "");
  if (flag && goFlag) {
    // The pages replace this screen once its handler has returned; leaving
    // it first would show the next code's screen in between.
    StatusCode status = 0;
    uint16_t index = window != nullptr ? window->FindOrAddName(status, name.Text() != nullptr ? name.Text() : "")
                                       : 0xFFFF;
    // A failed lookup sends 0xFFFF as the index. A valid index of 2 travels in the high word as
    // 0x00020000.
    if (status != 0) index = 0xFFFF;
    if (window != nullptr && window->m_hWnd != nullptr)
      window->PostMessage(kMsgGoToScreen, 94, LPARAM(uint32_t(index) << 16));
  } else {
    // GetNextScreenCode turns this control into kScreenFramedPages.
    Finish(kFinishPages);
  }
  return 1;
}

// A result of 1 ends the routing in OnCmdMsg, while 0 lets it go on to Continue, Back and the
// parts.
int HandlerScreen::HandleCommand(UINT id) {
  switch (id) {
    case kCmdPrintFilterA: PrintFilterA(); return 1;
    case kCmdPrintExporter: PrintThroughExporter(); return 1;
    case kCmdPrintFilterB: PrintFilterB(); return 1;
    case kCmdFinishHandOff: Finish(kFinishHandOff); return 1;
    default: return 0;
  }
}

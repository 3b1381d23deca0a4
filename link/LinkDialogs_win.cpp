/*
 * Runs the dialogs around an import of totals from another program, from the questions asked
 * beforehand to the tree of results and the lists of leftovers. A dialog copies its inputs in the
 * constructor, fills its controls in OnInitDialog and, where it has an answer, hands it back
 * through a getter or the EndDialog code. The main dialog instead works on the session's own
 * nodes: FillTree adds the shown top rows, and ExpandCurrent inserts the children of a row beneath
 * it. Amounts in the tree and in both lists go through LinkAmountText, and texts from the string
 * table come through LinkController.
 */
#include "link/LinkDialogs.h"

#include <commdlg.h>

#include <cctype>
#include <cstdio>

#include "document/FormDocument.h"
#include "document/InstancePath.h"
#include "framework/App.h"
#include "framework/DataExchange.h"
#include "framework/TestHook.h"
#include "link/LinkController.h"
#include "link/LinkIds.h"
#include "link/LinkSession.h"
#include "link/TaxLineTable.h"
#include "link/TransactionList.h"
#include "ui/MessageBox.h"

namespace {

// Help topics of the dialogs.
constexpr DWORD kHelpLinkDialog = 8652;
constexpr DWORD kHelpRemoveLink = 8659;
constexpr DWORD kHelpImportNotice = 8676;
// Text placed before a class name in a row whose section needs a class.
constexpr char kClassSeparator[] = " / ";
constexpr char kFontFace[] = "MS Sans Serif";

// Compares byte by byte after folding case. The cast to unsigned char is needed because tolower is
// undefined for negative char values, which bytes above 127 can be.
bool SameNoCase(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
      return false;
  }
  return true;
}

// Cuts after the last backslash, slash or colon, so both "C:\Data\books.dat" and the
// drive-relative "C:books.dat" give "books.dat". A path without a separator comes back whole.
std::string FileNamePart(const std::string& path) {
  const size_t slash = path.find_last_of("\\/:");
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The open-file question; the test hook answers it when active.
bool AskOpenFile(HWND owner, std::string& path) {
  // Under the hook a result other than IDOK counts as cancel. On both routes path is written only
  // on success, so a caller may pass its current value and keep it after a cancel.
  if (AfxTestHook::IsActive()) {
    AfxTestHook::Answer a;
    if (!AfxTestHook::Take(AfxTestHook::kCommonDialog, LinkController::Text(24308).c_str(), &a)) return false;
    AfxTestHook::Record({AfxTestHook::kCommonDialog, a.text, CString(), 0, 0, a.result});
    if (a.result != IDOK) return false;
    path = std::string(a.text);
    return true;
  }
  std::string filter = LinkController::Text(24306);
  // The common dialog wants the filter parts separated by NUL characters and the list closed by
  // two. The resource text uses bars instead; the NUL pushed below and the string's own terminator
  // form the closing pair.
  for (char& c : filter) {
    if (c == '|') c = '\0';
  }
  filter.push_back('\0');
  // The structure below holds bare pointers into these strings, so they are named locals that live
  // until the dialog has returned.
  const std::string ext = LinkController::Text(24307), title = LinkController::Text(24308);
  char file[MAX_PATH] = {0};
  // The buffer serves both ways: it proposes the current path and receives the chosen one.
  // lstrcpynA cuts a longer path to MAX_PATH - 1 characters and still terminates it.
  lstrcpynA(file, path.c_str(), MAX_PATH);
  OPENFILENAMEA ofn = {};
  ofn.lStructSize = sizeof ofn;
  ofn.hwndOwner = owner;
  ofn.lpstrFilter = filter.c_str();
  ofn.lpstrFile = file;
  ofn.nMaxFile = MAX_PATH;
  ofn.lpstrTitle = title.c_str();
  ofn.lpstrDefExt = ext.c_str();
  ofn.Flags = OFN_HIDEREADONLY | OFN_FILEMUSTEXIST | OFN_PATHMUSTEXIST;
  if (!GetOpenFileNameA(&ofn)) return false;
  path = file;
  return true;
}

// The column titles over the tree: cells at the list's tab stops.
LRESULT CALLBACK HeaderProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_PAINT) {
    PAINTSTRUCT ps;
    HDC dc = ::BeginPaint(hwnd, &ps);
    RECT client;
    ::GetClientRect(hwnd, &client);
    ::FillRect(dc, &client, ::GetSysColorBrush(COLOR_BTNFACE));
    // The tree is looked up at each paint, so the cells follow its tab stops as they are at that
    // moment. A change of the stops shows only after the header is invalidated.
    auto* tree = reinterpret_cast<OutlineList*>(::GetPropA(hwnd, "OutlineList"));
    HFONT font = reinterpret_cast<HFONT>(::SendMessageA(hwnd, WM_GETFONT, 0, 0));
    HGDIOBJ before = font ? ::SelectObject(dc, font) : nullptr;
    ::SetBkMode(dc, TRANSPARENT);
    ::SetTextColor(dc, ::GetSysColor(COLOR_BTNTEXT));
    char text[512] = {0};
    ::GetWindowTextA(hwnd, text, sizeof text);
    // Splits at tabs and keeps empty titles, so a title's position stays equal to its column:
    // "A\t\tC" gives three cells with the middle one blank.
    std::vector<std::string> titles;
    std::string all = text;
    size_t start = 0;
    for (;;) {
      const size_t tab = all.find('\t', start);
      titles.push_back(all.substr(start, tab == std::string::npos ? std::string::npos : tab - start));
      if (tab == std::string::npos) break;
      start = tab + 1;
    }
    const int* tabs = tree ? tree->TabStops() : nullptr;
    // At most five cells are drawn, from four tab stops. Cell 0 starts at 0 and cell i at tabs[i -
    // 1]; with stops 150 and 220, cell 1 spans 150 to 220. The last cell runs to the edge of the
    // client area. Cells 1 and 2 are right-aligned, being the amount and count columns of the link
    // tree.
    for (size_t i = 0; i < titles.size() && i < 5; ++i) {
      const int left = i == 0 ? 0 : (tabs ? tabs[i - 1] : 0);
      const int right = i + 1 < titles.size() && tabs && i < 4 ? tabs[i] : client.right;
      RECT cell = {left, 0, right > left ? right : left + 1, client.bottom};
      ::DrawEdge(dc, &cell, EDGE_RAISED, BF_RECT);
      RECT inner = {cell.left + 4, cell.top, cell.right - 4, cell.bottom};
      ::DrawTextA(dc, titles[i].c_str(), -1, &inner,
                  (i == 1 || i == 2 ? DT_RIGHT : DT_LEFT) | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
    }
    if (before) ::SelectObject(dc, before);
    ::EndPaint(hwnd, &ps);
    return 0;
  }
  // The former procedure is read before the properties are removed, because WM_NCDESTROY itself
  // must still be passed on to it.
  auto old = reinterpret_cast<WNDPROC>(::GetPropA(hwnd, "OldProc"));
  if (message == WM_NCDESTROY) {
    ::RemovePropA(hwnd, "OutlineList");
    ::RemovePropA(hwnd, "OldProc");
    ::SetWindowLongPtrA(hwnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(old));
  }
  return old ? ::CallWindowProcA(old, hwnd, message, wParam, lParam) : ::DefWindowProcA(hwnd, message, wParam, lParam);
}

}  // namespace

// Replaces the window procedure of the control and stores the tree as a raw pointer in a window
// property, so the tree has to outlive the painting of the header. The font is not owned here
// either.
void AttachLinkColumnHeader(HWND header, OutlineList* tree, HFONT font, const std::string& titles) {
  if (!header) return;
  ::SetWindowTextA(header, titles.c_str());
  ::SendMessageA(header, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
  ::SetPropA(header, "OutlineList", tree);
  // Only the first call hooks the control. Hooking again would store HeaderProc as its own
  // predecessor, and the first forwarded message would recurse without end. A later call just
  // replaces the titles, font and tree.
  if (!::GetPropA(header, "OldProc")) {
    ::SetPropA(header, "OldProc", reinterpret_cast<HANDLE>(::GetWindowLongPtrA(header, GWLP_WNDPROC)));
    ::SetWindowLongPtrA(header, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&HeaderProc));
  }
  ::InvalidateRect(header, nullptr, TRUE);
}

// Works on the digits as text, so no rounding occurs: 5 gives "0.05", 75 gives "0.75" and -123456
// gives "-1,234.56".
std::string LinkAmountText(int64_t cents) {
  std::string sign;
  uint64_t value = static_cast<uint64_t>(cents);
  if (cents < 0) {
    sign = "-";
    // Negating in unsigned arithmetic also gives the right magnitude for the smallest int64_t,
    // whose positive counterpart does not fit the signed type.
    value = 0 - value;
  }
  std::string d = std::to_string(value);
  if (d.size() == 1) return sign + "0.0" + d;
  if (d.size() == 2) return sign + "0." + d;
  d.insert(d.size() - 2, ".");
  // Separators counted from the front, at most three.
  for (size_t limit : {6u, 10u, 14u}) {
    const size_t n = d.size();
    if (n > limit) d.insert(n - limit, ",");
  }
  return sign + d;
}

// ---- LinkDialog ----------------------------------------------------------

BEGIN_MESSAGE_MAP(LinkDialog, BaseDialog)
ON_BN_CLICKED(IDC_LINK_MAPPING, OnMapping)
ON_BN_CLICKED(IDHELP, OnHelp)
ON_LBN_DBLCLK(IDC_LINK_TREE, OnTreeDoubleClick)
ON_MESSAGE(LinkDialog::kMessageEmpty, OnEmpty)
END_MESSAGE_MAP()

LinkDialog::LinkDialog(LinkSession* session, const std::string& startName, CWnd* parent)
    : BaseDialog(IDD_LINK_MAIN, parent), session_(session), startName_(startName), tree_(&font_) {
  std::string name;
  // A result of 0 means the name was obtained. On failure or an empty name the file text simply
  // stays blank.
  if (session_ && session_->GetApplicationFileName(name) == 0 && !name.empty())
    dataFileText_ = FileNamePart(name).c_str();
}

LinkDialog::~LinkDialog() = default;

void LinkDialog::DoDataExchange(CDataExchange* pDX) {
  // The exchange is skipped when the dialog template has no such control.
  if (::GetDlgItem(m_hWnd, IDC_LINK_MAIN_FILE)) DDX_Text(pDX, IDC_LINK_MAIN_FILE, dataFileText_);
}

BOOL LinkDialog::OnInitDialog() {
  HDC dc = ::GetDC(m_hWnd);
  // A negative height asks for character height instead of cell height. Eight points at 96 dots
  // per inch give -11.
  const int height = -MulDiv(8, ::GetDeviceCaps(dc, LOGPIXELSY), 72);
  ::ReleaseDC(m_hWnd, dc);
  // The tree was given the address of this font in the constructor, so the font is created before
  // the tree is attached and measures its first row.
  font_.CreateFont(height, 0, 0, 0, FW_THIN, 0, 0, 0, DEFAULT_CHARSET, OUT_DEVICE_PRECIS, 0, 0, 0, kFontFace);
  BaseDialog::OnInitDialog();
  CenterWindow();
  tree_.SubclassDlgItem(IDC_LINK_TREE, this);
  tree_.SetListMode(OutlineList::kListModeDialog);
  const bool accounting = session_ && session_->GetKind() == LinkSession::kAccounting;
  // The first and third column titles depend on the kind of session; the other three are shared.
  // The order must match the columns built by RowText.
  const UINT titles[5] = {accounting ? 24323u : 24322u, 24324u, accounting ? 24488u : 24325u, 24326u, 24327u};
  std::string header;
  for (int i = 0; i < 5; ++i) {
    if (i) header += '\t';
    header += LinkController::Text(titles[i]);
  }
  AttachLinkColumnHeader(::GetDlgItem(m_hWnd, IDC_LINK_HEADER), &tree_, static_cast<HFONT>(font_), header);
  // The measuring row: every column at least as wide as its title.
  const int measure = tree_.AddItem(header, IDB_LINK_ROW_GROUP, 0, nullptr);
  // The measuring row carries no node and is taken out again before FillTree, so it never mixes
  // with the real rows.
  if (measure >= 0) tree_.DeleteString(static_cast<UINT>(measure));
  FillTree();
  UpdateData(FALSE);
  if (HWND h = ::GetDlgItem(m_hWnd, IDC_LINK_HEADER)) ::InvalidateRect(h, nullptr, TRUE);
  // FALSE keeps the focus that FillTree gave to the tree; TRUE would let Windows move it to the
  // dialog's default control.
  return FALSE;
}

// In an accounting session a node with a child list is judged by its direct children alone: one
// mapped child shows it, and an empty list hides it whatever its own flag says. Otherwise the
// node's own mapped flag decides.
int LinkDialog::IsShown(const CategoryTotalsNode& node) const {
  if (session_ && session_->GetKind() == LinkSession::kAccounting && node.children) {
    for (const auto& child : *node.children) {
      if (child->record.mapped) return 1;
    }
    return 0;
  }
  return node.record.mapped ? 1 : 0;
}

// A linear search in which the first category with the node's key wins. A key that is not found,
// or a missing session, gives the text 24360.
std::string LinkDialog::CategoryName(const CategoryTotalsNode& node) const {
  if (session_) {
    for (const LinkCategory& c : session_->Categories()) {
      if (c.key == node.record.category) return c.name;
    }
  }
  return LinkController::Text(24360);
}

// Builds the five tab-separated columns in header order: name, amount, count, section and line. A
// tab inside one of the texts would shift the columns after it.
std::string LinkDialog::RowText(const CategoryTotalsNode& node, const std::string& name, bool withClass) const {
  const ImportedRecord& r = node.record;
  std::string text = name + "\t" + LinkAmountText(r.amount) + "\t" + std::to_string(r.count) + "\t" + r.sectionName;
  if (withClass && session_ && session_->GetTaxLineTable()) {
    const TaxLineTable* table = session_->GetTaxLineTable();
    const TaxLineEntry* entry = table->Find(r.taxLine);
    // Two lookups in the same table: the tax line gives its entry, and the section number of that
    // entry finds the section's entry, whose flag decides. If either lookup fails, the section
    // name stands alone.
    const TaxLineEntry* section = entry ? table->Find(entry->sectionNumber) : nullptr;
    if (section && section->flagY && !r.subGroupText.empty()) text += kClassSeparator + r.subGroupText;
  }
  return text + "\t" + r.lineName;
}

// Must run after the tree is attached. Without a session it leaves at once, with no rows and no
// empty message.
void LinkDialog::FillTree() {
  if (!session_) return;
  tree_.SetRedraw(FALSE);
  const auto& top = session_->TopList();
  int added = 0;
  for (size_t i = 0; i < top.size(); ++i) {
    CategoryTotalsNode& node = *top[i];
    if (!IsShown(node)) continue;
    // Looks ahead for another shown sibling, because hidden nodes get no row. With shown, shown,
    // hidden the second node is the last child. The flag is kept in the node, since ExpandCurrent
    // reads it again, and it also becomes bit 0 of the bitmap id.
    bool later = false;
    for (size_t j = i + 1; j < top.size() && !later; ++j) later = IsShown(*top[j]) != 0;
    node.lastChild = later ? 0 : 1;
    tree_.AddItem(RowText(node, CategoryName(node), false), IDB_LINK_ROW_DLG_GROUP | (node.lastChild ? 1 : 0), 0,
                  &node);
    ++added;
  }
  // Groups are opened first because that inserts the subgroup rows which the second pass then
  // looks for.
  for (int pass = 0; pass < 2; ++pass) {
    const int32_t level = pass == 0 ? ImportedRecord::kLevelGroup : ImportedRecord::kLevelSubGroup;
    // Goes from the bottom up: opening a row inserts only below it, so the indexes still to be
    // visited do not move.
    for (int i = tree_.GetCount() - 1; i >= 0; --i) {
      OutlineItem* item = tree_.ItemAt(i);
      if (item && item->Node() && item->Node()->record.level == level) {
        tree_.SetCurSel(i);
        ExpandCurrent();
      }
    }
  }
  tree_.SetRedraw(TRUE);
  tree_.Invalidate();
  ::SetFocus(tree_.m_hWnd);
  // The passes above moved the selection from row to row, as ExpandCurrent works on the current
  // one; this puts it back to the top.
  tree_.SetCurSel(0);
  // SendMessage returns only after OnEmpty has finished, so the dialog's setup goes on after that.
  if (!added) SendMessage(kMessageEmpty, 0, 0);
}

// Opening works one way: a row that is not closed is left alone, so a second double click neither
// inserts the children again nor folds them. A row without children is also marked open.
void LinkDialog::ExpandCurrent() {
  const int index = tree_.GetCurSel();
  OutlineItem* item = index >= 0 ? tree_.ItemAt(index) : nullptr;
  if (!item || item->State() != OutlineItem::kStateClosed) return;
  item->SetState(OutlineItem::kStateOpen);
  CategoryTotalsNode* node = item->Node();
  const bool accounting = session_ && session_->GetKind() == LinkSession::kAccounting;
  if (node && node->children) {
    tree_.SetRedraw(FALSE);
    auto& children = *node->children;
    // Each child goes right after the one before it, which keeps their order: for row 3 with two
    // shown children they land on rows 4 and 5. A negative index from the insertion ends the loop.
    int at = index;
    for (size_t i = 0; i < children.size(); ++i) {
      CategoryTotalsNode& child = *children[i];
      if (!IsShown(child)) continue;
      bool later = false;
      for (size_t j = i + 1; j < children.size() && !later; ++j) later = IsShown(*children[j]) != 0;
      child.lastChild = later ? 0 : 1;
      uint32_t bitmap = 0;
      std::string name;
      bool withClass = false;
      switch (child.record.level) {
        case ImportedRecord::kLevelRecord:
          name = child.record.name;
          bitmap = accounting ? IDB_LINK_ROW_ACCOUNTING : IDB_LINK_ROW_PERSONAL;
          withClass = true;
          break;
        case ImportedRecord::kLevelSubGroup:
          name = child.record.subGroupText;
          bitmap = IDB_LINK_ROW_DLG_SUBGROUP;
          withClass = true;
          break;
        default:
          name = CategoryName(child);
          bitmap = IDB_LINK_ROW_DLG_GROUP;
          break;
      }
      // The row refers to the session's own node and does not copy it, so the session's lists must
      // stay in place while the dialog is up.
      at = tree_.InsertItem(at + 1, RowText(child, name, withClass), bitmap | (child.lastChild ? 1 : 0),
                            item->Level() + 1, &child);
      if (at < 0) break;
    }
    tree_.SetRedraw(TRUE);
  }
  // Only the two low bits change: bit 1 marks the open picture and bit 0 the last child. An id
  // ending in binary 01, closed and last, becomes 11.
  item->SetBitmapId((item->BitmapId() & ~3u) | 2u | (node && node->lastChild ? 1u : 0u));
  tree_.Invalidate();
}

// Anything that prevents a comparison counts as changed: the program not running, no session, or a
// failed query. Otherwise the present name is compared, ignoring case, with the one given at
// construction.
int LinkDialog::IsDataFileChanged() {
  BridgeLibrary check;
  if (!check.ApplicationIsStillRunning()) return 1;
  std::string name;
  if (!session_ || session_->GetApplicationFileName(name) != 0) return 1;
  return SameNoCase(name, startName_) ? 0 : 1;
}

// Only closes the dialog with its own result code; acting on it is left to the caller.
void LinkDialog::OnMapping() { EndDialog(kResultMapping); }

void LinkDialog::OnHelp() { AfxGetApp()->WinHelp(kHelpLinkDialog); }

void LinkDialog::OnTreeDoubleClick() { ExpandCurrent(); }

LRESULT LinkDialog::OnEmpty(WPARAM, LPARAM) {
  // Set before the box runs, so the flag already reads 1 while the message is still up.
  emptyShown_ = 1;
  const bool accounting = session_ && session_->GetKind() == LinkSession::kAccounting;
  MessageBoxDialog box(LinkController::Text(accounting ? 24495 : 24489).c_str(), MB_ICONEXCLAMATION);
  box.Run(this);
  return 0;
}

// ---- ImportNoticeDialog ---------------------------------------------------

BEGIN_MESSAGE_MAP(ImportNoticeDialog, BaseDialog)
ON_WM_PAINT()
ON_BN_CLICKED(IDHELP, OnHelp)
END_MESSAGE_MAP()

ImportNoticeDialog::ImportNoticeDialog(UINT templateId, CWnd* parent) : BaseDialog(templateId, parent) {}

BOOL ImportNoticeDialog::OnInitDialog() {
  BaseDialog::OnInitDialog();
  CenterWindow();
  return TRUE;
}

// The empty BeginPaint and EndPaint pair validates the dialog's own update region; without it
// WM_PAINT would keep coming. The red words are then drawn straight into the static control's
// client area.
void ImportNoticeDialog::OnPaint() {
  PAINTSTRUCT ps;
  ::BeginPaint(m_hWnd, &ps);
  ::EndPaint(m_hWnd, &ps);
  HWND text = ::GetDlgItem(m_hWnd, IDC_LINK_NOTICE_TEXT);
  // The control has to finish its own pending paint before the words go on top; done later, that
  // paint would wipe them out.
  if (!text) return;
  ::UpdateWindow(text);
  HDC dc = ::GetDC(text);
  const int height = -MulDiv(9, ::GetDeviceCaps(dc, LOGPIXELSY), 72);
  HFONT font = ::CreateFontA(height, 0, 0, 0, FW_THIN, 0, 0, 0, DEFAULT_CHARSET, OUT_DEVICE_PRECIS, 0, 0, 0,
                             kFontFace);
  RECT r;
  ::GetClientRect(text, &r);
  HGDIOBJ before = ::SelectObject(dc, font);
  ::SetBkMode(dc, TRANSPARENT);
  ::SetTextColor(dc, RGB(255, 0, 0));
  const std::string words = LinkController::Text(24483);
  ::DrawTextA(dc, words.c_str(), -1, &r, DT_WORDBREAK | DT_NOPREFIX);
  ::SelectObject(dc, before);
  ::DeleteObject(font);
  ::ReleaseDC(text, dc);
}

void ImportNoticeDialog::OnOK() {
  // The marker is written to the profile only when the box is checked. An unchecked box leaves an
  // earlier marker untouched.
  if (IsDlgButtonChecked(IDC_LINK_NOTICE_OFF) == BST_CHECKED) {
    const std::string section = LinkController::Text(24328), key = LinkController::Text(24329);
    if (CWinApp* app = AfxGetApp()) app->WriteProfileString(section.c_str(), key.c_str(), LinkController::kDismissalMarker);
  }
  EndDialog(IDOK);
}

void ImportNoticeDialog::OnHelp() { AfxGetApp()->WinHelp(kHelpImportNotice); }

// ---- DataFileDialog -------------------------------------------------------

BEGIN_MESSAGE_MAP(DataFileDialog, BaseDialog)
ON_BN_CLICKED(IDC_LINK_BROWSE, OnBrowse)
END_MESSAGE_MAP()

DataFileDialog::DataFileDialog(const std::string& name, CWnd* parent)
    : BaseDialog(IDD_LINK_DATA_FILE, parent), name_(name) {}

BOOL DataFileDialog::OnInitDialog() {
  BaseDialog::OnInitDialog();
  CenterWindow();
  SetDlgItemText(IDC_LINK_FILE_TEXT, LinkController::Format(24309, FileNamePart(name_)).c_str());
  return TRUE;
}

void DataFileDialog::OnBrowse() {
  // Works on a copy, so cancelling the file question leaves both name_ and the displayed text as
  // they were.
  std::string path = name_;
  if (!AskOpenFile(m_hWnd, path)) return;
  name_ = path;
  SetDlgItemText(IDC_LINK_FILE_TEXT, LinkController::Format(24309, name_).c_str());
}

// ---- ImportPeriodDialog ---------------------------------------------------

BEGIN_MESSAGE_MAP(ImportPeriodDialog, BaseDialog)
ON_BN_CLICKED(IDC_LINK_CASH, OnCash)
ON_BN_CLICKED(IDC_LINK_ACCRUAL, OnAccrual)
END_MESSAGE_MAP()

void ImportPeriodDialog::OnCash() { CheckRadioButton(IDC_LINK_CASH, IDC_LINK_ACCRUAL, IDC_LINK_CASH); }
void ImportPeriodDialog::OnAccrual() { CheckRadioButton(IDC_LINK_CASH, IDC_LINK_ACCRUAL, IDC_LINK_ACCRUAL); }

const char ImportPeriodDialog::kBadDateText[] = "Enter the date as month/day/year, for example 12/31/2025.";

ImportPeriodDialog::ImportPeriodDialog(const std::string& name, const std::string& start, const std::string& end,
                                       int accrual, CWnd* parent)
    : BaseDialog(IDD_LINK_PERIOD, parent),
      start_(start.c_str()),
      end_(end.c_str()),
      dataFileText_(FileNamePart(name).c_str()),
      accrual_(accrual) {}

// Carries only the two date texts; the cash and accrual buttons are set in OnInitDialog and read
// in OnOK. A date such as 12/31/2025 fills the 10 characters exactly.
void ImportPeriodDialog::DoDataExchange(CDataExchange* pDX) {
  DDX_Text(pDX, IDC_LINK_START, start_);
  DDV_MaxChars(pDX, start_, kDateChars);
  DDX_Text(pDX, IDC_LINK_END, end_);
  DDV_MaxChars(pDX, end_, kDateChars);
}

BOOL ImportPeriodDialog::OnInitDialog() {
  BaseDialog::OnInitDialog();
  CenterWindow();
  SetDlgItemText(IDC_LINK_PERIOD_TEXT, LinkController::Format(24421, std::string(dataFileText_)).c_str());
  UpdateData(FALSE);
  // Only the value 1 selects accrual; any other value shows as cash.
  CheckRadioButton(IDC_LINK_CASH, IDC_LINK_ACCRUAL, accrual_ == 1 ? IDC_LINK_ACCRUAL : IDC_LINK_CASH);
  return TRUE;
}

// Leaves out untouched unless the whole text is a real date from 1900 to 2099.
bool ImportPeriodDialog::ParseDate(const std::string& text, LinkDate& out) {
  unsigned m = 0, d = 0, y = 0;
  char tail = 0;
  // The extra %c catches trailing characters: "12/31/2025x" converts four items and "12/31" only
  // two, and both are refused. A trailing blank is refused as well, because %c does not skip white
  // space.
  if (std::sscanf(text.c_str(), "%u/%u/%u%c", &m, &d, &y, &tail) != 3) return false;
  // 29 becomes 2029 and 30 becomes 1930. A three-digit year is not adjusted and fails the range
  // check below.
  if (y < 100) y += y < 30 ? 2000 : 1900;
  // February is listed with 29 days so that the leap-year test below can settle that one day:
  // 2/29/2000 passes, 2/29/1900 does not.
  static const unsigned days[12] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (y < 1900 || y > 2099 || m < 1 || m > 12 || d < 1 || d > days[m - 1]) return false;
  const bool leap = (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
  if (m == 2 && d == 29 && !leap) return false;
  out.day = static_cast<uint16_t>(d);
  out.month = static_cast<uint16_t>(m);
  out.year = static_cast<int32_t>(y);
  return true;
}

// Writes no leading zeros, as in 1/5/2025. ParseDate reads the result back for any date it would
// accept itself.
std::string ImportPeriodDialog::DateText(const LinkDate& date) {
  return std::to_string(date.month) + "/" + std::to_string(date.day) + "/" + std::to_string(date.year);
}

void ImportPeriodDialog::OnOK() {
  // When the exchange or its length check fails, the dialog stays open and accrual_ is unchanged.
  if (!UpdateData(TRUE)) return;
  LinkDate a, b;
  // The start result is kept separately so that the focus can go to the wrong field; if both are
  // wrong, the start comes first.
  const bool startOk = ParseDate(std::string(start_), a);
  if (!startOk || !ParseDate(std::string(end_), b)) {
    AfxMessageBox(kBadDateText, MB_ICONEXCLAMATION);
    ::SetFocus(::GetDlgItem(m_hWnd, startOk ? IDC_LINK_END : IDC_LINK_START));
    return;
  }
  // With neither button checked, the value passed to the constructor stands.
  if (IsDlgButtonChecked(IDC_LINK_ACCRUAL) == BST_CHECKED) accrual_ = 1;
  else if (IsDlgButtonChecked(IDC_LINK_CASH) == BST_CHECKED) accrual_ = 0;
  EndDialog(IDOK);
}

// ---- RemoveLinkDialog -----------------------------------------------------

BEGIN_MESSAGE_MAP(RemoveLinkDialog, BaseDialog)
ON_BN_CLICKED(IDYES, OnYes)
ON_BN_CLICKED(IDNO, OnNo)
ON_BN_CLICKED(IDHELP, OnHelp)
END_MESSAGE_MAP()

RemoveLinkDialog::RemoveLinkDialog(CWnd* parent) : BaseDialog(IDD_LINK_REMOVE, parent) {}

BOOL RemoveLinkDialog::OnInitDialog() {
  BaseDialog::OnInitDialog();
  SetDlgItemText(IDC_LINK_REMOVE_TEXT, LinkController::Text(24313).c_str());
  return TRUE;
}

// The answer travels only as the dialog result, IDYES or IDNO; nothing is removed here.
void RemoveLinkDialog::OnYes() { EndDialog(IDYES); }
void RemoveLinkDialog::OnNo() { EndDialog(IDNO); }
void RemoveLinkDialog::OnHelp() { AfxGetApp()->WinHelp(kHelpRemoveLink); }

// ---- ImportReviewDialog ---------------------------------------------------

BEGIN_MESSAGE_MAP(ImportReviewDialog, BaseDialog)
ON_LBN_DBLCLK(IDC_LINK_REVIEW_LIST, OnOpenLine)
END_MESSAGE_MAP()

ImportReviewDialog::ImportReviewDialog(const std::vector<ReviewEntry>& entries, FormDocument* document,
                                       LinkHost* host, CWnd* parent)
    : BaseDialog(IDD_LINK_REVIEW, parent), entries_(entries), document_(document), host_(host) {}

// Builds up to three columns: name, reason and amount. An entry kept at the user's own figure gets
// no amount column, and a kind not listed here gets an empty reason.
std::string ImportReviewDialog::LineText(const ReviewEntry& e) {
  const char* why = "";
  switch (e.kind) {
    case ReviewEntry::kPlacedNowhere: why = "No line of this return takes it"; break;
    case ReviewEntry::kUnmapped: why = "Not assigned to a tax line"; break;
    case ReviewEntry::kKept: why = "Kept the amount you entered"; break;
    case ReviewEntry::kCannotHold: why = "The field cannot hold this amount"; break;
    case ReviewEntry::kBasis: why = "Not taken on this accounting method"; break;
    case ReviewEntry::kCalculated: why = "The line is calculated"; break;
    case ReviewEntry::kNoPlace: why = "The form could not be made"; break;
  }
  std::string text = e.name + "\t" + why;
  if (e.kind != ReviewEntry::kKept) text += "\t" + LinkAmountText(e.amount);
  return text;
}

BOOL ImportReviewDialog::OnInitDialog() {
  BaseDialog::OnInitDialog();
  HWND list = ::GetDlgItem(m_hWnd, IDC_LINK_REVIEW_LIST);
  // Two stops serve the three columns of LineText. List box tab stops are in dialog units, not
  // pixels, so they scale with the dialog font.
  int tabs[2] = {110, 250};
  ::SendMessageA(list, LB_SETTABSTOPS, 2, reinterpret_cast<LPARAM>(tabs));
  // One line per entry in the same order, since OnOpenLine uses the list index directly as an
  // index into entries_. A sorted list box would open the wrong entry.
  for (const ReviewEntry& e : entries_)
    ::SendMessageA(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(LineText(e).c_str()));
  return TRUE;
}

void ImportReviewDialog::OnOpenLine() {
  const int index = static_cast<int>(::SendDlgItemMessageA(m_hWnd, IDC_LINK_REVIEW_LIST, LB_GETCURSEL, 0, 0));
  // LB_GETCURSEL gives -1 when nothing is selected, which the first test catches. Without a host
  // or a document there is nothing to open, so the double click does nothing.
  if (index < 0 || static_cast<size_t>(index) >= entries_.size() || !host_ || !document_) return;
  const ReviewEntry& e = entries_[static_cast<size_t>(index)];
  if (e.instancePath.empty()) return;
  StatusCode st = kStatusOk;
  InstancePath path(&st, document_, e.instancePath.c_str());
  // The path is searched only if building it left the status at zero. A form that is not found is
  // passed over without a message.
  FormInstance* instance = st ? nullptr : path.Find(st);
  if (instance) host_->ShowFormInstance(instance);
}

// ---- ImportedRowsDialog ---------------------------------------------------

ImportedRowsDialog::ImportedRowsDialog(const std::string& title, const std::vector<TransactionRow>& rows,
                                       CWnd* parent)
    : BaseDialog(IDD_LINK_ROWS, parent), title_(title), rows_(rows) {}

std::string ImportedRowsDialog::RowText(const TransactionRow& row) {
  char date[32] = {0};
  // The date is packed with the year in the upper 16 bits, then a byte each for month and day:
  // 0x07E90C1F gives 12/31/2025. Zero means no date and leaves the column blank, though its tab
  // stays so that the amount keeps its place.
  if (row.date)
    std::snprintf(date, sizeof date, "%u/%u/%u", (row.date >> 8) & 0xFFu, row.date & 0xFFu, row.date >> 16);
  return row.copyText + "\t" + row.title + "\t" + date + "\t" + LinkAmountText(row.amount);
}

BOOL ImportedRowsDialog::OnInitDialog() {
  BaseDialog::OnInitDialog();
  SetDlgItemText(IDC_LINK_ROWS_TITLE, title_.c_str());
  HWND list = ::GetDlgItem(m_hWnd, IDC_LINK_ROWS_LIST);
  // Three stops for the four columns of RowText, again in dialog units.
  int tabs[3] = {24, 180, 240};
  ::SendMessageA(list, LB_SETTABSTOPS, 3, reinterpret_cast<LPARAM>(tabs));
  for (const TransactionRow& r : rows_)
    ::SendMessageA(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(RowText(r).c_str()));
  return TRUE;
}

// ---- LinkBusyNotice -------------------------------------------------------

namespace {
// Returns TRUE for WM_INITDIALOG and FALSE for everything else, which leaves other messages to the
// default dialog handling. The procedure itself never closes the window.
INT_PTR CALLBACK BusyProc(HWND, UINT message, WPARAM, LPARAM) { return message == WM_INITDIALOG; }
}  // namespace

// Shows the notice without activating it, so the focus stays where it was, and paints it at once,
// since a busy caller may not get back to its message loop soon.
LinkBusyNotice::LinkBusyNotice(UINT textId, CWnd* parent) {
  window_ = ::CreateDialogParamA(AfxGetResourceHandle(), MAKEINTRESOURCEA(IDD_LINK_BUSY),
                                 parent ? parent->GetSafeHwnd() : nullptr, &BusyProc, 0);
  // If creation fails, window_ stays null and the step simply runs without a notice.
  if (!window_) return;
  ::SetDlgItemTextA(window_, IDC_LINK_BUSY_TEXT, LinkController::Text(textId).c_str());
  ::ShowWindow(window_, SW_SHOWNA);
  ::UpdateWindow(window_);
}

// The notice lasts as long as this object, so the scope of the object sets how long it shows. It
// must end on the thread that created it, because DestroyWindow does not work from another one.
LinkBusyNotice::~LinkBusyNotice() {
  if (window_) ::DestroyWindow(window_);
}

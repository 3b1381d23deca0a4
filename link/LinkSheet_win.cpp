/*
 * Runs a modal property sheet on which the user browses totals taken from a running
 * personal-finance or accounting program, assigns tax lines to them and prints the list. The sheet
 * and its pages share one LinkSession, whose totals nodes are the data behind the tree rows. A
 * command gathers the selected records, writes through the session, then marks its page and
 * reloads; a reload replaces the nodes, so pointers to them must not be kept across it. Between
 * steps the code checks that the other program still runs with the same data file, and closes the
 * sheet if not. The tax-line chooser and the two name dialogs are opened by the pages and hand
 * back an id or line number that the page then writes.
 */
#include "link/LinkSheet.h"

#include <commdlg.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>

#include "framework/App.h"
#include "framework/DataExchange.h"
#include "framework/FileDialog.h"
#include "framework/TestHook.h"
#include "document/FormDocument.h"
#include "document/FormShape.h"
#include "link/CategoryTotals.h"
#include "link/LinkController.h"
#include "link/LinkDialogs.h"
#include "link/LinkIds.h"
#include "link/LinkReportPrintJob.h"
#include "link/LinkSession.h"
#include "link/TaxLineTable.h"
#include "ui/MessageBox.h"
#include "ui/StatusDialog.h"

// While this is nonzero, OnActivateApp leaves the sheet and its dialogs open even if the data file
// has changed. The constructor of each LinkPage sets it back to 0.
int LinkMessageBoxActive = 0;

// Window class by which OnActivateApp finds and minimizes the personal-finance program; for the
// accounting program the class name comes from string 24405 instead.
const char LinkPropertySheet::kPersonalMainClass[] = "MFRAME";

namespace {

constexpr char kFontFace[] = "MS Sans Serif";
// Text placed between a class name and its value in the class dialog.
constexpr char kClassValueSeparator[] = "  #";
// Starting texts of the new-name fields.
constexpr char kNewCategoryName[] = "New category";
constexpr char kNewClassName[] = "New class";
// Help topics.
constexpr DWORD kHelpChooserPersonal = 8655, kHelpChooserAccounting = 8668;
constexpr DWORD kHelpCategoryDialog = 8660, kHelpClassDialog = 8656, kHelpPeriodPage = 8674;
// Lines the chooser never lists, and lines it refuses.
constexpr uint16_t kHiddenFirst = 800, kHiddenLast = 899;
constexpr uint16_t kRefusedLineA = 321, kRefusedLineB = 323;

std::string Text(UINT id) { return LinkController::Text(id); }

// The size test comes first, so b[i] is always in range. The casts matter because tolower is
// undefined for a negative char, which bytes above 127 would be where char is signed.
bool SameNoCase(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
      return false;
  }
  return true;
}

// Cuts after the last backslash, slash or colon, so both "C:\data\a.dat" and "C:a.dat" give
// "a.dat". A path without any of these comes back whole, and one that ends in a separator gives an
// empty string.
std::string FileNamePart(const std::string& path) {
  const size_t slash = path.find_last_of("\\/:");
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// DoWaitCursor keeps a count, so these scopes may nest: ApplyChanges can hold one while
// ReloadAfterChange opens another. The destructor takes the count back on early returns too.
class WaitCursor {
public:
  WaitCursor() { if (CWinApp* app = AfxGetApp()) app->DoWaitCursor(1); }
  ~WaitCursor() { if (CWinApp* app = AfxGetApp()) app->DoWaitCursor(-1); }
};

// A control that the page's template lacks is skipped, so the shared page code can name buttons
// that not every page has.
void Enable(CWnd* owner, int id, bool enable) {
  if (HWND h = ::GetDlgItem(owner->m_hWnd, id)) ::EnableWindow(h, enable ? TRUE : FALSE);
}

// Index -1 in SetSel clears the whole multiple selection. The caret moves along with the selection
// because UpdateButtons judges the caret row, not the selected one. A negative index leaves
// nothing selected.
void SelectOnly(CListBox& list, int index) {
  list.SetSel(-1, FALSE);
  if (index >= 0) {
    list.SetSel(index, TRUE);
    ::SendMessageA(list.m_hWnd, LB_SETCARETINDEX, static_cast<WPARAM>(index), FALSE);
  }
}

// With several rows selected this gives the topmost one, as GetSelItems fills from the top; with
// none selected it gives -1.
int FirstSelected(const CListBox& list) {
  int index = -1;
  return list.GetSelItems(1, &index) == 1 ? index : -1;
}

// Climbs the parent links and may return the node itself. The result is null for a null node or
// when no group lies above it, so callers test it.
CategoryTotalsNode* GroupOf(CategoryTotalsNode* node) {
  while (node && node->record.level != ImportedRecord::kLevelGroup) node = node->parent;
  return node;
}

// Depth-first walk that adds the records in tree order; a node that is itself a record adds just
// itself. Duplicates are not filtered: a row selected together with its ancestor would be
// collected twice, which is why UpdateButtons clears such overlaps around the caret row.
void CollectBelow(CategoryTotalsNode& node, std::vector<CategoryTotalsNode*>& out) {
  if (node.record.level == ImportedRecord::kLevelRecord) {
    out.push_back(&node);
    return;
  }
  if (!node.children) return;
  for (auto& child : *node.children) CollectBelow(*child, out);
}

}  // namespace

// ---- LinkPropertySheet ------------------------------------------------------

BEGIN_MESSAGE_MAP(LinkPropertySheet, CPropertySheet)
ON_WM_ACTIVATEAPP()
ON_WM_ACTIVATE()
END_MESSAGE_MAP()

LinkPropertySheet::LinkPropertySheet(const std::string& startName, CWnd* messageParent)
    : CPropertySheet(24300, nullptr), startName_(startName), messageParent_(messageParent) {}

// This body runs before the members are destroyed, so the window goes away while the page objects
// are still there.
LinkPropertySheet::~LinkPropertySheet() {
  if (m_hWnd != nullptr) DestroyWindow();
}

// Returns kStatusNoPage when a page cannot be added or the dialog cannot be created,
// kStatusCancelled for Cancel and 0 otherwise. The page order matters: with the accounting program
// the period page is index 0 and the page of all records index 1, which LinkPeriodPage::OnNext
// relies on.
StatusCode LinkPropertySheet::Run(LinkSession* session, int kind) {
  session_ = session;
  // Has to be set before DoModal creates the tab control.
  EnableStackedTabs(FALSE);
  auto add = [this](LinkPage* page) {
    pages_.emplace_back(page);
    return AddPage(page) != FALSE;
  };
  bool ok = true;
  if (kind == LinkSession::kAccounting) ok = add(new LinkPeriodPage(this, session, IDD_LINK_PAGE_PERIOD, 0));
  // A caption id of 0 keeps the title from the dialog template; for the accounting program string
  // 24470 replaces it.
  ok = ok && add(new LinkAllPage(this, session, IDD_LINK_PAGE_ALL, kind == LinkSession::kAccounting ? 24470 : 0));
  ok = ok && add(new LinkMappedPage(this, session, IDD_LINK_PAGE_MAPPED, 0));
  ok = ok && add(new LinkUnmappedPage(this, session, IDD_LINK_PAGE_UNMAPPED, 0));
  if (!ok) return kStatusNoPage;
  const int result = DoModal();
  if (result == -1) return kStatusNoPage;
  return result == IDCANCEL ? static_cast<StatusCode>(kStatusCancelled) : static_cast<StatusCode>(0);
}

// A change noted by a page settles the answer; otherwise a nonzero result of the session's
// Validate counts as a change. Without a session the answer is 0.
int LinkPropertySheet::IsModified() const {
  if (changed_) return 1;
  return session_ ? session_->Validate() : 0;
}

// Returns 1 not just for another file but also when the program has stopped, there is no session
// or the name cannot be read. Only a running program whose file name equals startName_, apart from
// case, gives 0. Callers take 1 as the order to stop before writing.
int LinkPropertySheet::IsDataFileChanged() {
  BridgeLibrary check;
  if (!check.ApplicationIsStillRunning()) return 1;
  std::string name;
  if (!session_ || session_->GetApplicationFileName(name) != 0) return 1;
  return SameNoCase(name, startName_) ? 0 : 1;
}

// Ends the modal loop as a cancel, so Run returns kStatusCancelled. Once the window is gone the
// call does nothing.
void LinkPropertySheet::Close() {
  if (m_hWnd != nullptr) PressButton(PSBTN_CANCEL);
}

LinkPage* LinkPropertySheet::ActiveLinkPage() const { return dynamic_cast<LinkPage*>(GetActivePage()); }

// Sets flags and loads nothing; a page that is busy ignores the mark.
void LinkPropertySheet::MarkTreePagesForReload() {
  for (auto& page : pages_) page->MarkForReload();
}

BOOL LinkPropertySheet::OnInitDialog() {
  CPropertySheet::OnInitDialog();
  // With SC_CLOSE greyed the user leaves through the buttons on the pages. Close and the WM_CLOSE
  // messages posted by OnActivateApp do not pass through this menu item and still work.
  if (HMENU menu = ::GetSystemMenu(m_hWnd, FALSE)) ::EnableMenuItem(menu, SC_CLOSE, MF_BYCOMMAND | MF_GRAYED);
  // The pages carry their own buttons: the sheet's row under them is cut off.
  for (int id : {IDOK, IDCANCEL, IDHELP, 0x3021 /* Apply */}) {
    if (HWND h = ::GetDlgItem(m_hWnd, id)) ::ShowWindow(h, SW_HIDE);
  }
  // Only the bottom edge moves up, by 30 pixels: a window from top 100 to bottom 430 goes from
  // height 330 to 300.
  RECT r;
  ::GetWindowRect(m_hWnd, &r);
  ::MoveWindow(m_hWnd, r.left, r.top, r.right - r.left, r.bottom - 30 - r.top, TRUE);
  return TRUE;
}

// Runs when the user switches back to this application. It minimizes the other program's window,
// then either marks the active page, which OnActivate goes on to reload, or starts closing because
// the data file is no longer the one the sheet was opened on.
void LinkPropertySheet::OnActivateApp(BOOL bActive, DWORD dwThreadID) {
  CWnd::OnActivateApp(bActive, dwThreadID);
  if (!bActive) return;
  const bool accounting = session_ && session_->GetKind() == LinkSession::kAccounting;
  const std::string cls = accounting ? Text(24405) : std::string(kPersonalMainClass);
  if (HWND other = ::FindWindowA(cls.c_str(), nullptr)) {
    if (!::IsIconic(other)) ::ShowWindow(other, SW_MINIMIZE);
  }
  LinkPage* page = ActiveLinkPage();
  if (!IsDataFileChanged()) {
    if (page) page->MarkForReload();
    return;
  }
  // A message box is left for the user to answer; the commands test the data file again when they
  // next run.
  if (LinkMessageBoxActive) return;
  // An open dialog is closed before the sheet, since the command that opened it is still waiting
  // inside RunModal. That command then finds the changed file itself and closes the sheet.
  if (page && page->OpenDialog() && page->OpenDialog()->m_hWnd) {
    page->OpenDialog()->PostMessage(WM_CLOSE, 0, 0);
  } else {
    PostMessage(WM_CLOSE, 0, 0);
  }
}

// Reload returns at once unless the page was marked, so plain switches between windows of this
// application cost little. The data file is tested first, so nothing is reloaded from a different
// file.
void LinkPropertySheet::OnActivate(UINT nState, CWnd* pWndOther, BOOL bMinimized) {
  CWnd::OnActivate(nState, pWndOther, bMinimized);
  if (nState == WA_INACTIVE || bMinimized) return;
  LinkPage* page = ActiveLinkPage();
  if (page && !IsDataFileChanged()) {
    page->Reload();
    page->UpdateButtons();
  }
}

// ---- LinkPage ---------------------------------------------------------------

BEGIN_MESSAGE_MAP(LinkPage, CPropertyPage)
ON_BN_CLICKED(IDC_LINK_PAGE_OPEN, OnExpand)
ON_BN_CLICKED(IDC_LINK_PAGE_CLOSE, OnCollapse)
ON_BN_CLICKED(IDC_LINK_PAGE_MAP, ApplyChanges)
ON_BN_CLICKED(IDC_LINK_PAGE_REMOVE, RemoveMapping)
ON_BN_CLICKED(IDC_LINK_PAGE_SHOW, ShowInProgram)
ON_BN_CLICKED(IDC_LINK_PAGE_PRINT, PrintTree)
ON_CONTROL_RANGE(BN_CLICKED, IDC_LINK_PAGE_DONE_ALL, IDC_LINK_PAGE_DONE_UNMAPPED, OnPageButtonRange)
ON_BN_CLICKED(IDC_LINK_PAGE_DONE_PERIOD, OnPageButton)
ON_CONTROL_RANGE(LBN_SELCHANGE, IDC_LINK_PAGE_TREE_ALL, IDC_LINK_PAGE_TREE_UNMAPPED, OnSelChangeRange)
ON_CONTROL_RANGE(LBN_DBLCLK, IDC_LINK_PAGE_TREE_ALL, IDC_LINK_PAGE_TREE_UNMAPPED, OnDoubleClickRange)
END_MESSAGE_MAP()

LinkPage::LinkPage(LinkPropertySheet* sheet, LinkSession* session, UINT templateId, UINT captionId)
    : CPropertyPage(templateId, captionId), sheet_(sheet), session_(session), tree_(&font_) {
  LinkMessageBoxActive = 0;
  std::string name;
  // Only the bare file name is kept for display; without a session or a name the text stays empty.
  if (session_ && session_->GetApplicationFileName(name) == 0 && !name.empty())
    dataFileText_ = FileNamePart(name).c_str();
}

LinkPage::~LinkPage() = default;

// Without a session the page behaves as for the personal-finance program.
int LinkPage::Kind() const { return session_ ? session_->GetKind() : LinkSession::kPersonal; }

void LinkPage::DoDataExchange(CDataExchange* pDX) {
  // DDX_Text fails for a control that is not on the dialog, hence the test first.
  if (::GetDlgItem(m_hWnd, IDC_LINK_PAGE_FILE)) DDX_Text(pDX, IDC_LINK_PAGE_FILE, dataFileText_);
}

// The accounting strings lie 10 above the personal ones: label 24335 becomes 24345, and the notes
// 24330 to 24334 become 24340 to 24344. A new label string therefore needs a partner at plus 10.
void LinkPage::SetLabels(int labelControl, UINT labelString) {
  HDC dc = ::GetDC(m_hWnd);
  // Turns 8 points into pixels; at 96 dpi this is -11. The minus sign asks for character height
  // rather than cell height.
  const int height = -MulDiv(8, ::GetDeviceCaps(dc, LOGPIXELSY), 72);
  ::ReleaseDC(m_hWnd, dc);
  // Created once per page. The labels, the tree and the chooser all use this one font, and
  // WM_SETFONT does not pass ownership, so it has to outlive those controls.
  if (!static_cast<HFONT>(font_))
    font_.CreateFont(height, 0, 0, 0, FW_THIN, 0, 0, 0, DEFAULT_CHARSET, OUT_DEVICE_PRECIS, 0, 0, 0, kFontFace);
  const HFONT font = static_cast<HFONT>(font_);
  auto set = [this, font](int id, UINT text, bool withFont) {
    HWND h = ::GetDlgItem(m_hWnd, id);
    if (!h) return;
    ::SetWindowTextA(h, Text(text).c_str());
    if (withFont) ::SendMessageA(h, WM_SETFONT, reinterpret_cast<WPARAM>(font), TRUE);
  };
  if (Kind() == LinkSession::kAccounting) {
    set(IDC_LINK_PAGE_SHOW, 24394, false);
    set(IDC_LINK_PAGE_MAP, 24395, false);
    set(IDC_LINK_PAGE_REMOVE, 24396, false);
    set(IDC_LINK_PAGE_FILE_LABEL, 24353, false);
    set(labelControl, labelString + 10, true);
    for (int i = 0; i < 5; ++i) set(IDC_LINK_PAGE_NOTE1 + i, 24340 + i, true);
  } else {
    set(labelControl, labelString, true);
    for (int i = 0; i < 5; ++i) set(IDC_LINK_PAGE_NOTE1 + i, 24330 + i, true);
  }
}

// Last step of a tree page's OnInitDialog: the font must exist and the tree must be attached to
// its control by then. It returns FALSE so that the dialog manager does not set the focus itself.
BOOL LinkPage::InitPage() {
  Enable(this, IDC_LINK_PAGE_OPEN, true);
  Enable(this, IDC_LINK_PAGE_CLOSE, false);
  Enable(this, IDC_LINK_PAGE_PRINT, true);
  Enable(this, int(pageButton_), true);
  const bool accounting = Kind() == LinkSession::kAccounting;
  // Five column titles in the order in which RowText writes its fields; the first and third depend
  // on the kind of program.
  const UINT titles[5] = {accounting ? 24323u : 24322u, 24324u, accounting ? 24488u : 24325u, 24326u, 24327u};
  std::string header;
  for (int i = 0; i < 5; ++i) {
    if (i) header += '\t';
    header += Text(titles[i]);
  }
  // The header is set up before Fill, because Fill reads the text back from the header control.
  AttachLinkColumnHeader(::GetDlgItem(m_hWnd, IDC_LINK_HEADER), &tree_, static_cast<HFONT>(font_), header);
  Fill();
  UpdateData(FALSE);
  if (!accounting) Enable(this, IDC_LINK_PAGE_SHOW, false);
  UpdateButtons();
  return FALSE;
}

// The base page shows every node; the mapped and unmapped pages narrow this down.
int LinkPage::IsShown(const CategoryTotalsNode&) const { return 1; }

// Looks the name up by key and falls back to string 24360 when the category is not in the
// session's list. Reload uses these names to find groups again, because the nodes themselves do
// not survive it.
std::string LinkPage::CategoryName(const CategoryTotalsNode& node) const {
  if (session_) {
    for (const LinkCategory& c : session_->Categories()) {
      if (c.key == node.record.category) return c.name;
    }
  }
  return Text(24360);
}

std::string LinkPage::FormatAmount(int64_t cents) { return LinkAmountText(cents); }

// Builds the tab-separated fields name, amount, count, section and line, matching the five header
// titles. A change in the number or order of fields has to be made in InitPage as well.
std::string LinkPage::RowText(const CategoryTotalsNode& node, const std::string& name, bool withClass) const {
  const ImportedRecord& r = node.record;
  std::string text = name + "\t" + FormatAmount(r.amount) + "\t" + std::to_string(r.count) + "\t" + r.sectionName;
  if (withClass && session_ && session_->GetTaxLineTable()) {
    const TaxLineTable* table = session_->GetTaxLineTable();
    const TaxLineEntry* entry = table->Find(r.taxLine);
    const TaxLineEntry* section = entry ? table->Find(entry->sectionNumber) : nullptr;
    // The subgroup text joins the section field only if the line's section entry has flagY set and
    // the text is not empty. A line the table does not know leaves the field as it is.
    if (section && section->flagY && !r.subGroupText.empty()) text += " / " + r.subGroupText;
  }
  return text + "\t" + r.lineName;
}

// Adds just the top level; ExpandSelected inserts what lies below when a row is opened. Existing
// rows are not cleared here, so Reload and OnSetActive empty the list first.
void LinkPage::Fill() {
  if (!session_ || !tree_.m_hWnd) return;
  const std::string header = [this] {
    char text[512] = {0};
    if (HWND h = ::GetDlgItem(m_hWnd, IDC_LINK_HEADER)) ::GetWindowTextA(h, text, sizeof text);
    return std::string(text);
  }();
  // The header text is added as a row without a node and taken out again before the real rows go
  // in, so their indexes still start at 0.
  const int measure = tree_.AddItem(header, IDB_LINK_ROW_GROUP, 0, nullptr);
  if (measure >= 0) tree_.DeleteString(static_cast<UINT>(measure));
  tree_.SetRedraw(FALSE);
  const auto& top = session_->TopList();
  for (size_t i = 0; i < top.size(); ++i) {
    CategoryTotalsNode& node = *top[i];
    if (!IsShown(node)) continue;
    bool later = false;
    // Looks ahead for another sibling that this page shows, so "last" means last visible: with
    // three nodes of which the third is hidden, the second gets lastChild 1.
    for (size_t j = i + 1; j < top.size() && !later; ++j) later = IsShown(*top[j]) != 0;
    node.lastChild = later ? 0 : 1;
    tree_.AddItem(RowText(node, CategoryName(node), false), IDB_LINK_ROW_GROUP | (later ? 0u : 1u), 0, &node);
  }
  tree_.SetRedraw(TRUE);
  tree_.Invalidate();
  if (tree_.GetCount() > 0) SelectOnly(tree_, 0);
}

void LinkPage::ExpandSelected() {
  const int index = FirstSelected(tree_);
  OutlineItem* item = index >= 0 ? tree_.ItemAt(index) : nullptr;
  // Rows that are already open, or have no open or closed state, stop here; otherwise the children
  // would be inserted a second time.
  if (!item || item->State() != OutlineItem::kStateClosed) return;
  item->SetState(OutlineItem::kStateOpen);
  CategoryTotalsNode* node = item->Node();
  const bool accounting = Kind() == LinkSession::kAccounting;
  if (node && node->children) {
    tree_.SetRedraw(FALSE);
    auto& children = *node->children;
    int at = index;
    for (size_t i = 0; i < children.size(); ++i) {
      CategoryTotalsNode& child = *children[i];
      if (!IsShown(child)) continue;
      bool later = false;
      for (size_t j = i + 1; j < children.size() && !later; ++j) later = IsShown(*children[j]) != 0;
      child.lastChild = later ? 0 : 1;
      uint32_t bitmap = IDB_LINK_ROW_GROUP;
      std::string name;
      bool withClass = true;
      // The level decides where the name comes from and which bitmap is used. A group nested below
      // another row takes its category name and leaves out the subgroup text.
      switch (child.record.level) {
        case ImportedRecord::kLevelRecord:
          name = child.record.name;
          bitmap = accounting ? IDB_LINK_ROW_ACCOUNTING : IDB_LINK_ROW_PERSONAL;
          break;
        case ImportedRecord::kLevelSubGroup:
          name = child.record.subGroupText;
          bitmap = IDB_LINK_ROW_SUBGROUP;
          break;
        default:
          name = CategoryName(child);
          withClass = false;
          break;
      }
      // Each child goes right after the one before it: under a parent at row 4, three shown
      // children land at 5, 6 and 7. A negative result means the list box took no more rows, and
      // the loop ends.
      at = tree_.InsertItem(at + 1, RowText(child, name, withClass), bitmap | (later ? 0u : 1u), item->Level() + 1,
                            &child);
      if (at < 0) break;
    }
    tree_.SetRedraw(TRUE);
  }
  // The two low bits of the bitmap id carry the row's look: bit 1 for open, bit 0 for last
  // sibling. A closed last row at base + 1 becomes base + 3. Row bitmap ids therefore have to
  // start at a multiple of 4.
  item->SetBitmapId((item->BitmapId() & ~3u) | 2u | (node && node->lastChild ? 1u : 0u));
  tree_.Invalidate();
  ::SetFocus(tree_.m_hWnd);
  UpdateButtons();
}

void LinkPage::CollapseSelected() {
  const int index = FirstSelected(tree_);
  if (index < 0 || index >= tree_.GetCount()) return;
  OutlineItem* item = tree_.ItemAt(index);
  if (!item || item->State() != OutlineItem::kStateOpen) return;
  item->SetState(OutlineItem::kStateClosed);
  tree_.SetRedraw(FALSE);
  // Removes the rows below as long as they are deeper than this one, nested open levels included.
  // For a row at level 0 followed by levels 1, 2, 1, 0, three rows go and the last one stays. The
  // index stays index + 1, as the list closes up after each deletion.
  while (index + 1 < tree_.GetCount()) {
    OutlineItem* next = tree_.ItemAt(index + 1);
    if (!next || next->Level() <= item->Level()) break;
    tree_.DeleteString(static_cast<UINT>(index + 1));
  }
  const bool last = item->Node() && item->Node()->lastChild;
  item->SetBitmapId((item->BitmapId() & ~3u) | (last ? 1u : 0u));
  ::SetFocus(tree_.m_hWnd);
  tree_.SetRedraw(TRUE);
  tree_.Invalidate();
  UpdateButtons();
}

// Record rows have neither state, so a double click on one changes nothing.
void LinkPage::ToggleSelected() {
  const int index = FirstSelected(tree_);
  OutlineItem* item = index >= 0 ? tree_.ItemAt(index) : nullptr;
  if (!item) return;
  if (item->State() == OutlineItem::kStateClosed) ExpandSelected();
  else if (item->State() == OutlineItem::kStateOpen) CollapseSelected();
}

// Sets the buttons from the caret row and also trims the selection, so it has to run after each
// change of selection or content. The mapping commands count on the result: the first selected
// record stands for the category of them all.
void LinkPage::UpdateButtons() {
  if (!tree_.m_hWnd) return;
  const int count = tree_.GetCount();
  if (count <= 0) {
    for (int id : {IDC_LINK_PAGE_CLOSE, IDC_LINK_PAGE_SHOW, IDC_LINK_PAGE_PRINT, IDC_LINK_PAGE_OPEN,
                   IDC_LINK_PAGE_MAP, IDC_LINK_PAGE_REMOVE})
      Enable(this, id, false);
    return;
  }
  int focus = tree_.GetCaretIndex();
  // The caret can lie outside the list after rows were removed; row 0 then stands in.
  if (focus < 0 || focus >= count) focus = 0;
  OutlineItem* item = tree_.ItemAt(focus);
  if (!item) return;
  const CategoryTotalsNode* node = item->Node();
  int firstTwo[2] = {-1, -1};
  // Fetches the two topmost selected rows and compares the one that is not the caret with the
  // caret row. With rows 3 and 7 selected and the caret on 7, row 3 is compared; if the categories
  // differ, only row 7 stays selected.
  if (tree_.GetSelItems(2, firstTwo) == 2) {
    const int other = firstTwo[0] == focus ? firstTwo[1] : firstTwo[0];
    OutlineItem* otherItem = tree_.ItemAt(other);
    if (node && otherItem && otherItem->Node() && otherItem->Node()->record.category != node->record.category) {
      SelectOnly(tree_, focus);
    }
  }
  const bool accounting = Kind() == LinkSession::kAccounting;
  bool mapButtons = true;
  // In the accounting program a tax line is set on single entries, so rows with children cannot be
  // mapped or cleared.
  if (accounting && node && node->children) {
    Enable(this, IDC_LINK_PAGE_MAP, false);
    Enable(this, IDC_LINK_PAGE_REMOVE, false);
    mapButtons = false;
  } else if (item->IsTransactionRow()) {
    Enable(this, IDC_LINK_PAGE_SHOW, true);
    // A selected row above the caret with a smaller level counts as an ancestor: it and the rows
    // down to the caret are deselected. With the caret on row 9 at level 2 and row 4 selected at
    // level 0, rows 4 to 8 are cleared. lowest then drops to 0 and ends the search.
    int lowest = item->Level();
    for (int row = focus - 1; row >= 0 && lowest > 0; --row) {
      OutlineItem* above = tree_.ItemAt(row);
      if (!above || !tree_.GetSel(row) || above->Level() >= lowest) continue;
      for (int r = row; r < focus; ++r) tree_.SetSel(r, FALSE);
      lowest = above->Level();
    }
  } else {
    if (!accounting) Enable(this, IDC_LINK_PAGE_SHOW, false);
    // The reverse case: the caret row stands for everything beneath it, so its descendants are
    // deselected, up to the first row at the same level or higher.
    for (int row = focus + 1; row < count; ++row) {
      OutlineItem* below = tree_.ItemAt(row);
      if (!below || below->Level() <= item->Level()) break;
      tree_.SetSel(row, FALSE);
    }
  }
  if (mapButtons) {
    Enable(this, IDC_LINK_PAGE_MAP, true);
    Enable(this, IDC_LINK_PAGE_REMOVE, node && node->record.mapped);
  }
  Enable(this, IDC_LINK_PAGE_PRINT, true);
  switch (item->State()) {
    case OutlineItem::kStateClosed:
      Enable(this, IDC_LINK_PAGE_OPEN, true);
      Enable(this, IDC_LINK_PAGE_CLOSE, false);
      break;
    case OutlineItem::kStateOpen:
      Enable(this, IDC_LINK_PAGE_OPEN, false);
      Enable(this, IDC_LINK_PAGE_CLOSE, true);
      break;
    default:
      Enable(this, IDC_LINK_PAGE_OPEN, false);
      Enable(this, IDC_LINK_PAGE_CLOSE, false);
      break;
  }
}

// Ignored while a command is busy, because a reload would replace the nodes that the command still
// points to.
void LinkPage::MarkForReload() {
  if (!busy_) reloadNeeded_ = 1;
}

// Does nothing unless the page was marked. It notes the open rows and the selected group by name,
// lets the session rebuild its data, refills the list and then restores what it can find again.
void LinkPage::Reload() {
  if (!reloadNeeded_ || !tree_.m_hWnd) return;
  if (sheet_->IsDataFileChanged()) {
    sheet_->Close();
    return;
  }
  reloadNeeded_ = 0;
  // The page's flag is taken and cleared before the work starts; the sheet's flag is what
  // IsModified reads after the sheet has closed.
  const int16_t pageChanged = changed_;
  changed_ = 0;
  sheet_->SetChanged();
  // Validate is asked only if this page wrote nothing itself. When neither reports a change, or
  // the list is empty, the rows stay as they are.
  if (!(pageChanged || session_->Validate()) || tree_.GetCount() < 1) return;

  BaseDialog* holder = nullptr;
  auto* progress = new StatusDialog(IDD_LINK_PROGRESS, 24423, 0, this);
  progress->SetTitle(Text(24422).c_str());
  // When Open fails, holder is expected to stay null, so step does nothing and the reload goes on
  // without a progress window.
  if (!progress->Open(&holder, this)) {
    delete progress;
    progress = nullptr;
  }
  auto step = [&holder](int percent) {
    if (auto* open = static_cast<StatusDialog*>(holder)) {
      open->SetProgress(percent, 100);
      open->Pump();
    }
  };

  // What to restore: the selected group's distance from the top, the open rows.
  const int selected = FirstSelected(tree_);
  // Rows between the top of the view and the selection: selected row 12 with top row 8 gives 4. If
  // the group turns up at row 20 afterwards, the top is set to 16, so it stays at the same height
  // on screen.
  const int distance = selected >= 0 ? selected - tree_.GetTopIndex() : 0;
  std::string selectedGroup;
  bool haveSelectedGroup = false;
  if (selected >= 0) {
    if (OutlineItem* item = tree_.ItemAt(selected)) {
      if (CategoryTotalsNode* group = GroupOf(item->Node())) {
        selectedGroup = CategoryName(*group);
        haveSelectedGroup = true;
      }
    }
  }
  std::vector<std::string> openGroups, openSubGroups;
  for (int i = 0; i < tree_.GetCount(); ++i) {
    OutlineItem* item = tree_.ItemAt(i);
    if (!item || !item->Node() || item->State() != OutlineItem::kStateOpen) continue;
    if (item->Node()->record.level == ImportedRecord::kLevelGroup) openGroups.push_back(CategoryName(*item->Node()));
    else if (item->Node()->record.level == ImportedRecord::kLevelSubGroup)
      openSubGroups.push_back(item->Node()->record.subGroupText);
  }
  // Sorted because reopen looks the names up with binary_search.
  std::sort(openGroups.begin(), openGroups.end());
  std::sort(openSubGroups.begin(), openSubGroups.end());

  step(10);
  session_->Reload();
  step(60);
  tree_.ResetContent();
  Fill();
  step(80);
  // Walks from the bottom up, so rows inserted under an opened row do not shift the indexes still
  // to be visited. ExpandSelected works on the selection, which is why each row is selected first.
  auto reopen = [this](int32_t level, const std::vector<std::string>& names) {
    for (int i = tree_.GetCount() - 1; i >= 0; --i) {
      OutlineItem* item = tree_.ItemAt(i);
      if (!item || !item->Node() || item->Node()->record.level != level) continue;
      const std::string name =
          level == ImportedRecord::kLevelGroup ? CategoryName(*item->Node()) : item->Node()->record.subGroupText;
      if (!std::binary_search(names.begin(), names.end(), name)) continue;
      SelectOnly(tree_, i);
      ExpandSelected();
    }
  };
  // Groups come first: a subgroup row is in the list only after its group has been opened.
  if (!openGroups.empty()) {
    reopen(ImportedRecord::kLevelGroup, openGroups);
    if (!openSubGroups.empty()) reopen(ImportedRecord::kLevelSubGroup, openSubGroups);
  }
  step(90);
  int found = -1;
  for (int i = tree_.GetCount() - 1; i >= 0 && haveSelectedGroup; --i) {
    OutlineItem* item = tree_.ItemAt(i);
    if (item && item->Node() && item->Node()->record.level == ImportedRecord::kLevelGroup &&
        CategoryName(*item->Node()) == selectedGroup) {
      found = i;
      break;
    }
  }
  if (found >= 0) {
    SelectOnly(tree_, found);
    tree_.SetTopIndex(std::max(0, found - distance));
  } else if (tree_.GetCount() > 0) {
    SelectOnly(tree_, 0);
  }
  UpdateButtons();
  step(100);
  if (holder) holder->DestroyWindow();
}

// Refills the list on each visit, since another page may have had the session replace the nodes.
// It also sets lastChild afresh, which lives in nodes that all pages share while each page shows a
// different choice of them. Rows opened earlier are closed again.
BOOL LinkPage::OnSetActive() {
  CPropertyPage::OnSetActive();
  if (tree_.m_hWnd) {
    tree_.ResetContent();
    Fill();
    UpdateButtons();
  }
  return TRUE;
}

// Presses the sheet's OK button, which is hidden but still works. The active page's OnKillActive
// runs on the way, so the period page can still refuse its dates.
void LinkPage::OnPageButton() { sheet_->PressButton(PSBTN_OK); }

void LinkPage::OnPageButtonRange(UINT) { OnPageButton(); }
void LinkPage::OnSelChangeRange(UINT) { UpdateButtons(); }
void LinkPage::OnDoubleClickRange(UINT) { ToggleSelected(); }

void LinkPage::OnHelp() {
  if (CWinApp* app = AfxGetApp()) app->WinHelp(Kind() == LinkSession::kAccounting ? helpAccounting_ : helpPersonal_);
}

// openDialog_ lets OnActivateApp close the dialog when the data file changes. It is cleared right
// away because the dialog is a local object of the caller.
int LinkPage::RunModal(CDialog& dialog) {
  openDialog_ = &dialog;
  const int result = dialog.DoModal();
  openDialog_ = nullptr;
  return result;
}

int LinkPage::RunMessageBox(MessageBoxDialog& box) {
  LinkMessageBoxScope scope;
  return box.Run(sheet_->MessageParent());
}

UINT LinkPage::PrintTitleId() const {
  const bool accounting = Kind() == LinkSession::kAccounting;
  switch (treeId_) {
    case IDC_LINK_PAGE_TREE_ALL: return accounting ? 24318 : 24314;
    case IDC_LINK_PAGE_TREE_UNMAPPED: return accounting ? 24320 : 24316;
    case IDC_LINK_PAGE_TREE_MAPPED: return accounting ? 24319 : 24315;
    default: return 24317;
  }
}

// ---- commands ---------------------------------------------------------------

int LinkPage::Notice(UINT keyId, UINT textId, UINT style, int* pressed) {
  // Shows a notice that the user can switch off for good. A stored dismissal marker makes this
  // return 0 without touching *pressed, so callers set a default first. The marker is written
  // whenever the box was ticked, whichever button closed it.
  CWinApp* app = AfxGetApp();
  const std::string section = Text(24328), key = Text(keyId);
  if (app) {
    const CString value = app->GetProfileString(section.c_str(), key.c_str(), "");
    if (SameNoCase(std::string(value), LinkController::kDismissalMarker)) return 0;
  }
  uint16_t check = 0;
  MessageBoxDialog box(Text(textId).c_str(), style, 0xFFFF, &check);
  const int answer = RunMessageBox(box);
  if (pressed) *pressed = answer;
  if (check && app) app->WriteProfileString(section.c_str(), key.c_str(), LinkController::kDismissalMarker);
  return 1;
}

// A notice dismissed in an earlier run counts as consent; otherwise only OK lets the command go
// on.
int LinkPage::ConfirmMapping() {
  int pressed = IDOK;
  if (!Notice(24490, Kind() == LinkSession::kAccounting ? 24492 : 24491, MB_OKCANCEL | MB_ICONINFORMATION,
              &pressed))
    return 1;
  return pressed == IDOK ? 1 : 0;
}

void LinkPage::NoticeNewCategory(uint16_t taxLine) {
  Notice(24366, taxLine == 0 ? 24359 : 24358, MB_ICONINFORMATION, nullptr);
}

// Returns 1 if the record was refused and the user told. The tests go in order, so category 12
// gives message 24412 even on the transfer line, while category 5000 is refused only on that line.
// Category 0 on another line passes here; ApplyChanges stops it with CheckCategory.
int LinkPage::CheckRecordMappable(const CategoryTotalsNode& node) {
  if (Kind() == LinkSession::kAccounting) return 0;
  const ImportedRecord& r = node.record;
  UINT message = 0;
  if (r.category >= 1 && r.category <= 4095) message = 24412;
  else if (r.category == 0 && r.taxLine == ImportedRecord::kTransferLine) message = 24413;
  else if (r.taxLine == ImportedRecord::kTransferLine) message = 24377;
  if (!message) return 0;
  MessageBoxDialog box(Text(message).c_str(), MB_ICONINFORMATION);
  RunMessageBox(box);
  return 1;
}

int LinkPage::CheckCategory(uint16_t category) {
  if (category != 0) return 0;
  MessageBoxDialog box(Text(24424).c_str(), MB_ICONINFORMATION);
  RunMessageBox(box);
  return 1;
}

// Expands the selected rows to the records beneath them. The pointers added stay valid only until
// the next reload.
void LinkPage::CollectSelectedTransactions(std::vector<CategoryTotalsNode*>& list) {
  const int selected = tree_.GetSelCount();
  if (selected <= 0) return;
  std::vector<int> rows(static_cast<size_t>(selected));
  const int n = tree_.GetSelItems(selected, rows.data());
  for (int i = 0; i < n; ++i) {
    OutlineItem* item = tree_.ItemAt(rows[size_t(i)]);
    if (item && item->Node()) CollectBelow(*item->Node(), list);
  }
}

// On success *id is the chosen or newly created category. Callers set it to 0 beforehand and take
// 0 afterwards as a failed write. The data file is tested again because the user may have switched
// programs while the dialog was open.
int LinkPage::AddCategory(uint16_t taxLine, uint16_t* id, uint16_t parent) {
  CategoryChoiceDialog dialog(session_->Categories(), taxLine, sheet_, this);
  int result = RunModal(dialog);
  if (sheet_->IsDataFileChanged()) {
    sheet_->Close();
    return IDCANCEL;
  }
  if (result == IDCANCEL) return result;
  if (dialog.Choice() == 1) {
    *id = dialog.ChosenId();
  } else {
    *id = static_cast<uint16_t>(session_->AddCategory(dialog.NewName(), 0, parent));
  }
  return result;
}

// Same contract as AddCategory: IDCANCEL means nothing was chosen, and an id still 0 after another
// result means the class could not be created.
int LinkPage::AddClass(uint16_t* id) {
  ClassChoiceDialog dialog(session_->Classes(), sheet_, this);
  int result = RunModal(dialog);
  if (sheet_->IsDataFileChanged()) {
    sheet_->Close();
    return IDCANCEL;
  }
  if (result == IDCANCEL) return result;
  if (dialog.Choice() == 1) {
    *id = dialog.ChosenId();
  } else {
    *id = static_cast<uint16_t>(session_->AddClass(dialog.NewName(), dialog.CopyNumber()));
  }
  return result;
}

// A category that is gone after the reload counts as not holding the line.
bool LinkPage::TaxLineHeld(uint16_t category, uint16_t line) const {
  for (const LinkCategory& c : session_->Categories()) {
    if (c.key == category) return c.TaxLine() == line;
  }
  return false;
}

void LinkPage::ReportWriteBack() {
  ++writeBackFailures_;
  const std::string program = Text(Kind() == LinkSession::kAccounting ? 24427 : 24426);
  MessageBoxDialog box(LinkController::Format(24498, program).c_str(), MB_ICONEXCLAMATION);
  RunMessageBox(box);
}

// The order matters: changed_ makes Reload go past its early return, and busy_ must be 0 before
// MarkForReload, which otherwise ignores the request. A checkCategory of 0 skips the check
// afterwards.
void LinkPage::ReloadAfterChange(uint16_t checkCategory, uint16_t checkLine) {
  WaitCursor wait;
  changed_ = 1;
  busy_ = 0;
  MarkForReload();
  Reload();
  // The personal-finance program takes a refused line silently: the
  // reloaded categories tell.
  if (checkCategory && !TaxLineHeld(checkCategory, checkLine)) ReportWriteBack();
}

// Reloads although the write failed, since records earlier in the loop may already have been
// changed.
void LinkPage::WriteBackFailed() {
  ReportWriteBack();
  changed_ = 1;
  busy_ = 0;
  MarkForReload();
  Reload();
}

// Assigns a chosen tax line to the selection. In the personal-finance program a line belongs to a
// category, so a part of a group first has to move to another category, while a whole group has
// its own category's line changed. In the accounting program the line is set on each selected
// entry.
void LinkPage::ApplyChanges() {
  if (sheet_->IsDataFileChanged()) {
    sheet_->Close();
    return;
  }
  if (tree_.GetSelCount() <= 0 || !ConfirmMapping()) return;
  std::vector<CategoryTotalsNode*> records;
  CollectSelectedTransactions(records);
  if (records.empty()) return;
  // Clears the busy state on each early return; without it the page would ignore later reload
  // requests.
  struct BusyScope {
    LinkPage* page;
    ~BusyScope() { page->SetBusy(0); }
  } busy{this};
  SetBusy(1);
  if (CheckRecordMappable(*records.front())) return;
  CategoryTotalsNode* group = GroupOf(records.front());
  if (!group) return;
  const uint16_t groupCategory = group->record.category;
  const uint16_t groupCount = group->record.count;
  if (CheckCategory(groupCategory)) return;

  TaxLineChooserDialog chooser(session_->GetTaxLineTable(), &font_, sheet_, this);
  int r = RunModal(chooser);
  // The sheet's window may be gone by the time the chooser returns, so it is tested before
  // anything else uses it.
  if (!sheet_->m_hWnd || !::IsWindow(sheet_->m_hWnd)) return;
  if (sheet_->IsDataFileChanged()) {
    sheet_->Close();
    return;
  }
  if (r != IDOK) return;
  const uint16_t line = chooser.ChosenLine();
  // Records are copied: a reload replaces the tree they live in.
  std::vector<ImportedRecord> chosen;
  // Up to this point busy_ has kept new reload requests away, so the collected pointers still
  // hold.
  for (CategoryTotalsNode* n : records) chosen.push_back(n->record);

  if (Kind() == LinkSession::kPersonal) {
    const TaxLineTable* table = session_->GetTaxLineTable();
    const TaxLineEntry* entry = table ? table->Find(line) : nullptr;
    const TaxLineEntry* section = entry ? table->Find(entry->sectionNumber) : nullptr;
    bool classChosen = false;
    uint16_t classId = 0;
    // A class is asked for only if the line's section has flagY set and the program's version is
    // at least 5. Cancelling that dialog leaves r at IDCANCEL, which skips both category branches
    // below.
    if (entry && section && session_->ProgramVersion() >= 5 && section->flagY) {
      r = AddClass(&classId);
      if (r != IDCANCEL) classChosen = true;
      if (classChosen && classId == 0) {
        WriteBackFailed();
        return;
      }
    }
    bool failed = false;
    uint16_t checkCategory = 0;
    // Compares the selection with the group's own count: 3 of 5 records go to another category,
    // while all 5 take the branch that changes the category itself.
    if (chosen.size() < groupCount && r != IDCANCEL) {
      NoticeNewCategory(line);
      uint16_t newId = 0;
      r = AddCategory(line, &newId, groupCategory);
      if (r != IDCANCEL) {
        if (newId == 0) {
          WriteBackFailed();
          return;
        }
        WaitCursor wait;
        for (const ImportedRecord& rec : chosen) {
          std::string account = rec.accountText;
          // Stops at the first refused record. The class is written only after the category was
          // accepted, and the new category gets its line only after all records have moved.
          if (!session_->SetCategoryForTransaction(rec.recordIndex, newId, rec.extra, account.c_str()) ||
              (classChosen && !session_->SetClassForTransaction(rec.recordIndex, classId, rec.extra, account.c_str()))) {
            failed = true;
            break;
          }
        }
        if (!failed) failed = !session_->SetTaxLineForCategory(newId, line);
        checkCategory = newId;
      }
    } else if (r != IDCANCEL) {
      // One write covers the whole group; only the class has to be set record by record.
      failed = !session_->SetTaxLineForCategory(groupCategory, line);
      checkCategory = groupCategory;
      if (!failed && classChosen) {
        WaitCursor wait;
        for (const ImportedRecord& rec : chosen) {
          std::string account = rec.accountText;
          if (!session_->SetClassForTransaction(rec.recordIndex, classId, rec.extra, account.c_str())) {
            failed = true;
            break;
          }
        }
      }
    }
    if (failed) {
      WriteBackFailed();
      return;
    }
    // If the category dialog was cancelled after a class had been picked, the page still reloads,
    // because AddClass may already have created that class. checkCategory is then 0, so no line is
    // checked.
    if (r != IDCANCEL || classChosen) ReloadAfterChange(checkCategory, line);
  } else {
    for (const ImportedRecord& rec : chosen) {
      // For the accounting program the record index takes the place of the category key.
      if (!session_->SetTaxLineForCategory(rec.recordIndex, line)) {
        WriteBackFailed();
        return;
      }
    }
    ReloadAfterChange(0, 0);
  }
}

void LinkPage::RemoveMapping() {
  if (sheet_->IsDataFileChanged()) {
    sheet_->Close();
    return;
  }
  if (tree_.GetSelCount() <= 0 || !ConfirmMapping()) return;
  std::vector<CategoryTotalsNode*> records;
  CollectSelectedTransactions(records);
  if (records.empty()) return;
  struct BusyScope {
    LinkPage* page;
    ~BusyScope() { page->SetBusy(0); }
  } busy{this};
  SetBusy(1);
  if (CheckRecordMappable(*records.front())) return;
  CategoryTotalsNode* group = GroupOf(records.front());
  if (!group) return;
  const uint16_t groupCategory = group->record.category;
  const uint16_t groupCount = group->record.count;
  std::vector<ImportedRecord> chosen;
  for (CategoryTotalsNode* n : records) chosen.push_back(n->record);
  int r = IDOK;
  bool failed = false;
  uint16_t checkCategory = 0;
  if (Kind() == LinkSession::kPersonal) {
    if (chosen.size() < groupCount) {
      NoticeNewCategory(0);
      uint16_t newId = 0;
      r = AddCategory(0, &newId, groupCategory);
      if (r != IDCANCEL) {
        if (newId == 0) {
          WriteBackFailed();
          return;
        }
        WaitCursor wait;
        changed_ = 1;
        for (const ImportedRecord& rec : chosen) {
          std::string account = rec.accountText;
          if (!session_->SetCategoryForTransaction(rec.recordIndex, newId, rec.extra, account.c_str())) {
            failed = true;
            break;
          }
        }
      }
    } else {
      changed_ = 1;
      failed = !session_->SetTaxLineForCategory(groupCategory, 0);
      checkCategory = groupCategory;
    }
  } else {
    WaitCursor wait;
    changed_ = 1;
    for (const ImportedRecord& rec : chosen) {
      if (!session_->SetTaxLineForCategory(rec.recordIndex, 0)) {
        failed = true;
        break;
      }
    }
  }
  if (failed) {
    WriteBackFailed();
    return;
  }
  if (r != IDCANCEL) ReloadAfterChange(checkCategory, 0);
}

// The accounting program is just brought to the front, whatever is selected. The personal-finance
// program is asked to go to the topmost selected record, and rows that are not records are
// ignored.
void LinkPage::ShowInProgram() {
  if (sheet_->IsDataFileChanged()) {
    sheet_->Close();
    return;
  }
  WaitCursor wait;
  if (Kind() == LinkSession::kAccounting) {
    if (HWND other = ::FindWindowA(Text(24405).c_str(), nullptr)) {
      Notice(24381, 24419, MB_ICONINFORMATION, nullptr);
      if (::IsIconic(other)) ::ShowWindow(other, SW_RESTORE);
      ::BringWindowToTop(other);
    }
    return;
  }
  const int index = FirstSelected(tree_);
  OutlineItem* item = index >= 0 ? tree_.ItemAt(index) : nullptr;
  if (!item || !item->IsTransactionRow() || !item->Node()) return;
  Notice(24381, 24380, MB_ICONINFORMATION, nullptr);
  const ImportedRecord& rec = item->Node()->record;
  const std::string account = rec.accountText;
  BridgeLibrary bridge;
  bridge.ZoomToItem(rec.recordIndex, rec.extra, account.c_str());
}

void LinkPage::PrintTree() {
  if (sheet_->IsDataFileChanged()) {
    sheet_->Close();
    return;
  }
  PRINTDLGA pd = {};
  pd.lStructSize = sizeof pd;
  pd.hwndOwner = sheet_->m_hWnd;
  // PD_RETURNDEFAULT takes the default printer without showing a dialog and needs both device
  // handles to be null on entry, which the zeroed structure provides. The device context and the
  // two memory handles then belong to this method, which releases them at the end.
  pd.Flags = PD_RETURNDEFAULT | PD_RETURNDC;
  if (!::PrintDlgA(&pd) || !pd.hDC) {
    MessageBoxDialog box(Text(24428).c_str(), MB_ICONEXCLAMATION);
    RunMessageBox(box);
    return;
  }
  const std::string title = Text(PrintTitleId());
  LinkReportPrintJob job(&tree_, title, Kind());
  std::string name;
  if (session_->GetApplicationFileName(name) == 0) job.dataFile = name;
  const LinkPropertySheet::ReportHeader& header = sheet_->GetReportHeader();
  job.programVersion = header.programVersion;
  job.returnName = header.returnName;
  job.documentPath = header.documentPath;
  {
    WaitCursor wait;
    job.Print(pd.hDC, title.c_str());
  }
  ::DeleteDC(pd.hDC);
  if (pd.hDevMode) ::GlobalFree(pd.hDevMode);
  if (pd.hDevNames) ::GlobalFree(pd.hDevNames);
}

// ---- the concrete pages -----------------------------------------------------

LinkAllPage::LinkAllPage(LinkPropertySheet* sheet, LinkSession* session, UINT templateId, UINT captionId)
    : LinkPage(sheet, session, templateId, captionId) {
  // These are base class members, so they are set here rather than in the initializer list.
  // InitPage, PrintTitleId and OnHelp read them later.
  treeId_ = IDC_LINK_PAGE_TREE_ALL;
  pageButton_ = IDC_LINK_PAGE_DONE_ALL;
  helpPersonal_ = 8653;
  helpAccounting_ = 8673;
}

BOOL LinkAllPage::OnInitDialog() {
  CPropertyPage::OnInitDialog();
  // SetLabels comes first because it creates the font that the tree refers to; InitPage comes last
  // because it fills the attached list.
  SetLabels(IDC_LINK_PAGE_LABEL_ALL, 24335);
  tree_.SubclassDlgItem(IDC_LINK_PAGE_TREE_ALL, this);
  ::SetFocus(tree_.m_hWnd);
  tree_.SetListMode(IDC_LINK_PAGE_TREE_ALL);
  return InitPage();
}

LinkMappedPage::LinkMappedPage(LinkPropertySheet* sheet, LinkSession* session, UINT templateId, UINT captionId)
    : LinkPage(sheet, session, templateId, captionId) {
  treeId_ = IDC_LINK_PAGE_TREE_MAPPED;
  pageButton_ = IDC_LINK_PAGE_DONE_MAPPED;
  helpPersonal_ = 8654;
  helpAccounting_ = 8671;
}

BOOL LinkMappedPage::OnInitDialog() {
  CPropertyPage::OnInitDialog();
  SetLabels(IDC_LINK_PAGE_LABEL_MAPPED, 24336);
  tree_.SubclassDlgItem(IDC_LINK_PAGE_TREE_MAPPED, this);
  tree_.SetListMode(IDC_LINK_PAGE_TREE_MAPPED);
  return InitPage();
}

// An accounting row with children is judged by the children, and one mapped child is enough. Other
// rows go by their own flag.
int LinkMappedPage::IsShown(const CategoryTotalsNode& node) const {
  if (Kind() == LinkSession::kAccounting && node.children) {
    for (const auto& child : *node.children) {
      if (child->record.mapped) return 1;
    }
    return 0;
  }
  return node.record.mapped ? 1 : 0;
}

LinkUnmappedPage::LinkUnmappedPage(LinkPropertySheet* sheet, LinkSession* session, UINT templateId,
                                   UINT captionId)
    : LinkPage(sheet, session, templateId, captionId) {
  treeId_ = IDC_LINK_PAGE_TREE_UNMAPPED;
  pageButton_ = IDC_LINK_PAGE_DONE_UNMAPPED;
  helpPersonal_ = 8650;
  helpAccounting_ = 8672;
}

BOOL LinkUnmappedPage::OnInitDialog() {
  CPropertyPage::OnInitDialog();
  SetLabels(IDC_LINK_PAGE_LABEL_UNMAPPED, 24337);
  tree_.SubclassDlgItem(IDC_LINK_PAGE_TREE_UNMAPPED, this);
  tree_.SetListMode(IDC_LINK_PAGE_TREE_UNMAPPED);
  return InitPage();
}

// Not the plain opposite of the mapped page: an accounting group with one mapped and two unmapped
// children appears on both pages, and opening it shows one child there and two here.
int LinkUnmappedPage::IsShown(const CategoryTotalsNode& node) const {
  if (Kind() == LinkSession::kAccounting && node.children) {
    for (const auto& child : *node.children) {
      if (!child->record.mapped) return 1;
    }
    return 0;
  }
  return node.record.mapped ? 0 : 1;
}

// ---- the period page --------------------------------------------------------

BEGIN_MESSAGE_MAP(LinkPeriodPage, LinkPage)
ON_BN_CLICKED(IDC_LINK_PAGE_CASH, OnCash)
ON_BN_CLICKED(IDC_LINK_PAGE_ACCRUAL, OnAccrual)
ON_BN_CLICKED(IDC_LINK_PAGE_CHANGE_FILE, OnChangeFile)
ON_BN_CLICKED(IDC_LINK_PAGE_NEXT, OnNext)
END_MESSAGE_MAP()

LinkPeriodPage::LinkPeriodPage(LinkPropertySheet* sheet, LinkSession* session, UINT templateId, UINT captionId)
    : LinkPage(sheet, session, templateId, captionId) {
  pageButton_ = IDC_LINK_PAGE_DONE_PERIOD;
  helpPersonal_ = helpAccounting_ = kHelpPeriodPage;
}

// This page attaches no tree, so its tree_ has no window, and Reload and UpdateButtons return
// without doing anything.
BOOL LinkPeriodPage::OnInitDialog() {
  CPropertyPage::OnInitDialog();
  const int accrual = session_->GetCashOrAccrual() == 1;
  ::CheckRadioButton(m_hWnd, IDC_LINK_PAGE_CASH, IDC_LINK_PAGE_ACCRUAL,
                     accrual ? IDC_LINK_PAGE_ACCRUAL : IDC_LINK_PAGE_CASH);
  LinkDate start, end;
  session_->GetPeriod(start, end);
  ::SetDlgItemTextA(m_hWnd, IDC_LINK_PAGE_START, ImportPeriodDialog::DateText(start).c_str());
  ::SetDlgItemTextA(m_hWnd, IDC_LINK_PAGE_END, ImportPeriodDialog::DateText(end).c_str());
  ::SendDlgItemMessageA(m_hWnd, IDC_LINK_PAGE_START, EM_LIMITTEXT, ImportPeriodDialog::kDateChars, 0);
  ::SendDlgItemMessageA(m_hWnd, IDC_LINK_PAGE_END, EM_LIMITTEXT, ImportPeriodDialog::kDateChars, 0);
  ShowFileName();
  reloadNeeded_ = 0;
  return TRUE;
}

// Goes past the LinkPage version, whose work is refilling a tree.
BOOL LinkPeriodPage::OnSetActive() { return CPropertyPage::OnSetActive(); }

void LinkPeriodPage::ShowFileName() {
  std::string name;
  if (session_->GetApplicationFileName(name) == 0) name = FileNamePart(name);
  ::SetDlgItemTextA(m_hWnd, IDC_LINK_PAGE_PERIOD_FILE, name.c_str());
}

void LinkPeriodPage::OnCash() {
  ::CheckRadioButton(m_hWnd, IDC_LINK_PAGE_CASH, IDC_LINK_PAGE_ACCRUAL, IDC_LINK_PAGE_CASH);
  OnBasis();
}

void LinkPeriodPage::OnAccrual() {
  ::CheckRadioButton(m_hWnd, IDC_LINK_PAGE_CASH, IDC_LINK_PAGE_ACCRUAL, IDC_LINK_PAGE_ACCRUAL);
  OnBasis();
}

// Reads the radio button back, so OnCash and OnAccrual have to set it first. 0 stands for cash and
// 1 for accrual.
void LinkPeriodPage::OnBasis() {
  session_->SetCashOrAccrual(::IsDlgButtonChecked(m_hWnd, IDC_LINK_PAGE_CASH) == BST_CHECKED ? 0 : 1);
  sheet_->SetPeriodChanged();
}

// Index 1 is right because Run adds this page only for the accounting program, and then as the
// first one.
void LinkPeriodPage::OnNext() { sheet_->SetActivePage(1); }

void LinkPeriodPage::OnChangeFile() {
  const std::string ext = Text(24458), filter = Text(24457);
  CFileDialog dialog(TRUE, ext.c_str(), nullptr, OFN_OVERWRITEPROMPT | OFN_HIDEREADONLY, filter.c_str(),
                     sheet_->MessageParent());
  if (dialog.DoModal() != IDOK) return;
  const std::string path(dialog.GetPathName());
  if (path.empty() || path.size() >= LinkSession::kFileNameBytes) return;
  session_->Close();
  if (session_->OpenApplication(path) == 0) {
    std::string now;
    // The start name has to follow the new file, or IsDataFileChanged would report a change and
    // close the sheet. The name the program reports is preferred to the picked path.
    sheet_->SetStartName(session_->GetApplicationFileName(now) == 0 && !now.empty() ? now : path);
    sheet_->SetChanged();
    sheet_->MarkTreePagesForReload();
    // The tree pages show the new file's data.
    WaitCursor wait;
    session_->Reload();
  }
  ShowFileName();
}

// Runs when the user leaves the page by tab, Next or OK. Returning FALSE keeps the page active, so
// dates that cannot be read never reach the session.
BOOL LinkPeriodPage::OnKillActive() {
  char start[32] = {0}, end[32] = {0};
  ::GetDlgItemTextA(m_hWnd, IDC_LINK_PAGE_START, start, sizeof start);
  ::GetDlgItemTextA(m_hWnd, IDC_LINK_PAGE_END, end, sizeof end);
  LinkDate a, b;
  if (!ImportPeriodDialog::ParseDate(start, a) || !ImportPeriodDialog::ParseDate(end, b)) {
    MessageBoxDialog box(Text(24425).c_str(), MB_OK | MB_ICONEXCLAMATION);
    RunMessageBox(box);
    return FALSE;
  }
  LinkDate oldStart, oldEnd;
  session_->GetPeriod(oldStart, oldEnd);
  auto same = [](const LinkDate& x, const LinkDate& y) {
    return x.day == y.day && x.month == y.month && x.year == y.year;
  };
  // The reload is made only if a date really differs in day, month or year, so merely passing
  // through the page changes nothing.
  if (!same(a, oldStart) || !same(b, oldEnd)) {
    session_->SetPeriod(a, b);
    sheet_->SetPeriodChanged();
    sheet_->SetChanged();
    sheet_->MarkTreePagesForReload();
    // The tree pages show the new period's data.
    WaitCursor wait;
    session_->Reload();
  }
  return TRUE;
}

// ---- the tax-line chooser ---------------------------------------------------

IconListItem::IconListItem(const std::string& text, int32_t kind, const std::string& description, int32_t entry)
    : text_(text),
      description_(description),
      iconId_(kind == kSection ? IDB_LINK_CHOOSER_OPEN : IDB_LINK_CHOOSER_LINE),
      kind_(kind),
      entry_(entry) {}

// The item owns its bitmap.
IconListItem::~IconListItem() {
  if (icon_) ::DeleteObject(icon_);
}

// Loads on first use, from measuring or from drawing. If loading fails, icon_ stays null and the
// next call tries again.
void IconListItem::Load() {
  if (icon_) return;
  icon_ = static_cast<HBITMAP>(::LoadImageA(AfxGetResourceHandle(), MAKEINTRESOURCEA(iconId_), IMAGE_BITMAP, 0, 0, 0));
  BITMAP bm = {};
  if (icon_ && ::GetObjectA(icon_, sizeof bm, &bm)) {
    width_ = bm.bmWidth;
    height_ = bm.bmHeight;
  }
}

void IconListItem::SetIcon(uint32_t id) {
  if (icon_) ::DeleteObject(icon_);
  icon_ = nullptr;
  iconId_ = id;
  Load();
}

int IconListItem::IconHeight() {
  Load();
  return height_;
}

// Draws in plain window colours even when selected; IconListBox::DrawItem inverts the finished
// picture. Text after a tab is set right-aligned in a fixed column from 100 to 500.
void IconListItem::Draw(HDC dc, const RECT& rect, int selected) {
  Load();
  const COLORREF back = ::GetSysColor(COLOR_WINDOW), fore = ::GetSysColor(COLOR_WINDOWTEXT);
  ::SetBkColor(dc, back);
  ::ExtTextOutA(dc, 0, 0, ETO_OPAQUE, &rect, nullptr, 0, nullptr);
  if (icon_) OutlineItem::TransparentBlit(dc, icon_, rect.left, rect.top);
  ::SetBkColor(dc, back);
  ::SetTextColor(dc, fore);
  const int x = rect.left + width_ + 5;
  const size_t tab = text_.find('\t');
  const std::string first = text_.substr(0, tab);
  SIZE size = {};
  ::GetTextExtentPoint32A(dc, first.c_str(), int(first.size()), &size);
  // Centres the text: in a row 20 pixels high, text of height 13 starts 3 pixels down.
  const int y = rect.top + ((rect.bottom - rect.top) - size.cy) / 2;
  ::TextOutA(dc, x, y, first.c_str(), int(first.size()));
  if (tab != std::string::npos) {
    const std::string second = text_.substr(tab + 1);
    const COLORREF before = ::GetTextColor(dc);
    // A leading minus is drawn red, but not in a selected row, where the inversion would turn red
    // into cyan.
    if (!selected && !second.empty() && second[0] == '-') ::SetTextColor(dc, RGB(255, 0, 0));
    RECT r = {100, rect.top, 500, rect.bottom};
    ::DrawTextA(dc, second.c_str(), int(second.size()), &r, DT_NOPREFIX | DT_RIGHT);
    ::SetTextColor(dc, before);
  }
}

int IconListBox::AddItem(const std::string& text, int32_t kind, const std::string& description, int32_t entry) {
  return InsertItem(-1, text, kind, description, entry);
}

int IconListBox::InsertItem(int index, const std::string& text, int32_t kind, const std::string& description,
                            int32_t entry) {
  // The list box holds the item pointer as row data. Once a row is added the list owns the item
  // and DeleteItem frees it; if adding fails it is freed here.
  auto* item = new IconListItem(text, kind, description, entry);
  const LRESULT at = ::SendMessageA(m_hWnd, index < 0 ? LB_ADDSTRING : LB_INSERTSTRING, index < 0 ? 0 : WPARAM(index),
                                    reinterpret_cast<LPARAM>(item));
  if (at < 0) {
    delete item;
    return -1;
  }
  return int(at);
}

// An index out of range, such as -1 when nothing is selected, gives null, so callers can pass
// GetCurSel directly.
IconListItem* IconListBox::ItemAt(int index) const {
  const LRESULT data = ::SendMessageA(m_hWnd, LB_GETITEMDATA, WPARAM(index), 0);
  return data == LB_ERR ? nullptr : reinterpret_cast<IconListItem*>(data);
}

void IconListBox::DrawItem(LPDRAWITEMSTRUCT dis) {
  auto* item = reinterpret_cast<IconListItem*>(dis->itemData);
  // An item id of -1 is sent for an empty list, which has nothing to draw. The next test skips
  // calls that report only a change of focus.
  if (!item || int(dis->itemID) < 0) return;
  if (!(dis->itemAction & (ODA_DRAWENTIRE | ODA_SELECT))) return;
  HDC dc = dis->hDC;
  HFONT font = reinterpret_cast<HFONT>(::SendMessageA(m_hWnd, WM_GETFONT, 0, 0));
  const RECT& rc = dis->rcItem;
  const int w = rc.right - rc.left, h = rc.bottom - rc.top;
  HDC mem = ::CreateCompatibleDC(dc);
  // The row is drawn in memory and copied in one go to avoid flicker. At least 1 by 1 pixel is
  // asked for, even if the row has no size.
  HBITMAP surface = ::CreateCompatibleBitmap(dc, w > 0 ? w : 1, h > 0 ? h : 1);
  HGDIOBJ oldBitmap = ::SelectObject(mem, surface);
  HGDIOBJ oldFont = font ? ::SelectObject(mem, font) : nullptr;
  const bool selected = (dis->itemState & ODS_SELECTED) != 0;
  RECT local = {0, 0, w, h};
  item->Draw(mem, local, selected ? 1 : 0);
  ::BitBlt(dc, rc.left, rc.top, w, h, mem, 0, 0, selected ? NOTSRCCOPY : SRCCOPY);
  // The font and bitmap have to leave the memory context before the bitmap is deleted, as a bitmap
  // still selected cannot be.
  if (oldFont) ::SelectObject(mem, oldFont);
  ::SelectObject(mem, oldBitmap);
  ::DeleteObject(surface);
  ::DeleteDC(mem);
}

void IconListBox::MeasureItem(LPMEASUREITEMSTRUCT mis) {
  auto* item = reinterpret_cast<IconListItem*>(mis->itemData);
  mis->itemHeight = item ? UINT(std::max(item->IconHeight(), 1)) : 40;
}

// Windows sends this for each removed row and when the list is destroyed, so deleting a row is
// enough to free its item.
void IconListBox::DeleteItem(LPDELETEITEMSTRUCT dis) { delete reinterpret_cast<IconListItem*>(dis->itemData); }

BEGIN_MESSAGE_MAP(TaxLineChooserDialog, BaseDialog)
ON_LBN_SELCHANGE(IDC_LINK_CHOOSER_LIST, OnSelChange)
ON_LBN_DBLCLK(IDC_LINK_CHOOSER_LIST, OnDoubleClick)
ON_BN_CLICKED(IDC_LINK_CHOOSER_COLLAPSE, Collapse)
ON_BN_CLICKED(IDC_LINK_CHOOSER_EXPAND, Expand)
ON_BN_CLICKED(IDC_LINK_CHOOSER_SELECT, Select)
ON_BN_CLICKED(IDHELP, OnHelp)
END_MESSAGE_MAP()

TaxLineChooserDialog::TaxLineChooserDialog(const TaxLineTable* table, CFont* font, LinkPropertySheet* sheet,
                                           CWnd* parent)
    : BaseDialog(IDD_LINK_CHOOSER, parent), table_(table), font_(font), sheet_(sheet) {}

// Both bounds are hidden too: 799 and 900 are listed, 800 and 899 are not.
bool TaxLineChooserDialog::Listed(size_t position) const {
  const TaxLineEntry* e = table_->EntryAt(position);
  return e && (e->number < kHiddenFirst || e->number > kHiddenLast);
}

BOOL TaxLineChooserDialog::OnInitDialog() {
  BaseDialog::OnInitDialog();
  if (!table_) return TRUE;
  CenterWindow();
  list_.SubclassDlgItem(IDC_LINK_CHOOSER_LIST, this);
  for (size_t i = 0; i < table_->Count(); ++i) {
    if (!Listed(i)) continue;
    // Each row keeps its position in the table, not in the list, because list positions shift when
    // sections are opened and closed.
    const TaxLineEntry* e = table_->EntryAt(i);
    list_.AddItem(e->name, table_->IsHeaderAt(i) ? IconListItem::kSection : IconListItem::kLine, e->description,
                  int32_t(i));
  }
  list_.SetCurSel(0);
  if (font_ && static_cast<HFONT>(*font_))
    ::SendDlgItemMessageA(m_hWnd, IDC_LINK_CHOOSER_TEXT, WM_SETFONT, reinterpret_cast<WPARAM>(static_cast<HFONT>(*font_)), TRUE);
  // SetCurSel sends no notification, so the description and buttons are set by hand for the first
  // row.
  OnSelChange();
  ::SetFocus(list_.m_hWnd);
  return FALSE;
}

void TaxLineChooserDialog::OnSelChange() {
  IconListItem* item = list_.ItemAt(list_.GetCurSel());
  ::SetDlgItemTextA(m_hWnd, IDC_LINK_CHOOSER_TEXT, item ? item->Description().c_str() : "");
  if (!item) return;
  if (item->IsLineRow()) {
    Enable(this, IDC_LINK_CHOOSER_COLLAPSE, false);
    Enable(this, IDC_LINK_CHOOSER_EXPAND, false);
    Enable(this, IDC_LINK_CHOOSER_SELECT, true);
  } else {
    Enable(this, IDC_LINK_CHOOSER_COLLAPSE, !item->Closed());
    Enable(this, IDC_LINK_CHOOSER_EXPAND, item->Closed() != 0);
    Enable(this, IDC_LINK_CHOOSER_SELECT, false);
  }
}

void TaxLineChooserDialog::Collapse() {
  const int index = list_.GetCurSel();
  IconListItem* item = list_.ItemAt(index);
  if (!item || item->IsLineRow() || item->Closed()) return;
  item->SetIcon(IDB_LINK_CHOOSER_CLOSED);
  item->SetClosed(1);
  Enable(this, IDC_LINK_CHOOSER_COLLAPSE, false);
  Enable(this, IDC_LINK_CHOOSER_EXPAND, true);
  // The rows after a section up to the next section are its lines, and they are deleted one by one
  // from the same position.
  while (index + 1 < list_.GetCount()) {
    IconListItem* next = list_.ItemAt(index + 1);
    if (!next || !next->IsLineRow()) break;
    list_.DeleteString(UINT(index + 1));
  }
  list_.Invalidate();
}

void TaxLineChooserDialog::Expand() {
  const int index = list_.GetCurSel();
  IconListItem* item = list_.ItemAt(index);
  if (!item || item->IsLineRow() || !item->Closed()) return;
  item->SetClosed(0);
  Enable(this, IDC_LINK_CHOOSER_COLLAPSE, true);
  Enable(this, IDC_LINK_CHOOSER_EXPAND, false);
  item->SetIcon(IDB_LINK_CHOOSER_OPEN);
  // With the section closed, the next row is the next section, and its table position marks the
  // end. For a section at 10 followed by one at 15, entries 11 to 14 are put back. The last
  // section runs to the end of the table.
  IconListItem* next = list_.ItemAt(index + 1);
  const size_t last = next ? size_t(next->EntryIndex()) : table_->Count();
  int at = index;
  for (size_t i = size_t(item->EntryIndex()) + 1; i < last; ++i) {
    if (!Listed(i)) continue;
    const TaxLineEntry* e = table_->EntryAt(i);
    at = list_.InsertItem(at + 1, e->name, IconListItem::kLine, e->description, int32_t(i));
    if (at < 0) break;
  }
  list_.Invalidate();
}

void TaxLineChooserDialog::OnDoubleClick() {
  IconListItem* item = list_.ItemAt(list_.GetCurSel());
  // A double click only opens or closes sections; a line is taken with the Select button.
  if (!item || item->IsLineRow()) return;
  if (item->Closed()) Expand();
  else Collapse();
}

// If the data file has changed the chooser ends as cancelled, and ApplyChanges then closes the
// sheet. A refused line brings a message and leaves the chooser open for another choice.
void TaxLineChooserDialog::Select() {
  if (sheet_ && sheet_->IsDataFileChanged()) {
    EndDialog(IDCANCEL);
    return;
  }
  IconListItem* item = list_.ItemAt(list_.GetCurSel());
  if (!item || !item->IsLineRow()) return;
  const uint16_t line = table_->NumberAt(size_t(item->EntryIndex()));
  if (line == kRefusedLineA || line == kRefusedLineB) {
    MessageBoxDialog box(Text(24378).c_str(), MB_ICONINFORMATION);
    LinkMessageBoxScope scope;
    box.Run(sheet_ ? sheet_->MessageParent() : this);
    return;
  }
  chosen_ = line;
  EndDialog(IDOK);
}

void TaxLineChooserDialog::OnHelp() {
  const bool accounting = sheet_ && sheet_->GetSession() && sheet_->GetSession()->GetKind() == LinkSession::kAccounting;
  if (CWinApp* app = AfxGetApp()) app->WinHelp(accounting ? kHelpChooserAccounting : kHelpChooserPersonal);
}

// ---- the category and class dialogs -----------------------------------------

namespace {

void ShowExclamation(LinkPropertySheet* sheet, CWnd* self, UINT id) {
  MessageBoxDialog box(Text(id).c_str(), MB_ICONEXCLAMATION);
  LinkMessageBoxScope scope;
  box.Run(sheet ? sheet->MessageParent() : self);
}

}  // namespace

BEGIN_MESSAGE_MAP(NameChoiceDialog, BaseDialog)
ON_BN_CLICKED(IDC_LINK_CHOICE_NEW, OnNewName)
ON_BN_CLICKED(IDC_LINK_CHOICE_EXISTING, OnExisting)
ON_BN_CLICKED(IDHELP, OnHelp)
END_MESSAGE_MAP()

NameChoiceDialog::NameChoiceDialog(UINT templateId, const Controls& controls, const char* defaultName,
                                   LinkPropertySheet* sheet, CWnd* parent)
    : BaseDialog(templateId, parent), sheet_(sheet), name_(defaultName), controls_(controls) {}

void NameChoiceDialog::DoDataExchange(CDataExchange* pDX) {
  // The DDV call has to follow the DDX call for the same field, because it checks the control
  // exchanged last.
  DDX_Text(pDX, controls_.name, name_);
  DDV_MaxChars(pDX, name_, 15);
  DDX_Control(pDX, controls_.list, list_);
}

BOOL NameChoiceDialog::OnInitDialog() {
  BaseDialog::OnInitDialog();
  UpdateData(FALSE);
  CenterWindow();
  FillList();
  ::CheckRadioButton(m_hWnd, IDC_LINK_CHOICE_EXISTING, IDC_LINK_CHOICE_NEW,
                     list_.GetCount() > 0 ? IDC_LINK_CHOICE_EXISTING : IDC_LINK_CHOICE_NEW);
  if (list_.GetCount() > 0) list_.SetCurSel(0);
  return TRUE;
}

void NameChoiceDialog::OnNewName() {
  OnNameFocus();
  ::SetFocus(::GetDlgItem(m_hWnd, controls_.name));
}

// The radio button is set first, then the first row is selected, whatever was selected before.
void NameChoiceDialog::OnExisting() {
  OnListFocus();
  list_.SetCurSel(0);
  ::SetFocus(list_.m_hWnd);
}

void NameChoiceDialog::OnNameFocus() {
  ::CheckRadioButton(m_hWnd, IDC_LINK_CHOICE_EXISTING, IDC_LINK_CHOICE_NEW, IDC_LINK_CHOICE_NEW);
}

void NameChoiceDialog::OnListFocus() {
  ::CheckRadioButton(m_hWnd, IDC_LINK_CHOICE_EXISTING, IDC_LINK_CHOICE_NEW, IDC_LINK_CHOICE_EXISTING);
}

void NameChoiceDialog::OnHelp() {
  if (CWinApp* app = AfxGetApp()) app->WinHelp(controls_.help);
}

// Leaves choice_ at 0 for a new name and at 1 for an existing one, which AddCategory and AddClass
// read afterwards. Any refusal shows a message and keeps the dialog open with the focus on the
// name field.
void NameChoiceDialog::OnOK() {
  if (sheet_ && sheet_->IsDataFileChanged()) {
    EndDialog(IDCANCEL);
    return;
  }
  // A failed exchange has already shown its own message.
  if (!UpdateData(TRUE)) return;
  HWND nameField = ::GetDlgItem(m_hWnd, controls_.name);
  if (::IsDlgButtonChecked(m_hWnd, IDC_LINK_CHOICE_NEW) == BST_CHECKED) {
    const std::string name(name_);
    if (name.empty() || NameTaken(name)) {
      ShowExclamation(sheet_, this, name.empty() ? controls_.empty : controls_.taken);
      ::SetFocus(nameField);
      return;
    }
    choice_ = 0;
    EndDialog(IDOK);
    return;
  }
  const int at = list_.GetCurSel();
  if (at < 0) {
    ShowExclamation(sheet_, this, controls_.empty);
    ::SetFocus(nameField);
    return;
  }
  // The row's data is the id of the category or class, so the position in the list does not
  // matter.
  chosen_ = static_cast<uint16_t>(list_.GetItemData(at));
  choice_ = 1;
  EndDialog(IDOK);
}

// The focus of the name field and of the list moves the radio buttons.
BEGIN_MESSAGE_MAP(CategoryChoiceDialog, NameChoiceDialog)
ON_EN_SETFOCUS(IDC_LINK_CATEGORY_NAME, OnNameFocus)
ON_LBN_SETFOCUS(IDC_LINK_CATEGORY_LIST, OnListFocus)
END_MESSAGE_MAP()

CategoryChoiceDialog::CategoryChoiceDialog(const std::vector<LinkCategory>& categories, uint16_t taxLine,
                                           LinkPropertySheet* sheet, CWnd* parent)
    : NameChoiceDialog(IDD_LINK_CATEGORY,
                       {IDC_LINK_CATEGORY_NAME, IDC_LINK_CATEGORY_LIST, 24354, 24494, kHelpCategoryDialog},
                       kNewCategoryName, sheet, parent),
      categories_(categories), taxLine_(taxLine) {}

void CategoryChoiceDialog::FillList() {
  for (const LinkCategory& c : categories_) {
    if (c.TaxLine() != taxLine_) continue;
    const int at = list_.AddString(c.name.c_str());
    if (at >= 0) list_.SetItemData(at, c.key);
  }
}

// Tests all categories, including those FillList left out, and takes names that differ in case as
// different.
bool CategoryChoiceDialog::NameTaken(const std::string& name) const {
  for (const LinkCategory& c : categories_) {
    if (c.name == name) return true;
  }
  return false;
}

BEGIN_MESSAGE_MAP(ClassChoiceDialog, NameChoiceDialog)
ON_EN_SETFOCUS(IDC_LINK_CLASS_NAME, OnNameFocus)
ON_LBN_SETFOCUS(IDC_LINK_CLASS_LIST, OnListFocus)
END_MESSAGE_MAP()

ClassChoiceDialog::ClassChoiceDialog(const std::vector<LinkClass>& classes, LinkPropertySheet* sheet, CWnd* parent)
    : NameChoiceDialog(IDD_LINK_CLASS, {IDC_LINK_CLASS_NAME, IDC_LINK_CLASS_LIST, 24355, 24459, kHelpClassDialog},
                       kNewClassName, sheet, parent),
      classes_(classes) {}

void ClassChoiceDialog::DoDataExchange(CDataExchange* pDX) {
  NameChoiceDialog::DoDataExchange(pDX);
  // The copy number for a new class must lie between 1 and 15; UpdateData fails outside that range
  // and OnOK then stops.
  DDX_Text(pDX, IDC_LINK_CLASS_COPY, copy_);
  DDV_MinMaxInt(pDX, copy_, 1, 15);
}

void ClassChoiceDialog::FillList() {
  // Without a sheet or session the personal form is used. There a class named "Rental" with value
  // 2 appears as "Rental  #2"; for the accounting program the name stands alone.
  const bool personal = !sheet_ || !sheet_->GetSession() || sheet_->GetSession()->GetKind() == LinkSession::kPersonal;
  for (const LinkClass& c : classes_) {
    std::string text = c.Name();
    if (personal) text += kClassValueSeparator + std::to_string(c.Value());
    const int at = list_.AddString(text.c_str());
    if (at >= 0) list_.SetItemData(at, c.Id());
  }
}

bool ClassChoiceDialog::NameTaken(const std::string& name) const {
  for (const LinkClass& c : classes_) {
    // Class names are compared by the session's own rule, not by plain equality as for categories.
    if (LinkSession::CompareClassNames(c, name) == 0) return true;
  }
  return false;
}

// ---- the host's sheet -------------------------------------------------------

StatusCode LinkHost::RunPropertySheet(LinkSession& session, std::string& dataFile, int sessionKind, int* accepted) {
  *accepted = 0;
  // The sheet starts from the caller's file name, against which IsDataFileChanged compares the
  // name the program reports.
  LinkPropertySheet sheet(dataFile, MainWindow());
  LinkPropertySheet::ReportHeader header;
  header.programVersion = LinkController::ReportedProgramVersion(sessionKind);
  if (FormDocument* current = CurrentReturn()) {
    TextString text;
    if (current->GetFormLibrary() && current->GetFormLibrary()->DescriptorText(3, text) == kStatusOk && text.Text())
      header.returnName = text.Text();
  }
  header.documentPath = DocumentPath();
  sheet.SetReportHeader(header);
  const StatusCode status = sheet.Run(&session, sessionKind);
  // Handed back after a cancel as well, since the user may have changed the file on the period
  // page.
  dataFile = sheet.StartName();
  // Bit 1 needs a sheet closed with OK and a change; bit 2 reports a changed period or basis even
  // after a cancel. Both together give 3.
  if (status == 0 && sheet.IsModified()) *accepted = 1;
  if (sheet.PeriodChanged()) *accepted |= 2;
  return status;
}

/*
 * Keeps at most one cell of a form view open and moves it from position to position. Attach has to
 * run first, since it makes the cells and fills the navigator that the searches read. MoveTo
 * commits and hides the old cell, has LookupCell choose a type for the new position, binds and
 * shows that cell and stores the position. Refresh and ToggleSwitch also reopen the cell through
 * MoveTo. The searches just report a position; going there is left to the caller.
 */
#include "fields/FieldGrid.h"

#include "document/FormDocument.h"
#include "document/FormInstance.h"
#include "fields/FieldCell.h"
#include "fields/FieldGridWindow.h"
#include "fields/FieldTable.h"
#include "kit/ShellHost.h"
#include "render/PageRenderer.h"
#include "render/ResourceString.h"

BEGIN_MESSAGE_MAP(FieldGrid, CCmdTarget)
  ON_COMMAND(kCmdToggleSwitch, ToggleSwitch)
  ON_UPDATE_COMMAND_UI(kCmdToggleSwitch, UpdateSwitchCommand)
END_MESSAGE_MAP()

FieldGrid::FieldGrid(FieldCellFactory* factory, PageRenderer* pageView) : factory_(factory), pageView_(pageView) {}

FieldGrid::~FieldGrid() = default;

StatusCode FieldGrid::Attach(FieldGridWindow* view) {
  window_ = view;
  for (int type = 1; type <= 8; ++type) {
    StatusCode st = factory_->CreateByType(type, this);
    if (st != 0) return st;
  }
  if (pageView_ == nullptr) return 4;
  if (StatusCode st = factory_->CreateTableField(this)) return st;
  // Tables show their rows from sub-position 1.
  const PageLayout* layout = pageView_->Layout();
  FormInstance* instance = view->GetFormInstance();
  if (layout != nullptr && instance != nullptr && instance->GetDefinition() != nullptr) {
    for (uint16_t g = 0; g < layout->TableCount(); ++g) {
      if (layout->Table(g) != nullptr && pageView_->GetTopRow(g) == 0) pageView_->SetTopRow(g, 1);
    }
  }
  return navigator_.Init(instance, layout);
}

// *status is written only on failure, so callers set it to 0 first. Check, button and display
// placements are decided by their kind; otherwise the value is loaded. Choices are tested before
// editability, so a field with choices opens as a list even when it is not editable.
int FieldGrid::LookupCell(StatusCode* status, uint16_t field, uint16_t sub) {
  if (field == 0) {
    *status = 4;
    return 0;
  }
  FieldLocation place;
  StatusCode st = navigator_.Find(field, sub, place);
  if (st != 0) {
    *status = st;
    return 0;
  }
  switch (place.kind) {
    case Placement::CheckCell: return kCellCheck;
    case Placement::Button: return kCellButton;
    case Placement::Display: return kCellDisplay;
    default: break;
  }
  StatusCode made = 0;
  FieldValue value(&made);
  TextString text;
  st = made != 0 ? made : value.Load(text, navigator_.GetInstance(), field, sub);
  if (st != 0) {
    *status = st;
    return 0;
  }
  if (value.HasChoices()) return kCellList;
  return value.IsEditable() ? kCellEdit : kCellReadOnly;
}

bool FieldGrid::IsTabStop(const FieldLocation& place) {
  if (place.kind == Placement::Display) return false;
  if (place.kind != Placement::Value) return true;
  StatusCode st = 0;
  return LookupCell(&st, place.field, place.sub) != kCellReadOnly;
}

// *status must be 0 on entry, because it is tested after LookupCell, which writes it only on
// failure. With rebuild set, both the shortcut for an unchanged position and the commit are
// skipped, so the old cell closes without storing its input. A bad field is refused before the old
// cell is touched.
int FieldGrid::MoveTo(StatusCode* status, uint16_t field, uint16_t sub, int rebuild, int select) {
  FormInstance* instance = navigator_.GetInstance();
  if (field != 0 && instance != nullptr && instance->GetDefinition() != nullptr) {
    const FieldEntry* e = instance->GetDefinition()->Entry(field);
    if (e == nullptr || e->part2) {
      *status = 4;
      return 0;
    }
  }
  if (active_ != nullptr && active_->GetField() == field && active_->GetSub() == sub && field != 0 && !rebuild) {
    if (!active_->IsShown()) active_->Show(1);
    if (select) active_->Select(1);
    return 1;
  }
  uint16_t oldField = 0, oldSub = 0;
  if (active_ != nullptr) {
    oldField = active_->GetField();
    oldSub = active_->GetSub();
    if (!rebuild) {
      StatusCode st = 0;
      if (active_->Commit(&st) == 0 || st != 0) {
        *status = st;
        return 0;
      }
      // A row typed into offers the next one.
      FieldLocation was;
      // A tableKey of 0xFFFF means the position is in no table. For a table row the commit may
      // have added a position, which the lookup below would miss without a new index.
      if (navigator_.Find(oldField, oldSub, was) == 0 && was.tableKey != 0xFFFF) Reindex();
    }
    active_->Show(0);
    active_ = nullptr;
    activeType_ = 0;
  }
  TableFieldCell* table = GetTableField();
  if (field == 0) {
    if (table != nullptr) table->PrepareForField(0xFFFF, 0, 0);
    SetPosition(0, sub);
    return 1;
  }
  // The old cell comes back when the new one cannot be opened.
  auto reopen = [&]() {
    // The stored position is still the old one here, since SetPosition runs after a successful
    // bind, so restoring the cell is enough. The type is looked up afresh, and entry modes 0 and 1
    // map to types 1 and 2 as they do below.
    if (oldField == 0) return;
    StatusCode ignored = 0;
    int type = LookupCell(&ignored, oldField, oldSub);
    const int32_t was = window_ != nullptr ? window_->GetEntryMode() : 2;
    if (type != 0 && (was == 0 || was == 1)) type = was + 1;
    FieldCell* cell = factory_->GetCell(type);
    if (cell != nullptr && cell->Bind(oldField, oldSub) == 0) {
      active_ = cell;
      activeType_ = type;
      cell->Show(1);
      cell->Select(1);
    }
  };
  int type = LookupCell(status, field, sub);
  if (*status != 0 || type == 0) {
    // A type of 0 without a status still has to reach the caller as a failure, because answer 0
    // with status 0 stands for a refused commit.
    if (*status == 0) *status = 4;
    reopen();
    return 0;
  }
  // Entry modes 0 and 1 open every field through the marker and picture cells.
  const int32_t mode = window_ != nullptr ? window_->GetEntryMode() : 2;
  if (mode == 0) type = 1;
  else if (mode == 1) type = 2;
  // The table field follows the position: its rows scroll it into the window.
  if (table != nullptr) {
    FieldLocation place;
    const uint16_t key = navigator_.Find(field, sub, place) == 0 ? place.tableKey : uint16_t(0xFFFF);
    StatusCode st = table->PrepareForField(key, field, sub);
    if (st != 0) {
      *status = st;
      reopen();
      return 0;
    }
  }
  FieldCell* cell = factory_->GetCell(type);
  if (cell == nullptr) {
    *status = 4;
    reopen();
    return 0;
  }
  StatusCode st = cell->Bind(field, sub);
  if (st != 0) {
    *status = st;
    reopen();
    return 0;
  }
  active_ = cell;
  activeType_ = type;
  cell->Show(1);
  if (select) cell->Select(1);
  if (mode == 0) SetPosition(0, 0);
  else SetPosition(field, sub);
  GetShellHost().PostCommand(kCmdFieldMoved, 0, 0);
  return 1;
}

StatusCode FieldGrid::SetPosition(uint16_t field, uint16_t sub) {
  FormInstance* instance = navigator_.GetInstance();
  if (instance == nullptr) return 4;
  if (FormDocument* d = instance->GetDocument()) d->SetCurrentInstance(instance);
  instance->SetPosition(field, sub);
  return 0;
}

// A cell without changes counts as committed. With report 0 the cell's error reporting is switched
// off for this commit and then put back to its former setting. A non-zero status makes the answer
// 0 even if the cell returned success.
int FieldGrid::CommitActive(int report) {
  if (active_ == nullptr || !active_->HasChanges()) return 1;
  const int saved = active_->ReportsErrors();
  if (!report) active_->SetReportErrors(0);
  StatusCode st = 0;
  int ok = active_->Commit(&st);
  if (st != 0) ok = 0;
  active_->SetReportErrors(saved);
  return ok;
}

void FieldGrid::SetActive(int active) {
  if (hiding_ || active_ == nullptr) return;
  if (active) {
    if (!active_->IsShown()) active_->Show(1);
    active_->SetActive(1);
    // Focus coming back selects the cell's text, but never input typed and
    // not yet committed: the next key would replace it.
    if (!active_->HasChanges()) active_->Select(0);
  } else {
    CommitActive(0);
    if (hideInactive_ && active_->IsShown()) ShowActive(0);
    active_->SetActive(0);
  }
}

void FieldGrid::ShowActive(int show) {
  if (active_ == nullptr) return;
  if (show) {
    active_->Show(1);
    return;
  }
  // Hiding the cell can move the focus. While hiding_ is set, SetActive and the view's OnSetFocus
  // return at once, so such a change does not bring the cell straight back. active_ is kept, and a
  // later SetActive(1) shows the same cell.
  hiding_ = 1;
  active_->Show(0);
  hiding_ = 0;
}

int FieldGrid::HasChanges() const { return active_ != nullptr ? active_->HasChanges() : 0; }

void FieldGrid::GetActivePosition(uint16_t& field, uint16_t& sub) const {
  field = active_ != nullptr ? active_->GetField() : 0;
  sub = active_ != nullptr ? active_->GetSub() : 0;
}

int FieldGrid::GetEditorRect(RECT* rect) const { return active_ != nullptr ? active_->GetEditorRect(rect) : 0; }

int FieldGrid::GetActiveScreenRect(RECT* rect) const { return active_ != nullptr ? active_->GetScreenRect(rect) : 0; }

void FieldGrid::ToggleActive() {
  if (active_ != nullptr) active_->ToggleCheck();
}

StatusCode FieldGrid::ShowContextMenu(int x, int y) {
  return active_ != nullptr ? active_->ShowContextMenu(x, y) : StatusCode(0);
}

StatusCode FieldGrid::DoubleClickActive() { return active_ != nullptr ? active_->OnDoubleClick() : StatusCode(0); }

StatusCode FieldGrid::Relayout() {
  if (TableFieldCell* table = GetTableField()) table->Relayout();
  for (int type = 1; type <= 8; ++type) {
    if (FieldCell* cell = factory_->GetCell(type)) {
      if (cell == active_) {
        StatusCode st = cell->Relayout();
        if (st != 0) return st;
      }
    }
  }
  return 0;
}

StatusCode FieldGrid::Refresh() {
  if (active_ == nullptr) return 0;
  int rebuild = 0;
  StatusCode st = active_->Refresh(&rebuild);
  if (st != 0 || !rebuild) return st;
  // Position and focus are read before the cell is hidden. active_ is then cleared so that MoveTo
  // neither takes its shortcut for the same position nor commits the old text, and looks up the
  // cell type again. With no old cell left, a failed MoveTo has nothing to reopen.
  const uint16_t field = active_->GetField(), sub = active_->GetSub();
  if (field == 0) return 4;
  CWnd* focus = active_->GetFocusWindow();
  const bool hadFocus = focus != nullptr && focus->GetSafeHwnd() != nullptr && ::GetFocus() == focus->m_hWnd;
  ShowActive(0);
  active_ = nullptr;
  activeType_ = 0;
  st = 0;
  if (MoveTo(&st, field, sub, 0, hadFocus ? 1 : 0) == 0 && st == 0) st = 4;
  return st;
}

StatusCode FieldGrid::Reindex() {
  return navigator_.Init(navigator_.GetInstance(), pageView_ != nullptr ? pageView_->Layout() : nullptr);
}

TableFieldCell* FieldGrid::GetTableField() const { return factory_ != nullptr ? factory_->GetTableField() : nullptr; }

StatusCode FieldGrid::FirstOrLastField(uint16_t& field, uint16_t& sub, bool last) {
  field = sub = 0;
  bool found = false, wrapped = false;
  return FindNextField(0, 0, field, sub, found, wrapped, last, 0);
}

// Walks the tab order and passes over placements that IsTabStop rejects, unless filter is
// non-zero. With stops A, B and C, a forward search from C gets no hit, sets wrapped, starts again
// from 0 and returns A. If C is the sole stop, the walk comes back to C and ends with
// kStatusNoField. A miss straight from field 0 ends the search without wrapping.
StatusCode FieldGrid::FindNextField(uint16_t field, uint16_t sub, uint16_t& outField, uint16_t& outSub, bool& found,
                                    bool& wrapped, bool back, uint8_t filter) {
  found = wrapped = false;
  FieldLocation place;
  uint16_t f = field, s = field != 0 ? sub : 0;
  // Every placement once at most, wrapping once at the end.
  for (size_t step = 0; step <= navigator_.Count() + 1; ++step) {
    bool hit = false;
    StatusCode st = navigator_.FindTab(f, s, back, filter, place, hit);
    if (st != 0) return st;
    if (!hit) {
      if (wrapped || (f == 0 && s == 0)) break;
      wrapped = true;
      f = s = 0;
      continue;
    }
    f = place.field;
    s = place.sub;
    if (f == field && s == sub && field != 0) break;
    if (filter != 0 || IsTabStop(place)) {
      found = true;
      outField = f;
      outSub = s;
      return 0;
    }
  }
  return kStatusNoField;
}

// The outputs are written only when a field is found; the view presets them to the current
// position, so a miss reads as no move.
StatusCode FieldGrid::FindFieldInDirection(int direction, uint16_t field, uint16_t sub, uint16_t& outField,
                                           uint16_t& outSub, bool& found) {
  FieldLocation place;
  StatusCode st = navigator_.FindInDirection(field, sub, direction, place, found);
  if (st == 0 && found) {
    outField = place.field;
    outSub = place.sub;
  }
  return st;
}

BOOL FieldGrid::OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) {
  if (active_ != nullptr && active_->OnCmdMsg(nID, nCode, pExtra, pHandlerInfo)) return TRUE;
  if (TableFieldCell* table = GetTableField()) {
    if (table->OnCmdMsg(nID, nCode, pExtra, pHandlerInfo)) return TRUE;
  }
  return CCmdTarget::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo);
}

// Switching on needs SwitchAvailable; switching off does not. The position is saved first because
// the next MoveTo clears active_. That call passes rebuild 1, so nothing is committed, and the
// second one looks the type up again: a cell that was read-only (5) can return as an edit cell
// (3).
void FieldGrid::ToggleSwitch() {
  if (active_ == nullptr) return;
  const uint16_t on = active_->IsSwitchOn() ? 0 : 1;
  if (on && !active_->SwitchAvailable()) return;
  const uint16_t field = active_->GetField(), sub = active_->GetSub();
  if (active_->SetSwitch(on) != 0) return;
  StatusCode st = 0;
  MoveTo(&st, 0, 0, 1, 0);
  MoveTo(&st, field, sub, 0, 1);
}

void FieldGrid::UpdateSwitchCommand(CCmdUI* pCmdUI) {
  const bool on = active_ != nullptr && active_->IsSwitchOn();
  ResourceString text;
  text.Load(on ? kTextSwitchOff : kTextSwitchOn);
  if (text.Length() != 0) pCmdUI->SetText(text.Text());
  pCmdUI->Enable(IsSwitchCommandEnabled());
}

// Matches the test in ToggleSwitch: a switch that is on can be turned off even where it is no
// longer offered.
bool FieldGrid::IsSwitchCommandEnabled() const {
  return active_ != nullptr && (active_->IsSwitchOn() || active_->SwitchAvailable());
}

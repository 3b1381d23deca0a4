#include "render/FormPrintRun.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "document/FormShape.h"
#include "document/ResourceForms.h"
#include "render/PageLayout.h"
#include "render/ResourceString.h"
#include "resources/FormDefinition.h"

namespace {

// Rows of a variable table looked at past its visible ones, at most.
constexpr uint16_t kVariableRowLimit = 999;

// A Liberation Sans font of the DC's resolution.
HFONT MakeFont(HDC dc, int points, bool bold) {
  LOGFONTA lf = {};
  lf.lfHeight = -(points * ::GetDeviceCaps(dc, LOGPIXELSY) / 72);
  lf.lfWeight = bold ? FW_BOLD : FW_NORMAL;
  lf.lfQuality = PROOF_QUALITY;
  lstrcpynA(lf.lfFaceName, "Liberation Sans", LF_FACESIZE);
  return ::CreateFontIndirectA(&lf);
}

// Draws text in the rectangle with DrawText's format, in black or colour.
void DrawPlain(HDC dc, const std::string& text, RECT box, int points, bool bold, UINT format,
               COLORREF colour = RGB(0, 0, 0)) {
  HFONT font = MakeFont(dc, points, bold);
  HGDIOBJ old = ::SelectObject(dc, font);
  const int oldMode = ::SetBkMode(dc, TRANSPARENT);
  const COLORREF oldColour = ::SetTextColor(dc, colour);
  ::DrawTextA(dc, text.c_str(), static_cast<int>(text.size()), &box, format | DT_NOPREFIX);
  ::SetTextColor(dc, oldColour);
  ::SetBkMode(dc, oldMode);
  ::SelectObject(dc, old);
  ::DeleteObject(font);
}

std::string Trimmed(const char* text) {
  std::string t = text != nullptr ? text : "";
  const size_t first = t.find_first_not_of(' ');
  if (first == std::string::npos) return "";
  return t.substr(first, t.find_last_not_of(' ') - first + 1);
}

std::string FieldName(const FormShape* shape, uint16_t field) {
  const FieldEntry* entry = shape->Entry(field);
  if (entry == nullptr) return "";
  char name[16] = {};
  entry->name.ToText(name);
  return Trimmed(name);
}

// A column's heading: the field's text in its library, else its name.
std::string FieldHeading(const FormShape* shape, uint16_t field) {
  if (const auto* definition = dynamic_cast<const DefinitionShape*>(shape)) {
    StatusCode st = kStatusOk;
    TextString text(&st, "");
    if (definition->Definition() != nullptr && definition->Definition()->GetFieldText(field, text) == kStatusOk &&
        text.Length() > 0)
      return text.Text();
  }
  return FieldName(shape, field);
}

// The view's texts, but none in the rows that carry a statement reference.
class ReferenceRowFilter : public FieldTextSource {
 public:
  ReferenceRowFilter(FieldTextSource& inner, const FormShape* shape) : inner_(inner), shape_(shape) {}
  void Hide(uint16_t group, uint16_t row) { hidden_.push_back({group, row}); }
  StatusCode CellText(FormInstance* instance, uint16_t field, uint16_t sub, TextString& text, uint16_t& attrWord,
                      uint8_t& attrByte) override {
    const FieldEntry* entry = shape_ != nullptr ? shape_->Entry(field) : nullptr;
    for (const auto& h : hidden_) {
      if (entry != nullptr && entry->group == h.first && sub == h.second) {
        attrWord = 0;
        attrByte = 0;
        return text.AssignText("");
      }
    }
    return inner_.CellText(instance, field, sub, text, attrWord, attrByte);
  }

 private:
  FieldTextSource& inner_;
  const FormShape* shape_;
  std::vector<std::pair<uint16_t, uint16_t>> hidden_;
};

// Installs a source for its lifetime and restores the one before.
class SourceScope {
 public:
  explicit SourceScope(FieldTextSource* source) : before_(&GetFieldTextSource()) { SetFieldTextSource(source); }
  ~SourceScope() { SetFieldTextSource(before_); }
  SourceScope(const SourceScope&) = delete;
  SourceScope& operator=(const SourceScope&) = delete;

 private:
  FieldTextSource* before_;
};

}  // namespace

FormPrintRun::FormPrintRun(const std::vector<FormInstance*>& forms) : forms_(forms) {}

const char* FormPrintRun::ClientCopyBanner() { return "CLIENT COPY \x97 DO NOT FILE"; }

std::string FormPrintRun::StatementReference(int number) { return "See Statement " + std::to_string(number); }

PageDrawing* FormPrintRun::MakeDrawing(StatusCode* status, FormInstance* instance) {
  return new PageDrawing(status, instance, 0);
}

void FormPrintRun::ReadOffsets(int16_t* x, int16_t* y) { IniOffsets(x, y); }

void FormPrintRun::IniOffsets(int16_t* x, int16_t* y) {
  StatusCode st = kStatusOk;
  const TextString none, section(&st, "Print");
  ProfileString ox(none, section, TextString(&st, "OffsetX"), kNoStringId);
  ProfileString oy(none, section, TextString(&st, "OffsetY"), kNoStringId);
  *x = ox.GetShort();
  *y = oy.GetShort();
}

StatusCode FormPrintRun::Run(PrintPageTarget* target, int16_t trueSize, int16_t, int16_t filingCopy, int16_t copies,
                             const char* title, int32_t value, int16_t fieldNames, int16_t statements,
                             int16_t useOffsets) {
  pages_ = 0;
  fieldNames_ = fieldNames;
  if (target == nullptr || target->Hdc() == nullptr) return kStatusNoDC;
  if (copies < 1) copies = 1;
  StatusCode status = target->BeginDocument(title != nullptr ? title : "", value);
  if (status != kStatusOk) return status;
  const int clientCopy = filingCopy == 0;
  for (int copy = 0; copy < copies && status == kStatusOk; ++copy) {
    // Every copy numbers its statements from 1.
    statementCount_ = 0;
    pending_.clear();
    for (FormInstance* instance : forms_) {
      status = PrintForm(target, instance, trueSize, clientCopy, useOffsets);
      if (status == kStatusOk && statements) status = PrintStatements(target, clientCopy);
      if (status == kStatusOk && target->IsStopped()) status = kStatusStopped;
      if (status != kStatusOk) break;
    }
    if (status == kStatusOk) status = PrintStatements(target, clientCopy);
  }
  pending_.clear();
  if (status == kStatusOk) return target->EndDocument();
  target->AbortDocument();
  return status;
}

StatusCode FormPrintRun::PrintForm(PrintPageTarget* target, FormInstance* instance, int trueSize, int clientCopy,
                                   int useOffsets) {
  StatusCode status = kStatusOk;
  PageDrawing* page = MakeDrawing(&status, instance);
  if (page == nullptr || status != kStatusOk || page->Layout() == nullptr) {
    delete page;
    return kStatusFormNotPrintable;
  }
  // A sheet of several printed pages is laid out stacked: each page is
  // fitted alone and drawn with the sheet moved up to its top.
  const PageLayout* layout = page->Layout();
  const uint8_t count = layout->PageCount() > 0 ? layout->PageCount() : 1;
  FindStatements(page);
  for (uint8_t p = 0; p < count && status == kStatusOk; ++p) {
    status = PrintPage(target, page, p, trueSize, clientCopy, useOffsets);
    if (status == kStatusOk && p + 1 < count && target->IsStopped()) status = kStatusStopped;
  }
  pending_.insert(pending_.end(), found_.begin(), found_.end());
  found_.clear();
  StatusCode ignored = kStatusOk;
  page->SetRenderer(&ignored, nullptr, 0);
  delete page;
  target->ClearFixedPlacement();
  return status;
}

StatusCode FormPrintRun::PrintPage(PrintPageTarget* target, PageDrawing* page, uint8_t index, int trueSize,
                                   int clientCopy, int useOffsets) {
  HDC dc = target->Hdc();
  const PageLayout* layout = page->Layout();
  const uint8_t count = layout->PageCount() > 0 ? layout->PageCount() : 1;
  target->SetZoom(100);
  const int16_t sheetW = static_cast<int16_t>(layout->SheetWidth() / 10);
  const int16_t pageH = static_cast<int16_t>(layout->SheetHeight() / count / 10);
  if (trueSize) {
    // Page 0 at the paper's edge: the printable area starts at the physical
    // offset; the INI's offsets move the page right and down.
    int16_t offX = 0, offY = 0;
    if (useOffsets) ReadOffsets(&offX, &offY);
    FixedPlacement placement;
    placement.originX = ::GetDeviceCaps(dc, PHYSICALOFFSETX) - offX * ::GetDeviceCaps(dc, LOGPIXELSX) / 100;
    placement.originY = ::GetDeviceCaps(dc, PHYSICALOFFSETY) - offY * ::GetDeviceCaps(dc, LOGPIXELSY) / 100;
    target->SetFixedPlacement(placement);
  } else {
    target->ClearFixedPlacement();
  }
  StatusCode status = target->FitPage(0, 0, 0, 0, sheetW, pageH, 0);
  if (status == kStatusOk) page->SetRenderer(&status, target, 0);
  if (status != kStatusOk) return status;
  // Paper shows every table from its first row.
  for (uint16_t key = 0; key < layout->TableCount(); ++key) {
    if (layout->Table(key) != nullptr) page->SetTopRow(key, 1);
  }
  int16_t w = 0, h = 0;
  page->GetPageSize(w, h);
  const int32_t top = count > 1 ? layout->PageTop(index) : 0;
  const int shift = page->CellToDeviceY(top) - page->CellToDeviceY(0);
  // A page above another ends a pixel short of the next one's top, which
  // would otherwise count as meeting this page.
  const int height = count > 1 ? page->CellToDeviceY(top + layout->PageHeight()) - page->CellToDeviceY(top) -
                                     (index + 1 < count ? 1 : 0)
                               : h;
  int16_t x0 = 0, y0 = 0;
  target->PageToDevice(0, 0, x0, y0);
  // The window origin moves the sheet up, so the page's top meets the
  // paper's; the clip keeps the pages below off this one.
  POINT old = {};
  ::SetWindowOrgEx(dc, 0, shift, &old);
  ReferenceRowFilter filter(GetFieldTextSource(), page->Shape());
  for (const Statement& statement : found_) filter.Hide(statement.group, statement.referenceRow);
  SourceScope scope(found_.empty() ? &GetFieldTextSource() : &filter);
  status = page->DrawRect(x0, static_cast<int16_t>(y0 + shift), static_cast<int16_t>(x0 + w),
                          static_cast<int16_t>(y0 + shift + height), 1, 1);
  if (status == kStatusOk) {
    const int saved = ::SaveDC(dc);
    ::IntersectClipRect(dc, x0, y0 + shift, x0 + w, y0 + shift + height);
    DrawStatementReferences(target, page, y0 + shift, y0 + shift + height);
    if (fieldNames_) DrawFieldNames(target, page, y0 + shift, y0 + shift + height);
    ::RestoreDC(dc, saved);
  }
  ::SetWindowOrgEx(dc, old.x, old.y, nullptr);
  if (status == kStatusOk && clientCopy) DrawBanner(target);
  if (status == kStatusOk) status = target->OutputPage();
  if (status == kStatusOk) ++pages_;
  return status;
}

void FormPrintRun::DrawBanner(PrintPageTarget* target) {
  HDC dc = target->Hdc();
  // Centred across the paper, in the top margin a sixth of an inch down.
  const int offX = ::GetDeviceCaps(dc, PHYSICALOFFSETX), offY = ::GetDeviceCaps(dc, PHYSICALOFFSETY);
  const int dpiY = ::GetDeviceCaps(dc, LOGPIXELSY);
  RECT box = {-offX, dpiY / 6 - offY, ::GetDeviceCaps(dc, PHYSICALWIDTH) - offX, dpiY / 6 - offY + dpiY / 4};
  if (box.top < 0) OffsetRect(&box, 0, -box.top);
  DrawPlain(dc, ClientCopyBanner(), box, 14, true, DT_CENTER | DT_TOP | DT_SINGLELINE);
}

void FormPrintRun::FindStatements(PageDrawing* page) {
  found_.clear();
  const FormShape* shape = page->Shape();
  const PageLayout* layout = page->Layout();
  if (shape == nullptr || layout == nullptr) return;
  FieldTextSource& source = GetFieldTextSource();
  for (uint16_t g = 0; g < layout->TableCount(); ++g) {
    const TableLayout* table = layout->Table(g);
    const RepeatGroup* group = shape->Group(g);
    if (table == nullptr || group == nullptr || table->overflow != pagerec::kOverflowStatement || table->rows == 0 ||
        group->columns.empty())
      continue;
    const bool variable = group->rows == kVariableRows;
    const uint16_t limit = variable ? kVariableRowLimit : group->rows;
    if (limit <= table->rows) continue;
    Statement statement;
    uint16_t last = 0;
    for (uint16_t sub = 1; sub <= limit; ++sub) {
      std::vector<std::string> row;
      bool any = false;
      for (uint16_t field : group->columns) {
        StatusCode st = kStatusOk;
        TextString text(&st, "");
        uint16_t attrWord = 0;
        uint8_t attrByte = 0;
        std::string cell;
        if (source.CellText(page->Instance(), field, sub, text, attrWord, attrByte) == kStatusOk) cell = Trimmed(text.Text());
        any = any || !cell.empty();
        row.push_back(cell);
      }
      statement.rows.push_back(row);
      if (any)
        last = sub;
      else if (variable && sub > table->rows)
        break;
    }
    if (last <= table->rows) continue;
    statement.rows.resize(last);
    statement.number = ++statementCount_;
    statement.group = g;
    statement.referenceRow = table->rows;
    statement.title = shape->Title() != nullptr ? shape->Title() : "";
    for (uint16_t field : group->columns) {
      statement.headings.push_back(FieldHeading(shape, field));
      const CellLayout* cell = layout->Cell(field);
      statement.widths.push_back(cell != nullptr && cell->w > 0 ? cell->w : 1);
      statement.right.push_back(cell != nullptr && cell->mode == pagerec::kAlignRight);
    }
    found_.push_back(statement);
  }
}

void FormPrintRun::DrawStatementReferences(PrintPageTarget* target, PageDrawing* page, int top, int bottom) {
  HDC dc = target->Hdc();
  const FormShape* shape = page->Shape();
  for (const Statement& statement : found_) {
    const RepeatGroup* group = shape->Group(statement.group);
    int16_t x = 0, y = 0, w = 0, h = 0, lx = 0, ly = 0, lw = 0, lh = 0;
    if (page->GetFieldRect(group->columns.front(), statement.referenceRow, x, y, w, h) != kStatusOk ||
        page->GetFieldRect(group->columns.back(), statement.referenceRow, lx, ly, lw, lh) != kStatusOk)
      continue;
    if (y + h <= top || y >= bottom) continue;
    // The row's own values give way to the reference, the frame stays.
    RECT row = {x + 1, y + 1, lx + lw - 1, y + h - 1};
    ::FillRect(dc, &row, static_cast<HBRUSH>(::GetStockObject(WHITE_BRUSH)));
    RECT text = {x + 4, y, lx + lw, y + h};
    DrawPlain(dc, StatementReference(statement.number), text, 9, true, DT_LEFT | DT_VCENTER | DT_SINGLELINE);
  }
}

void FormPrintRun::DrawFieldNames(PrintPageTarget* target, PageDrawing* page, int top, int bottom) {
  HDC dc = target->Hdc();
  const FormShape* shape = page->Shape();
  const PageLayout* layout = page->Layout();
  if (shape == nullptr || layout == nullptr) return;
  for (uint16_t field = 1; field <= shape->FieldCount(); ++field) {
    const CellLayout* cell = layout->Cell(field);
    const FieldEntry* entry = shape->Entry(field);
    if (cell == nullptr || !cell->Present() || entry == nullptr) continue;
    const uint16_t sub = entry->group != kNoGroup ? 1 : 0;
    int16_t x = 0, y = 0, w = 0, h = 0;
    if (page->GetFieldRect(field, sub, x, y, w, h) != kStatusOk || y + h <= top || y >= bottom) continue;
    RECT box = {x, y, x + std::max<int>(w, 1), y + h};
    DrawPlain(dc, FieldName(shape, field), box, 5, false, DT_LEFT | DT_TOP | DT_SINGLELINE, RGB(200, 0, 0));
  }
}

StatusCode FormPrintRun::PrintStatements(PrintPageTarget* target, int clientCopy) {
  StatusCode status = kStatusOk;
  for (const Statement& statement : pending_) {
    status = PrintStatement(target, statement, clientCopy);
    if (status == kStatusOk && target->IsStopped()) status = kStatusStopped;
    if (status != kStatusOk) break;
  }
  pending_.clear();
  return status;
}

// A statement page: its number and the form's title, the columns' headings
// and every row, continued on further pages when they do not fit.
StatusCode FormPrintRun::PrintStatement(PrintPageTarget* target, const Statement& statement, int clientCopy) {
  HDC dc = target->Hdc();
  const int dpiX = ::GetDeviceCaps(dc, LOGPIXELSX), dpiY = ::GetDeviceCaps(dc, LOGPIXELSY);
  const int offX = ::GetDeviceCaps(dc, PHYSICALOFFSETX), offY = ::GetDeviceCaps(dc, PHYSICALOFFSETY);
  const int left = dpiX * 3 / 4 - offX, right = ::GetDeviceCaps(dc, PHYSICALWIDTH) - dpiX * 3 / 4 - offX;
  const int pageBottom = ::GetDeviceCaps(dc, PHYSICALHEIGHT) - dpiY * 3 / 4 - offY;
  const int line = dpiY * 14 / 72, headingH = dpiY / 2, gap = dpiY / 16;
  int total = 0;
  for (int w : statement.widths) total += w;
  std::vector<int> edges = {left};
  for (int w : statement.widths) edges.push_back(edges.back() + (right - left) * w / std::max(total, 1));
  edges.back() = right;

  size_t next = 0;
  bool first = true;
  StatusCode status = kStatusOk;
  while (status == kStatusOk && (first || next < statement.rows.size())) {
    int y = dpiY * 3 / 4 - offY;
    std::string title = "Statement " + std::to_string(statement.number);
    if (!first) title += " (continued)";
    RECT box = {left, y, right, y + dpiY / 4};
    DrawPlain(dc, title, box, 12, true, DT_LEFT | DT_TOP | DT_SINGLELINE);
    y += dpiY / 4;
    box = {left, y, right, y + dpiY / 5};
    DrawPlain(dc, statement.title, box, 10, false, DT_LEFT | DT_TOP | DT_SINGLELINE | DT_END_ELLIPSIS);
    y += dpiY / 3;
    for (size_t c = 0; c < statement.headings.size(); ++c) {
      RECT cell = {edges[c] + gap, y, edges[c + 1] - gap, y + headingH};
      DrawPlain(dc, statement.headings[c], cell, 8, true,
                DT_WORDBREAK | DT_END_ELLIPSIS | (statement.right[c] ? DT_RIGHT : DT_LEFT));
    }
    y += headingH;
    ::MoveToEx(dc, left, y, nullptr);
    ::LineTo(dc, right, y);
    y += gap;
    while (next < statement.rows.size() && y + line <= pageBottom) {
      const std::vector<std::string>& row = statement.rows[next++];
      for (size_t c = 0; c < row.size() && c + 1 < edges.size(); ++c) {
        RECT cell = {edges[c] + gap, y, edges[c + 1] - gap, y + line};
        DrawPlain(dc, row[c], cell, 10, false,
                  DT_SINGLELINE | DT_VCENTER | DT_END_ELLIPSIS | (statement.right[c] ? DT_RIGHT : DT_LEFT));
      }
      y += line;
    }
    first = false;
    if (clientCopy) DrawBanner(target);
    status = target->OutputPage();
    if (status == kStatusOk) ++pages_;
    if (status == kStatusOk && next < statement.rows.size() && target->IsStopped()) status = kStatusStopped;
  }
  return status;
}

StatusCode FormPrintRun::PrintAlignmentPage(PrintPageTarget* target, int16_t offsetX, int16_t offsetY) {
  if (target == nullptr || target->Hdc() == nullptr) return kStatusNoDC;
  HDC dc = target->Hdc();
  const int dpiX = ::GetDeviceCaps(dc, LOGPIXELSX), dpiY = ::GetDeviceCaps(dc, LOGPIXELSY);
  const int paperW = ::GetDeviceCaps(dc, PHYSICALWIDTH), paperH = ::GetDeviceCaps(dc, PHYSICALHEIGHT);
  // The paper's top left corner, moved by the offsets, in printable-area pixels.
  const int ox = offsetX * dpiX / 100 - ::GetDeviceCaps(dc, PHYSICALOFFSETX);
  const int oy = offsetY * dpiY / 100 - ::GetDeviceCaps(dc, PHYSICALOFFSETY);
  HPEN pen = ::CreatePen(PS_SOLID, std::max(1, dpiX / 150), RGB(0, 0, 0));
  HGDIOBJ oldPen = ::SelectObject(dc, pen);
  auto line = [dc](int x0, int y0, int x1, int y1) {
    ::MoveToEx(dc, x0, y0, nullptr);
    ::LineTo(dc, x1, y1);
  };
  // Rulers one inch in: a tick every tenth, longer at the half and the inch.
  const int rulerY = oy + dpiY, rulerX = ox + dpiX;
  for (int tenth = 10; tenth * dpiX / 10 <= paperW - dpiX / 2; ++tenth) {
    const int x = ox + tenth * dpiX / 10;
    const int length = tenth % 10 == 0 ? dpiY / 6 : tenth % 5 == 0 ? dpiY / 10 : dpiY / 20;
    line(x, rulerY, x, rulerY + length);
    if (tenth % 10 == 0 && tenth > 10) {
      RECT box = {x - dpiX / 4, rulerY + dpiY / 6, x + dpiX / 4, rulerY + dpiY / 3};
      DrawPlain(dc, std::to_string(tenth / 10), box, 8, false, DT_CENTER | DT_TOP | DT_SINGLELINE);
    }
  }
  for (int tenth = 10; tenth * dpiY / 10 <= paperH - dpiY / 2; ++tenth) {
    const int y = oy + tenth * dpiY / 10;
    const int length = tenth % 10 == 0 ? dpiX / 6 : tenth % 5 == 0 ? dpiX / 10 : dpiX / 20;
    line(rulerX, y, rulerX + length, y);
    if (tenth % 10 == 0 && tenth > 10) {
      RECT box = {rulerX + dpiX / 5, y - dpiY / 12, rulerX + dpiX / 2, y + dpiY / 12};
      DrawPlain(dc, std::to_string(tenth / 10), box, 8, false, DT_LEFT | DT_VCENTER | DT_SINGLELINE);
    }
  }
  line(rulerX, rulerY, ox + paperW - dpiX / 2, rulerY);
  line(rulerX, rulerY, rulerX, oy + paperH - dpiY / 2);
  // The cross at one inch from the top and left edges.
  line(rulerX - dpiX / 4, rulerY, rulerX + dpiX / 4, rulerY);
  line(rulerX, rulerY - dpiY / 4, rulerX, rulerY + dpiY / 4);
  // Corner marks half an inch in from each corner.
  const int arm = dpiX / 4, inX = dpiX / 2, inY = dpiY / 2;
  const int left = ox + inX, right = ox + paperW - inX, top = oy + inY, bottom = oy + paperH - inY;
  line(left, top, left + arm, top);
  line(left, top, left, top + arm);
  line(right, top, right - arm, top);
  line(right, top, right, top + arm);
  line(left, bottom, left + arm, bottom);
  line(left, bottom, left, bottom - arm);
  line(right, bottom, right - arm, bottom);
  line(right, bottom, right, bottom - arm);
  ::SelectObject(dc, oldPen);
  ::DeleteObject(pen);

  char offsets[160];
  std::snprintf(offsets, sizeof offsets, "Current offsets: %.2f inch to the right, %.2f inch down.", offsetX / 100.0,
                offsetY / 100.0);
  const std::string lines[] = {
      "Alignment Test Page",
      "The cross should sit exactly one inch from the top and the left edge of the paper,",
      "and each corner mark half an inch in from its corner.",
      offsets,
      "If the page is off, enter the correction in hundredths of an inch as OffsetX (right) and",
      "OffsetY (down) in the [Print] section of the program's settings file, then print this page again."};
  int y = oy + dpiY * 3;
  for (size_t i = 0; i < sizeof lines / sizeof lines[0]; ++i) {
    RECT box = {ox + dpiX * 3 / 2, y, ox + paperW - dpiX, y + dpiY / 4};
    DrawPlain(dc, lines[i], box, i == 0 ? 14 : 10, i == 0, DT_LEFT | DT_TOP | DT_SINGLELINE);
    y += i == 0 ? dpiY * 2 / 5 : dpiY / 5;
  }
  return target->OutputPage();
}

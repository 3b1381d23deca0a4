/*
 * Pure calculations for the item list's rows; row data and text widths come in through the
 * caller's functions, so no window or table is touched.
 */
#include "workspace/ItemListRows.h"

#include <algorithm>

const char kItemEllipsis[] = "...";

namespace {

int Search(int lo, int hi, uint16_t position, const std::function<uint16_t(int)>& dataAt) {
  while (lo <= hi) {
    int mid = lo + (hi - lo) / 2;
    uint16_t d = dataAt(mid);
    if (d == position) return mid;
    // With one or two rows left mid equals lo, so hi is the only row not yet looked at.
    if (hi - lo < 2) return hi != lo && dataAt(hi) == position ? hi : -1;
    if (d < position) {
      lo = mid + 1;
    } else {
      hi = mid - 1;
    }
  }
  return -1;
}

}  // namespace

int FindItemRow(int rowCount, uint16_t position, const std::function<uint16_t(int)>& dataAt) {
  if (rowCount <= 0) return -1;
  if (position >= rowCount) return Search(0, rowCount - 1, position, dataAt);
  // When no position is missing, row p holds p and one look is enough. With 0, 1, 4, 5, 9, row 4
  // holds 9, so position 4 is searched in rows 0 to 3 and found at 2.
  uint16_t there = dataAt(position);
  if (there == position) return position;
  if (there > position && position > 0) return Search(0, position - 1, position, dataAt);
  if (there < position && position < rowCount - 1) return Search(position + 1, rowCount - 1, position, dataAt);
  return -1;
}

int ItemRowScrollTop(int row, int top, int clientHeight, int rowHeight) {
  if (rowHeight <= 0) return -1;
  int visible = clientHeight / rowHeight;
  int bottom = top + visible - 1;
  int margin = visible / 5;
  // Height 200, rows of 20 and top 0 give a margin of 2: rows 2 to 7 stay, row 8 gives top 6.
  if (row >= top + margin && row <= std::max(top + margin, bottom - margin)) return -1;
  return std::max(0, row - margin);
}

void FitItemText(std::string& text, int width, const std::function<int(const std::string&)>& measure) {
  int measured = measure(text);
  if (measured <= width) return;
  const int ellipsis = static_cast<int>(sizeof kItemEllipsis - 1);
  // MulDiv: rounded to the nearest.
  long long n = (static_cast<long long>(text.size()) * width + measured / 2) / measured - ellipsis;
  // The first guess is proportional: 40 characters measuring 200 for a width of 100 give 20 - 3 =
  // 17, and the loop only goes down from there.
  for (; n >= 1; --n) {
    std::string candidate = text.substr(0, static_cast<size_t>(n)) + kItemEllipsis;
    if (measure(candidate) <= width) {
      text = candidate;
      return;
    }
  }
}

std::string EscapeItemText(const char* text) {
  std::string out;
  for (const char* p = text; p != nullptr && *p != '\0'; ++p) {
    out += *p;
    if (*p == '&') out += '&';
  }
  return out;
}

uint16_t ItemIconCell(uint16_t kind) {
  if (kind == 0) return 5;
  if (kind <= 4) return kind;
  return 3;
}

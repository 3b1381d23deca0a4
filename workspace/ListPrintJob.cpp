/*
 * Turns a list box's lines into print items and prints them through the base job. The lines are
 * copied once, at construction, so later changes to the list do not reach the report; Start
 * rewinds and Next hands out the copies in order.
 */
#include "workspace/ListPrintJob.h"

#include "framework/App.h"

namespace {

std::string LoadText(uint16_t id) {
  char text[256] = "";
  ::LoadStringA(AfxGetResourceHandle(), id, text, sizeof text);
  return text;
}

}  // namespace

ListLineItems::ListLineItems(HWND list, const std::string& heading) {
  PrintItem title;
  title.kind = 9;
  title.title = heading;
  items_.push_back(title);
  const int count = list != nullptr ? int(::SendMessageA(list, LB_GETCOUNT, 0, 0)) : 0;
  for (int i = 0; i < count; ++i) {
    const int length = int(::SendMessageA(list, LB_GETTEXTLEN, WPARAM(i), 0));
    if (length < 0) continue;
    // One character more than the text, for the terminator that LB_GETTEXT writes; the resize
    // below drops it again.
    std::string text(size_t(length) + 1, '\0');
    const int got = int(::SendMessageA(list, LB_GETTEXT, WPARAM(i), LPARAM(&text[0])));
    text.resize(got > 0 ? size_t(got) : 0);
    PrintItem line;
    line.kind = 10;
    line.level = 1;
    line.title = text;
    items_.push_back(line);
  }
}

StatusCode ListLineItems::Start() {
  next_ = 0;
  return 0;
}

bool ListLineItems::Next(PrintItem* item) {
  if (next_ >= items_.size() || item == nullptr) return false;
  *item = items_[next_++];
  return true;
}

// The base is built before lines_, so it receives just the address here.
ListPrintJob::ListPrintJob(HWND list, uint16_t headingId, uint16_t textId, uint16_t iconId, uint16_t flags)
    : PrintJob(&lines_, nullptr, textId, iconId, flags), lines_(list, LoadText(headingId)) {}

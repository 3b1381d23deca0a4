#include "kit/LayoutRecord.h"

namespace {

void Span(Anchor anchor, int nearGap, int farGap, int size, int client, long* first, long* second) {
  switch (anchor) {
    case Anchor::Near:
      *first = nearGap;
      *second = nearGap + size;
      break;
    case Anchor::Far:
      *second = client - farGap;
      *first = *second - size;
      break;
    case Anchor::Stretch:
      *first = nearGap;
      *second = client - farGap;
      if (*second < *first) *second = *first;
      break;
  }
}

}  // namespace

CRect AnchorRect(const LayoutRecord& record, CSize client, CSize own, Anchor h, Anchor v) {
  int w = own.cx >= 0 ? own.cx : record.width;
  int ht = own.cy >= 0 ? own.cy : record.height;
  CRect r;
  Span(h, record.left, record.right, w, client.cx, &r.left, &r.right);
  Span(v, record.top, record.bottom, ht, client.cy, &r.top, &r.bottom);
  return r;
}

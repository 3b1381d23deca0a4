#include "render/RectOps.h"

#include <algorithm>
#include <new>
#include <vector>

bool RectIntersect(RECT* out, const RECT& a, const RECT& b) {
  RECT r = MakeRect(std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
                    std::min(a.bottom, b.bottom));
  if (RectIsEmpty(r)) {
    *out = MakeRect(0, 0, 0, 0);
    return false;
  }
  *out = r;
  return true;
}

RectList::RectList() : items_(false, 10, 10) {}

RectList::~RectList() { Clear(); }

StatusCode RectList::Add(const RECT& rect) {
  RECT* copy = new (std::nothrow) RECT(rect);
  if (copy == nullptr) return kStatusNoMemory;
  StatusCode st = items_.Append(copy);
  if (st != kStatusOk) delete copy;
  return st;
}

const RECT* RectList::At(uint16_t index) const {
  if (index >= items_.Count()) return nullptr;
  return static_cast<const RECT*>(items_.At(index));
}

void RectList::Clear() {
  for (uint16_t i = 0; i < items_.Count(); ++i) delete static_cast<RECT*>(items_.At(i));
  items_.Empty();
}

namespace {

// The strictly increasing edges from low to high: low, every listed edge
// inside (low, high), high.
void CollectEdges(std::vector<int32_t>& edges, int32_t low, int32_t high, const RectList& list,
                  bool vertical) {
  edges.push_back(low);
  int32_t last = low;
  for (;;) {
    bool found = false;
    int32_t best = 0;
    for (uint16_t i = 0; i < list.Count(); ++i) {
      const RECT& r = *list.At(i);
      int32_t a = vertical ? r.left : r.top;
      int32_t b = vertical ? r.right : r.bottom;
      for (int32_t v : {a, b}) {
        if (v > last && (!found || v < best)) {
          best = v;
          found = true;
        }
      }
    }
    if (!found || best >= high) break;
    edges.push_back(best);
    last = best;
  }
  edges.push_back(high);
}

bool MeetsAny(const RECT& r, const RectList& list) {
  return IntersectsAnyRect(r, list, list.Count());
}

}  // namespace

RectList* SubtractRects(const RECT& r, const RectList* list) {
  RectList* result = new RectList;
  if (result == nullptr) return nullptr;
  if (list == nullptr || list->Count() == 0) {
    result->Add(r);
    return result;
  }
  std::vector<int32_t> ys, xs;
  try {
    ys.reserve(2u * list->Count() + 2);
    xs.reserve(2u * list->Count() + 2);
  } catch (const std::bad_alloc&) {
    return result;
  }
  if (RectIsEmpty(r)) return result;
  CollectEdges(ys, r.top, r.bottom, *list, false);
  CollectEdges(xs, r.left, r.right, *list, true);
  for (size_t band = 0; band + 1 < ys.size(); ++band) {
    int32_t top = ys[band], bottom = ys[band + 1];
    size_t cell = 0;
    while (cell + 1 < xs.size()) {
      RECT c = MakeRect(xs[cell], top, xs[cell + 1], bottom);
      if (MeetsAny(c, *list)) {
        ++cell;
        continue;
      }
      RECT run = c;
      size_t next = cell + 1;
      while (next + 1 < xs.size()) {
        RECT grown = MakeRect(run.left, top, xs[next + 1], bottom);
        if (MeetsAny(grown, *list)) break;
        run = grown;
        ++next;
      }
      result->Add(run);
      cell = next + 1;  // the cell that stopped the run is covered
    }
  }
  return result;
}

bool IntersectsAnyRect(const RECT& r, const RectList& list, uint16_t count) {
  for (uint16_t i = 0; i < count && i < list.Count(); ++i) {
    if (RectsMeet(r, *list.At(i))) return true;
  }
  return false;
}

void ClampRectSize(RECT& rect, const RECT& reference) {
  if (RectWidth(reference) < RectWidth(rect)) rect.right = rect.left + RectWidth(reference);
  if (RectHeight(reference) < RectHeight(rect)) rect.bottom = rect.top + RectHeight(reference);
}

bool ClipRectPair(RECT& dest, RECT& source, const RECT& clip) {
  RECT v;
  if (!RectIntersect(&v, dest, clip)) return false;
  source.left += v.left - dest.left;
  source.top += v.top - dest.top;
  source.right = source.left + RectWidth(v);
  source.bottom = source.top + RectHeight(v);
  dest = v;
  return true;
}

bool FitRectPair(RECT& dest, RECT& source, const RECT& clip) {
  ClampRectSize(dest, source);
  return ClipRectPair(dest, source, clip);
}

MaskedRectPairs::MaskedRectPairs(const RectList* mask, const RECT& dest, const RECT& source,
                                 const RECT& clip)
    : mask_(mask), dest_(dest), source_(source), clip_(clip),
      count_(mask != nullptr ? mask->Count() : 0) {
  valid_ = FitRectPair(dest_, source_, clip_);
}

bool MaskedRectPairs::Next(RECT* dest, RECT* source) {
  if (!valid_) return false;
  *dest = dest_;
  *source = source_;
  if (count_ == 0) {
    valid_ = false;
    return true;
  }
  while (index_ < count_) {
    const RECT* m = mask_->At(index_++);
    RECT piece;
    if (m != nullptr && RectIntersect(&piece, *m, dest_)) {
      FitRectPair(*dest, *source, piece);
      return true;
    }
  }
  valid_ = false;
  return false;
}

bool ClipCopyRects(RECT* outDest, RECT* outSource, const RECT& dest, const RECT& source,
                   const RECT& clip) {
  RECT d = MakeRect(std::max<int32_t>(0, dest.left), std::max<int32_t>(0, dest.top),
                    std::max<int32_t>(0, std::min(dest.right, dest.left + RectWidth(source))),
                    std::max<int32_t>(0, std::min(dest.bottom, dest.top + RectHeight(source))));
  RECT v;
  if (!RectIntersect(&v, d, clip)) {
    *outDest = MakeRect(0, 0, 0, 0);
    *outSource = MakeRect(0, 0, 0, 0);
    return false;
  }
  *outSource = MakeRect(source.left + v.left - dest.left, source.top + v.top - dest.top,
                        source.left + v.right - dest.left, source.top + v.bottom - dest.top);
  *outDest = v;
  return true;
}

bool TileRange(int32_t* firstColumn, int32_t* firstRow, int32_t* lastColumn, int32_t* lastRow,
               RECT* visible, const RECT& dest, const RECT& tile, const RECT& clip, POINT origin) {
  int32_t w = RectWidth(tile), h = RectHeight(tile);
  if (!RectIntersect(visible, dest, clip) || w <= 0 || h <= 0) {
    *visible = MakeRect(0, 0, 0, 0);
    return false;
  }
  *firstColumn = (visible->left - origin.x) / w;
  *firstRow = (visible->top - origin.y) / h;
  *lastColumn = (visible->right - origin.x - 1) / w;
  *lastRow = (visible->bottom - origin.y - 1) / h;
  return true;
}

RECT TileRect(int32_t column, int32_t row, const RECT& tile, POINT origin, const RECT& visible) {
  int32_t w = RectWidth(tile), h = RectHeight(tile);
  RECT r = MakeRect(origin.x + column * w, origin.y + row * h, origin.x + (column + 1) * w,
                    origin.y + (row + 1) * h);
  RECT cut;
  RectIntersect(&cut, r, visible);
  return cut;
}

// The 58 exports of the retrieval engine over the portable core.
//
// Handles: kind (4 bits) | generation (12) | slot (16), never 0 or -1. The
// table owns objects through shared pointers and every running call holds its
// own, so a call made from inside the cancel callback may close or destroy
// what the outer call uses: the handle dies at once, the object with its last
// user, and the outer call then fails cleanly.
#define RETENG32_BUILD
#include "standins/retrieval/RetrievalEngine.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "standins/retrieval/GdiMeasurer.h"
#include "standins/retrieval/core/Collection.h"
#include "standins/retrieval/core/Errors.h"
#include "standins/retrieval/core/Evaluator.h"
#include "standins/retrieval/core/Query.h"
#include "standins/retrieval/core/View.h"

namespace {

enum Kind : uint32_t { kCollection = 1, kList = 2, kQuery = 3, kView = 4, kFormat = 5 };

struct CollectionObj {
  ret::Collection col;
  RetCancelProc cancel = nullptr;
  bool open = true;
};

struct QueryObj {
  std::shared_ptr<CollectionObj> c;
  std::unique_ptr<ret::QueryNode> root;
};

struct ListObj {
  std::shared_ptr<CollectionObj> c;
  std::vector<uint32_t> items;  // ranked, or a scope in index order
  LONG query = 0;               // owned query handle, released with the list
};

struct ViewObj {
  std::shared_ptr<CollectionObj> c;
  std::unique_ptr<ret::View> view;
  HWND host = nullptr;
  HGLOBAL hits = nullptr;  // the block last given to ShowHits
  HBRUSH mark = nullptr;   // not owned
  HBRUSH defaultMark = nullptr;
  HPALETTE palette = nullptr;
  HDC measureDc = nullptr;
  std::unique_ptr<reteng::GdiMeasurer> meas;
  ~ViewObj() {
    if (hits) GlobalFree(hits);
    meas.reset();
    if (measureDc) DeleteDC(measureDc);
    if (defaultMark) DeleteObject(defaultMark);
  }
};

struct Slot {
  uint32_t kind = 0;
  uint32_t gen = 0;
  std::shared_ptr<void> obj;
};

std::vector<Slot>& Slots() {
  static std::vector<Slot> slots(1);  // slot 0 is never used
  return slots;
}

LONG Add(uint32_t kind, std::shared_ptr<void> obj) {
  auto& slots = Slots();
  size_t i = 1;
  while (i < slots.size() && slots[i].obj) ++i;
  if (i == slots.size()) {
    if (slots.size() >= 0xFFFF) return 0;
    slots.emplace_back();
  }
  Slot& s = slots[i];
  s.gen = (s.gen + 1) & 0xFFF;
  if (s.gen == 0) s.gen = 1;
  s.kind = kind;
  s.obj = std::move(obj);
  return LONG(kind << 28 | s.gen << 16 | uint32_t(i));
}

Slot* Find(LONG h, uint32_t kind) {
  uint32_t u = uint32_t(h), slot = u & 0xFFFF, gen = (u >> 16) & 0xFFF;
  auto& slots = Slots();
  if (h == 0 || h == -1 || slot >= slots.size() || (u >> 28) != kind) return nullptr;
  Slot& s = slots[slot];
  if (!s.obj || s.gen != gen || s.kind != kind) return nullptr;
  return &s;
}

template <class T>
std::shared_ptr<T> Get(LONG h, uint32_t kind) {
  Slot* s = Find(h, kind);
  return s ? std::static_pointer_cast<T>(s->obj) : nullptr;
}

bool Remove(LONG h, uint32_t kind) {
  Slot* s = Find(h, kind);
  if (!s) return false;
  std::shared_ptr<void> keep = std::move(s->obj);  // freed after the slot is clear
  s->obj.reset();
  return true;
}

void SetError(WORD* e, WORD v) {
  if (e) *e = v;
}

HGLOBAL GlobalText(const std::string& s) {
  HGLOBAL g = GlobalAlloc(GMEM_MOVEABLE, s.size() + 1);
  if (!g) return nullptr;
  char* p = static_cast<char*>(GlobalLock(g));
  std::memcpy(p, s.c_str(), s.size() + 1);
  GlobalUnlock(g);
  return g;
}

void CopyCut(const std::string& s, char* buf, size_t size) {
  if (!buf || size == 0) return;
  size_t n = std::min(s.size(), size - 1);
  std::memcpy(buf, s.data(), n);
  buf[n] = 0;
}

std::shared_ptr<CollectionObj> OpenCol(LONG h) {
  auto c = Get<CollectionObj>(h, kCollection);
  return c && c->open ? c : nullptr;
}

// A key is an index below 0x10000, else a pointer to a name.
int32_t IndexOfKey(const ret::Collection& col, LONG key) {
  if (key >= 0 && key < 0x10000) return key < LONG(col.itemCount()) ? int32_t(key) : -1;
  if (key < 0x10000 && key >= -0xFFFF) return -1;
  return col.IndexOfName(reinterpret_cast<const char*>(key));
}

LONG IdOf(const ret::Collection& col, int32_t index) {
  return index >= 0 && uint32_t(index) < col.itemCount() ? LONG(col.item(uint32_t(index)).id) : -1;
}

struct ViewCall {
  std::shared_ptr<ViewObj> v;
  explicit ViewCall(LONG h, uint32_t kind = kView) : v(Get<ViewObj>(h, kind)) {
    if (v && !v->c->open) v.reset();
  }
  explicit operator bool() const { return v != nullptr; }
  ret::View& view() { return *v->view; }
  reteng::GdiMeasurer& m() { return *v->meas; }
};

// Scroll units: pixels, or k pixels when a range passes 32767, so positions
// fit a 16-bit scroll-bar thumb.
int Unit(int range) { return range > 32767 ? (range + 32766) / 32767 : 1; }
void Units(ViewCall& v, int* h, int* vv) {
  int rh, rv;
  v.view().ScrollRange(&rh, &rv, v.m());
  *h = Unit(rh);
  *vv = Unit(rv);
}

void Redraw(ViewObj& v) {
  if (v.host && IsWindow(v.host)) InvalidateRect(v.host, nullptr, FALSE);
}

}  // namespace

// ---- collections ----

LONG RETAPI RetOpenCollection(LPCSTR path, RetCancelProc cancel, LONG) {
  if (!path) return 0;
  auto c = std::make_shared<CollectionObj>();
  std::string p = path;
  ret::ProgressFn progress;
  if (cancel) progress = [&](uint32_t done, uint32_t total) {
    return int(cancel(1, total ? LONG(uint64_t(done) * 1000 / total) : 0));
  };
  if (ret::Collection::Open(p, &c->col, progress) != ret::kErrNone) return 0;
  c->cancel = cancel;
  return Add(kCollection, c);
}

LONG RETAPI RetIsCollectionOpen(LONG collection) { return OpenCol(collection) ? 1 : 0; }

LONG RETAPI RetCloseCollection(LONG collection) {
  auto c = OpenCol(collection);
  if (!c) return 0;
  c->open = false;  // views and lists on it fail from now on
  Remove(collection, kCollection);
  return 1;
}

LONG RETAPI RetGetInfo(LONG collection, LONG code, LONG arg, LPSTR buffer) {
  auto c = OpenCol(collection);
  if (!c || !buffer) return -1;
  const ret::CollectionData& d = c->col.data();
  switch (code) {
    case 1: {
      size_t size = arg > 0 ? size_t(arg) : 0;
      if (size == 0) return -1;
      CopyCut(d.title, buffer, size);
      return LONG(std::min(d.title.size(), size - 1));
    }
    case 13:
    case 14: {
      uint32_t i = uint32_t(arg) >> 16, size = uint32_t(arg) & 0xFFFF;
      if (size == 0) return code == 13 ? -1 : 0;
      if (code == 13) {
        if (i >= d.volumes.size()) return -1;
        CopyCut(d.volumes[i].name + " \"" + d.volumes[i].title + "\"", buffer, size);
        return 0;
      }
      if (i >= d.styles.size()) return 0;
      CopyCut(d.styles[i].name, buffer, size);
      return LONG(i + 1);
    }
    case 102: {
      int32_t index = IndexOfKey(c->col, arg);
      if (index < 0) return -1;
      const std::string& t = c->col.item(uint32_t(index)).title;
      CopyCut(t, buffer, 256);
      return LONG(std::min<size_t>(t.size(), 255));
    }
    case 104: {  // an item by index or name: its title, and its index returned
      int32_t index = IndexOfKey(c->col, arg);
      if (index < 0) return -1;
      CopyCut(c->col.item(uint32_t(index)).title, buffer, 256);
      return LONG(index);
    }
    case 103: {  // an item by id: its title, and its index returned
      int32_t index = c->col.IndexOfId(uint32_t(arg));
      if (index < 0) return -1;
      CopyCut(c->col.item(uint32_t(index)).title, buffer, 256);
      return LONG(index);
    }
    default:
      return -1;
  }
}

LONG RETAPI RetGetStartItem(LONG collection) {
  auto c = OpenCol(collection);
  if (!c || c->col.data().start == ret::kNone) return -1;
  return IdOf(c->col, int32_t(c->col.data().start));
}

LONG RETAPI RetGetItemHandle(LONG collection, LONG key) {
  auto c = OpenCol(collection);
  return c ? IdOf(c->col, IndexOfKey(c->col, key)) : -1;
}

LONG RETAPI RetFindItem(LONG collection, LONG id) {
  auto c = OpenCol(collection);
  return c ? IdOf(c->col, c->col.IndexOfId(uint32_t(id))) : -1;
}

LONG RETAPI RetResolveItemId(LONG collection, LONG id) { return RetFindItem(collection, id); }

LONG RETAPI RetGetItemAtIndex(LONG collection, LONG index) {
  auto c = OpenCol(collection);
  return c && index >= 0 ? IdOf(c->col, int32_t(index)) : -1;
}

// ---- queries and lists ----

LONG RETAPI RetRunQuery(LONG collection, LONG mode, LPCSTR text, LONG scope, LONG, LONG* query,
                        LONG* messageId) {
  if (query) *query = 0;
  if (messageId) *messageId = 0;
  auto c = OpenCol(collection);
  if (!c || !text || (mode != 0 && mode != 1)) return 0;
  std::vector<uint8_t> bits;
  if (scope != 0) {
    auto s = Get<ListObj>(scope, kList);
    if (!s || s->c != c) return 0;
    bits.assign(c->col.itemCount(), 0);
    for (uint32_t i : s->items) bits[i] = 1;
  }
  ret::ParsedQuery parsed = ret::ParseQuery(text, int(mode));
  if (messageId) *messageId = parsed.message;
  if (!parsed.root) return 0;
  // The callback given at open is asked every 4096 postings or items; it may
  // close this collection, which stops the search.
  ret::CancelFn cancel;
  if (c->cancel) {
    RetCancelProc cb = c->cancel;
    cancel = [cb, c](uint32_t work) { return int(cb(2, LONG(std::min<uint32_t>(work / 4096, 1000))) != 0 || !c->open); };
  }
  std::vector<ret::ScoredItem> out;
  ret::Evaluator ev(c->col);
  bool done = ev.Run(*parsed.root, scope ? &bits : nullptr, &out, cancel);
  if (!done || !c->open) {
    if (messageId) *messageId = ret::kMsgCancelled;
    return 0;
  }
  auto q = std::make_shared<QueryObj>();
  q->c = c;
  q->root = std::move(parsed.root);
  auto list = std::make_shared<ListObj>();
  list->c = c;
  for (const auto& s : out) list->items.push_back(s.item);
  LONG lh = Add(kList, list);
  if (!lh) return 0;
  list->query = Add(kQuery, q);
  if (query) *query = list->query;
  return lh;
}

LONG RETAPI RetOpenScope(LONG collection, LONG index) {
  auto c = OpenCol(collection);
  if (!c || index < 0 || uint32_t(index) >= c->col.itemCount()) return 0;
  auto list = std::make_shared<ListObj>();
  list->c = c;
  for (uint32_t i = uint32_t(index); i < c->col.item(uint32_t(index)).end; ++i) list->items.push_back(i);
  return Add(kList, list);
}

LONG RETAPI RetGetResultCount(LONG list) {
  auto l = Get<ListObj>(list, kList);
  return l && l->c->open ? LONG(l->items.size()) : 0;
}

LONG RETAPI RetGetResult(LONG list, LONG i) {
  auto l = Get<ListObj>(list, kList);
  if (!l || !l->c->open || i < 0 || size_t(i) >= l->items.size()) return -1;
  return LONG(l->c->col.item(l->items[size_t(i)]).id);
}

LONG RETAPI RetReleaseList(LONG list) {
  auto l = Get<ListObj>(list, kList);
  if (!l) return 0;
  if (l->query) Remove(l->query, kQuery);
  Remove(list, kList);
  return 1;
}

// ---- views ----

LONG RETAPI RetCreateView(LONG collection, WORD* error) {
  SetError(error, 0);
  auto c = OpenCol(collection);
  if (!c) {
    SetError(error, ret::kErrBadHandle);
    return 0;
  }
  auto v = std::make_shared<ViewObj>();
  v->c = c;
  v->view.reset(new ret::View(c->col));
  v->measureDc = CreateCompatibleDC(nullptr);
  if (!v->measureDc) {
    SetError(error, ret::kErrGdi);
    return 0;
  }
  v->meas.reset(new reteng::GdiMeasurer(v->measureDc));
  v->view->SetDpi(v->meas->Dpi());
  v->defaultMark = CreateSolidBrush(RGB(255, 255, 0));
  v->mark = v->defaultMark;
  LONG h = Add(kView, v);
  if (!h) SetError(error, ret::kErrNoMemory);
  return h;
}

LONG RETAPI RetSetViewOptionA(LONG view, LONG wrap) {
  ViewCall v(view);
  if (!v) return 0;
  v.view().wrap = wrap != 0;
  v.view().Invalidate();
  return 1;
}

LONG RETAPI RetSetViewOptionB(LONG view, LONG headerInBody) {
  ViewCall v(view);
  if (!v) return 0;
  v.view().headerInBody = headerInBody != 0;
  v.view().Invalidate();
  return 1;
}

LONG RETAPI RetSetViewOptionC(LONG view, LONG opaque, COLORREF background, LONG margin) {
  ViewCall v(view);
  if (!v || margin < 0 || margin > 200) return 0;
  v.view().opaque = opaque != 0;
  v.view().background = background;
  v.view().marginOption = int(margin);
  v.view().Invalidate();
  return 1;
}

LONG RETAPI RetSetViewOptionD(LONG view, LONG maxHits) {
  ViewCall v(view);
  if (!v || maxHits < 0) return 0;
  v.view().maxHits = int(maxHits);
  return 1;
}

LONG RETAPI RetOpenDocument(LONG view, HWND host, WORD* error) {
  SetError(error, 0);
  ViewCall v(view);
  if (!v) {
    SetError(error, ret::kErrBadHandle);
    return 0;
  }
  if (!host || !IsWindow(host)) {
    SetError(error, ret::kErrNoView);
    return 0;
  }
  v.v->host = host;
  RECT r;
  GetClientRect(host, &r);
  v.view().SetRect(r.left, r.top, r.right, r.bottom);
  const ret::CollectionData& d = v.v->c->col.data();
  if (v.view().item() < 0 && d.start != ret::kNone) v.view().Show(d.start, 0, 0, v.m());
  return 1;
}

LONG RETAPI RetDestroyView(LONG view) { return Remove(view, kView) ? 1 : 0; }

HWND RETAPI RetGetWindow(LONG view) {
  ViewCall v(view);
  return v ? v.v->host : nullptr;
}

LONG RETAPI RetGetPosition(LONG view, LONG* position, LONG* part, LONG* offset) {
  ViewCall v(view);
  if (position) *position = -1;
  if (!v || !v.view().hasItem()) return -1;
  int p;
  uint32_t off;
  v.view().Position(&p, &off, v.m());
  LONG id = IdOf(v.v->c->col, v.view().item());
  if (position) *position = id;
  if (part) *part = p;
  if (offset) *offset = LONG(off);
  return id;
}

LONG RETAPI RetSetPosition(LONG view, LONG position, LONG part, LONG offset, WORD* error) {
  SetError(error, 0);
  ViewCall v(view);
  if (!v) {
    SetError(error, ret::kErrBadHandle);
    return 0;
  }
  int32_t index = v.v->c->col.IndexOfId(uint32_t(position));
  if (index < 0 || (part != 0 && part != 1) || offset < 0) {
    SetError(error, index < 0 ? ret::kErrNoSuchItem : ret::kErrBadArgument);
    return 0;
  }
  v.view().Show(uint32_t(index), int(part), uint32_t(offset), v.m());
  Redraw(*v.v);
  return 1;
}

LONG RETAPI RetGetItemIndex(LONG view) {
  ViewCall v(view);
  return v ? LONG(v.view().item()) : -1;
}

LONG RETAPI RetGetPreviousItem(LONG view) {
  ViewCall v(view);
  return v && v.view().item() > 0 ? LONG(v.view().item() - 1) : -1;
}

LONG RETAPI RetGetNextItem(LONG view) {
  ViewCall v(view);
  if (!v || !v.view().hasItem()) return -1;
  LONG next = v.view().item() + 1;
  return next < LONG(v.v->c->col.itemCount()) ? next : -1;
}

HGLOBAL RETAPI RetGetTitleText(LONG view) {
  ViewCall v(view);
  if (!v || !v.view().hasItem()) return nullptr;
  return GlobalText(v.v->c->col.item(uint32_t(v.view().item())).title);
}

HGLOBAL RETAPI RetGetLocationText(LONG view) {
  ViewCall v(view);
  if (!v || !v.view().hasItem()) return nullptr;
  const ret::Collection& col = v.v->c->col;
  const ret::Item& it = col.item(uint32_t(v.view().item()));
  // An apostrophe in a title would end the quoted name: written as 0x92.
  auto quoteSafe = [](std::string s) {
    std::replace(s.begin(), s.end(), '\'', '\x92');
    return s;
  };
  std::string path;
  for (int32_t p = it.parent; p >= 0; p = col.item(uint32_t(p)).parent)
    path = quoteSafe(col.item(uint32_t(p)).title) + " > " + path;
  path += quoteSafe(it.title);
  std::string volume = it.volume < col.data().volumes.size() ? col.data().volumes[it.volume].title : "";
  return GlobalText("Volume: `" + quoteSafe(volume) + "' Location: `" + path + "'");
}

// ---- hits ----

HGLOBAL RETAPI RetGetHitSet(LONG query, LONG index) {
  auto q = Get<QueryObj>(query, kQuery);
  if (!q || !q->c->open || index < 0 || uint32_t(index) >= q->c->col.itemCount()) return nullptr;
  std::vector<ret::HitRange> hits;
  ret::Evaluator(q->c->col).Hits(*q->root, uint32_t(index), &hits);
  HGLOBAL g = GlobalAlloc(GMEM_MOVEABLE, 16 + hits.size() * 8);
  if (!g) return nullptr;
  uint8_t* p = static_cast<uint8_t*>(GlobalLock(g));
  DWORD head[4] = {0x54494852 /* 'RHIT' */, DWORD(hits.size()), DWORD(index), 0};
  std::memcpy(p, head, 16);
  for (size_t i = 0; i < hits.size(); ++i) {
    WORD pl[2] = {hits[i].part, hits[i].length};
    std::memcpy(p + 16 + i * 8, pl, 4);
    std::memcpy(p + 20 + i * 8, &hits[i].start, 4);
  }
  GlobalUnlock(g);
  return g;
}

namespace {
// Reads a hit-set block; false when it is not one.
bool ReadHitSet(HGLOBAL g, uint32_t* item, std::vector<ret::HitRange>* out) {
  if (!g) return false;
  SIZE_T size = GlobalSize(g);
  if (size < 16) return false;
  const uint8_t* p = static_cast<const uint8_t*>(GlobalLock(g));
  if (!p) return false;
  DWORD head[4];
  std::memcpy(head, p, 16);
  bool ok = head[0] == 0x54494852 && head[1] <= (size - 16) / 8;
  if (ok) {
    *item = head[2];
    for (DWORD i = 0; i < head[1]; ++i) {
      ret::HitRange h;
      WORD pl[2];
      std::memcpy(pl, p + 16 + i * 8, 4);
      std::memcpy(&h.start, p + 20 + i * 8, 4);
      h.part = pl[0];
      h.length = pl[1];
      out->push_back(h);
    }
  }
  GlobalUnlock(g);
  return ok;
}
}  // namespace

LONG RETAPI RetShowHits(LONG view, HGLOBAL hitSet, LONG show, WORD* error) {
  SetError(error, 0);
  ViewCall v(view);
  if (!v) {
    SetError(error, ret::kErrBadHandle);
    return 0;
  }
  uint32_t item = 0;
  std::vector<ret::HitRange> hits;
  const bool valid = ReadHitSet(hitSet, &item, &hits);
  // The view keeps the block even when it refuses it, since the caller drops
  // its reference either way (a second ShowHits, ClearHits or DestroyView
  // frees or returns it).
  if (hitSet && GlobalSize(hitSet) != 0) {
    if (v.v->hits && v.v->hits != hitSet) GlobalFree(v.v->hits);
    v.v->hits = hitSet;
  }
  if (!valid) {
    v.view().ClearHits();
    SetError(error, ret::kErrBadArgument);
    return 0;
  }
  if (show) v.view().SetHits(item, std::move(hits));
  else v.view().ClearHits();
  Redraw(*v.v);
  return 1;
}

LONG RETAPI RetGetHitCount(HGLOBAL hitSet) {
  uint32_t item;
  std::vector<ret::HitRange> hits;
  return ReadHitSet(hitSet, &item, &hits) ? LONG(hits.size()) : 0;
}

HGLOBAL RETAPI RetClearHits(LONG view) {
  ViewCall v(view);
  if (!v) return nullptr;
  HGLOBAL g = v.v->hits;
  v.v->hits = nullptr;
  v.view().ClearHits();
  Redraw(*v.v);
  return g;
}

LONG RETAPI RetGoToHit(LONG view, LONG i, WORD* error) {
  SetError(error, 0);
  ViewCall v(view);
  if (!v) {
    SetError(error, ret::kErrBadHandle);
    return 0;
  }
  if (i < 0) {
    SetError(error, ret::kErrNoSuchHit);
    return 0;
  }
  int r = v.view().GoToHit(uint32_t(i), v.m());
  if (r != 0) {
    SetError(error, WORD(r));
    return 0;
  }
  Redraw(*v.v);
  return 1;
}

LONG RETAPI RetGetHitRect(LONG view, LONG i, RECT* rect) {
  ViewCall v(view);
  if (!v || !rect || i < 0) return 0;
  int l, t, r, b;
  if (!v.view().HitRect(uint32_t(i), &l, &t, &r, &b, v.m())) return 0;
  *rect = RECT{l, t, r, b};
  return 1;
}

// ---- display ----

LONG RETAPI RetViewActionC(LONG view) {
  ViewCall v(view);
  return v ? v.view().zoom() : 0;
}

LONG RETAPI RetSetZoom(LONG view, LONG percent, WORD* error) {
  SetError(error, 0);
  ViewCall v(view);
  if (!v || percent < 50 || percent > 200) {
    SetError(error, v ? ret::kErrBadArgument : ret::kErrBadHandle);
    return 0;
  }
  v.view().SetZoom(int(percent));
  Redraw(*v.v);
  return 1;
}

LONG RETAPI RetGetFormat(LONG view) {
  ViewCall v(view);
  if (!v) return 0;
  return LONG((uint32_t(view) & 0x0FFFFFFF) | uint32_t(kFormat) << 28);
}

namespace {
LONG FormatToView(LONG format) { return LONG((uint32_t(format) & 0x0FFFFFFF) | uint32_t(kView) << 28); }
}

LONG RETAPI RetGetFont(LONG format, LONG* styleId, LPCSTR name, LOGFONTA* font, BYTE* rgb, LONG, LONG, LONG,
                       WORD* error) {
  SetError(error, 0);
  ViewCall v(uint32_t(format) >> 28 == kFormat ? FormatToView(format) : 0);
  if (!v || !styleId || !font) {
    SetError(error, v ? ret::kErrBadArgument : ret::kErrBadHandle);
    return 0;
  }
  auto& styles = v.view().styles;
  LONG id = *styleId;
  if (id == -1) {
    if (!name) {
      SetError(error, ret::kErrBadArgument);
      return 0;
    }
    for (size_t i = 0; i < styles.size(); ++i)
      if (lstrcmpiA(styles[i].name.c_str(), name) == 0) id = LONG(i + 1);
  }
  if (id < 1 || size_t(id) > styles.size()) {
    SetError(error, ret::kErrNoSuchItem);
    return 0;
  }
  const ret::Style& s = styles[size_t(id - 1)];
  *styleId = id;
  std::memset(font, 0, sizeof *font);
  font->lfHeight = s.size10 ? -MulDiv(s.size10, 96, 720) : 0;
  font->lfWeight = s.bold ? FW_BOLD : FW_NORMAL;
  font->lfItalic = s.italic;
  font->lfUnderline = s.underline;
  font->lfCharSet = ANSI_CHARSET;
  lstrcpynA(font->lfFaceName, s.face.c_str(), LF_FACESIZE);
  if (rgb) std::memcpy(rgb, s.rgb, 3);
  return 1;
}

LONG RETAPI RetSetFont(LONG format, LONG styleId, LPCSTR, const LOGFONTA* font, const BYTE* rgb, LONG, LONG, LONG,
                       WORD* error) {
  SetError(error, 0);
  ViewCall v(uint32_t(format) >> 28 == kFormat ? FormatToView(format) : 0);
  if (!v || !font) {
    SetError(error, v ? ret::kErrBadArgument : ret::kErrBadHandle);
    return 0;
  }
  auto& styles = v.view().styles;
  if (styleId < 1 || size_t(styleId) > styles.size()) {
    SetError(error, ret::kErrNoSuchItem);
    return 0;
  }
  ret::Style& s = styles[size_t(styleId - 1)];
  if (font->lfHeight) s.size10 = uint16_t(std::min(720, MulDiv(std::abs(font->lfHeight), 720, 96)));
  s.bold = font->lfWeight >= FW_SEMIBOLD;
  s.italic = font->lfItalic != 0;
  s.underline = font->lfUnderline != 0;
  if (font->lfFaceName[0]) s.face.assign(font->lfFaceName, strnlen(font->lfFaceName, LF_FACESIZE));
  if (rgb) {
    std::memcpy(s.rgb, rgb, 3);
    s.hasColour = 1;
  }
  ++v.view().stylesVersion;
  Redraw(*v.v);
  return 1;
}

LONG RETAPI RetSetPalette(LONG view, HGDIOBJ object, LONG slot, WORD* error) {
  SetError(error, 0);
  ViewCall v(view);
  if (!v) {
    SetError(error, ret::kErrBadHandle);
    return 0;
  }
  DWORD type = object ? GetObjectType(object) : 0;
  if (type == OBJ_PAL) {
    v.v->palette = static_cast<HPALETTE>(object);
  } else if (type == OBJ_BRUSH && slot == 15) {
    v.v->mark = static_cast<HBRUSH>(object);
  } else {
    SetError(error, ret::kErrBadArgument);
    return 0;
  }
  Redraw(*v.v);
  return 1;
}

LONG RETAPI RetSetViewValue(LONG view, LONG opaque) {
  ViewCall v(view);
  if (!v) return 0;
  v.view().opaque = opaque != 0;
  return 1;
}

LONG RETAPI RetSetViewFlag(LONG view, LONG forward) {
  ViewCall v(view);
  if (!v || !v.view().MoveFocus(forward != 0, v.m())) return 0;
  Redraw(*v.v);
  return 1;
}

LONG RETAPI RetSetRect(LONG view, const RECT* rect) {
  ViewCall v(view);
  if (!v || !rect || rect->right < rect->left || rect->bottom < rect->top) return 0;
  v.view().SetRect(rect->left, rect->top, rect->right, rect->bottom);
  return 1;
}

LONG RETAPI RetPaint(LONG view, HDC dc, const RECT* clip) {
  ViewCall v(view);
  if (!v || !dc) return 0;
  ret::View& vw = v.view();
  RECT area = {vw.left(), vw.top(), vw.left() + vw.clientWidth(), vw.top() + vw.clientHeight()};
  RECT c = area;
  if (clip && !IntersectRect(&c, clip, &area)) return 1;
  int saved = SaveDC(dc);
  IntersectClipRect(dc, c.left, c.top, c.right, c.bottom);
  if (vw.opaque) {
    HBRUSH bg = CreateSolidBrush(vw.background);
    FillRect(dc, &c, bg);
    DeleteObject(bg);
  }
  if (vw.hasItem()) {
    const ret::Layout& lay = vw.GetLayout(v.m());
    reteng::PaintView(vw, lay, v.m(), dc, c, vw.left() - vw.scrollX(), vw.top() - vw.scrollY(), true, v.v->mark,
                      v.v->palette);
  }
  RestoreDC(dc, saved);
  return 1;
}

LONG RETAPI RetDrawToDC(LONG view, HDC dc, const RECT* area, RECT* rest) {
  ViewCall v(view);
  if (!v || !dc || !area || area->right <= area->left) return 0;
  const RECT a = *area;  // rest may alias area
  ret::View& vw = v.view();
  if (!vw.hasItem()) return 0;
  reteng::GdiMeasurer m(dc);
  ret::Layout lay = vw.LayoutFor(a.right - a.left, m.Dpi(), m);
  // Whole lines from the top line that fit in the area.
  int part;
  uint32_t offset;
  vw.Position(&part, &offset, v.m());
  size_t first = 0;
  for (size_t i = 0; i < lay.lines.size(); ++i)
    if (lay.lines[i].part < part || (lay.lines[i].part == part && lay.lines[i].start <= offset)) first = i;
  if (part == 0 && offset == 0) first = 0;
  ret::Layout fit;
  const int y0 = lay.lines.empty() ? 0 : (first == 0 ? 0 : lay.lines[first].y);
  int used = 0;
  for (size_t i = first; i < lay.lines.size(); ++i) {
    const ret::Line& l = lay.lines[i];
    if (l.y + l.height - y0 > a.bottom - a.top) break;
    fit.lines.push_back(l);
    used = l.y + l.height - y0;
  }
  if (!fit.lines.empty() && first + fit.lines.size() == lay.lines.size()) used = lay.height - y0;
  used = std::min(used, int(a.bottom - a.top));
  int saved = SaveDC(dc);
  IntersectClipRect(dc, a.left, a.top, a.right, a.bottom);
  RECT clip = {a.left, a.top, a.right, a.top + used};
  reteng::PaintView(vw, fit, m, dc, clip, a.left, a.top - y0, false, v.v->mark, v.v->palette);
  RestoreDC(dc, saved);
  if (rest) {
    *rest = a;
    rest->top = a.top + used;
  }
  return 1;
}

// ---- input ----

LONG RETAPI RetHitTest(LONG view, LONG x, LONG y, RetPointInfo* point, RetLinkInfo* link, WORD* error) {
  SetError(error, 0);
  ViewCall v(view);
  if (!v) {
    SetError(error, ret::kErrBadHandle);
    return 0;
  }
  ret::TextPos pos;
  ret::PointInfo info;
  v.view().Locate(int(x), int(y), &pos, &info, v.m());
  if (point) {
    point->cb = sizeof *point;
    point->flags = info.flags;
    point->area = info.area;
    point->offset = info.offset;
    point->part = info.part;
    point->itemIndex = v.view().item();
    point->styleId = info.style >= 0 ? info.style + 1 : -1;
  }
  if (info.link < 0) return 0;
  const ret::Link& l = v.v->c->col.data().links[size_t(info.link)];
  if (link) {
    link->cb = sizeof *link;
    link->rect = RECT{info.pieceLeft, info.lineTop, info.pieceRight, info.lineBottom};
    link->kind = l.kind;
    link->targetId = l.kind == ret::kLinkText ? 0 : LONG(l.target);
    std::string text = l.text;
    if (l.kind != ret::kLinkText) {
      // The visible text of the link's run.
      const ret::Item& it = v.v->c->col.item(uint32_t(v.view().item()));
      for (int p = 0; p < 2 && text.empty(); ++p)
        for (uint32_t b = 0; b < it.part[p].blockCount && text.empty(); ++b) {
          const ret::Block& blk = v.v->c->col.data().blocks[it.part[p].blockFirst + b];
          for (uint32_t r = 0; r < blk.runCount; ++r) {
            const ret::Run& run = v.v->c->col.data().runs[blk.runFirst + r];
            if (run.link == info.link) {
              text = v.v->c->col.data().text.substr(it.part[p].textOffset + run.start, run.length);
              break;
            }
          }
        }
    }
    link->length = DWORD(text.size() + 1);
    if (link->text && link->bufferSize >= link->length) std::memcpy(link->text, text.c_str(), text.size() + 1);
  }
  return 1;
}

LONG RETAPI RetMouseEvent(LONG view, LONG kind, LONG x, LONG y, LONG phase, WORD* error) {
  SetError(error, 0);
  ViewCall v(view);
  if (!v || (kind != 1 && kind != 2)) {
    SetError(error, v ? ret::kErrBadArgument : ret::kErrBadHandle);
    return 0;
  }
  if (kind == 2 && phase != 0) return 1;
  v.view().Mouse(int(kind), int(x), int(y), int(phase), v.m());
  Redraw(*v.v);
  return 1;
}

LONG RETAPI RetNavigate(LONG view, LONG code, LONG extend, WORD* error) {
  SetError(error, 0);
  ViewCall v(view);
  if (!v || code < 2 || code > 7) {
    SetError(error, v ? ret::kErrBadArgument : ret::kErrBadHandle);
    return 0;
  }
  if (!v.view().Navigate(int(code), extend != 0, v.m())) {
    SetError(error, ret::kErrAtEnd);
    return 0;
  }
  Redraw(*v.v);
  return 1;
}

namespace {
LONG ScrollCommon(LONG view, bool vertical, LONG code, LONG thumb, LONG* delta, LONG* top, LONG* bottom,
                  WORD* error) {
  SetError(error, 0);
  if (delta) *delta = 0;
  if (top) *top = 0;
  if (bottom) *bottom = 0;
  ViewCall v(view);
  if (!v || code < 0 || code > 7) {
    SetError(error, v ? ret::kErrBadArgument : ret::kErrBadHandle);
    return -1;
  }
  int uh, uv;
  Units(v, &uh, &uv);
  const int unit = vertical ? uv : uh;
  int d = 0;
  int pos = v.view().Scroll(vertical, int(code), int(thumb) * unit, &d, v.m());
  if (pos < 0) {
    SetError(error, ret::kErrAtEnd);
    return -1;
  }
  pos /= unit;
  if (delta) *delta = d;
  if (top) *top = std::max(d, 0);
  if (bottom) *bottom = std::max(-d, 0);
  return pos;
}
}  // namespace

LONG RETAPI RetScroll(LONG view, LONG code, LONG thumb, LONG* delta, WORD* error) {
  return ScrollCommon(view, false, code, thumb, delta, nullptr, nullptr, error);
}

LONG RETAPI RetScrollInRange(LONG view, LONG code, LONG thumb, LONG* delta, LONG* top, LONG* bottom,
                             WORD* error) {
  return ScrollCommon(view, true, code, thumb, delta, top, bottom, error);
}

HGLOBAL RETAPI RetCopySelection(LONG view, WORD* error) {
  SetError(error, 0);
  ViewCall v(view);
  if (!v || !v.view().HasSelection()) {
    SetError(error, v ? ret::kErrBadArgument : ret::kErrBadHandle);
    return nullptr;
  }
  HGLOBAL g = GlobalText(v.view().SelectedText());
  if (!g) SetError(error, ret::kErrNoMemory);
  return g;
}

LONG RETAPI RetViewActionA(LONG view) {
  ViewCall v(view);
  return v && v.view().hasItem() ? 1 : 0;
}

LONG RETAPI RetViewActionB(LONG view) {
  ViewCall v(view);
  return v && v.view().HasSelection() ? 1 : 0;
}

LONG RETAPI RetGetRangeA(LONG view) {
  ViewCall v(view);
  if (!v) return -1;
  int uh, uv;
  Units(v, &uh, &uv);
  return v.view().scrollX() / uh;
}

LONG RETAPI RetGetRangeB(LONG view) {
  ViewCall v(view);
  if (!v) return -1;
  int uh, uv;
  Units(v, &uh, &uv);
  return v.view().scrollY() / uv;
}

LONG RETAPI RetGetPairA(LONG view, LONG* horizontal, LONG* vertical) {
  ViewCall v(view);
  if (!v) return 0;
  int h, vv;
  v.view().ScrollRange(&h, &vv, v.m());
  if (horizontal) *horizontal = h / Unit(h);
  if (vertical) *vertical = vv / Unit(vv);
  return 1;
}

LONG RETAPI RetGetPairB(LONG view, LONG* cx, LONG* cy) {
  ViewCall v(view);
  if (!v) return 0;
  int w, h;
  v.view().Extent(&w, &h, v.m());
  if (cx) *cx = w;
  if (cy) *cy = h;
  return 1;
}

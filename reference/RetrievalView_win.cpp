/*
 * Wraps one engine view in a host window and translates between its positions, hits, links and
 * error codes and the program's references and statuses. The constructor opens the view, and the
 * other methods work on the resulting handle. A reference read from the view can be handed back
 * later to return to the same place. Hits depend on the session's current query and on the item
 * shown, so moving to another place either reloads or clears them. Text and hit blocks that the
 * engine returns are freed here, except a copied selection that the clipboard has accepted.
 */
#include "reference/RetrievalView.h"

#include <cstring>

#include <string>

#include "reference/RetrievalSession.h"
#include "standins/retrieval/RetrievalEngine.h"

namespace {

// Takes over the block and frees it even when it cannot be locked; a null block gives an empty
// string. The length is bounded by GlobalSize, so text without a closing zero does not run past
// the block.
std::string TakeText(HGLOBAL block) {
  std::string s;
  if (!block) return s;
  if (const char* p = static_cast<const char*>(GlobalLock(block))) {
    s.assign(p, strnlen(p, GlobalSize(block)));
    GlobalUnlock(block);
  }
  GlobalFree(block);
  return s;
}

}  // namespace

// RetrievalView is not a RootObject but uses its allocator. Being noexcept, a null result makes
// the new expression yield null without running the constructor, which is what CreateView tests
// for.
void* RetrievalView::operator new(size_t size) noexcept { return RootObject::operator new(size); }
void RetrievalView::operator delete(void* p) noexcept { RootObject::operator delete(p); }

StatusCode ResultEntry::Fill(RetrievalSession* session, HWND host, const void* linkBlock) {
  const RetLinkInfo* link = static_cast<const RetLinkInfo*>(linkBlock);
  rect = link->rect;
  // A RECT is laid out as two POINTs, so one call converts both corners from the host's client
  // area to the screen.
  MapWindowPoints(host, HWND_DESKTOP, reinterpret_cast<POINT*>(&rect), 2);
  if (link->kind == 0) {
    kind = kText;
    if (!link->text || !link->text[0]) return kStatusGeneralFailure;
    // One leading exclamation mark is dropped: "!Note" becomes "Note".
    const char* t = link->text[0] == '!' ? link->text + 1 : link->text;
    return text.AssignText(t);
  }
  if (link->kind == 1 || link->kind == 2) {
    kind = link->kind == 1 ? kReference : kPopupReference;
    // An entry may be filled more than once, so the earlier reference is freed first. If the
    // target cannot be resolved, the new one stays here with only its collection set, and the
    // destructor frees it.
    delete reference;
    reference = new ReferenceItem();
    if (!reference) return kStatusNoMemory;
    reference->collection = static_cast<uint32_t>(session->GetCollection());
    LONG position = RetrievalEngine::ResolveItemId(session->GetCollection(), link->targetId);
    if (position == -1) return kStatusGeneralFailure;
    reference->position = static_cast<uint32_t>(position);
    return kStatusOk;
  }
  return kStatusNoMemory;
}

RetrievalView::RetrievalView(StatusCode* status, RetrievalSession* session, HWND host)
    : session_(session), host_(host) {
  // Open may fail after the engine view exists; view_ then stays set and the destructor destroys
  // it.
  StatusCode st = Open();
  if (status) *status = st;
}

RetrievalView::~RetrievalView() {
  ClearHits();
  if (view_) RetrievalEngine::DestroyView(view_);
}

StatusCode RetrievalView::Open() {
  if (!host_ || !IsWindow(host_)) return kStatusGeneralFailure;
  WORD error = 0;
  view_ = RetrievalEngine::CreateView(session_->GetCollection(), &error);
  if (!view_) return kStatusGeneralFailure;
  RetrievalEngine::SetViewOptionA(view_, 1);
  RetrievalEngine::SetViewOptionB(view_, 0);
  RetrievalEngine::SetViewOptionC(view_, 1, 0xFFFFFF, 0);
  RetrievalEngine::SetViewOptionD(view_, 999);
  if (!RetrievalEngine::OpenDocument(view_, host_, &error)) return kStatusGeneralFailure;
  return kStatusOk;
}

// Finds the first backquote after the marker and the first apostrophe after that. With the marker
// "in", the text "in `Part 2'" gives "Part 2". When a piece is missing, name keeps its old value.
void RetrievalView::LocationName(const char* text, const char* marker, TextString& name) {
  if (!text || !marker || !*marker) return;
  const char* m = std::strstr(text, marker);
  if (!m) return;
  const char* open = std::strchr(m + std::strlen(marker), '`');
  if (!open) return;
  const char* close = std::strchr(open + 1, '\'');
  if (!close) return;
  name.AssignBytes(open + 1, static_cast<size_t>(close - open - 1));
}

StatusCode RetrievalView::GetCurrentReference(ReferenceItem& r) {
  LONG collection = session_->GetCollection();
  r.collection = static_cast<uint32_t>(collection);
  LONG position = -1, flag = 0, offset = 0;
  RetrievalEngine::GetPosition(view_, &position, &flag, &offset);
  // Failures leave the reference partly filled, with at least its collection already overwritten.
  if (position == -1) return kStatusNoViewPosition;
  r.position = static_cast<uint32_t>(position);
  r.offset = offset;
  // The reference holds the engine's flag inverted: engine 0 is stored as 1, and GoToReference
  // turns 1 back into 0. Both places must change together.
  r.flag = flag == 0 ? 1 : 0;
  LONG index = RetrievalEngine::GetItemIndex(view_);
  if (index < 0) return kStatusNoViewPosition;
  r.itemIndex = index;
  // The temporary string lives until the end of the full statement, so its pointer is valid
  // throughout the call.
  StatusCode st = r.title.AssignText(TakeText(RetrievalEngine::GetTitleText(view_)).c_str());
  if (st) return st;
  ResourceString marker(kStringLocationMarker);
  LocationName(TakeText(RetrievalEngine::GetLocationText(view_)).c_str(), marker.CStr(), r.locationName);
  r.itemHandle = static_cast<uint32_t>(RetrievalEngine::GetItemHandle(collection, index));
  return kStatusOk;
}

StatusCode RetrievalView::GoToReference(const ReferenceItem& r, int reload) {
  if (r.position == 0xFFFFFFFFu) return kStatusGeneralFailure;
  LONG position = -1, flag = 0, offset = 0;
  RetrievalEngine::GetPosition(view_, &position, &flag, &offset);
  // Compares in the reference's form, hence the inverted flag. A view already at the place is left
  // alone, and its hits are not reloaded even when reload is set.
  if (position == static_cast<LONG>(r.position) && (flag == 0 ? 1 : 0) == r.flag && offset == r.offset)
    return kStatusNothingToChange;
  WORD error = 0;
  if (!RetrievalEngine::SetPosition(view_, static_cast<LONG>(r.position), r.flag == 0 ? 1 : 0, r.offset, &error))
    return kStatusNoViewPosition;
  // The hits shown belong to the item being left, so they are either loaded anew for the new item
  // or removed.
  if (reload) return LoadHits();
  ClearHits();
  return kStatusOk;
}

// Only names the neighbouring item and does not move the view; the caller can pass the result to
// GoToReference. The engine answers with an item index, which is converted to a position. The
// other fields of the reference are untouched.
StatusCode RetrievalView::StepItem(ReferenceItem& r, int backward) {
  LONG item = backward ? RetrievalEngine::GetPreviousItem(view_) : RetrievalEngine::GetNextItem(view_);
  if (item == -1) return kStatusNoFurtherItem;
  r.collection = static_cast<uint32_t>(session_->GetCollection());
  r.position = static_cast<uint32_t>(RetrievalEngine::GetItemAtIndex(session_->GetCollection(), item));
  return kStatusOk;
}

int RetrievalView::CanStepItem(int backward) {
  return (backward ? RetrievalEngine::GetPreviousItem(view_) : RetrievalEngine::GetNextItem(view_)) != -1;
}

// With a nonzero flag a single hit is not enough; otherwise one hit will do.
int RetrievalView::CanStepHit(int flag) { return flag ? hitCount_ > 1 : hitCount_ > 0; }

LONG RetrievalView::GetZoom() { return RetrievalEngine::ViewActionC(view_); }

StatusCode RetrievalView::SetZoom(LONG percent) {
  // Both limits are allowed: 50 and 200 pass, 49 and 201 fail.
  if (percent < kZoomMin || percent > kZoomMax) return kStatusGeneralFailure;
  if (percent == GetZoom()) return kStatusNothingToChange;
  LONG position = -1, flag = 0, offset = 0;
  RetrievalEngine::GetPosition(view_, &position, &flag, &offset);
  WORD error = 0;
  if (!RetrievalEngine::SetZoom(view_, percent, &error) || error) return kStatusGeneralFailure;
  // Puts the view back at the place read before the zoom. The flag goes back in the engine's own
  // form, so it is not inverted here.
  if (!RetrievalEngine::SetPosition(view_, position, flag, offset, &error)) return kStatusGeneralFailure;
  return kStatusOk;
}

void RetrievalView::ClearHits() {
  hitCount_ = 0;
  currentHit_ = -1;
  if (view_) {
    // The engine hands back the block of the hits it was showing, and freeing it falls to this
    // side. The destructor therefore calls this before it destroys the view.
    if (HGLOBAL block = RetrievalEngine::ClearHits(view_)) GlobalFree(block);
  }
}

StatusCode RetrievalView::LoadHits() {
  LONG query = session_->GetQueryHandle();
  if (!query) return kStatusOk;
  // The old hits go before the new set is shown, so their block is freed and the counters start
  // afresh.
  ClearHits();
  HGLOBAL set = RetrievalEngine::GetHitSet(query, RetrievalEngine::GetItemIndex(view_));
  WORD error = 0;
  RetrievalEngine::ShowHits(view_, set, 1, &error);
  if (error) return kStatusGeneralFailure;
  hitCount_ = RetrievalEngine::GetHitCount(set);
  // -1 means before the first hit: with 3 hits, NextHit forward goes to 0, and backward reaches
  // -2, which wraps to 2.
  currentHit_ = -1;
  return kStatusOk;
}

// Steps until the view actually scrolls, so hits visible without scrolling are passed over in one
// call. With 3 hits and the current one 0, going forward tries 1, 2 and 0, and returns when 1
// comes round again.
StatusCode RetrievalView::NextHit(int backward) {
  if (hitCount_ <= 0) return kStatusOk;
  POINT before = GetScrollPosition();
  LONG start = -1;
  for (;;) {
    currentHit_ += backward ? -1 : 1;
    if (currentHit_ < 0) currentHit_ = hitCount_ - 1;
    if (currentHit_ >= hitCount_) currentHit_ = 0;
    // The index has been wrapped into range by now, so -1 can safely mean that no hit has been
    // tried yet.
    if (start == -1) {
      start = currentHit_;
    } else if (currentHit_ == start) {
      return kStatusOk;
    }
    WORD error = 0;
    RetrievalEngine::GoToHit(view_, currentHit_, &error);
    // Error 1030 does not end the search; the scroll position still decides whether this hit
    // counts.
    if (error && error != 1030) return kStatusGeneralFailure;
    POINT after = GetScrollPosition();
    if (after.x != before.x || after.y != before.y) return kStatusOk;
  }
}

void RetrievalView::GetHitRects(std::vector<RECT>& rects) {
  for (LONG i = 0; i < hitCount_; ++i) {
    RECT r;
    // A hit without a rectangle is left out, so positions in rects need not match hit numbers.
    if (RetrievalEngine::GetHitRect(view_, i, &r)) rects.push_back(r);
  }
}

int RetrievalView::FollowLinkAt(POINT point, ResultEntry& receiver) {
  RetPointInfo info = {};
  info.cb = sizeof info;
  RetLinkInfo link = {};
  link.cb = sizeof link;
  char text[256] = {};
  // The engine writes the link's text into this local buffer, so link.text is valid only until
  // this method returns.
  link.bufferSize = sizeof text;
  link.text = text;
  WORD error = 0;
  if (!RetrievalEngine::HitTest(view_, point.x, point.y, &info, &link, &error)) return 0;
  // A link whose text needs more than the 256 bytes offered is not followed, rather than being
  // passed on cut short.
  if (!(info.flags & 1) || link.bufferSize < link.length) return 0;
  return receiver.Fill(session_, host_, &link) == kStatusOk ? 1 : 0;
}

int RetrievalView::IsOverLink(POINT point) {
  WORD error = 0;
  return RetrievalEngine::HitTest(view_, point.x, point.y, nullptr, nullptr, &error) ? 1 : 0;
}

int RetrievalView::IsOverText(POINT point) {
  RetPointInfo info = {};
  info.cb = sizeof info;
  WORD error = 0;
  RetrievalEngine::HitTest(view_, point.x, point.y, &info, nullptr, &error);
  // The answer comes from the area reported, not from HitTest's return value, which IsOverLink
  // uses.
  return info.area == 0 ? 1 : 0;
}

int RetrievalView::HasSelection() { return RetrievalEngine::ViewActionB(view_) ? 1 : 0; }
int RetrievalView::HasContent() { return RetrievalEngine::ViewActionA(view_) ? 1 : 0; }

StatusCode RetrievalView::CopySelection() {
  if (!HasSelection()) return kStatusOk;
  WORD error = 0;
  // The block is fetched before the clipboard is opened, so a failed copy leaves the clipboard's
  // contents alone.
  HGLOBAL block = RetrievalEngine::CopySelection(view_, &error);
  if (!block || error) {
    if (block) GlobalFree(block);
    return kStatusGeneralFailure;
  }
  if (!OpenClipboard(RetrievalEngine::GetWindow(view_))) {
    GlobalFree(block);
    return kStatusGeneralFailure;
  }
  EmptyClipboard();
  // Once this succeeds the system owns the block and it must not be freed; on failure it still
  // belongs to this method.
  if (!SetClipboardData(CF_TEXT, block)) {
    GlobalFree(block);
    CloseClipboard();
    return kStatusGeneralFailure;
  }
  CloseClipboard();
  return kStatusOk;
}

void RetrievalView::ButtonDown(POINT p) {
  WORD error = 0;
  RetrievalEngine::MouseEvent(view_, 1, p.x, p.y, 0, &error);
}

// Sends the same event kind as ButtonDown, with 1 instead of 0 to continue the selection begun
// there.
void RetrievalView::MouseDrag(POINT p) {
  WORD error = 0;
  RetrievalEngine::MouseEvent(view_, 1, p.x, p.y, 1, &error);
}

void RetrievalView::DoubleClick(POINT p) {
  WORD error = 0;
  // Both phases are sent at the same point, as if a button press were followed at once by a drag.
  RetrievalEngine::MouseEvent(view_, 2, p.x, p.y, 0, &error);
  RetrievalEngine::MouseEvent(view_, 2, p.x, p.y, 1, &error);
}

// Returns 1 for the six keys handled here, even when the engine reports an error, and 0 for others
// so that the caller can deal with them.
int RetrievalView::OnKey(UINT key, int flag) {
  LONG code;
  switch (key) {
    case VK_END: code = 7; break;
    case VK_HOME: code = 6; break;
    case VK_LEFT: code = 4; break;
    case VK_UP: code = 2; break;
    case VK_RIGHT: code = 5; break;
    case VK_DOWN: code = 3; break;
    default: return 0;
  }
  WORD error = 0;
  RetrievalEngine::Navigate(view_, code, flag, &error);
  return 1;
}

StatusCode RetrievalView::SetRect(const RECT& rect) {
  return RetrievalEngine::SetRect(view_, &rect) ? StatusCode{kStatusOk} : StatusCode{kStatusGeneralFailure};
}

StatusCode RetrievalView::Paint(HDC dc, const RECT& rect) {
  return RetrievalEngine::Paint(view_, dc, &rect) ? StatusCode{kStatusOk} : StatusCode{kStatusGeneralFailure};
}

StatusCode RetrievalView::DrawToDC(HDC dc, const RECT& rect, RECT* rest) {
  return RetrievalEngine::DrawToDC(view_, dc, &rect, rest) ? StatusCode{kStatusOk} : StatusCode{kStatusGeneralFailure};
}

StatusCode RetrievalView::Scroll(LONG* position, LONG* delta, int code, LONG thumb) {
  WORD error = 0;
  LONG d = 0;
  // The thumb value counts only for SB_THUMBPOSITION; other codes, SB_THUMBTRACK among them, pass
  // 0.
  LONG p = RetrievalEngine::Scroll(view_, code, code == SB_THUMBPOSITION ? thumb : 0, &d, &error);
  if (p == -1) {
    *position = *delta = 0;
    // Error 1033 is reported apart as the end of scrolling, so a caller can tell it from a real
    // failure. The outputs are zeroed in both cases.
    return error == 1033 ? StatusCode{kStatusScrollEnd} : StatusCode{kStatusGeneralFailure};
  }
  *position = p;
  *delta = d;
  return kStatusOk;
}

StatusCode RetrievalView::ScrollInRange(LONG* position, LONG* delta, LONG* top, LONG* bottom, int code, LONG thumb) {
  WORD error = 0;
  LONG d = 0, t = 0, b = 0;
  // Same rules as Scroll, with the top and bottom the engine reports passed on as well.
  LONG p = RetrievalEngine::ScrollInRange(view_, code, code == SB_THUMBPOSITION ? thumb : 0, &d, &t, &b, &error);
  if (p == -1) {
    *position = *delta = *top = *bottom = 0;
    return error == 1033 ? StatusCode{kStatusScrollEnd} : StatusCode{kStatusGeneralFailure};
  }
  *position = p;
  *delta = d;
  *top = t;
  *bottom = b;
  return kStatusOk;
}

SIZE RetrievalView::GetScrollRange() {
  LONG h = 0, v = 0;
  RetrievalEngine::GetPairA(view_, &h, &v);
  return SIZE{h, v};
}

POINT RetrievalView::GetScrollPosition() {
  LONG h = RetrievalEngine::GetRangeA(view_);
  LONG v = RetrievalEngine::GetRangeB(view_);
  // Negative answers become 0, so -1 and 0 look the same to NextHit when it compares positions.
  return POINT{h < 0 ? 0 : h, v < 0 ? 0 : v};
}

SIZE RetrievalView::GetExtent(const RECT* rect) {
  // A given rectangle is applied to the view and stays in force after the measurement.
  if (rect) SetRect(*rect);
  LONG cx = 0, cy = 0;
  RetrievalEngine::GetPairB(view_, &cx, &cy);
  return SIZE{cx, cy};
}

StatusCode RetrievalView::SetViewValue(LONG value) {
  RetrievalEngine::SetViewValue(view_, value);
  return kStatusOk;
}

StatusCode RetrievalView::SetViewFlag(int flag) {
  // The engine's flag has the opposite sense: nonzero here passes 0.
  RetrievalEngine::SetViewFlag(view_, flag ? 0 : 1);
  return kStatusOk;
}

StatusCode RetrievalView::SetPalette(HGDIOBJ object, LONG value) {
  WORD error = 0;
  RetrievalEngine::SetPalette(view_, object, value, &error);
  return error ? StatusCode{kStatusGeneralFailure} : StatusCode{kStatusOk};
}

StatusCode RetrievalView::SetFont(const char* style, const LOGFONTA& font, const BYTE* rgb) {
  LONG format = RetrievalEngine::GetFormat(view_);
  LONG styleId = -1;
  LOGFONTA read = {};
  BYTE colour[3] = {0, 0, 0};
  WORD error = 0;
  // Reads the named style's present font and colour as the base for the change. styleId is passed
  // by address, and the value left in it identifies the style in the SetFont call below.
  RetrievalEngine::GetFont(format, &styleId, style, &read, colour, 0, 0, 0, &error);
  if (error) return kStatusGeneralFailure;
  // Zero fields mean keep the present value: a height of -20 with lfItalic 0 changes the size and
  // leaves an italic style italic. Italics, underline or strikeout therefore cannot be switched
  // off through this method.
  if (font.lfHeight) read.lfHeight = font.lfHeight;
  if (font.lfWidth) read.lfWidth = font.lfWidth;
  if (font.lfEscapement) read.lfEscapement = font.lfEscapement;
  if (font.lfOrientation) read.lfOrientation = font.lfOrientation;
  if (font.lfWeight) read.lfWeight = font.lfWeight;
  if (font.lfItalic) read.lfItalic = font.lfItalic;
  if (font.lfUnderline) read.lfUnderline = font.lfUnderline;
  if (font.lfStrikeOut) read.lfStrikeOut = font.lfStrikeOut;
  if (font.lfCharSet) read.lfCharSet = font.lfCharSet;
  if (font.lfOutPrecision) read.lfOutPrecision = font.lfOutPrecision;
  if (font.lfClipPrecision) read.lfClipPrecision = font.lfClipPrecision;
  if (font.lfQuality) read.lfQuality = font.lfQuality;
  if (font.lfPitchAndFamily) read.lfPitchAndFamily = font.lfPitchAndFamily;
  if (font.lfFaceName[0]) std::memcpy(read.lfFaceName, font.lfFaceName, sizeof read.lfFaceName);
  // Without rgb the colour just read is written back, so the style keeps it.
  RetrievalEngine::SetFont(format, styleId, nullptr, &read, rgb ? rgb : colour, 0, 0, 0, &error);
  return error ? StatusCode{kStatusGeneralFailure} : StatusCode{kStatusOk};
}

#pragma once
// The retrieval and display engine (RETENG32.DLL): collections, items, queries,
// result lists, hit sets and document views behind opaque 32-bit handles
// (never 0 or -1; a stale or wrong-kind handle fails with error 1001). Every
// function is stdcall and exported undecorated (reteng32.def). Texts come back
// as movable global blocks the caller frees. Error words (WORD*, may be null)
// are 0 on success; see standins/retrieval/core/Errors.h for their values.
//
// Positions are item ids; -1 means no item or no position. GetInfo codes: 1
// title (arg = buffer size, returns the length); 13 volume i as
// `name.ext "title"` (arg = i * 65536 + size, -1 past the end); 14 style i
// (returns its id, 0 past the end); 102 the title of an item by key (an index
// below 0x10000, else a pointer to a name), at most 256 bytes; 103 the title of
// an item by id (at most 256 bytes), returning the item's index, -1 when unknown. RunQuery mode 1
// is the query language, 0 literal text; the query handle belongs to the list.
// Scroll is horizontal and ScrollInRange vertical; both give the new position,
// or -1 with 1033 when they cannot move.
#include <windows.h>

#ifdef RETENG32_BUILD
#define RET_EXPORT extern "C"
#else
#define RET_EXPORT extern "C" __declspec(dllimport)
#endif
#define RETAPI __stdcall

// Cancel callback: op 1 while opening, 2 while searching; nonzero stops.
typedef LONG(RETAPI* RetCancelProc)(LONG op, LONG permille);

#pragma pack(push, 4)
struct RetPointInfo {  // 28 bytes
  DWORD cb;       // 28
  DWORD flags;    // bit 0 over a link, 1 over a hit, 2 over the selection
  DWORD area;     // 0 text, 1 blank, 2 outside
  DWORD offset;   // character offset in the part
  DWORD part;     // 0 head, 1 body
  LONG itemIndex;
  LONG styleId;   // -1 when none
};
struct RetLinkInfo {  // 40 bytes
  DWORD cb;        // 40
  RECT rect;       // the link piece, client coordinates
  LONG targetId;   // item id of a jump or popup, 0 for a text link
  DWORD bufferSize;  // set by the caller
  DWORD length;    // text length with the terminating zero
  LPSTR text;      // the caller's buffer, filled when length <= bufferSize
  DWORD kind;      // 0 text, 1 jump, 2 popup
};
#pragma pack(pop)
static_assert(sizeof(RetPointInfo) == 28, "RetPointInfo is 28 bytes");
static_assert(sizeof(RetLinkInfo) == 40, "RetLinkInfo is 40 bytes");

RET_EXPORT LONG RETAPI RetOpenCollection(LPCSTR path, RetCancelProc cancel, LONG reserved);
RET_EXPORT LONG RETAPI RetIsCollectionOpen(LONG collection);
RET_EXPORT LONG RETAPI RetCloseCollection(LONG collection);
RET_EXPORT LONG RETAPI RetGetInfo(LONG collection, LONG code, LONG arg, LPSTR buffer);
RET_EXPORT LONG RETAPI RetGetStartItem(LONG collection);
RET_EXPORT LONG RETAPI RetGetItemHandle(LONG collection, LONG key);
RET_EXPORT LONG RETAPI RetFindItem(LONG collection, LONG id);
RET_EXPORT LONG RETAPI RetResolveItemId(LONG collection, LONG id);
RET_EXPORT LONG RETAPI RetGetItemAtIndex(LONG collection, LONG index);
RET_EXPORT LONG RETAPI RetRunQuery(LONG collection, LONG mode, LPCSTR text, LONG scope, LONG reserved, LONG* query, LONG* messageId);
RET_EXPORT LONG RETAPI RetOpenScope(LONG collection, LONG index);
RET_EXPORT LONG RETAPI RetGetResultCount(LONG list);
RET_EXPORT LONG RETAPI RetGetResult(LONG list, LONG i);
RET_EXPORT LONG RETAPI RetReleaseList(LONG list);
RET_EXPORT LONG RETAPI RetCreateView(LONG collection, WORD* error);
RET_EXPORT LONG RETAPI RetSetViewOptionA(LONG view, LONG wrap);
RET_EXPORT LONG RETAPI RetSetViewOptionB(LONG view, LONG headerInBody);
RET_EXPORT LONG RETAPI RetSetViewOptionC(LONG view, LONG opaque, COLORREF background, LONG margin);
RET_EXPORT LONG RETAPI RetSetViewOptionD(LONG view, LONG maxHits);
RET_EXPORT LONG RETAPI RetOpenDocument(LONG view, HWND host, WORD* error);
RET_EXPORT LONG RETAPI RetDestroyView(LONG view);
RET_EXPORT HWND RETAPI RetGetWindow(LONG view);
RET_EXPORT LONG RETAPI RetGetPosition(LONG view, LONG* position, LONG* part, LONG* offset);
RET_EXPORT LONG RETAPI RetSetPosition(LONG view, LONG position, LONG part, LONG offset, WORD* error);
RET_EXPORT LONG RETAPI RetGetItemIndex(LONG view);
RET_EXPORT LONG RETAPI RetGetPreviousItem(LONG view);
RET_EXPORT LONG RETAPI RetGetNextItem(LONG view);
RET_EXPORT HGLOBAL RETAPI RetGetTitleText(LONG view);
RET_EXPORT HGLOBAL RETAPI RetGetLocationText(LONG view);
RET_EXPORT HGLOBAL RETAPI RetGetHitSet(LONG query, LONG index);
RET_EXPORT LONG RETAPI RetShowHits(LONG view, HGLOBAL hitSet, LONG show, WORD* error);
RET_EXPORT LONG RETAPI RetGetHitCount(HGLOBAL hitSet);
RET_EXPORT HGLOBAL RETAPI RetClearHits(LONG view);
RET_EXPORT LONG RETAPI RetGoToHit(LONG view, LONG i, WORD* error);
RET_EXPORT LONG RETAPI RetGetHitRect(LONG view, LONG i, RECT* rect);
RET_EXPORT LONG RETAPI RetViewActionC(LONG view);
RET_EXPORT LONG RETAPI RetSetZoom(LONG view, LONG percent, WORD* error);
RET_EXPORT LONG RETAPI RetGetFormat(LONG view);
RET_EXPORT LONG RETAPI RetGetFont(LONG format, LONG* styleId, LPCSTR name, LOGFONTA* font, BYTE* rgb, LONG reserved1, LONG reserved2, LONG reserved3, WORD* error);
RET_EXPORT LONG RETAPI RetSetFont(LONG format, LONG styleId, LPCSTR name, const LOGFONTA* font, const BYTE* rgb, LONG reserved1, LONG reserved2, LONG reserved3, WORD* error);
RET_EXPORT LONG RETAPI RetSetPalette(LONG view, HGDIOBJ object, LONG slot, WORD* error);
RET_EXPORT LONG RETAPI RetSetViewValue(LONG view, LONG opaque);
RET_EXPORT LONG RETAPI RetSetViewFlag(LONG view, LONG forward);
RET_EXPORT LONG RETAPI RetSetRect(LONG view, const RECT* rect);
RET_EXPORT LONG RETAPI RetPaint(LONG view, HDC dc, const RECT* clip);
RET_EXPORT LONG RETAPI RetDrawToDC(LONG view, HDC dc, const RECT* area, RECT* rest);
RET_EXPORT LONG RETAPI RetHitTest(LONG view, LONG x, LONG y, RetPointInfo* point, RetLinkInfo* link, WORD* error);
RET_EXPORT LONG RETAPI RetMouseEvent(LONG view, LONG kind, LONG x, LONG y, LONG phase, WORD* error);
RET_EXPORT LONG RETAPI RetNavigate(LONG view, LONG code, LONG extend, WORD* error);
RET_EXPORT LONG RETAPI RetScroll(LONG view, LONG code, LONG thumb, LONG* delta, WORD* error);
RET_EXPORT LONG RETAPI RetScrollInRange(LONG view, LONG code, LONG thumb, LONG* delta, LONG* top, LONG* bottom, WORD* error);
RET_EXPORT HGLOBAL RETAPI RetCopySelection(LONG view, WORD* error);
RET_EXPORT LONG RETAPI RetViewActionA(LONG view);
RET_EXPORT LONG RETAPI RetViewActionB(LONG view);
RET_EXPORT LONG RETAPI RetGetRangeA(LONG view);
RET_EXPORT LONG RETAPI RetGetRangeB(LONG view);
RET_EXPORT LONG RETAPI RetGetPairA(LONG view, LONG* horizontal, LONG* vertical);
RET_EXPORT LONG RETAPI RetGetPairB(LONG view, LONG* cx, LONG* cy);

// Program code calls the engine as RetrievalEngine::X.
namespace RetrievalEngine {
inline LONG OpenCollection(LPCSTR path, RetCancelProc cancel, LONG reserved) { return RetOpenCollection(path, cancel, reserved); }
inline LONG IsCollectionOpen(LONG collection) { return RetIsCollectionOpen(collection); }
inline LONG CloseCollection(LONG collection) { return RetCloseCollection(collection); }
inline LONG GetInfo(LONG collection, LONG code, LONG arg, LPSTR buffer) { return RetGetInfo(collection, code, arg, buffer); }
inline LONG GetStartItem(LONG collection) { return RetGetStartItem(collection); }
inline LONG GetItemHandle(LONG collection, LONG key) { return RetGetItemHandle(collection, key); }
inline LONG FindItem(LONG collection, LONG id) { return RetFindItem(collection, id); }
inline LONG ResolveItemId(LONG collection, LONG id) { return RetResolveItemId(collection, id); }
inline LONG GetItemAtIndex(LONG collection, LONG index) { return RetGetItemAtIndex(collection, index); }
inline LONG RunQuery(LONG collection, LONG mode, LPCSTR text, LONG scope, LONG reserved, LONG* query, LONG* messageId) { return RetRunQuery(collection, mode, text, scope, reserved, query, messageId); }
inline LONG OpenScope(LONG collection, LONG index) { return RetOpenScope(collection, index); }
inline LONG GetResultCount(LONG list) { return RetGetResultCount(list); }
inline LONG GetResult(LONG list, LONG i) { return RetGetResult(list, i); }
inline LONG ReleaseList(LONG list) { return RetReleaseList(list); }
inline LONG CreateView(LONG collection, WORD* error) { return RetCreateView(collection, error); }
inline LONG SetViewOptionA(LONG view, LONG wrap) { return RetSetViewOptionA(view, wrap); }
inline LONG SetViewOptionB(LONG view, LONG headerInBody) { return RetSetViewOptionB(view, headerInBody); }
inline LONG SetViewOptionC(LONG view, LONG opaque, COLORREF background, LONG margin) { return RetSetViewOptionC(view, opaque, background, margin); }
inline LONG SetViewOptionD(LONG view, LONG maxHits) { return RetSetViewOptionD(view, maxHits); }
inline LONG OpenDocument(LONG view, HWND host, WORD* error) { return RetOpenDocument(view, host, error); }
inline LONG DestroyView(LONG view) { return RetDestroyView(view); }
inline HWND GetWindow(LONG view) { return RetGetWindow(view); }
inline LONG GetPosition(LONG view, LONG* position, LONG* part, LONG* offset) { return RetGetPosition(view, position, part, offset); }
inline LONG SetPosition(LONG view, LONG position, LONG part, LONG offset, WORD* error) { return RetSetPosition(view, position, part, offset, error); }
inline LONG GetItemIndex(LONG view) { return RetGetItemIndex(view); }
inline LONG GetPreviousItem(LONG view) { return RetGetPreviousItem(view); }
inline LONG GetNextItem(LONG view) { return RetGetNextItem(view); }
inline HGLOBAL GetTitleText(LONG view) { return RetGetTitleText(view); }
inline HGLOBAL GetLocationText(LONG view) { return RetGetLocationText(view); }
inline HGLOBAL GetHitSet(LONG query, LONG index) { return RetGetHitSet(query, index); }
inline LONG ShowHits(LONG view, HGLOBAL hitSet, LONG show, WORD* error) { return RetShowHits(view, hitSet, show, error); }
inline LONG GetHitCount(HGLOBAL hitSet) { return RetGetHitCount(hitSet); }
inline HGLOBAL ClearHits(LONG view) { return RetClearHits(view); }
inline LONG GoToHit(LONG view, LONG i, WORD* error) { return RetGoToHit(view, i, error); }
inline LONG GetHitRect(LONG view, LONG i, RECT* rect) { return RetGetHitRect(view, i, rect); }
inline LONG ViewActionC(LONG view) { return RetViewActionC(view); }
inline LONG SetZoom(LONG view, LONG percent, WORD* error) { return RetSetZoom(view, percent, error); }
inline LONG GetFormat(LONG view) { return RetGetFormat(view); }
inline LONG GetFont(LONG format, LONG* styleId, LPCSTR name, LOGFONTA* font, BYTE* rgb, LONG reserved1, LONG reserved2, LONG reserved3, WORD* error) { return RetGetFont(format, styleId, name, font, rgb, reserved1, reserved2, reserved3, error); }
inline LONG SetFont(LONG format, LONG styleId, LPCSTR name, const LOGFONTA* font, const BYTE* rgb, LONG reserved1, LONG reserved2, LONG reserved3, WORD* error) { return RetSetFont(format, styleId, name, font, rgb, reserved1, reserved2, reserved3, error); }
inline LONG SetPalette(LONG view, HGDIOBJ object, LONG slot, WORD* error) { return RetSetPalette(view, object, slot, error); }
inline LONG SetViewValue(LONG view, LONG opaque) { return RetSetViewValue(view, opaque); }
inline LONG SetViewFlag(LONG view, LONG forward) { return RetSetViewFlag(view, forward); }
inline LONG SetRect(LONG view, const RECT* rect) { return RetSetRect(view, rect); }
inline LONG Paint(LONG view, HDC dc, const RECT* clip) { return RetPaint(view, dc, clip); }
inline LONG DrawToDC(LONG view, HDC dc, const RECT* area, RECT* rest) { return RetDrawToDC(view, dc, area, rest); }
inline LONG HitTest(LONG view, LONG x, LONG y, RetPointInfo* point, RetLinkInfo* link, WORD* error) { return RetHitTest(view, x, y, point, link, error); }
inline LONG MouseEvent(LONG view, LONG kind, LONG x, LONG y, LONG phase, WORD* error) { return RetMouseEvent(view, kind, x, y, phase, error); }
inline LONG Navigate(LONG view, LONG code, LONG extend, WORD* error) { return RetNavigate(view, code, extend, error); }
inline LONG Scroll(LONG view, LONG code, LONG thumb, LONG* delta, WORD* error) { return RetScroll(view, code, thumb, delta, error); }
inline LONG ScrollInRange(LONG view, LONG code, LONG thumb, LONG* delta, LONG* top, LONG* bottom, WORD* error) { return RetScrollInRange(view, code, thumb, delta, top, bottom, error); }
inline HGLOBAL CopySelection(LONG view, WORD* error) { return RetCopySelection(view, error); }
inline LONG ViewActionA(LONG view) { return RetViewActionA(view); }
inline LONG ViewActionB(LONG view) { return RetViewActionB(view); }
inline LONG GetRangeA(LONG view) { return RetGetRangeA(view); }
inline LONG GetRangeB(LONG view) { return RetGetRangeB(view); }
inline LONG GetPairA(LONG view, LONG* horizontal, LONG* vertical) { return RetGetPairA(view, horizontal, vertical); }
inline LONG GetPairB(LONG view, LONG* cx, LONG* cy) { return RetGetPairB(view, cx, cy); }
}  // namespace RetrievalEngine

#pragma once
// Status codes of the resource database (further to foundation/Status.h and
// foundation/ResourceFileFormat.h).
#include "foundation/Status.h"

constexpr StatusCode kStatusResLocked = 161;         // load or discard of a locked item
constexpr StatusCode kStatusResNoText = 200;          // no row or entry for the key
constexpr StatusCode kStatusResMissing = 202;         // the resource is not in the set, or has no data
constexpr StatusCode kStatusResNoData = 203;          // a held item has no data
constexpr StatusCode kStatusResCorrupt = 204;         // a count or position runs past the item's end
constexpr StatusCode kStatusResShortRecord = 207;     // a descriptor record of 2 bytes or less
constexpr StatusCode kStatusResNoNumber = 208;        // a descriptor's set number is 0
constexpr StatusCode kStatusResNoField = 213;         // a field number without a directory entry
constexpr StatusCode kStatusResWrongType = 215;       // a descriptor's type text, or a list version, is wrong
constexpr StatusCode kStatusResNoSources = 216;       // a root without source names
constexpr StatusCode kStatusResNotDerived = 221;      // base library asked of a library without flag 0x800
constexpr StatusCode kStatusResDerived = 222;         // linked library asked of a library with flag 0x800
constexpr StatusCode kStatusResNoLinkRow = 223;       // the type-1400 row cannot be read
constexpr StatusCode kStatusResNoLinked = 224;        // no top-level set has the linked library's name
constexpr StatusCode kStatusResNoBase = 225;          // no top-level set has the base library's name
constexpr StatusCode kStatusResLinkForm = 226;        // a linking form names a form the library lacks
constexpr StatusCode kStatusResCacheMagic = 227;      // an index cache file without the magic
constexpr StatusCode kStatusResCacheStamp = 229;      // an index cache file of other resources
constexpr StatusCode kStatusResNoForm = 501;          // a field link's form is not in the library
constexpr StatusCode kStatusResNoMainForm = 803;      // FieldKindKey of a kind without its own name
constexpr StatusCode kStatusResNoKeyRow = 10350;      // no row of a type-4410 table has the key

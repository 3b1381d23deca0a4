/*
 * Translates between a form copy and the text that names it through its parents. One constructor
 * climbs from an instance to the top and builds the text; the other keeps a given text to be
 * resolved later. Find and Create share Walk, which reads one level at a time and looks it up
 * below the instance found for the level before, starting among the instances without a parent.
 * Create differs only in making a level that is not found.
 */
#include "document/InstancePath.h"

#include <cstdio>
#include <cstring>

#include "document/DocumentStatus.h"
#include "document/FormDocument.h"
#include "document/FormInstance.h"
#include "document/FormShape.h"

namespace {

// One level of a path text: the name and, when given, the copy number.
struct PathLevel {
  NameKey name;
  bool hasCopy = false;
  uint16_t copy = 0;
};

// Reads the level that starts at text[i]; i moves past it and its separator.
bool ReadLevel(const char* text, size_t& i, PathLevel& out) {
  // Eight characters and the terminator; a ninth name character fails the level before it is
  // stored.
  char name[9];
  size_t n = 0;
  while (text[i] && text[i] != kPathSeparator && text[i] != kPathCopyMark) {
    if (n == 8) return false;
    name[n++] = text[i++];
  }
  if (n == 0) return false;
  name[n] = 0;
  out.name.AssignText(name);
  out.hasCopy = false;
  out.copy = 0;
  if (text[i] == kPathCopyMark) {
    ++i;
    uint32_t v = 0;
    size_t digits = 0;
    while (text[i] >= '0' && text[i] <= '9') {
      v = v * 10 + static_cast<uint32_t>(text[i++] - '0');
      // At most five digits keep v far below the 32-bit limit, so the range test sees the true
      // value: "#65535" passes, "#65536" and "#000001" are refused.
      if (++digits > 5 || v > 0xFFFF) return false;
    }
    if (digits == 0) return false;
    out.hasCopy = true;
    out.copy = static_cast<uint16_t>(v);
  }
  if (text[i] == kPathSeparator) {
    ++i;
    // A separator promises another level, so "MAIN\" is refused although "MAIN" is a path.
    if (!text[i]) return false;
  } else if (text[i]) {
    return false;
  }
  return true;
}

FormInstance* FindLevel(const FormDocument* document, const FormInstance* parent, const PathLevel& level) {
  if (parent) return level.hasCopy ? parent->FindChild(level.name, level.copy) : parent->FindChildByName(level.name);
  for (FormInstance* i : document->GetInstanceList()) {
    // Only outermost instances can start a path; without a copy number the first one of that name
    // in list order is taken.
    if (i->GetParent() || *i->GetNameKey() != level.name) continue;
    if (!level.hasCopy || i->GetCopyNumber() == level.copy) return i;
  }
  return nullptr;
}

}  // namespace

bool PathLevelRepeats(const FormShape* form) {
  if (!form) return false;
  return form->FormKind() == 2 || (form->FormKind() == 4 && form->MaxCopies() != 1);
}

InstancePath::InstancePath(StatusCode* status, const FormInstance* instance) {
  if (*status) return;
  document_ = instance ? instance->GetDocument() : nullptr;
  // The climb runs from the inside out, so each part goes in front of the text: "CHILD#2", then
  // "\CHILD#2", then "MAIN\CHILD#2".
  for (const FormInstance* i = instance; i; i = i->GetParent()) {
    char part[16];
    char name[9] = {};
    i->GetNameKey()->ToText(name);
    if (PathLevelRepeats(i->GetDefinition())) {
      std::snprintf(part, sizeof part, "%s%c%u", name, kPathCopyMark, static_cast<unsigned>(i->GetCopyNumber()));
    } else {
      std::snprintf(part, sizeof part, "%s", name);
    }
    StatusCode st = kStatusOk;
    if (text_.Length()) st = text_.InsertChar(kPathSeparator, 0);
    if (!st) st = text_.InsertText(part, 0, 0xFFFF);
    if (st) {
      *status = st;
      return;
    }
  }
}

InstancePath::InstancePath(StatusCode* status, FormDocument* document, const char* text) : document_(document) {
  if (*status) return;
  *status = text_.AssignText(text ? text : "");
}

FormInstance* InstancePath::Find(StatusCode& status) const { return Walk(status, false); }

FormInstance* InstancePath::Create(StatusCode& status) { return Walk(status, true); }

FormInstance* InstancePath::Walk(StatusCode& status, bool create) const {
  status = kStatusOk;
  if (!document_) {
    status = kStatusNoDocumentFile;
    return nullptr;
  }
  const char* text = text_.CStr();
  size_t i = 0;
  FormInstance* at = nullptr;
  PathLevel level;
  if (!*text) {
    status = kStatusBadPath;
    return nullptr;
  }
  while (text[i]) {
    if (!ReadLevel(text, i, level)) {
      status = kStatusBadPath;
      return nullptr;
    }
    FormInstance* next = FindLevel(document_, at, level);
    if (!next) {
      // The status is still 0 here, which lets a caller of Find tell an absent instance from a bad
      // path.
      if (!create) return nullptr;
      next = document_->CreateInstance(&status, level.name, level.copy, at);
      if (!next) return nullptr;
    }
    at = next;
  }
  return at;
}

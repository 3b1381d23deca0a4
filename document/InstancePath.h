#pragma once
// A text that names one form copy of a return through its parent forms, from
// the outermost to the innermost: "MAIN\CHILD#2", "SCHED#3". Each level is
// the form name, followed by '#' and the copy number when the level repeats
// (form kind 2, or kind 4 with a maximum other than one copy); levels are
// separated by '\'. FormDocument::BuildInstancePath writes such texts;
// Find and Create resolve them on a return.
#include <cstdint>

#include "foundation/NameKey.h"
#include "foundation/TextString.h"

class FormDocument;
class FormInstance;
class FormShape;

constexpr char kPathSeparator = '\\';
constexpr char kPathCopyMark = '#';

// Whether instances of the form are told apart by copy number in a path.
bool PathLevelRepeats(const FormShape* form);

class InstancePath {
public:
  InstancePath() = default;
  // The path of an attached instance.
  InstancePath(StatusCode* status, const FormInstance* instance);
  // A path text to resolve on the return.
  InstancePath(StatusCode* status, FormDocument* document, const char* text);

  const TextString& GetText() const { return text_; }
  StatusCode SetText(const char* text) { return text_.AssignText(text); }
  void SetDocument(FormDocument* document) { document_ = document; }

  // The named instance, or null (status 0 when it just does not exist; 558
  // for a text that is not a path; 543 without a return).
  FormInstance* Find(StatusCode& status) const;
  // The named instance, made with the missing levels when it does not exist.
  FormInstance* Create(StatusCode& status);

private:
  FormInstance* Walk(StatusCode& status, bool create) const;

  FormDocument* document_ = nullptr;
  TextString text_;
};

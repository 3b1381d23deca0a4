#pragma once
// The decisions of the form windows' own commands that need no window:
// which step a delete request takes, the copies of a form and the step
// between them, and the bounded menu texts. Portable.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "foundation/Status.h"

class FormDocument;
class FormInstance;
class FormShape;

// What a delete request does after the instance's deletion test.
enum class DeleteStep {
  kRefuse,        // message 12308: nothing runs
  kShowBlocking,  // the instance tree with Yes disabled: nothing runs
  kAsk,           // the question; Yes runs the delete
  kRun,           // no question asked: the delete runs
};
// From the test's allowed word and reason bits (1 blocked, 8 a child that
// may not go). A refused instance never runs, asked or not.
DeleteStep DeleteStepFor(uint16_t allowed, uint16_t reasons, bool ask);

// The copies of the instance's form under its parent in its return, in
// ascending copy number (the instance itself among them).
std::vector<FormInstance*> CopiesOf(const FormInstance* instance);
// 1 when another copy than the instance exists and the form may have more
// than one (a maximum of 0 is no limit), else 0.
int HasOtherCopies(const FormInstance* instance);
// The copy after (forward) or before the instance, wrapping at the ends;
// null when there is no other copy.
FormInstance* StepCopy(const FormInstance* instance, bool forward);
// 1 unless the form allows exactly one copy.
int CanAddCopy(const FormShape* definition);

// Menu texts are held to this many characters (the terminator excluded).
constexpr size_t kMenuTextLimit = 255;
// The pattern with its first "%s" replaced by the text, cut to the limit.
std::string FormatMenuText(const char* pattern, const char* text);
// The linked-form rule: the text up to its first tab (or its end); when the
// character before that point is the letter o, a blank and the title go
// right after it. Answers whether the text changed; the result is cut to
// the limit and keeps what followed the tab.
bool InsertTitleAfterO(const char* menuText, const char* title, std::string& out);

// The forms of the return's library that the return can take another copy
// of at its top level, in library order: no parent form, not a statement
// (kind 8), and fewer copies than the form's maximum (0: no limit).
std::vector<FormShape*> FormsTakingACopy(FormDocument* document);

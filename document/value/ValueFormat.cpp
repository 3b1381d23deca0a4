/*
 * Guides the editing of one value type's text and converts it to and from a ValueRecord. ApplyChar
 * judges a single keystroke and describes the result in an EditAction: a beep, or a replacement
 * with a new caret. ApplyText handles a paste by running each character through ApplyChar on a
 * working copy. Finished text goes to ParseValue, which applies the limits made by SetLimits;
 * Format goes the other way. The type entry found at construction decides which path is taken.
 */
#include "document/value/ValueFormat.h"

#include <cctype>
#include <string>

namespace {
bool IsDigit(char c) { return std::isdigit(static_cast<unsigned char>(c)) != 0; }

int CountDigits(const char* p, size_t n) {
  int count = 0;
  for (size_t i = 0; i < n; ++i)
    if (IsDigit(p[i])) ++count;
  return count;
}

// The range runs from `from` up to but not including `to`, so equal values mean a plain insertion.
void Replace(EditAction* a, uint16_t from, uint16_t to, const char* text, uint16_t caret) {
  a->hasReplacement = true;
  a->from = from;
  a->to = to;
  a->text.AssignText(text);
  a->hasCaret = true;
  a->caret = caret;
}

const int kMaxDigits = 13;
const uint16_t kMaxDateLength = 10;
}  // namespace

ValueFormat::ValueFormat(StatusCode* status, uint8_t code, uint8_t kind)
    : code_(code), kind_(kind), type_(FindValueType(code, kind)) {
  // With a failed status on entry no limits are made. ParseValue reads through both of them, so it
  // needs a format that was constructed with kStatusOk.
  if (*status != kStatusOk) return;
  *status = SetLimits("", "");
}

ValueFormat::~ValueFormat() {
  delete lower_;
  delete upper_;
}

// An empty limit text means the type's own minimum or maximum for numbers and an empty record for
// other types, which ParseValue takes as no limit. Both new records exist before the old ones are
// deleted, so running out of memory keeps the earlier pair.
StatusCode ValueFormat::SetLimits(const char* lowerText, const char* upperText) {
  StatusCode st = kStatusOk;
  bool numeric = type_->storage == Storage::Amount || type_->storage == Storage::Integer;
  ValueRecord* lower = lowerText && *lowerText ? ValueRecord::Make(&st, code_, kind_, lowerText)
                       : numeric              ? ValueRecord::Make(&st, code_, kind_, type_->min)
                                              : ValueRecord::MakeEmpty(code_, kind_);
  if (!lower) return kStatusNoMemory;
  ValueRecord* upper = upperText && *upperText ? ValueRecord::Make(&st, code_, kind_, upperText)
                       : numeric              ? ValueRecord::Make(&st, code_, kind_, type_->max)
                                              : ValueRecord::MakeEmpty(code_, kind_);
  if (!upper) {
    delete lower;
    return kStatusNoMemory;
  }
  delete lower_;
  delete upper_;
  lower_ = lower;
  upper_ = upper;
  return kStatusOk;
}

void ValueFormat::SetFlag(uint16_t) {}
uint16_t ValueFormat::IsFlagSet() const { return 0; }

bool ValueFormat::TakesNumberChar(char ch, const TextString& rest) const {
  const NumberStyle& style = CurrentNumberStyle();
  // The digits already there are counted before the new one is added, and all together: with a
  // scale of 2 the fifteenth digit is taken and the sixteenth refused.
  if (IsDigit(ch)) return CountDigits(rest.Text(), rest.Length()) < kMaxDigits + type_->scale;
  if (ch == style.group) return true;
  if (ch == style.decimal) return type_->storage == Storage::Amount;
  if (ch == '-' || ch == '(' || ch == ')') return type_->hasSign;
  return false;
}

void ValueFormat::ApplyMasked(const TextString& text, uint16_t s, uint16_t e, char ch,
                              EditAction* a) const {
  const char* mask = type_->mask;
  if (!IsDigit(ch)) {
    // A space or a character of the mask itself gives neither a beep nor a replacement, so typing
    // or pasting the separators does no harm. '#' stands for a digit slot and is not counted as
    // such a character.
    bool literal = ch == ' ';
    for (const char* m = mask; *m; ++m)
      if (*m != '#' && std::toupper(static_cast<unsigned char>(*m)) ==
                           std::toupper(static_cast<unsigned char>(ch)))
        literal = true;
    a->beep = !literal;  // a literal is inserted by the mask itself
    return;
  }
  // Only digits are carried over, without the selected part; the whole text is then rebuilt from
  // them, so separators move to their right places.
  std::string before, after;
  for (uint16_t i = 0; i < s; ++i)
    if (IsDigit(text.CharAt(i))) before.push_back(text.CharAt(i));
  for (uint16_t i = e; i < text.Length(); ++i)
    if (IsDigit(text.CharAt(i))) after.push_back(text.CharAt(i));
  if (static_cast<int>(before.size() + 1 + after.size()) > MaskSlots(mask)) {
    a->beep = true;
    return;
  }
  std::string digits = before + ch + after;
  TextString masked;
  MaskDigits(mask, digits.c_str(), masked);
  // The caret goes after the digit just typed.
  uint16_t caret = 0;
  // Counts digits, not characters, to step over separators: after typing 4 behind 123, a masked
  // text of "123-4" puts the caret at 5.
  size_t seen = 0;
  while (caret < masked.Length() && seen < before.size() + 1) {
    if (IsDigit(masked.CharAt(caret))) ++seen;
    ++caret;
  }
  Replace(a, 0, text.Length(), masked.Text(), caret);
}

StatusCode ValueFormat::ApplyChar(const TextString& text, uint16_t s, uint16_t e, char ch,
                                  EditAction* a) {
  uint16_t length = text.Length();
  if (e > length) e = length;
  if (s > e) s = e;
  TextString rest(text);
  // RemoveRange is passed the last index, hence e - 1; the test for a selection keeps that from
  // wrapping when e is 0. Length checks below use the remaining text, so typing over a selection
  // works in a full field.
  if (e > s) rest.RemoveRange(s, static_cast<uint16_t>(e - 1));
  char typed[2] = {ch, 0};
  switch (type_->storage) {
    case Storage::Amount:
    case Storage::Integer:
      if (code_ == 6) {
        if (!IsDigit(ch) || rest.Length() >= 4) a->beep = true;
      } else if (!TakesNumberChar(ch, rest)) {
        a->beep = true;
      }
      break;
    case Storage::Date:
    case Storage::MonthYear:
      if ((!IsDigit(ch) && ch != '/' && ch != '-' && ch != '.') || rest.Length() >= kMaxDateLength)
        a->beep = true;
      break;
    case Storage::Check:
      // A check box has one state, so the entire text is replaced wherever the caret is. It
      // returns here because the common replacement at the end would insert the typed character.
      if (ch == 'X' || ch == 'x' || ch == '1') Replace(a, 0, length, "X", 1);
      else if (ch == ' ') Replace(a, 0, length, "", 0);
      else a->beep = true;
      return kStatusOk;
    case Storage::Masked:
      // Gets the original text and selection, not the shortened copy, because it leaves out the
      // selected digits itself.
      ApplyMasked(text, s, e, ch, a);
      return kStatusOk;
    case Storage::Text:
      // The cast keeps bytes from 0x80 up from looking negative and being refused as control
      // characters.
      if (static_cast<unsigned char>(ch) < 0x20 || ch == 0x7F) {
        a->beep = true;
      } else if (kind_ == 1) {
        // The capital letter is stored in typed, so it is what gets checked and also what is
        // inserted.
        typed[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
        if (!IsNameLineChar(typed[0])) a->beep = true;
      }
      if (maxLength_ && rest.Length() >= maxLength_) a->beep = true;
      break;
    case Storage::None:
      a->beep = true;
      break;
  }
  if (!a->beep) Replace(a, s, e, typed, static_cast<uint16_t>(s + 1));
  return kStatusOk;
}

// Characters that do not fit are dropped and the rest goes in: "12a3" pasted into an empty
// whole-number field gives "123" with a beep. Text and action are changed only at the end, so a
// lack of memory leaves both as they were.
StatusCode ValueFormat::ApplyText(TextString& text, uint16_t s, uint16_t e,
                                  const TextBuffer& inserted, EditAction* a) {
  uint16_t length = text.Length();
  if (e > length) e = length;
  if (s > e) s = e;
  TextString work;
  if (work.AssignObject(text) != kStatusOk) return kStatusNoMemory;
  if (e > s) work.RemoveRange(s, static_cast<uint16_t>(e - 1));
  uint16_t caret = s;
  bool dropped = false;
  for (uint16_t i = 0; i < inserted.Length(); ++i) {
    // A new action for each character, so one refusal does not carry over to the next.
    EditAction step;
    ApplyChar(work, caret, caret, inserted.CharAt(i), &step);
    if (step.beep) {
      dropped = true;
      continue;
    }
    if (!step.hasReplacement) continue;
    TextString next;
    // Joins the text before the replaced range, the new piece and the text after it. A masked step
    // covers the full length, so there the piece replaces everything.
    StatusCode st = next.AssignBytes(work.Text(), step.from);
    if (st == kStatusOk) st = next.AppendString(step.text);
    if (st == kStatusOk) st = next.AppendText(work.Text() + step.to);
    if (st != kStatusOk) return st;
    work = next;
    caret = step.caret;
  }
  a->beep = dropped;
  // The range refers to the text as it was on entry, using the length taken before the text is
  // overwritten below.
  Replace(a, 0, length, work.Text(), caret);
  text = work;
  return kStatusOk;
}

// The status reports only a lack of memory; text that cannot be used returns kStatusOk with a null
// value and the reason in warning. A record handed back belongs to the caller.
StatusCode ValueFormat::ParseValue(const TextBuffer& text, const ValueContext& context,
                                   ValueRecord** value, uint16_t& warning) const {
  *value = nullptr;
  ValueRecord* v = ValueRecord::MakeEmpty(code_, kind_);
  if (!v) return kStatusNoMemory;
  if (type_->storage == Storage::Text && maxLength_ && text.Length() > maxLength_) {
    warning = kWarnInvalid;
    delete v;
    return kStatusOk;
  }
  int64_t lo = lower_->Units(), hi = upper_->Units();
  // An empty limit is passed as null, so the number read from it just above has no effect.
  const int64_t* min = lower_->IsEmpty() ? nullptr : &lo;
  const int64_t* max = upper_->IsEmpty() ? nullptr : &hi;
  warning = ParseValueText(text.Text(), context, CurrentNumberStyle(), min, max, *v);
  // An adjusted value is still handed over, with its warning; any other warning discards the
  // record.
  if (warning == kWarnNone || warning == kWarnAdjusted) {
    *value = v;
  } else {
    delete v;
  }
  return kStatusOk;
}

StatusCode ValueFormat::Format(const ValueRecord* value, TextString& out, uint16_t widthChars) const {
  if (!value) return out.AssignText("");
  return FormatValueText(*value, kDisplayText, widthChars, CurrentNumberStyle(), out);
}

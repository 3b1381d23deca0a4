/*
 * Runs an interview script over a form document: finds the page to show, applies what its buttons
 * and actions ask, and describes it for display. GoToPage, GoToNamed and Move set a target, and
 * Step lands on it; later Steps leave the page through guards, actions and the next target. Impl
 * holds the walk, while InterviewStateComponent keeps the current page, history and selections
 * with the document. The entry getters read what the last DescribePage built. InterviewCursor
 * lists the document's instances, and InterviewPosition finds the page for a field.
 */
#include "pages/interview/InterviewEngine.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>

#include "document/DocumentStatus.h"
#include "document/FieldBinding.h"
#include "document/FormDocument.h"
#include "document/FormInstance.h"
#include "document/FormShape.h"
#include "document/value/ValueRecord.h"
#include "pages/interview/InterviewScript.h"
#include "pages/interview/InterviewStateComponent.h"
#include "render/FormattedText.h"

namespace {

// Gives GetText something lasting to refer to when a handle has no entry.
const TextString kNoEntryText;
// One probe for the whole process; while it is null, no Step reports pending work.
bool (*pendingWorkProbe)() = nullptr;

// The loaded scripts, one per library, shared by the engines of its returns.
struct CachedScript {
  // Null whenever problem is set.
  std::shared_ptr<const InterviewScript> script;
  // The library's resource stamp at loading time; a different stamp makes LoadScript read again.
  uint32_t stamp = 0;
  // Failures are cached too, so a library without a script is not read again on each call.
  StatusCode problem = 0;
};
// Keyed by the library's address. The map is made on first use.
std::map<FormCatalog*, CachedScript>& ScriptCache() {
  static std::map<FormCatalog*, CachedScript> cache;
  return cache;
}

// The library's script: loaded once, again when its resources changed.
std::shared_ptr<const InterviewScript> LoadScript(FormCatalog* library, StatusCode* problem) {
  *problem = kStatusNoScript;
  // No library counts as having no script, and nothing is cached for it.
  if (!library) return nullptr;
  auto& cache = ScriptCache();
  auto it = cache.find(library);
  if (it != cache.end() && it->second.stamp == library->ResourceStamp()) {
    *problem = it->second.problem;
    return it->second.script;
  }
  CachedScript entry;
  entry.stamp = library->ResourceStamp();
  std::vector<uint8_t> bytes;
  // A nonzero result means the resource could not be read. Otherwise Decode and then Resolve must
  // both succeed before the script is shared.
  if (library->ReadTypedResource(kScriptResourceType, bytes)) {
    entry.problem = kStatusNoScript;
  } else {
    auto script = std::make_shared<InterviewScript>();
    entry.problem = script->Decode(bytes.data(), bytes.size());
    if (!entry.problem) entry.problem = script->Resolve(library);
    if (!entry.problem) entry.script = script;
  }
  // Replacing an entry does not disturb engines that hold the older script, because each keeps its
  // own shared pointer.
  cache[library] = entry;
  *problem = entry.problem;
  return entry.script;
}

// A TextString may have a null text, which std::string cannot be built from.
std::string ToStd(const TextString& t) { return std::string(t.Text() ? t.Text() : ""); }
TextString FromStd(const std::string& s) {
  TextString t;
  t.AssignText(s.c_str());
  return t;
}

// A stored (page, instance) that names no page yet.
constexpr int kNoPage = -1;

}  // namespace

// ---- entry handles and cursor rows ----

const TextString& EngineEntryBase::GetText() const { return entry_ ? entry_->text : kNoEntryText; }

// 118 means the entry writes to no form field. Both outputs are optional.
StatusCode EngineEntryBase::GetFieldName(NameKey* name, uint16_t* sub) const {
  if (!entry_ || !entry_->fieldBound) return 118;
  if (name) *name = entry_->fieldName;
  if (sub) *sub = entry_->sub;
  return kStatusOk;
}

StatusCode EngineEntryBase::GetChoiceText(uint16_t index, TextString* out) const {
  if (!entry_ || index >= entry_->choices.size()) return 4;
  if (out) out->Assign(entry_->choices[index]);
  return kStatusOk;
}

// names_, titles_ and ids_ run in parallel, one place for each copy, so j means the same copy in
// all three.
StatusCode CursorPages::GetName(uint16_t j, TextString* out) const {
  if (j >= names_.size()) return 4;
  if (out) out->Assign(names_[j]);
  return kStatusOk;
}

StatusCode CursorPages::GetTitle(uint16_t j, TextString* out) const {
  if (j >= titles_.size()) return 4;
  if (out) out->Assign(titles_[j]);
  return kStatusOk;
}

// ---- engine state ----

struct InterviewEngine::Impl {
  // The states of the walk: kIdle has no target yet, kArrive is about to settle on one, kShown
  // waits for the page to be continued, and kWalk has left the page but not yet landed on the
  // next.
  enum Phase { kIdle, kArrive, kShown, kWalk };
  // One finished description of a page, as DescribePage fills it.
  struct Described {
    std::vector<EntryDescription> entries;
    std::vector<uint16_t> scriptEntries;  // the script entry behind each
    FormattedText text;
    PageReference ref;
    // ref is meaningful just while this is set, since a reused buffer keeps its old text.
    bool hasRef = false;
  };

  InterviewEngine* engine;
  // Borrowed from the engine's shared pointer, and null when no script could be loaded.
  const InterviewScript* s = nullptr;
  FormDocument* doc = nullptr;
  FormCatalog* library = nullptr;

  Phase phase = kIdle;
  int page = kNoPage;     // the page shown (or last shown)
  uint32_t inst = 0;      // its loop instance id or row + 1
  int target = kNoPage;   // where an arrival settles
  uint32_t targetInst = 0;
  uint16_t walkMode = 1;  // 1 the interview, 2 one topic
  // The topic that bounds a walk in mode 2; -1 in mode 1.
  int walkTopic = -1;
  // busy is set while Step runs. workAsked keeps one move from reporting the same pending work
  // twice. uncounted is what IsStepUncounted reports.
  bool busy = false, moved = false, uncounted = true, finished = false, workAsked = false;
  // Set when kActCreateTell has made a form; the Step that reports it clears it.
  bool followUp = false;
  std::string notice;
  int focus = -1;
  // A position given by SetPosition overrides the computed one until the next jump, StepBack or
  // Reset.
  bool positionGiven = false;
  uint16_t positionItem = 0, positionSub = 0;
  // Two buffers used in turn, so pointers handed out by one DescribePage stay readable through the
  // next one. Close empties both.
  Described gen[2];
  int genIndex = 0;
  bool described = false;

  explicit Impl(InterviewEngine* e) : engine(e) {}

  // Creates the component when missing. Code that just reads uses Find, so that asking leaves the
  // document as it is.
  InterviewStateComponent* State() {
    StatusCode st = kStatusOk;
    return InterviewStateComponent::GetOrCreate(&st, doc);
  }

  // ---- instances ----
  const ScriptTopic& TopicOf(int p) const { return s->topics[s->pages[static_cast<size_t>(p)].topic]; }
  // A loop topic consists of a hub, body pages that run once for each member, and possibly a
  // confirm page. What carries neither of the two flags is a body page.
  bool IsLoopBody(int p) const {
    const ScriptPage& g = s->pages[static_cast<size_t>(p)];
    return TopicOf(p).loopKind != kLoopNone && !(g.flags & (kPageHub | kPageConfirm));
  }
  const ScriptRef* TopicForm(const ScriptTopic& t) const {
    if (t.loopKind == kLoopCopies) return s->Ref(t.loopRef);
    return s->Ref(t.formRef);
  }
  FormInstance* FirstOf(const NameKey& form) const { return doc->FindFirstOfForm(form); }
  // Null both when the script names no form for variables and when the document has no instance of
  // it yet.
  FormInstance* Variables() const {
    static const NameKey kBlank;
    return s->variablesForm == kBlank ? nullptr : FirstOf(s->variablesForm);
  }
  // The instance page p binds with loop instance i (null when missing).
  FormInstance* PageInstance(int p, uint32_t i) const {
    // In a loop over copies, body and confirm pages bind the member with id i, which is null once
    // that copy is gone; its hub binds the topic's own form. Other topics, row loops included,
    // bind the first instance of their form. A topic without a form falls back to the main form.
    if (p < 0) return nullptr;
    const ScriptTopic& t = TopicOf(p);
    if (t.loopKind == kLoopCopies) {
      if (!IsLoopBody(p) && !(s->pages[static_cast<size_t>(p)].flags & kPageConfirm)) {
        const ScriptRef* r = s->Ref(t.formRef);
        return r ? FirstOf(r->form) : MainInstance();
      }
      FormInstance* f = i ? doc->FindInstanceById(i) : nullptr;
      return f;
    }
    const ScriptRef* r = TopicForm(t);
    if (!r) return MainInstance();
    return FirstOf(r->form);
  }
  FormInstance* MainInstance() const {
    // MainFormName answers nonzero on failure, hence the negation.
    NameKey main;
    if (library && !library->MainFormName(main)) return FirstOf(main);
    return nullptr;
  }
  // The row a row loop stands on (i is row + 1).
  static uint16_t RowOf(uint32_t i) { return i ? static_cast<uint16_t>(i - 1) : 0; }

  // Copies of a loop, in the return's order: instance ids (copies) or row + 1 (rows).
  std::vector<uint32_t> LoopMembers(const ScriptTopic& t) const {
    // With three used rows a row loop gives 1, 2, 3; a loop over copies gives the instance ids of
    // its form. Topics without a loop give an empty list.
    std::vector<uint32_t> out;
    if (t.loopKind == kLoopCopies) {
      const ScriptRef* r = s->Ref(t.loopRef);
      for (FormInstance* f : doc->GetInstanceList()) {
        if (r && *f->GetNameKey() == r->form) out.push_back(f->GetInstanceId());
      }
    } else if (t.loopKind == kLoopRows) {
      FormInstance* f = RowsInstance(t);
      uint16_t group = RowsGroup(t);
      if (f && group != kNoGroup) {
        uint16_t used = f->UsedRows(group);
        for (uint16_t r = 0; r < used; ++r) out.push_back(r + 1u);
      }
    }
    return out;
  }
  FormInstance* RowsInstance(const ScriptTopic& t) const {
    // The topic's form takes precedence; without one, the form of the loop field itself holds the
    // rows.
    const ScriptRef* r = s->Ref(t.formRef != kNoRef ? t.formRef : t.loopRef);
    return r ? FirstOf(r->form) : nullptr;
  }
  uint16_t RowsGroup(const ScriptTopic& t) const {
    // The looped group is the one that the loop field belongs to in the form's definition.
    // kNoGroup comes back when the instance, the field or its definition entry is missing.
    FormInstance* f = RowsInstance(t);
    if (!f || t.loopRef == kNoRef) return kNoGroup;
    uint16_t field = s->refFields[t.loopRef];
    const FieldEntry* e = f->GetDefinition() ? f->GetDefinition()->Entry(field) : nullptr;
    return e ? e->group : static_cast<uint16_t>(kNoGroup);
  }
  // Tells whether a stored or selected member can still be shown, since copies may have been
  // deleted and rows removed in the meantime.
  bool MemberExists(const ScriptTopic& t, uint32_t i) const {
    if (t.loopKind == kLoopCopies) return i && doc->FindInstanceById(i);
    if (t.loopKind == kLoopRows) {
      FormInstance* f = RowsInstance(t);
      uint16_t group = RowsGroup(t);
      if (!f || group == kNoGroup || !i) return false;
      // With two used rows, member 3 exists because its index 2 is the first empty row, and member
      // 4 does not. A fixed group also needs the index to be below its row count, so a full group
      // offers no new row.
      const RepeatGroup* g = f->GetDefinition()->Group(group);
      uint16_t limit = g ? g->rows : 0;
      // A new row exists while it is the first empty one.
      return RowOf(i) <= f->UsedRows(group) && (limit == kVariableRows || RowOf(i) < limit);
    }
    return true;
  }
  // The hub's text for a member: its naming field.
  std::string MemberName(const ScriptTopic& t, uint32_t i) const {
    if (t.nameRef == kNoRef) return std::string();
    uint16_t field = s->refFields[t.nameRef];
    FormInstance* f = t.loopKind == kLoopCopies ? doc->FindInstanceById(i) : RowsInstance(t);
    // Positions within a repeating field count from 1, so a row member's number serves directly as
    // the sub-position. Copies use the one in the reference.
    uint16_t sub = t.loopKind == kLoopRows ? static_cast<uint16_t>(i) : s->refs[t.nameRef].sub;
    if (!f) return std::string();
    StatusCode st = kStatusOk;
    ValueRecord* v = f->GetFieldValueObject(st, field, sub, false);
    std::string out;
    if (v) {
      TextString text;
      if (!v->ToText(text, kDisplayText, 0)) out = ToStd(text);
      delete v;
    }
    // An unnamed member shows its number in brackets, such as (2): the copy number for copies, the
    // row number counted from 1 for rows.
    if (out.empty()) {
      char buf[32];
      std::snprintf(buf, sizeof buf, "(%u)", static_cast<unsigned>(t.loopKind == kLoopCopies && f ? f->GetCopyNumber() : RowOf(i) + 1));
      out = buf;
    }
    return out;
  }
  std::vector<std::string> HubChoices(const ScriptTopic& t, std::vector<uint32_t>* members) const {
    // Equal names get a number because SetVariableValue finds the member again by its text. Three
    // members named Ann become Ann, Ann (2) and Ann (3): the prefix test also counts the names
    // already numbered.
    std::vector<uint32_t> m = LoopMembers(t);
    std::vector<std::string> names;
    for (uint32_t i : m) {
      std::string name = MemberName(t, i);
      int same = 0;
      for (const std::string& n : names) {
        if (n == name || n.compare(0, name.size() + 2, name + " (") == 0) ++same;
      }
      if (same) name += " (" + std::to_string(same + 1) + ")";
      names.push_back(name);
    }
    if (members) *members = m;
    return names;
  }

  // ---- values ----
  // The instance and sub-position a ref reads on page p (loop instance i).
  FormInstance* RefInstance(uint16_t ref, int p, uint32_t i, uint16_t* sub) const {
    // On a loop body page a reference follows the member: to the copy itself, or to the current
    // row when the field lies in the looped group. A field of the same form outside that group
    // keeps its own sub-position. Everything else reads the first instance of the referenced form.
    const ScriptRef& r = s->refs[ref];
    *sub = r.sub;
    if (p >= 0) {
      const ScriptTopic& t = TopicOf(p);
      if (t.loopKind == kLoopCopies && i && IsLoopBody(p)) {
        FormInstance* f = doc->FindInstanceById(i);
        if (f && *f->GetNameKey() == r.form) return f;
      }
      if (t.loopKind == kLoopRows && i && IsLoopBody(p)) {
        FormInstance* f = RowsInstance(t);
        if (f && *f->GetNameKey() == r.form && s->refFields[ref]) {
          const FieldEntry* e = f->GetDefinition()->Entry(s->refFields[ref]);
          if (e && e->group == RowsGroup(t)) *sub = static_cast<uint16_t>(i);  // rows are 1-based
          return f;
        }
      }
    }
    return FirstOf(r.form);
  }
  // The caller deletes the returned value. The type code and kind are filled in even when there is
  // no value, because Compare needs them to build its literal.
  ValueRecord* ReadRef(uint16_t ref, int p, uint32_t i, uint8_t* code, uint8_t* kind) const {
    uint16_t sub = 0;
    FormInstance* f = RefInstance(ref, p, i, &sub);
    uint16_t field = s->refFields[ref];
    *code = 7;
    *kind = 0;
    // Without an instance the definition comes from the library, so a condition on a form not yet
    // in the document still compares in the field's own type.
    FormShape* shape = f ? f->GetDefinition() : library->FindForm(s->refs[ref].form);
    if (shape && field) {
      if (const FieldEntry* e = shape->Entry(field)) {
        *code = e->code;
        *kind = e->subKind;
      }
    }
    if (!f || !field) return nullptr;
    StatusCode st = kStatusOk;
    return f->GetFieldValueObject(st, field, sub, false);
  }
  // Here the id is the field number in the variables form. As with ReadRef, the type is known
  // before the form exists, and the caller deletes the value.
  ValueRecord* ReadVariable(uint16_t id, uint8_t* code, uint8_t* kind) const {
    *code = 7;
    *kind = 0;
    FormShape* shape = library->FindForm(s->variablesForm);
    if (shape) {
      if (const FieldEntry* e = shape->Entry(id)) {
        *code = e->code;
        *kind = e->subKind;
      }
    }
    FormInstance* f = Variables();
    if (!f) return nullptr;
    StatusCode st = kStatusOk;
    return f->GetFieldValueObject(st, id, 0, false);
  }

  static bool Compare(const ValueRecord* value, uint8_t code, uint8_t kind, uint8_t cmp, const std::string& literal) {
    // A missing value and an empty one are treated alike. The tests for set and empty are answered
    // before any literal is made, so they need none.
    bool empty = !value || value->IsEmpty();
    if (cmp == kCompareSet) return !empty;
    if (cmp == kCompareEmpty) return empty;
    StatusCode st = kStatusOk;
    // The literal takes the field's own type, so both sides compare in the same units. If it
    // cannot be made, the comparison is false whatever the operator, even for not equal.
    ValueRecord* lit = ValueRecord::Make(&st, code, kind, literal.c_str());
    if (!lit) return false;
    const ValueTypeInfo& type = lit->Type();
    bool textual = type.storage == Storage::Text || type.storage == Storage::Masked;
    int order;
    if (textual) {
      // Texts compare as the entries' choices do: trimmed, without case.
      auto norm = [](const ValueRecord* v) {
        std::string t = v && !v->IsEmpty() ? ToStd(v->Text()) : std::string();
        size_t a = t.find_first_not_of(" \t"), b = t.find_last_not_of(" \t");
        // Outer blanks and tabs go and letters become upper case, so a stored " yes " equals the
        // literal "Yes".
        t = a == std::string::npos ? std::string() : t.substr(a, b - a + 1);
        for (char& c : t) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        return t;
      };
      std::string x = norm(value), y = norm(lit);
      order = x < y ? -1 : x > y ? 1 : 0;
    } else {
      // An absent number is 0.
      int64_t x = empty ? 0 : value->Units(), y = lit->IsEmpty() ? 0 : lit->Units();
      order = x < y ? -1 : x > y ? 1 : 0;
    }
    delete lit;
    switch (cmp) {
      case kCompareEqual: return order == 0;
      case kCompareNotEqual: return order != 0;
      case kCompareLess: return order < 0;
      case kCompareGreater: return order > 0;
      case kCompareLessEqual: return order <= 0;
      case kCompareGreaterEqual: return order >= 0;
      default: return false;
    }
  }
  // The same operators for a number of copies; the set and empty tests have no meaning here and
  // answer false.
  static bool CompareCount(uint32_t n, uint16_t cmp, uint32_t k) {
    switch (cmp) {
      case kCompareEqual: return n == k;
      case kCompareNotEqual: return n != k;
      case kCompareLess: return n < k;
      case kCompareGreater: return n > k;
      case kCompareLessEqual: return n <= k;
      case kCompareGreaterEqual: return n >= k;
      default: return false;
    }
  }
  uint32_t CountForm(const NameKey& form) const {
    const std::vector<FormInstance*>& list = doc->GetInstanceList();
    // The binary search relies on the instance list being sorted by form name. Copies of one form
    // then stand together, and counting stops at the first other name.
    auto lo = std::lower_bound(list.begin(), list.end(), form,
                               [](FormInstance* f, const NameKey& k) { return *f->GetNameKey() < k; });
    uint32_t n = 0;
    for (; lo != list.end() && *(*lo)->GetNameKey() == form; ++lo) ++n;
    return n;
  }

  // The terms of a condition read on page p with loop instance i.
  struct Operands : ConditionOperands {
    // Ties a condition to the page and member it is read for, so that references resolve through
    // RefInstance just as the page's own entries do.
    const Impl* self;
    int p;
    uint32_t i;
    Operands(const Impl* s, int page, uint32_t inst) : self(s), p(page), i(inst) {}
    bool Term(uint8_t kind, uint8_t cmp, uint16_t target, uint16_t literal) const override {
      uint8_t vcode = 7, vkind = 0;
      ValueRecord* v = nullptr;
      // A variable operand carries a field number and others an index into the references. An
      // index out of range reads as an absent value, and a literal out of range as an empty text.
      if (kind == kOperandVariable) v = self->ReadVariable(target, &vcode, &vkind);
      else if (target < self->s->refs.size()) v = self->ReadRef(target, p, i, &vcode, &vkind);
      std::string lit = literal < self->s->choices.size() ? self->s->choices[literal] : std::string();
      bool r = Compare(v, vcode, vkind, cmp, lit);
      delete v;
      return r;
    }
    bool Copies(uint16_t cmp, uint16_t ref, uint16_t count) const override {
      uint32_t n = ref < self->s->refs.size() ? self->CountForm(self->s->refs[ref].form) : 0;
      return CompareCount(n, cmp, count);
    }
  };
  bool Holds(ScriptCondition c, int p, uint32_t i) const { return EvaluateCondition(s->code, c, Operands(this, p, i)); }

  // ---- applicability ----
  bool TopicApplies(const ScriptTopic& t) const { return Holds(t.condition, -1, 0); }
  // A page applies when its topic applies, its member still exists (for body and confirm pages)
  // and its own condition holds for that member.
  bool PageApplies(int p, uint32_t i) const {
    if (p < 0 || static_cast<size_t>(p) >= s->pages.size()) return false;
    const ScriptTopic& t = TopicOf(p);
    if (!TopicApplies(t)) return false;
    if (IsLoopBody(p) || (s->pages[static_cast<size_t>(p)].flags & kPageConfirm)) {
      if (!MemberExists(t, i)) return false;
    }
    return Holds(s->pages[static_cast<size_t>(p)].condition, p, i);
  }
  // The first page of a loop topic serves as its hub.
  int HubOf(int p) const { return TopicOf(p).firstPage; }
  int ConfirmOf(int p) const {
    const ScriptTopic& t = TopicOf(p);
    // The first page flagged as confirm within the topic; without one, a removal takes place at
    // once.
    for (uint16_t k = 0; k < t.pageCount; ++k) {
      if (s->pages[t.firstPage + k].flags & kPageConfirm) return t.firstPage + k;
    }
    return kNoPage;
  }
  // One past the topic's last page, which can equal the number of pages, so it must be checked
  // before it is used as an index.
  int TopicEnd(int p) const {
    const ScriptTopic& t = TopicOf(p);
    return t.firstPage + t.pageCount;
  }

  // The first applicable page at or after p in walking order (loop bodies
  // and confirm pages are entered only through their hub); -1 for none.
  int Forward(int p, uint32_t* i) const {
    int limit = static_cast<int>(s->pages.size());
    // In mode 2 the search ends with the topic, so that finding no page means the topic is done.
    if (walkMode == 2 && walkTopic >= 0) {
      const ScriptTopic& t = s->topics[static_cast<size_t>(walkTopic)];
      limit = t.firstPage + t.pageCount;
    }
    for (int q = p; q < limit; ++q) {
      const ScriptTopic& t = TopicOf(q);
      if (!TopicApplies(t)) {
        // Jumps to the topic's last page; the loop's increment then moves on to the next topic.
        q = TopicEnd(q) - 1;
        continue;
      }
      const ScriptPage& g = s->pages[static_cast<size_t>(q)];
      if (g.flags & kPageConfirm) continue;
      if (IsLoopBody(q)) {
        // A body page can be the result just when the search carries a member, as on a jump
        // straight to a copy or row.
        if (*i && PageApplies(q, *i)) return q;
        continue;
      }
      uint32_t none = 0;
      // Ordinary pages and hubs are tested and returned without a member.
      if (PageApplies(q, none)) {
        *i = 0;
        return q;
      }
    }
    return kNoPage;
  }
  // The next page after p when Continue leaves it.
  int Next(int p, uint32_t* i) const {
    const ScriptPage& g = s->pages[static_cast<size_t>(p)];
    const ScriptTopic& t = TopicOf(p);
    // In a loop with hub 4, bodies 5 and 6 and confirm page 7, page 5 leads to 6, pages 6 and 7
    // lead back to hub 4, and the hub leads on to the first page that applies from 8. A body page
    // that does not apply to the member is skipped.
    if (t.loopKind != kLoopNone) {
      if (g.flags & kPageConfirm) {
        *i = 0;
        return HubOf(p);
      }
      if (g.flags & kPageHub) {  // Continue on the hub: the loop is done
        *i = 0;
        return Forward(TopicEnd(p), i);
      }
      for (int q = p + 1; q < TopicEnd(p); ++q) {
        if (!(s->pages[static_cast<size_t>(q)].flags & kPageConfirm) && PageApplies(q, *i)) return q;
      }
      *i = 0;
      return HubOf(p);
    }
    return Forward(p + 1, i);
  }

  // A new instance of the form: a kind-4 form under the first instance of
  // its parent form, else of the main form (made when missing).
  FormInstance* MakeInstance(StatusCode* st, const NameKey& form) {
    // Null when the form cannot be made or, for a kind-4 form, when no parent can be found or
    // opened.
    FormShape* shape = library->FindForm(form);
    FormInstance* parent = nullptr;
    if (shape && shape->FormKind() == 4) {
      static const NameKey kBlank;
      if (shape->ParentForm() != kBlank) parent = FirstOf(shape->ParentForm());
      if (!parent) {
        FormInstance* main = nullptr;
        uint16_t field = 0, sub = 0;
        // Opening the main form creates it when needed; a nonzero status gives up, since the new
        // form would have no parent.
        if (doc->OpenMainForm(&main, &field, &sub)) return nullptr;
        parent = main;
      }
    }
    return doc->CreateInstance(st, form, 0, parent);
  }

  // ---- arrival ----
  void EnsureInstance(int p) {
    const ScriptTopic& t = TopicOf(p);
    // A body page shows a copy that its hub has added or chosen, so no instance is made for it
    // here.
    if (t.loopKind == kLoopCopies && IsLoopBody(p)) return;
    const ScriptRef* r = t.loopKind == kLoopCopies ? s->Ref(t.formRef) : TopicForm(t);
    if (!r || FirstOf(r->form)) return;
    // The status is not passed on: if the form cannot be made, the page is still shown, and
    // DescribePage binds the main form's instance instead.
    StatusCode st = kStatusOk;
    MakeInstance(&st, r->form);
  }
  // The one place where a page becomes the current one. moved must be worked out before page and
  // inst are overwritten.
  void Land(int p, uint32_t i) {
    moved = p != page || i != inst;
    page = p;
    inst = i;
    phase = kShown;
    EnsureInstance(p);
    InterviewStateComponent* state = State();
    // The page is stored by key, not by index, so the position can be found again in a script
    // whose pages have been renumbered.
    if (state) state->SetCurrent({s->pages[static_cast<size_t>(p)].key, i}, walkMode);
    // Landing again on the same page and member does not count as a step, nor does a page flagged
    // as uncounted.
    uncounted = !moved || (s->pages[static_cast<size_t>(p)].flags & kPageUncounted);
  }

  // ---- actions ----
  StatusCode StoreLiteral(FormInstance* f, uint16_t field, uint16_t sub, const std::string& literal) {
    // A missing instance or field is passed over as success, so one unresolved target does not
    // stop the actions after it.
    if (!f || !field) return kStatusOk;
    const FieldEntry* e = f->GetDefinition()->Entry(field);
    if (!e) return kStatusOk;
    StatusCode st = kStatusOk;
    // An empty literal becomes a null value, which is how the clear actions empty a field.
    ValueRecord* v = literal.empty() ? nullptr : ValueRecord::Make(&st, e->code, e->subKind, literal.c_str());
    if (!literal.empty() && !v) return kStatusNoMemory;
    StatusCode result = f->SetFieldValue(field, sub, v, StoreOrigin::User);
    delete v;
    return result;
  }
  // The variables form comes into being with the first value stored in it; reading alone does not
  // create it.
  FormInstance* MakeVariables() {
    FormInstance* f = Variables();
    if (f) return f;
    static const NameKey kBlank;
    if (s->variablesForm == kBlank) return nullptr;
    StatusCode st = kStatusOk;
    return MakeInstance(&st, s->variablesForm);
  }

  // What the page's actions ask of the walk.
  struct Outcome {
    // The default is -2, because -1 is already what FirstBody returns when it finds no page.
    int go = kNoPage - 1;  // -2: walk on as usual; else the page to land on
    uint32_t goInst = 0;
    // stay keeps the page and ends the remaining actions; leaveTopic goes on after the topic;
    // finish ends the interview.
    bool stay = false, leaveTopic = false, finish = false;
  };

  // The chosen member of a hub is kept under the internal base plus the topic's index: topic 3
  // uses base + 3. The index comes from the address, so t must be an element of the script's own
  // topic list and not a copy.
  uint32_t Selection(const ScriptTopic& t) const {
    InterviewStateComponent* state = InterviewStateComponent::Find(doc);
    return state ? state->GetSelection(static_cast<uint16_t>(kInternalVariableBase + (&t - s->topics.data()))) : 0;
  }
  void Select(const ScriptTopic& t, uint32_t v) {
    if (InterviewStateComponent* state = State())
      state->SetSelection(static_cast<uint16_t>(kInternalVariableBase + (&t - s->topics.data())), v);
  }

  // Carries out one action of the page being left. Stored values take effect at once, while moves
  // are noted in out and made by Step after the last action.
  void Apply(const ScriptAction& a, Outcome& out) {
    const ScriptTopic& t = TopicOf(page);
    switch (a.opcode) {
      case kActSet:
      case kActClear: {
        uint16_t sub = 0;
        FormInstance* f = RefInstance(a.target, page, inst, &sub);
        // An answer to a form that the document lacks creates the form first.
        if (!f) {
          StatusCode st = kStatusOk;
          f = MakeInstance(&st, s->refs[a.target].form);
        }
        StoreLiteral(f, s->refFields[a.target], sub, a.opcode == kActSet ? a.literal : std::string());
        break;
      }
      case kActSetVariable:
      case kActClearVariable:
        StoreLiteral(MakeVariables(), a.target, 0, a.opcode == kActSetVariable ? a.literal : std::string());
        break;
      case kActCreate:
      case kActCreateTell:
        // An existing instance is left alone, and in that case no follow-up is reported.
        if (!FirstOf(s->refs[a.target].form)) {
          StatusCode st = kStatusOk;
          if (MakeInstance(&st, s->refs[a.target].form) && a.opcode == kActCreateTell) followUp = true;
        }
        break;
      // Adds a member and heads for its first body page, without a stop at the hub.
      case kActAdd: {
        uint32_t made = 0;
        if (t.loopKind == kLoopCopies) {
          const ScriptRef* r = s->Ref(t.loopRef);
          FormShape* shape = library->FindForm(r->form);
          uint16_t max = shape ? shape->MaxCopies() : 0;
          // The lower of the form's limit and the topic's limit applies, and 0 means no limit: 10
          // and 4 give 4, and so do 0 and 4.
          if (t.max && (!max || t.max < max)) max = t.max;
          if (max && CountForm(r->form) >= max) {
            notice = "This return allows at most " + std::to_string(max) + " copies of this form.";
            out.stay = true;
            return;
          }
          StatusCode st = kStatusOk;
          FormInstance* f = MakeInstance(&st, r->form);
          if (!f) {
            notice = "This return allows no further copy of this form.";
            out.stay = true;
            return;
          }
          // The new copy's instance id is its member number for the rest of the walk.
          made = f->GetInstanceId();
        } else if (t.loopKind == kLoopRows) {
          FormInstance* f = RowsInstance(t);
          if (!f) {
            StatusCode st = kStatusOk;
            f = MakeInstance(&st, s->refs[t.formRef != kNoRef ? t.formRef : t.loopRef].form);
          }
          uint16_t group = RowsGroup(t);
          const RepeatGroup* g = f && group != kNoGroup ? f->GetDefinition()->Group(group) : nullptr;
          uint16_t used = f && group != kNoGroup ? f->UsedRows(group) : 0;
          uint16_t limit = g ? g->rows : 0;
          // The topic's limit also bounds a group with a variable number of rows, and lowers that
          // of a fixed group.
          if (t.max && (limit == kVariableRows || t.max < limit)) limit = t.max;
          if (!g || (limit != kVariableRows && used >= limit)) {
            notice = "This form has room for no further row.";
            out.stay = true;
            return;
          }
          // Nothing is written for a new row: with two used rows the member is 3, the first empty
          // one, which MemberExists accepts.
          made = used + 1u;
        } else {
          break;
        }
        // Selecting the new member makes the hub's list show it as chosen when the walk returns
        // there.
        Select(t, made);
        out.go = FirstBody(page, made);
        out.goInst = made;
        if (out.go < 0) out.stay = true;
        break;
      }
      case kActChange: {
        uint32_t sel = Selection(t);
        // A selection can outlive its member, for example when a copy was deleted elsewhere, so it
        // is checked again before use.
        if (t.loopKind == kLoopNone || !sel || !MemberExists(t, sel)) {
          notice = "Select an entry in the list first.";
          out.stay = true;
          return;
        }
        out.go = FirstBody(page, sel);
        out.goInst = sel;
        if (out.go < 0) out.stay = true;
        break;
      }
      case kActRemove: {
        uint32_t sel = Selection(t);
        if (t.loopKind == kLoopNone || !sel || !MemberExists(t, sel)) {
          notice = "Select an entry in the list first.";
          out.stay = true;
          return;
        }
        int confirm = ConfirmOf(page);
        // With a confirm page the removal waits for kActYes there, and the member travels along as
        // goInst.
        if (confirm >= 0) {
          out.go = confirm;
          out.goInst = sel;
        } else {
          RemoveMember(t, sel, out);
        }
        break;
      }
      case kActYes:
        if (t.loopKind != kLoopNone) {
          // On a confirm page inst is the member that was asked about. The walk returns to the hub
          // without a member unless the removal was refused.
          RemoveMember(t, inst, out);
          if (!out.stay) {
            out.go = HubOf(page);
            out.goInst = 0;
          }
        }
        break;
      case kActNo:
        // The member and its selection remain; the walk just goes back to the hub.
        if (t.loopKind != kLoopNone) {
          out.go = HubOf(page);
          out.goInst = 0;
        }
        break;
      case kActDone:
        out.leaveTopic = true;
        break;
      case kActFinish:
        out.finish = true;
        break;
      default:
        break;
    }
  }
  // The first body page that applies to the member; -1 when none does, and the callers then stay
  // on the hub.
  int FirstBody(int p, uint32_t i) const {
    for (int q = HubOf(p) + 1; q < TopicEnd(p); ++q) {
      if (IsLoopBody(q) && PageApplies(q, i)) return q;
    }
    return kNoPage;
  }
  void RemoveMember(const ScriptTopic& t, uint32_t i, Outcome& out) {
    if (t.loopKind == kLoopCopies) {
      FormInstance* f = doc->FindInstanceById(i);
      if (!f) return;
      uint16_t allowed = 1, reasons = 0;
      // Two ways to be refused: the check itself fails with a nonzero status, or it succeeds and
      // clears allowed. Either one leaves the page in place with a notice.
      if (f->CanDelete(allowed, reasons) || !allowed) {
        notice = "This copy cannot be removed.";
        out.stay = true;
        return;
      }
      StatusCode st = kStatusOk;
      // f must not be used after this call.
      f->Delete(st);  // deletes the instance
      if (st) {
        notice = "This copy cannot be removed.";
        out.stay = true;
        return;
      }
    } else if (t.loopKind == kLoopRows) {
      FormInstance* f = RowsInstance(t);
      uint16_t group = RowsGroup(t);
      if (!f || group == kNoGroup) return;
      const RepeatGroup* g = f->GetDefinition()->Group(group);
      uint16_t used = f->UsedRows(group);
      // Later rows move up one; the last used row is emptied (rows are 1-based).
      for (uint16_t r = static_cast<uint16_t>(i); g && r <= used; ++r) {
        for (uint16_t column : g->columns) {
          StatusCode st = kStatusOk;
          // With four used rows and row 2 removed, row 2 takes row 3, row 3 takes row 4, and row 4
          // gets null, which empties it. Going upwards matters, because each row must be read
          // before it is overwritten.
          ValueRecord* v = r < used ? f->GetFieldValueObject(st, column, static_cast<uint16_t>(r + 1), false) : nullptr;
          f->SetFieldValue(column, r, v, StoreOrigin::User);
          delete v;
        }
      }
    }
    // Drops the selection along with the member. For rows the old number would otherwise point at
    // the row that moved up.
    Select(t, 0);
  }

  // The index a field of the page's binding answers: the focus entry's
  // field, else the first field entry.
  void ClearDescriptions() {
    // Empties both buffers. Until the next DescribePage the entry getters then answer 4 or 0.
    for (Described& d : gen) {
      d.entries.clear();
      d.scriptEntries.clear();
      d.text.Clear();
    }
    described = false;
  }
};

// ---- the engine ----

InterviewEngine::InterviewEngine(StatusCode* status, FormDocument* document, FormCatalog* library)
    : document_(document), library_(library) {
  (void)status;
  // Impl exists before the checks that can fail, so methods such as GetState can rely on it in an
  // engine without a script.
  impl_.reset(new Impl(this));
  impl_->doc = document;
  impl_->library = library;
  if (!document) {
    problem_ = kStatusNoScript;
    return;
  }
  script_ = LoadScript(library, &problem_);
  // A plain pointer into the shared script; script_ keeps it alive as long as the engine lives.
  impl_->s = script_.get();
  if (problem_) return;
  // Resume on the stored page when it still applies; drop what the script no longer has.
  if (InterviewStateComponent* state = InterviewStateComponent::Find(document)) {
    // The check is a plain function with a context pointer, hence the cast; the script is just
    // searched and not changed.
    state->DropUnknown([](void* c, const std::string& key) { return static_cast<InterviewScript*>(c)->FindPage(key) >= 0; },
                       const_cast<InterviewScript*>(script_.get()));
    const InterviewStateComponent::Step& at = state->GetCurrent();
    int p = script_->FindPage(at.page);
    if (p >= 0) {
      impl_->page = p;
      // The page returns as shown, without a new arrival. Whether it still applies is not tested
      // here, and GetState answers that.
      impl_->inst = at.instance;
      impl_->walkMode = state->GetMode() == 2 ? 2 : 1;
      impl_->walkTopic = impl_->walkMode == 2 ? script_->pages[static_cast<size_t>(p)].topic : -1;
      impl_->phase = Impl::kShown;
    }
  }
}

InterviewEngine::~InterviewEngine() = default;

StatusCode InterviewEngine::SetMode(uint16_t pageKind) {
  // Page kinds run from 1 to 5; a wrong one leaves the earlier kind in place.
  if (pageKind < 1 || pageKind > 5) return 4;
  pageKind_ = pageKind;
  return kStatusOk;
}

StatusCode InterviewEngine::Close() {
  // The descriptions are kept while a Step is running, but the cursor is dropped in either case.
  if (impl_ && !impl_->busy) impl_->ClearDescriptions();
  cursor_.reset();
  return kStatusOk;
}

uint16_t InterviewEngine::GetState() const {
  if (problem_ || impl_->page < 0 || impl_->phase != Impl::kShown) return kStateNoPage;
  // Answers can make the shown page inapplicable. The state then depends on whether the history
  // still holds a page to return to.
  if (impl_->PageApplies(impl_->page, impl_->inst)) return kStateReady;
  return CanStepBack() ? kStateStepBack : kStateNoPage;
}

bool InterviewEngine::CanStepBack() const {
  if (problem_) return false;
  InterviewStateComponent* state = InterviewStateComponent::Find(document_);
  if (!state) return false;
  // Uses the same test as StepBack but removes nothing, so a true answer means StepBack has a page
  // to land on.
  for (const InterviewStateComponent::Step& h : state->History()) {
    int p = script_->FindPage(h.page);
    if (p >= 0 && impl_->PageApplies(p, h.instance)) return true;
  }
  return false;
}

StatusCode InterviewEngine::StepBack() {
  if (problem_) return problem_;
  if (impl_->busy) return kStatusInterviewBusy;
  InterviewStateComponent* state = InterviewStateComponent::Find(document_);
  InterviewStateComponent::Step h;
  // Steps whose page is gone or no longer applies are taken off and dropped on the way. If none is
  // left, the answer is 4 and the shown page stays.
  while (state && state->PopHistory(&h)) {
    int p = script_->FindPage(h.page);
    if (p >= 0 && impl_->PageApplies(p, h.instance)) {
      impl_->notice.clear();
      impl_->focus = -1;
      impl_->finished = false;
      impl_->positionGiven = false;
      impl_->Land(p, h.instance);
      return kStatusOk;
    }
  }
  return 4;
}

StatusCode InterviewEngine::GoToPage(InterviewPosition* taken, uint16_t mode) {
  // The engine owns the position from here, so it is freed on failing returns as well.
  std::unique_ptr<InterviewPosition> position(taken);
  if (problem_) return problem_;
  if (impl_->busy) return kStatusInterviewBusy;
  // Without a position, or with one that has neither names nor a field, the target is the script's
  // first page.
  int target = 0;
  uint32_t inst = 0;
  if (position) {
    if (position->GetField() != 0xFFFF && position->GetInstanceId()) {
      FormInstance* f = document_->FindInstanceById(position->GetInstanceId());
      // Move sets the target and also resets the walk to mode 1, so the requested mode is applied
      // after it.
      StatusCode st = Move(f, position->GetField(), position->GetSub());
      if (st) return st;
      impl_->walkMode = mode == 2 ? 2 : 1;
      impl_->walkTopic = mode == 2 ? script_->pages[static_cast<size_t>(impl_->target)].topic : -1;
      return kStatusOk;
    }
    std::string page = ToStd(position->GetPageName()), topic = ToStd(position->GetTopicName());
    // The page name decides when both are given; a topic alone means its first page.
    if (!page.empty()) {
      target = script_->FindPage(page);
    } else if (!topic.empty()) {
      int t = script_->FindTopic(topic);
      target = t >= 0 ? script_->topics[static_cast<size_t>(t)].firstPage : -1;
    }
    if (target < 0) return kStatusUnknownName;
  }
  if (script_->pages.empty()) return kStatusUnknownName;
  // Nothing is shown yet: the next Step searches forward from the target and may settle on a later
  // page that applies.
  impl_->target = target;
  impl_->targetInst = inst;
  impl_->phase = Impl::kArrive;
  impl_->walkMode = mode == 2 ? 2 : 1;
  impl_->walkTopic = mode == 2 ? script_->pages[static_cast<size_t>(target)].topic : -1;
  impl_->workAsked = false;
  impl_->finished = false;
  impl_->positionGiven = false;
  return kStatusOk;
}

StatusCode InterviewEngine::SetPosition(uint16_t item, uint16_t subItem) {
  impl_->positionGiven = true;
  impl_->positionItem = item;
  impl_->positionSub = subItem;
  return kStatusOk;
}

int InterviewEngine::GetPosition(uint16_t* item, uint16_t* subItem) const {
  if (impl_->positionGiven) {
    if (item) *item = impl_->positionItem;
    if (subItem) *subItem = impl_->positionSub;
    return 1;
  }
  if (problem_ || impl_->page < 0) return 0;
  FormInstance* f = impl_->PageInstance(impl_->page, impl_->inst);
  if (!f) return 0;
  StatusCode st = kStatusOk;
  // A cursor of its own is used, so that this query does not refresh the shared one and invalidate
  // pointers taken from it.
  InterviewCursor cursor(&st, document_);
  cursor.AttachEngine(const_cast<InterviewEngine*>(this));
  cursor.Refresh();
  return cursor.FindRow(*f->GetNameKey(), f->GetInstanceId(), item, subItem);
}

InterviewCursor* InterviewEngine::GetCursor() {
  // One cursor is kept and refreshed on each call, so page lists obtained from it earlier are no
  // longer valid.
  if (!cursor_) {
    StatusCode st = kStatusOk;
    cursor_.reset(new InterviewCursor(&st, document_));
    if (!cursor_) return nullptr;
    cursor_->AttachEngine(this);
  }
  cursor_->Refresh();
  return cursor_.get();
}

StatusCode InterviewEngine::GoToNamed(const TextString& form, const TextString& copy) {
  if (problem_) return problem_;
  if (impl_->busy) return kStatusInterviewBusy;
  NameKey key(form.Text() ? form.Text() : "");
  std::string copyText = ToStd(copy);
  FormInstance* f = nullptr;
  for (FormInstance* g : document_->GetInstanceList()) {
    if (*g->GetNameKey() != key) continue;
    // An empty copy text takes the first instance of the form; otherwise the copy number must
    // match as text, such as "2".
    if (copyText.empty() || std::to_string(g->GetCopyNumber()) == copyText) {
      f = g;
      break;
    }
  }
  if (!f) return kStatusUnknownName;
  for (size_t p = 0; p < script_->pages.size(); ++p) {
    const ScriptTopic& t = script_->topics[script_->pages[p].topic];
    const ScriptRef* r = t.loopKind == kLoopCopies ? script_->Ref(t.loopRef) : script_->Ref(t.formRef);
    if (!r || r->form != key) continue;
    uint32_t inst = 0;
    if (t.loopKind == kLoopCopies) {
      // In a loop over copies the hub does not stand for a single copy, so the search goes on to a
      // body page.
      if (!impl_->IsLoopBody(static_cast<int>(p))) continue;
      inst = f->GetInstanceId();
    } else if (f != document_->FindFirstOfForm(key)) {
      continue;  // the pages bind the first copy only
    }
    impl_->target = static_cast<int>(p);
    impl_->targetInst = inst;
    impl_->phase = Impl::kArrive;
    impl_->walkMode = 1;
    impl_->walkTopic = -1;
    impl_->workAsked = false;
    impl_->finished = false;
    impl_->positionGiven = false;
    // Selecting the copy makes the hub show it as chosen when the walk comes back.
    if (t.loopKind == kLoopCopies) impl_->Select(t, inst);
    return kStatusOk;
  }
  return kStatusUnknownName;
}

StatusCode InterviewEngine::Move(FormInstance* instance, uint16_t field, uint16_t sub) {
  if (problem_) return problem_;
  if (impl_->busy) return kStatusInterviewBusy;
  if (!instance) return kStatusNoPageForField;
  const NameKey& form = *instance->GetNameKey();
  for (size_t p = 0; p < script_->pages.size(); ++p) {
    const ScriptPage& g = script_->pages[p];
    const ScriptTopic& t = script_->topics[g.topic];
    for (uint16_t k = 0; k < g.entryCount; ++k) {
      const ScriptEntry& e = script_->entries[g.firstEntry + k];
      // The first entry bound to the field decides the page. Conditions are not tested here; the
      // next Step does that.
      if (!(e.flags & kEntryFlagField) || script_->refFields[e.target] != field) continue;
      if (script_->refs[e.target].form != form) continue;
      uint32_t inst = 0;
      // Loop pages match whatever the member, which is the instance id for copies and the
      // sub-position for rows: sub 3 becomes member 3. Outside a loop the sub-position must be the
      // entry's own, and the instance must be the first of its form.
      if (t.loopKind == kLoopCopies && impl_->IsLoopBody(static_cast<int>(p))) inst = instance->GetInstanceId();
      else if (t.loopKind == kLoopRows && impl_->IsLoopBody(static_cast<int>(p))) inst = sub;
      else if (script_->refs[e.target].sub != sub) continue;
      else if (instance != document_->FindFirstOfForm(form)) continue;
      impl_->target = static_cast<int>(p);
      impl_->targetInst = inst;
      impl_->phase = Impl::kArrive;
      impl_->walkMode = 1;
      impl_->walkTopic = -1;
      impl_->workAsked = false;
      impl_->finished = false;
      impl_->positionGiven = false;
      // Keeps the hub's selection in line with the member being opened.
      if (inst) impl_->Select(t, inst);
      return kStatusOk;
    }
  }
  return kStatusNoPageForField;
}

StatusCode InterviewEngine::Reset() {
  // Forgets the place and the history. Stored answers and the selections of hubs are not touched.
  if (impl_->busy) return kStatusInterviewBusy;
  impl_->phase = Impl::kIdle;
  impl_->page = kNoPage;
  impl_->inst = 0;
  impl_->notice.clear();
  impl_->focus = -1;
  impl_->finished = false;
  impl_->positionGiven = false;
  if (InterviewStateComponent* state = InterviewStateComponent::Find(document_)) {
    state->ClearHistory();
    state->ClearCurrent();
  }
  return kStatusOk;
}

// Advances the walk by one phase, and code tells the caller what to do next: show the page, call
// again, run pending work or handle a follow-up. An arrival from idle takes two calls, first
// kStepAgain, then the landing. Continue also takes two, one to leave the page and one to land.
StatusCode InterviewEngine::Step(TextString* chosen, uint16_t* code, uint16_t* finished, uint16_t* moved) {
  if (code) *code = kStepShow;
  if (finished) *finished = 0;
  if (moved) *moved = 0;
  if (problem_) return problem_;
  Impl& m = *impl_;
  if (m.busy) return kStatusInterviewBusy;
  // Clears the flag on every return. While it is set, another Step, a jump or a reset is refused
  // with kStatusInterviewBusy.
  struct Busy {
    bool& b;
    explicit Busy(bool& x) : b(x) { b = true; }
    ~Busy() { b = false; }
  } busy(m.busy);

  // Reports pending work once for a move and leaves the phase alone, so the caller can run the
  // work and call Step again to go on from the same point.
  auto askWork = [&]() {
    if (!m.workAsked && pendingWorkProbe && pendingWorkProbe()) {
      m.workAsked = true;
      if (code) *code = kStepRunWork;
      return true;
    }
    return false;
  };

  switch (m.phase) {
    case Impl::kIdle:
      m.target = 0;
      m.targetInst = 0;
      m.phase = Impl::kArrive;
      m.workAsked = false;
      if (code) *code = kStepAgain;
      return kStatusOk;

    case Impl::kArrive: {
      if (askWork()) return kStatusOk;
      int before = m.page;
      uint32_t beforeInst = m.inst;
      uint32_t inst = m.targetInst;
      // The target need not apply, so the search moves on from it. A target member is given up
      // when the search settles on a page outside the loop.
      int p = script_->pages.empty() ? kNoPage : m.Forward(m.target, &inst);
      // No page applies from the target on: the interview is finished, and a page shown before
      // stays shown.
      if (p < 0) {
        m.finished = true;
        if (finished) *finished = 1;
        if (m.page >= 0) m.phase = Impl::kShown;
        m.moved = false;
        return kStatusOk;
      }
      m.notice.clear();
      m.focus = -1;
      m.Land(p, inst);
      m.moved = before != p || beforeInst != inst;
      if (moved) *moved = m.moved ? 1 : 0;
      return kStatusOk;
    }

    case Impl::kShown: {
      if (m.page < 0) {
        m.phase = Impl::kIdle;
        if (code) *code = kStepAgain;
        return kStatusOk;
      }
      const ScriptPage& g = script_->pages[static_cast<size_t>(m.page)];
      // The guards first: a failing one keeps the page.
      for (uint16_t k = 0; k < g.guardCount; ++k) {
        const ScriptGuard& guard = script_->guards[g.firstGuard + k];
        // The guard's message becomes the notice that DescribePage puts first. No action has run
        // yet, so nothing has been stored.
        if (!m.Holds(guard.condition, m.page, m.inst)) {
          m.notice = guard.message;
          // The script counts the focus entry from 1, and 0 stands for none.
          m.focus = g.focus ? g.focus - 1 : -1;
          m.uncounted = true;
          m.moved = false;
          return kStatusOk;
        }
      }
      m.notice.clear();
      m.focus = -1;
      Impl::Outcome out;
      std::string pressed = chosen ? ToStd(*chosen) : std::string();
      if (!pressed.empty()) {
        for (uint16_t k = 0; k < g.entryCount; ++k) {
          const ScriptEntry& e = script_->entries[g.firstEntry + k];
          // The first button with this label whose condition holds is the one pressed; others with
          // the same label are not tried.
          if (e.kind != kEntryButton || e.label != pressed || !m.Holds(e.condition, m.page, m.inst)) continue;
          for (uint16_t a = 0; a < e.actionCount && !out.stay; ++a) m.Apply(script_->actions[e.firstAction + a], out);
          break;
        }
      }
      // The page's own actions run after those of the button, unless one of them asked to stay.
      for (uint16_t a = 0; a < g.actionCount && !out.stay; ++a) m.Apply(script_->actions[g.firstAction + a], out);
      if (out.stay) {
        m.uncounted = true;
        m.moved = false;
        return kStatusOk;
      }
      // Continue passed the page on this copy.
      if (InterviewStateComponent* state = m.State()) {
        // The confirmation is what IsPageComplete looks for, and the history entry is what
        // StepBack returns to. Neither is written when an action kept the page.
        state->SetConfirmed(g.key, m.inst, true);
        state->PushHistory({g.key, m.inst});
      }
      if (out.finish) {
        // The phase remains kShown, so the page stays current after the finish.
        m.finished = true;
        if (finished) *finished = 1;
        return kStatusOk;
      }
      m.workAsked = false;
      m.phase = Impl::kWalk;
      if (out.go >= 0) {
        m.target = out.go;
        m.targetInst = out.goInst;
      } else if (out.leaveTopic) {
        // This can be one past the last page, which the walk below then treats as the end.
        m.target = m.TopicEnd(m.page);
        m.targetInst = 0;
        // In a walk of one topic, leaving the topic finishes it.
        if (m.walkMode == 2) m.target = -1;
      } else {
        uint32_t inst = m.inst;
        // May return -1 at the end of the script; the next Step then reports the finish.
        int next = m.Next(m.page, &inst);
        m.target = next;
        m.targetInst = inst;
      }
      // The target is already set and the phase is kWalk, so once the caller has dealt with the
      // follow-up the next Step simply lands.
      if (m.followUp) {
        m.followUp = false;
        if (code) *code = kStepFollowUp;
        return kStatusOk;
      }
      if (code) *code = kStepAgain;
      return kStatusOk;
    }

    case Impl::kWalk: {
      if (askWork()) return kStatusOk;
      // Conditions may have changed with the answers: find the target again.
      int p = kNoPage;
      uint32_t inst = m.targetInst;
      // A target past the last page (Done on the last topic's hub) finds none.
      if (m.target >= 0 && static_cast<size_t>(m.target) < script_->pages.size()) {
        const ScriptPage& g = script_->pages[static_cast<size_t>(m.target)];
        // Hubs, bodies and confirm pages are tested directly, since Forward would pass over
        // confirm pages and could drift to another page of the loop. If one no longer applies, the
        // walk goes on after its topic.
        if ((g.flags & kPageConfirm) || m.IsLoopBody(m.target) || (g.flags & kPageHub)) {
          p = m.PageApplies(m.target, inst) ? m.target : kNoPage;
          if (p < 0) {
            inst = 0;
            p = m.Forward(m.TopicEnd(m.target), &inst);
          }
        } else {
          p = m.Forward(m.target, &inst);
        }
      }
      if (p < 0) {
        m.finished = true;
        // Without a next page the old one remains shown, and the finish does not count as a step.
        m.phase = Impl::kShown;
        m.moved = false;
        m.uncounted = true;
        if (finished) *finished = 1;
        return kStatusOk;
      }
      m.Land(p, inst);
      if (moved) *moved = m.moved ? 1 : 0;
      return kStatusOk;
    }
  }
  return kStatusOk;
}

bool InterviewEngine::IsStepUncounted() const { return impl_->uncounted; }

InterviewPosition* InterviewEngine::GetRedirectPage() { return nullptr; }

TextString InterviewEngine::GetPageKey() const {
  if (problem_ || impl_->page < 0) return TextString();
  return FromStd(script_->pages[static_cast<size_t>(impl_->page)].key);
}

namespace {

// {F.FIELD} and {F.FIELD#sub} inserted as the value's display text.
std::string Escape(const std::string& text);

// With a NAME field of form F1 holding Ann, "Dear {F1.NAME}" becomes "Dear Ann". An unknown form,
// an unknown field or a name without a dot inserts nothing. Text from an unclosed brace on is
// copied unchanged, and inserted values are not searched for further braces.
std::string Substitute(const std::string& text, FormDocument* doc, FormCatalog* library, FormInstance* pageInstance,
                       bool markup = false) {
  std::string out;
  size_t i = 0;
  while (i < text.size()) {
    size_t open = text.find('{', i);
    if (open == std::string::npos) break;
    size_t close = text.find('}', open);
    if (close == std::string::npos) break;
    out.append(text, i, open - i);
    std::string name = text.substr(open + 1, close - open - 1);
    size_t dot = name.find('.');
    std::string value;
    if (dot != std::string::npos) {
      std::string formName = name.substr(0, dot), fieldName = name.substr(dot + 1);
      uint16_t sub = 0;
      size_t hash = fieldName.find('#');
      if (hash != std::string::npos) {
        sub = static_cast<uint16_t>(std::atoi(fieldName.c_str() + hash + 1));
        fieldName.resize(hash);
      }
      NameKey form(formName.c_str());
      // The page's own copy is preferred when its form matches, so a body page shows the values of
      // its member and not of the first copy.
      FormInstance* f = pageInstance && *pageInstance->GetNameKey() == form ? pageInstance : doc->FindFirstOfForm(form);
      FormShape* shape = library ? library->FindForm(form) : nullptr;
      uint16_t field = shape ? shape->FindField(NameKey(fieldName.c_str())) : 0;
      if (f && field) {
        StatusCode st = kStatusOk;
        ValueRecord* v = f->GetFieldValueObject(st, field, sub, false);
        if (v) {
          TextString t;
          if (!v->ToText(t, kDisplayText, 0)) value = ToStd(t);
          delete v;
        }
      }
    }
    out += markup ? Escape(value) : value;
    i = close + 1;
  }
  out.append(text, i, std::string::npos);
  return out;
}

// Markup specials in a value or notice shown inside marked-up text.
std::string Escape(const std::string& text) {
  // Handles each source character once, so the ampersand of an inserted entity is not escaped
  // again.
  std::string out;
  for (char c : text) {
    if (c == '<') out += "&lt;";
    else if (c == '>') out += "&gt;";
    else if (c == '&') out += "&amp;";
    else out += c;
  }
  return out;
}

}  // namespace

StatusCode InterviewEngine::DescribePage(TextString* clip, TextString* noPicture, TextString* pageKey,
                                         TextString* band, FormattedText** text, const PageReference** ref,
                                         uint16_t* canContinue, uint16_t* canBack, FieldBinding* binding,
                                         uint16_t* entryCount, TextString* chosen, int32_t* mode,
                                         int32_t* tabChoice, uint32_t* pictureCode) {
  // Most outputs are optional. The pointers and the entry count are cleared first, so that an
  // early return leaves nothing stale in them.
  if (text) *text = nullptr;
  if (ref) *ref = nullptr;
  if (entryCount) *entryCount = 0;
  if (problem_) return problem_;
  Impl& m = *impl_;
  if (m.page < 0) return kStateNoPage;
  const ScriptPage& g = script_->pages[static_cast<size_t>(m.page)];
  const ScriptTopic& t = script_->topics[g.topic];
  // Switches to the other buffer before filling it; the one handed out last time stays as it was.
  m.genIndex ^= 1;
  Impl::Described& d = m.gen[m.genIndex];
  d.entries.clear();
  d.scriptEntries.clear();
  d.text.Clear();
  d.hasRef = false;
  m.described = true;

  FormInstance* instance = m.PageInstance(m.page, m.inst);
  if (clip) clip->AssignText(g.clip.c_str());
  if (noPicture) noPicture->AssignText(g.flags & kPageNoPicture ? "none" : "");
  if (pageKey) pageKey->AssignText(g.key.c_str());
  if (band) band->AssignText(Substitute(g.band, document_, library_, instance).c_str());
  if (canContinue) *canContinue = (g.flags & kPageContinueOff) ? 0 : 1;
  if (canBack) *canBack = CanStepBack() && !(g.flags & kPageBackOff) ? 1 : 0;
  // Without its own mode the page leaves the caller's value unchanged.
  if (mode && (g.flags & kPageHasMode)) *mode = g.mode;
  if (tabChoice) *tabChoice = g.tab;
  if (pictureCode) *pictureCode = (g.flags & kPageNoPicture) ? 0 : g.picture;

  // The page text, the notice of a failed guard first.
  std::string markup;
  if (!m.notice.empty()) markup = "<b>" + Escape(m.notice) + "</b><p>";
  // Values are escaped here, because a stored text containing a less-than sign would otherwise be
  // read as a tag.
  std::string body = Substitute(g.markup, document_, library_, instance, true);
  markup += body;
  if (!markup.empty()) {
    // Markup that cannot be parsed is shown as plain text. The page text is then substituted again
    // without escaping, since no parser will undo it.
    if (ParseMarkup(markup.c_str(), &d.text)) {
      d.text.Clear();
      if (!m.notice.empty()) {
        d.text.AddRun(m.notice, kRunBold);
        d.text.AddParagraphBreak();
      }
      d.text.AddRun(Substitute(g.markup, document_, library_, instance));
    }
  }
  if (text && !d.text.Empty()) *text = &d.text;
  if (!g.refKey.empty() || !g.refTitle.empty()) {
    d.ref.title.AssignText(g.refTitle.c_str());
    d.ref.key.AssignText(g.refKey.c_str());
    d.ref.itemType.AssignText(g.refType.c_str());
    d.hasRef = true;
    if (ref) *ref = &d.ref;
  }

  // The visible entries.
  std::string chosenLabel;
  int bindField = -1;
  uint16_t bindFieldNumber = 0, bindSub = 0;
  for (uint16_t k = 0; k < g.entryCount; ++k) {
    const ScriptEntry& e = script_->entries[g.firstEntry + k];
    // Hidden entries are left out, so the indexes of the getters count visible entries and can
    // differ from the script's.
    if (!m.Holds(e.condition, m.page, m.inst)) continue;
    EntryDescription out;
    out.kind = e.kind;
    out.placement = e.placement;
    out.text.AssignText(Substitute(e.label, document_, library_, instance).c_str());
    out.required = (e.flags & kEntryFlagRequired) != 0;
    out.link = (e.flags & kEntryFlagLink) != 0;
    out.widthChars = e.width;
    out.visibleLines = e.lines;
    out.valueType = e.valueType;
    for (uint16_t c = 0; c < e.choiceCount; ++c) out.choices.push_back(FromStd(script_->choices[e.firstChoice + c]));
    if (e.flags & kEntryFlagField) {
      uint16_t sub = 0;
      FormInstance* f = m.RefInstance(e.target, m.page, m.inst, &sub);
      out.fieldBound = true;
      out.fieldName = script_->refs[e.target].field;
      out.sub = sub;
      if (f && f->GetDefinition()) {
        if (const FieldEntry* fe = f->GetDefinition()->Entry(script_->refFields[e.target])) out.valueType = fe->code;
      }
      // The page binds the field of its focus entry when that is visible and bound to a field,
      // else its first visible field.
      if (bindField < 0 || (g.focus && g.focus - 1 == k)) {
        bindField = static_cast<int>(d.entries.size());
        bindFieldNumber = script_->refFields[e.target];
        bindSub = sub;
      }
    } else if (e.flags & kEntryFlagLoopList) {
      // The same id that GetVariableValue and SetVariableValue take for this topic's selection.
      out.variableId = static_cast<uint16_t>(kInternalVariableBase + g.topic);
      for (const std::string& name : m.HubChoices(t, nullptr)) out.choices.push_back(FromStd(name));
      out.valueType = 7;
    } else if (e.flags & kEntryFlagVariable) {
      out.variableId = e.target;
      FormShape* shape = library_->FindForm(script_->variablesForm);
      if (shape) {
        if (const FieldEntry* fe = shape->Entry(e.target)) out.valueType = fe->code;
      }
    }
    // The button whose set matches the stored answer is the chosen one.
    if (e.kind == kEntryButton && chosenLabel.empty()) {
      // The button's first set action decides, and actions of other kinds before it are skipped.
      // An empty answer matches no button, so a number never answered does not count as 0 here.
      for (uint16_t a = 0; a < e.actionCount; ++a) {
        const ScriptAction& act = script_->actions[e.firstAction + a];
        uint8_t vcode = 7, vkind = 0;
        ValueRecord* v = nullptr;
        if (act.opcode == kActSetVariable) v = m.ReadVariable(act.target, &vcode, &vkind);
        else if (act.opcode == kActSet) v = m.ReadRef(act.target, m.page, m.inst, &vcode, &vkind);
        else continue;
        bool same = v && !v->IsEmpty() && Impl::Compare(v, vcode, vkind, kCompareEqual, act.literal);
        delete v;
        if (same) chosenLabel = e.label;
        break;
      }
    }
    d.entries.push_back(out);
    // Kept in step with entries, one for one.
    d.scriptEntries.push_back(k);
  }
  if (chosen) chosen->AssignText(chosenLabel.c_str());
  if (entryCount) *entryCount = static_cast<uint16_t>(d.entries.size());
  // Turns the script's focus, counted from 1, into a visible index: focus 3 with the second entry
  // hidden gives script index 2, which is visible index 1. A focus that is already set is kept.
  if (m.focus < 0 && g.focus && g.focus - 1 < g.entryCount) {
    for (size_t k = 0; k < d.scriptEntries.size(); ++k) {
      if (d.scriptEntries[k] == g.focus - 1) m.focus = static_cast<int>(k);
    }
  }
  if (binding) {
    FormInstance* bound = instance ? instance : m.MainInstance();
    // Field 0 binds the instance without a particular field when no visible entry has one.
    if (bound) binding->Bind(bound, bindField >= 0 ? bindFieldNumber : 0, bindSub);
  }
  return kStatusOk;
}

StatusCode InterviewEngine::GetEntryKind(uint16_t index, uint16_t* kind) const {
  const Impl::Described& d = impl_->gen[impl_->genIndex];
  // Before the first DescribePage, and after Close, every index answers 4.
  if (!impl_->described || index >= d.entries.size()) return 4;
  if (kind) *kind = d.entries[index].kind;
  return kStatusOk;
}

int InterviewEngine::GetFocusEntry(uint16_t* index) const {
  const Impl::Described& d = impl_->gen[impl_->genIndex];
  // The range check matters because the focus may have been set before the entries now held were
  // described.
  if (!impl_->described || impl_->focus < 0 || static_cast<size_t>(impl_->focus) >= d.entries.size()) return 0;
  if (index) *index = static_cast<uint16_t>(impl_->focus);
  return 1;
}

StatusCode InterviewEngine::GetEntryLayout(uint16_t index, int32_t* placement, const EntryDescription** handle) const {
  if (handle) *handle = nullptr;
  const Impl::Described& d = impl_->gen[impl_->genIndex];
  if (!impl_->described || index >= d.entries.size()) return 4;
  if (placement) *placement = d.entries[index].placement;
  // Points into the current buffer, so the handle lasts until that buffer is filled again, two
  // descriptions later, or until Close.
  if (handle) *handle = &d.entries[index];
  return kStatusOk;
}

ValueRecord* InterviewEngine::GetVariableValue(uint16_t id) {
  if (problem_) return nullptr;
  Impl& m = *impl_;
  // Ids from the base upwards are no stored variables but hub selections: the value is the name of
  // the selected member, as the hub lists it. Null means that nothing is selected or the member is
  // gone. The caller owns the result.
  if (id >= kInternalVariableBase) {
    size_t topic = id - kInternalVariableBase;
    if (topic >= script_->topics.size()) return nullptr;
    const ScriptTopic& t = script_->topics[topic];
    uint32_t sel = m.Selection(t);
    std::vector<uint32_t> members;
    std::vector<std::string> names = m.HubChoices(t, &members);
    for (size_t k = 0; k < members.size(); ++k) {
      if (members[k] == sel) {
        StatusCode st = kStatusOk;
        return ValueRecord::Make(&st, 7, 0, names[k].c_str());
      }
    }
    return nullptr;
  }
  uint8_t code = 7, kind = 0;
  return m.ReadVariable(id, &code, &kind);
}

StatusCode InterviewEngine::SetVariableValue(uint16_t id, ValueRecord* taken) {
  // Takes ownership, so the value is freed however the call ends.
  std::unique_ptr<ValueRecord> value(taken);
  if (problem_) return problem_;
  Impl& m = *impl_;
  if (id >= kInternalVariableBase) {
    size_t topic = id - kInternalVariableBase;
    if (topic >= script_->topics.size()) return 4;
    const ScriptTopic& t = script_->topics[topic];
    std::vector<uint32_t> members;
    std::vector<std::string> names = m.HubChoices(t, &members);
    std::string text = value && !value->IsEmpty() ? ToStd(value->Text()) : std::string();
    // A text that matches no listed name, an empty one included, clears the selection.
    uint32_t sel = 0;
    for (size_t k = 0; k < names.size(); ++k) {
      if (names[k] == text) sel = members[k];
    }
    m.Select(t, sel);
    return kStatusOk;
  }
  // Storing is what creates the variables form; a script without one gives kStatusNoScript.
  FormInstance* f = m.MakeVariables();
  if (!f) return kStatusNoScript;
  FormShape* shape = f->GetDefinition();
  if (!shape || !shape->Entry(id)) return kStatusNoFieldEntry;
  const FieldEntry* e = shape->Entry(id);
  // A value of another kind is stored through its canonical text.
  if (value && (value->GetKind() != e->code || value->GetSubKind() != e->subKind)) {
    TextString text;
    value->ToText(text, kCanonicalText, 0);
    StatusCode st = kStatusOk;
    ValueRecord* converted = ValueRecord::Make(&st, e->code, e->subKind, text.Text() ? text.Text() : "");
    value.reset(converted);
  }
  return f->SetFieldValue(id, 0, value.get(), StoreOrigin::User);
}

void InterviewEngine::ReleaseShared() {
  auto& cache = ScriptCache();
  for (auto it = cache.begin(); it != cache.end();) {
    // A count of 1 means that the cache alone holds the script. Remembered failures are dropped as
    // well, so the next load tries them again.
    if (!it->second.script || it->second.script.use_count() == 1) it = cache.erase(it);
    else ++it;
  }
}

void InterviewEngine::SetPendingWorkProbe(bool (*hasPendingWork)()) { pendingWorkProbe = hasPendingWork; }

int InterviewEngine::FindFieldEntry(StatusCode* status, FormCatalog* library, const NameKey& form,
                                    const NameKey& field, TextString* topicTitle, TextString* pageTitle) {
  StatusCode problem = kStatusOk;
  std::shared_ptr<const InterviewScript> script = LoadScript(library, &problem);
  if (!script) {
    // A library without a script is no error here: the answer is 0 and the status is left alone. A
    // script that failed to load reports its problem.
    if (status && problem != kStatusNoScript) *status = problem;
    return 0;
  }
  for (const ScriptPage& g : script->pages) {
    for (uint16_t k = 0; k < g.entryCount; ++k) {
      const ScriptEntry& e = script->entries[g.firstEntry + k];
      if (!(e.flags & kEntryFlagField)) continue;
      const ScriptRef& r = script->refs[e.target];
      if (r.form != form || r.field != field) continue;
      if (topicTitle) topicTitle->AssignText(script->topics[g.topic].title.c_str());
      // The page's title is its band text as written in the script, with any names in braces not
      // replaced.
      if (pageTitle) pageTitle->AssignText(g.band.c_str());
      return 1;
    }
  }
  return 0;
}

int InterviewEngine::IsPageComplete(uint16_t page, uint32_t instanceId) const {
  // Pages that cannot be asked count as complete, so they do not hold back the item they belong
  // to; the same goes for confirm pages and pages that do not apply.
  if (problem_ || page >= script_->pages.size()) return 1;
  Impl& m = *impl_;
  int p = page;
  const ScriptPage& g = script_->pages[page];
  if (g.flags & kPageConfirm) return 1;
  if (!m.PageApplies(p, instanceId)) return 1;
  InterviewStateComponent* state = InterviewStateComponent::Find(document_);
  // Filled fields alone are not enough: the page must also have been passed with Continue for this
  // very member.
  if (!state || !state->IsConfirmed(g.key, instanceId)) return 0;
  for (uint16_t k = 0; k < g.entryCount; ++k) {
    const ScriptEntry& e = script_->entries[g.firstEntry + k];
    // A required entry that is hidden by its condition need not be filled.
    if (!(e.flags & kEntryFlagRequired) || !m.Holds(e.condition, p, instanceId)) continue;
    uint8_t code = 7, kind = 0;
    ValueRecord* v = nullptr;
    if (e.flags & kEntryFlagField) v = m.ReadRef(e.target, p, instanceId, &code, &kind);
    else if (e.flags & kEntryFlagVariable) v = m.ReadVariable(e.target, &code, &kind);
    bool filled = v && !v->IsEmpty();
    delete v;
    if (!filled) return 0;
  }
  return 1;
}

// ---- the cursor ----

InterviewCursor::InterviewCursor(StatusCode*, FormDocument* document) : document_(document) {}
InterviewCursor::~InterviewCursor() = default;

StatusCode InterviewCursor::Refresh() {
  // Rebuilds the rows from the document, so earlier indexes and pointers into the list no longer
  // hold.
  items_.clear();
  if (!document_) return kStatusOk;
  NameKey variables;
  if (engine_ && engine_->GetScript()) variables = engine_->GetScript()->variablesForm;
  for (FormInstance* f : document_->GetInstanceList()) {
    const NameKey& form = *f->GetNameKey();
    if (engine_ && engine_->GetScript() && form == variables) continue;  // neither listed nor printed
    // A new item starts whenever the form changes, which relies on copies of one form standing
    // together in the instance list.
    if (items_.empty() || items_.back().form != form) {
      Item item;
      item.form = form;
      item.title.AssignText(f->GetDefinition() && f->GetDefinition()->Title() ? f->GetDefinition()->Title() : "");
      items_.push_back(item);
    }
    CursorPages& copies = items_.back().copies;
    StatusCode st = kStatusOk;
    TextString name(&st, static_cast<int32_t>(f->GetCopyNumber()));
    TextString title;
    f->GetDisplayName(title, 0);
    copies.names_.push_back(name);
    copies.titles_.push_back(title);
    copies.ids_.push_back(f->GetInstanceId());
  }
  return kStatusOk;
}

StatusCode InterviewCursor::GetItemName(uint16_t i, TextString* out) const {
  if (i >= items_.size()) return 4;
  if (out) out->AssignNameKey(items_[i].form);
  return kStatusOk;
}

StatusCode InterviewCursor::GetItemTitle(uint16_t i, TextString* out) const {
  if (i >= items_.size()) return 4;
  if (out) out->Assign(items_[i].title);
  return kStatusOk;
}

// Null for an index out of range; otherwise valid until the next Refresh.
const CursorPages* InterviewCursor::GetSubItems(uint16_t i) const {
  return i < items_.size() ? &items_[i].copies : nullptr;
}

namespace {
// Calls visit for every page bound to the copy (form, instance); answers
// whether there was one.
template <class Visit>
bool ForPagesOf(const InterviewScript* s, FormDocument* doc, const NameKey& form, uint32_t id, Visit visit) {
  bool any = false;
  for (size_t p = 0; p < s->pages.size(); ++p) {
    const ScriptPage& g = s->pages[p];
    const ScriptTopic& t = s->topics[g.topic];
    bool body = t.loopKind != kLoopNone && !(g.flags & (kPageHub | kPageConfirm));
    if (g.flags & kPageConfirm) continue;
    // Body pages belong to the given copy and are visited with its id as the member.
    if (t.loopKind == kLoopCopies && body) {
      if (s->refs[t.loopRef].form != form) continue;
      any = true;
      visit(static_cast<uint16_t>(p), id);
    } else {
      const ScriptRef* r = t.loopKind == kLoopCopies ? s->Ref(t.formRef) : s->Ref(t.formRef);
      if (!r || r->form != form) continue;
      FormInstance* first = doc->FindFirstOfForm(form);
      // Pages outside the body bind the first copy, so a later copy has none of them, and the
      // first is visited with member 0.
      if (!first || first->GetInstanceId() != id) continue;
      any = true;
      visit(static_cast<uint16_t>(p), 0u);
    }
  }
  return any;
}
}  // namespace

// A copy that no page asks about counts as complete, because nothing was visited that could say
// otherwise; IsItemBound tells the two cases apart.
int InterviewCursor::IsSubItemComplete(uint16_t i, uint16_t j) const {
  if (i >= items_.size() || j >= items_[i].copies.ids_.size() || !engine_ || !engine_->GetScript()) return 0;
  bool complete = true;
  ForPagesOf(engine_->GetScript(), document_, items_[i].form, items_[i].copies.ids_[j], [&](uint16_t p, uint32_t inst) {
    if (!engine_->IsPageComplete(p, inst)) complete = false;
  });
  return complete ? 1 : 0;
}

// One incomplete copy makes the whole form incomplete.
int InterviewCursor::IsItemComplete(uint16_t i) const {
  if (i >= items_.size()) return 0;
  for (uint16_t j = 0; j < items_[i].copies.GetCount(); ++j) {
    if (!IsSubItemComplete(i, j)) return 0;
  }
  return 1;
}

int InterviewCursor::IsItemBound(uint16_t i) const {
  if (i >= items_.size() || !engine_ || !engine_->GetScript()) return 0;
  for (uint32_t id : items_[i].copies.ids_) {
    // The visitor does nothing; just the answer whether a page exists is used.
    if (ForPagesOf(engine_->GetScript(), document_, items_[i].form, id, [](uint16_t, uint32_t) {})) return 1;
  }
  return 0;
}

// Gives the form's row and the copy's place within it. When nothing is found, both outputs stay as
// they were.
int InterviewCursor::FindRow(const NameKey& form, uint32_t instanceId, uint16_t* i, uint16_t* j) const {
  for (size_t a = 0; a < items_.size(); ++a) {
    if (items_[a].form != form) continue;
    for (size_t b = 0; b < items_[a].copies.ids_.size(); ++b) {
      if (items_[a].copies.ids_[b] != instanceId) continue;
      if (i) *i = static_cast<uint16_t>(a);
      if (j) *j = static_cast<uint16_t>(b);
      return 1;
    }
  }
  return 0;
}

// ---- positions ----

InterviewPosition::InterviewPosition(StatusCode* status, FormDocument* document) : document_(document) {
  // An error already in the status is kept.
  if (!document && status && !*status) *status = 530;
}

StatusCode InterviewPosition::SetNames(const TextString& topic, const TextString& page) {
  topic_.Assign(topic);
  page_.Assign(page);
  // Clearing the instance and setting field 0xFFFF makes GoToPage go by the names instead of by a
  // field.
  instanceId_ = 0;
  field_ = 0xFFFF;
  return kStatusOk;
}

int InterviewPosition::PointAt(FormInstance* instance, uint16_t field, uint16_t sub) {
  // Answers 1 and fills in the names, instance and field when a page is found. On a 0 the position
  // keeps what it held, so a failed try does no harm to an earlier one.
  if (!instance || !document_) return 0;
  FormCatalog* library = document_->GetFormLibrary();
  StatusCode problem = kStatusOk;
  std::shared_ptr<const InterviewScript> script = LoadScript(library, &problem);
  if (!script) return 0;
  const NameKey& form = *instance->GetNameKey();
  // Field 0: the first page bound to the form.
  if (field == 0) {
    for (const ScriptPage& g : script->pages) {
      const ScriptTopic& t = script->topics[g.topic];
      // For a loop over copies the looped form counts, and the match can then be the hub, since it
      // is the topic's first page.
      const ScriptRef* r = t.loopKind == kLoopCopies ? script->Ref(t.loopRef) : script->Ref(t.formRef);
      if (r == nullptr || r->form != form) continue;
      topic_.AssignText(t.key.c_str());
      page_.AssignText(g.key.c_str());
      instanceId_ = instance->GetInstanceId();
      field_ = 0;
      sub_ = sub;
      return 1;
    }
    return 0;
  }
  for (const ScriptPage& g : script->pages) {
    for (uint16_t k = 0; k < g.entryCount; ++k) {
      const ScriptEntry& e = script->entries[g.firstEntry + k];
      // Form and field must match, but the sub-position is just stored here; Move compares it
      // later for pages outside a loop.
      if (!(e.flags & kEntryFlagField) || script->refs[e.target].form != form || script->refFields[e.target] != field)
        continue;
      topic_.AssignText(script->topics[g.topic].key.c_str());
      page_.AssignText(g.key.c_str());
      instanceId_ = instance->GetInstanceId();
      field_ = field;
      sub_ = sub;
      return 1;
    }
  }
  return 0;
}

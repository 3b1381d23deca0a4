/*
 * Runs the rules of a loaded calculation library over the form instances a host holds, storing
 * only results that changed. UseLibrary turns each rule's references around into lists of readers;
 * a stored value or an attached or detached instance then marks those readers dirty. WorkOffOne
 * takes the instance with the lowest key off the heap and runs its dirty rules in index order, and
 * each changed result marks further readers until nothing is left. These steps share states_
 * (dirty bits, rank, key), a heap_ that may hold stale entries, and row_, the table row being
 * evaluated. The review list settles a return first, then gathers its error findings and the items
 * of a separate queue.
 */
#include "engine/FormEngine.h"

#include <algorithm>
#include <vector>

#include "engine/CheckEngine.h"
#include "engine/RefReach.h"

namespace {
constexpr int64_t kAmountCap = 10000000000000LL;  // 10^13 units, as the value store
const int64_t kPow10[] = {1, 10, 100, 1000, 10000, 100000, 1000000, 10000000, 100000000};

// On overflow *out holds the wrapped product, so it must not be used when this returns false.
bool ScaleUp(int64_t v, int by, int64_t* out) {
  if (by < 0 || by > 8) return false;
  return !__builtin_mul_overflow(v, kPow10[by], out);
}

// Divides rounding half away from zero.
int64_t DivRound(int64_t n, int64_t d) {
  // C++ division cuts toward zero, so the remainder has the sign of n and decides whether q moves
  // one step further out. d must not be 0.
  int64_t q = n / d, r = n % d;
  if (r != 0) {
    const uint64_t ar = r < 0 ? 0 - static_cast<uint64_t>(r) : static_cast<uint64_t>(r);
    // d may be INT64_MIN, whose magnitude fits only in the unsigned type.
    const uint64_t ad = d < 0 ? 0 - static_cast<uint64_t>(d) : static_cast<uint64_t>(d);
    // This is 2 * ar >= ad without a doubling that could overflow. For -7 / 2, q is -3 and r is
    // -1; 1 >= 2 - 1 holds, so q becomes -4.
    if (ar >= ad - ar) q += ((n < 0) != (d < 0)) ? -1 : 1;
  }
  return q;
}

// Going to more decimals multiplies and can fail; going to fewer rounds and cannot. 12350 at scale
// 2 becomes 124 at scale 0, while 12345 becomes 123.
bool Rescale(int64_t v, uint8_t from, uint8_t to, int64_t* out) {
  if (to >= from) return ScaleUp(v, to - from, out);
  *out = DivRound(v, kPow10[from - to]);
  return true;
}

bool Truth(int64_t v, bool set) { return set && v != 0; }

// Shares of a non-negative total `mag` among the copies of `span` by their
// shares (sum > 0); false when a product would overflow.
//
// Each copy's floor share, the remainder's units going one each to the
// largest fractions, ties to the earlier copy.
bool ShareByLargestFractions(const InstanceSpan& span, const std::vector<int64_t>& shares, int64_t sum,
                             int64_t mag, InstanceId id, int64_t* mine) {
  // Splitting mag this way keeps q * share within mag, so only rem * share needs an overflow
  // check. Sharing 100 by 1, 1, 1 gives q 33 and rem 1, so each copy has base 33 and fraction 1,
  // and one unit is left over.
  const int64_t q = mag / sum, rem = mag % sum;
  std::vector<int64_t> fracs(span.count);
  int64_t given = 0, myFrac = -1;
  size_t myIndex = 0;
  for (size_t i = 0; i < span.count; ++i) {
    int64_t part;
    if (__builtin_mul_overflow(rem, shares[i], &part)) return false;
    const int64_t base = q * shares[i] + part / sum;
    fracs[i] = part % sum;
    given += base;
    if (span.ids[i] == id) { *mine = base; myFrac = fracs[i]; myIndex = i; }
  }
  // id is not among the copies, so *mine stays as the caller set it.
  if (myFrac < 0) return true;
  int64_t ahead = 0;
  for (size_t i = 0; i < span.count; ++i) {
    if (fracs[i] > myFrac || (fracs[i] == myFrac && i < myIndex)) ++ahead;
  }
  // mag - given is the number of leftover units, and the copies with fewer than that many ahead of
  // them get one each. In the 100 by 1, 1, 1 case the copies end at 34, 33 and 33. Fewer units are
  // left than there are non-zero fractions, so a copy with no share gets none.
  if (ahead < mag - given) ++*mine;
  return true;
}

// Each copy's share rounded half away from zero; the last copy with a share
// takes the total less the others'.
bool ShareWithRemainderOnLast(const InstanceSpan& span, const std::vector<int64_t>& shares, int64_t sum,
                              int64_t mag, InstanceId id, int64_t* mine) {
  const int64_t q = mag / sum, rem = mag % sum;
  // span.count stands for no copy with a positive share.
  size_t last = span.count;
  for (size_t i = 0; i < span.count; ++i) {
    if (shares[i] > 0) last = i;
  }
  int64_t others = 0;
  for (size_t i = 0; i < span.count; ++i) {
    int64_t part;
    if (__builtin_mul_overflow(rem, shares[i], &part)) return false;
    const int64_t base = q * shares[i] + DivRound(part, sum);
    // The copy asked for is left out of others, so that sum is complete only when id is the last
    // copy, which is the one case that reads it. Sharing 200 by 1, 1, 1 rounds 66.67 to 67 for the
    // first two and leaves 66 for the last.
    if (span.ids[i] == id) *mine = base;
    else if (i != last) others += base;
  }
  if (last < span.count && span.ids[last] == id) *mine = mag - others;
  return true;
}

}  // namespace

// Groups thousands with commas, puts negatives in parentheses and trims trailing zeros down to two
// decimals. -12345000 at scale 4 splits into 1234 and 5000 and comes out as (1,234.50).
std::string FormatEngineAmount(int64_t units, uint8_t scale) {
  const bool neg = units < 0;
  // Negating in the unsigned type also covers INT64_MIN, which has no positive int64_t.
  uint64_t u = neg ? 0 - static_cast<uint64_t>(units) : static_cast<uint64_t>(units);
  const uint64_t div = static_cast<uint64_t>(kPow10[std::min<int>(scale, 8)]);
  uint64_t whole = u / div, frac = u % div;
  std::string digits = std::to_string(whole), grouped;
  for (size_t i = 0; i < digits.size(); ++i) {
    // A comma goes in front of a digit when the digits still to come, itself included, are a
    // multiple of three: in 1234 that is at i = 1.
    if (i > 0 && (digits.size() - i) % 3 == 0) grouped += ',';
    grouped += digits[i];
  }
  if (scale > 0) {
    std::string f = std::to_string(frac);
    // to_string drops leading zeros of the fraction: 5 at scale 2 has to read 05, not 5.
    f.insert(0, scale - f.size(), '0');
    if (scale > 2)
      while (f.size() > 2 && f.back() == '0') f.pop_back();
    grouped += "." + f;
  }
  return neg ? "(" + grouped + ")" : grouped;
}

// One operand stack serves all evaluations, so an evaluation must not be started from inside
// another.
FormEngine::FormEngine(EngineHost* host) : host_(host) { stack_.resize(kCalcMaxStack + 1); }
// Both helpers are created in UseLibrary and owned here.
FormEngine::~FormEngine() {
  delete review_;
  delete checks_;
}

// The helpers keep host pointers of their own, so the change has to be passed on. Instance states
// and queued marks are left as they are.
void FormEngine::SetHost(EngineHost* host) {
  host_ = host;
  if (checks_) checks_->SetHost(host);
  if (review_) review_->SetHost(host);
}

// A failed read drops the library held so far. A failed verification in UseLibrary also turns
// loaded_ off but leaves the old lib_ in place, so loaded_ is what tells whether rules may run.
StatusCode FormEngine::LoadLibrary(const uint8_t* data, size_t size, std::string* why) {
  CalcLibrary lib;
  StatusCode st = ReadCalcLibrary(data, size, lib, why);
  if (st) {
    loaded_ = false;
    lib_ = CalcLibrary();
    return st;
  }
  return UseLibrary(lib);
}

StatusCode FormEngine::UseLibrary(const CalcLibrary& lib) {
  // This has to come first: the loops below and Evaluate index code, references and targets
  // without checking them again.
  StatusCode st = VerifyCalcLibrary(lib);
  if (st) { loaded_ = false; return st; }
  lib_ = lib;
  const size_t nForms = lib_.forms.size();
  index_.assign(nForms, {});
  existence_.assign(nForms, {});
  calcRule_.assign(nForms, {});
  for (size_t f = 0; f < nForms; ++f) {
    // Field numbers index these lists directly, with 0 meaning no field, so there is one slot more
    // than fieldScale has entries.
    index_[f].resize(lib_.forms[f].fieldScale.size() + 1);
    // 0xFFFF marks a field that no rule works out.
    calcRule_[f].assign(lib_.forms[f].fieldScale.size() + 1, 0xFFFF);
  }
  // A rule that reads the same reference twice would otherwise be marked twice on each change.
  auto add = [](std::vector<Dep>& v, const Dep& d) {
    for (const Dep& e : v)
      if (e.form == d.form && e.rule == d.rule && e.relation == d.relation && e.field2 == d.field2) return;
    v.push_back(d);
  };
  for (size_t g = 0; g < nForms; ++g) {
    const CalcFormProgram& p = lib_.forms[g];
    for (size_t r = 0; r < p.rules.size(); ++r) {
      const CalcRule& rule = p.rules[r];
      // This takes in the non-check rules of whatever kind; IsCalculated narrows it to Calc. If
      // two of them share a target, the later one is recorded.
      if (rule.kind != CalcRuleKind::Check) calcRule_[g][rule.target] = static_cast<uint16_t>(r);
      // Stepping by the length of each op keeps operand bytes from being read as ops.
      for (size_t pc = rule.codeOffset; pc < size_t(rule.codeOffset) + rule.codeLength; pc += CalcOpLength(p.code[pc])) {
        const uint8_t op = p.code[pc];
        // This op asks for the instance's place among its copies, not for a field, so it hangs on
        // which copies exist. Attaching or detaching one has to mark the rule in the other copies
        // of the same form.
        if (op == kOpFirst) {
          add(existence_[g], Dep{static_cast<uint16_t>(g), static_cast<uint16_t>(r), CalcRelation::All, 0});
          continue;
        }
        if (op != kOpLoad && op != kOpCount && op != kOpAlloc && op != kOpAllocLast) continue;
        // The reference number follows the op, high byte first: bytes 1 and 2 give 258.
        const CalcRef& ref = p.refs[p.code[pc + 1] << 8 | p.code[pc + 2]];
        const Dep d{static_cast<uint16_t>(g), static_cast<uint16_t>(r), ref.relation, ref.field2};
        // Two kinds of reader are kept: index_ for changes to a field's value, and existence_ for
        // instances coming or going. The latter can alter what a total, a count or a neighbour
        // reference reaches; Self, Parent and Main get no such entry.
        if (ref.field) add(index_[ref.form][ref.field], d);
        if (ref.relation != CalcRelation::Self && ref.relation != CalcRelation::Parent &&
            ref.relation != CalcRelation::Main)
          add(existence_[ref.form], d);
      }
    }
  }
  // States hold dirty bits by rule index, which mean nothing in another library. Clearing
  // activated_ makes the next ActivateReturn recalculate in full; active_ is kept.
  states_.clear();
  heap_.clear();
  pending_ = 0;
  activated_.clear();
  loaded_ = true;
  if (checks_) checks_->Reload();
  else checks_ = new CheckEngine(this, host_);
  // The review list asks the engine for its library on each run, so it needs no reload as the
  // check engine does.
  if (!review_) review_ = new ReviewList(this, host_);
  return kStatusOk;
}

bool FormEngine::IsCalculated(uint16_t form, uint16_t field) const {
  if (!loaded_ || form >= calcRule_.size() || field >= calcRule_[form].size()) return false;
  const uint16_t r = calcRule_[form][field];
  return r != 0xFFFF && lib_.forms[form].rules[r].kind == CalcRuleKind::Calc;
}

// May grow states_, which moves its elements, so do not hold a reference to one state across a
// call that can get here. If the host's form lies outside the library the state comes back with
// known false, and its dirty list is empty. There is one bit per rule, so 65 rules take two words.
FormEngine::InstState& FormEngine::State(InstanceId id) {
  if (id >= states_.size()) states_.resize(id + 1);
  InstState& s = states_[id];
  if (!s.known) {
    const uint16_t form = host_->FormOf(id);
    s = InstState();
    if (form < lib_.forms.size()) {
      s.dirty.assign((lib_.forms[form].rules.size() + 63) / 64, 0);
      s.form = form;
      s.known = true;
    }
  }
  return s;
}

bool FormEngine::IsActive(ReturnId r) const {
  return std::find(active_.begin(), active_.end(), r) != active_.end();
}

uint64_t FormEngine::KeyOf(InstanceId id, const InstState& s) const {
  const ReturnId ret = host_->ReturnOf(id);
  const InstanceSpan span = host_->InstancesOf(ret, host_->FormOf(id));
  uint64_t copy = 0;
  for (size_t i = 0; i < span.count; ++i)
    if (span.ids[i] == id) { copy = std::min<uint64_t>(i, 0xFFFF); break; }
  // A smaller key is worked sooner. Bit 62 puts active returns ahead of the rest, then come the
  // lowest dirty rank (bits 46 to 61), the copy number (bits 30 to 45) and the queueing order.
  // Rank 9 in an active return therefore goes before rank 0 in an inactive one.
  return (IsActive(ret) ? 0ull : 1ull << 62) | uint64_t(s.minRank) << 46 | copy << 30 | (s.seq & 0x3FFFFFFFu);
}

// The key is kept in the state as well, and a heap entry counts only while the two agree. An entry
// replaced by a later push is left in the heap and dropped when it comes to the top. The
// comparison is reversed because the standard heap keeps its largest element in front.
void FormEngine::Push(InstanceId id, InstState& s) {
  s.key = KeyOf(id, s);
  heap_.push_back(HeapEntry{s.key, id});
  std::push_heap(heap_.begin(), heap_.end(), [](const HeapEntry& a, const HeapEntry& b) { return a.key > b.key; });
}

// Sets the rule's dirty bit and queues the instance on its first mark. A later mark pushes a new
// entry only if it lowers the rank, since otherwise the instance already stands where it should.
void FormEngine::Mark(InstanceId id, uint16_t rule) {
  // Most marks find the rule dirty already (a total read by many copies).
  if (id < states_.size() && states_[id].known && (states_[id].dirty[rule / 64] >> (rule % 64) & 1)) return;
  InstState& s = State(id);
  if (!s.known) return;
  const uint16_t form = s.form;
  uint64_t& word = s.dirty[rule / 64];
  const uint64_t bit = 1ull << (rule % 64);
  if (word & bit) return;
  word |= bit;
  const uint16_t rank = lib_.forms[form].rules[rule].rank;
  const bool lower = rank < s.minRank;
  if (lower) s.minRank = rank;
  // pending_ counts queued instances, not rules or heap entries. The callback is told only of the
  // step from 0 to 1, when there is work again.
  if (!s.queued) {
    s.queued = true;
    s.seq = ++seq_;
    Push(id, s);
    if (++pending_ == 1 && callback_) callback_(cbContext_, kNoInstance, 1);
  } else if (lower) {
    Push(id, s);  // the older entry goes stale
  }
}

void FormEngine::MarkAll(InstanceId id) {
  const uint16_t form = host_->FormOf(id);
  if (form >= lib_.forms.size()) return;
  for (size_t r = 0; r < lib_.forms[form].rules.size(); ++r) Mark(id, static_cast<uint16_t>(r));
}

// Follows a reference backwards: given the source that changed, it finds the instances whose rule
// reads it. Each case has to mirror how the same relation is read in LoadRef and CountRef, or a
// reader keeps an outdated result.
void FormEngine::MarkTargets(InstanceId src, const Dep& d) {
  auto ret = [&] { return host_->ReturnOf(src); };
  // Only instances of the reading form: the host's relations need not match
  // the library's (a child of another form, a statement on a plain form).
  // The instances of a form the host lists are of that form.
  auto MarkIf = [&](InstanceId id) {
    if (host_->FormOf(id) == d.form) Mark(id, d.rule);
  };
  const size_t word = d.rule / 64;
  const uint64_t bit = 1ull << (d.rule % 64);
  // The dirty bit is tested here to save a call for copies already marked. checkForm is for lists
  // that can mix forms, such as a parent's children.
  auto markEach = [&](InstanceSpan span, bool checkForm) {
    for (size_t i = 0; i < span.count; ++i) {
      const InstanceId id = span.ids[i];
      if (checkForm) {
        MarkIf(id);
      } else if (id >= states_.size() || !states_[id].known || !(states_[id].dirty[word] & bit)) {
        Mark(id, d.rule);
      }
    }
  };
  switch (d.relation) {
    case CalcRelation::Self:  // the reading form is src's own
      Mark(src, d.rule);
      break;
    case CalcRelation::FirstCopy: {
      const InstanceSpan mine = host_->InstancesOf(ret(), host_->FormOf(src));
      // Readers look only at copy 0, so a change in a later copy concerns none of them.
      if (mine.count && mine.ids[0] != src) break;
      markEach(host_->InstancesOf(ret(), d.form), false);
      break;
    }
    case CalcRelation::Main:
      if (host_->MainOf(ret()) == src) markEach(host_->InstancesOf(ret(), d.form), false);
      break;
    case CalcRelation::All:
      markEach(host_->InstancesOf(ret(), d.form), false);
      break;
    case CalcRelation::Parent:
      // The readers are the children of the changed instance, whatever their forms, hence the
      // check.
      markEach(host_->ChildrenOf(src), true);
      break;
    case CalcRelation::Prev: {
      const InstanceSpan span = host_->InstancesOf(ret(), d.form);
      // The reader is the copy right after src. The bound stops one short because the last copy
      // has no successor.
      for (size_t i = 0; i + 1 < span.count; ++i)
        if (span.ids[i] == src) { Mark(span.ids[i + 1], d.rule); break; }
      break;
    }
    case CalcRelation::Linked: {
      // Copy 0 of the source form feeds the linking forms of every loaded
      // return that links to this one.
      const InstanceSpan mine = host_->InstancesOf(ret(), host_->FormOf(src));
      if (mine.count && mine.ids[0] != src) break;
      const ReturnId from = ret();
      const InstanceSpan rets = host_->Returns();
      // A return linked to itself is passed over, just as CountRef treats such a link as none.
      for (size_t i = 0; i < rets.count; ++i)
        if (rets.ids[i] != from && host_->LinkedReturn(rets.ids[i]) == from)
          markEach(host_->InstancesOf(rets.ids[i], d.form), false);
      break;
    }
    case CalcRelation::Children:
    case CalcRelation::Statement: {
      // Here the reader is the parent of the changed instance. A Statement reference also names
      // the field the child hangs on, so a statement attached to another field marks nothing.
      const InstanceId p = host_->ParentOf(src);
      if (p == kNoInstance || host_->FormOf(p) != d.form) break;
      if (d.relation == CalcRelation::Statement && host_->AttachedField(src) != d.field2) break;
      MarkIf(p);
      break;
    }
    default:
      break;
  }
}

void FormEngine::MarkDependents(InstanceId id, const std::vector<Dep>& deps, uint16_t) {
  for (const Dep& d : deps) {
    // A reader in the instance itself that is dirty already (a first
    // recalculation stores every result while its readers wait).
    if (d.relation == CalcRelation::Self && id < states_.size()) {
      const InstState& s = states_[id];
      if (s.known && s.form == d.form && (s.dirty[d.rule / 64] >> (d.rule % 64) & 1)) continue;
    }
    MarkTargets(id, d);
  }
}

// Only the first activation since the library was taken into use marks the whole return; later
// ones just move its work forward. The heap is rebuilt because the active bit is part of each key.
int FormEngine::ActivateReturn(ReturnId ret) {
  if (!loaded_) return 0;
  if (!IsActive(ret)) active_.push_back(ret);
  if (std::find(activated_.begin(), activated_.end(), ret) == activated_.end()) {
    activated_.push_back(ret);
    Recalculate(ret);
  }
  RebuildHeap();
  return 1;
}

void FormEngine::Recalculate(ReturnId ret) {
  if (!loaded_) return;
  // Grows the states in one step instead of id by id in State.
  if (states_.size() < host_->IdLimit()) states_.resize(host_->IdLimit());
  for (uint16_t f = 0; f < lib_.forms.size(); ++f) {
    const InstanceSpan span = host_->InstancesOf(ret, f);
    for (size_t i = 0; i < span.count; ++i) MarkAll(span.ids[i]);
  }
}

// kNoInstance stands for all returns. Queued work is kept and only loses its precedence.
void FormEngine::DeactivateReturn(ReturnId ret) {
  if (ret == kNoInstance) active_.clear();
  else active_.erase(std::remove(active_.begin(), active_.end(), ret), active_.end());
  RebuildHeap();
}

// Works out the keys again after active_ has changed, and leaves one entry per queued instance, so
// stale entries go too.
void FormEngine::RebuildHeap() {
  heap_.clear();
  for (InstanceId id = 0; id < states_.size(); ++id) {
    InstState& s = states_[id];
    if (s.known && s.queued) Push(id, s);
  }
}

void FormEngine::OnValueStored(InstanceId id, uint16_t field, uint16_t, HostOrigin origin) {
  // Stores of origin Engine are passed over because RunRule marks the readers of its own results.
  if (!loaded_ || origin == HostOrigin::Engine) return;
  const uint16_t form = host_->FormOf(id);
  if (form >= lib_.forms.size() || field >= index_[form].size()) return;
  // A user store on a rule's own target sets or lifts the override: the rule
  // runs again to restore the value or to word the override's warning.
  if (calcRule_[form][field] != 0xFFFF) Mark(id, calcRule_[form][field]);
  MarkDependents(id, index_[form][field], field);
}

void FormEngine::OnInstanceAttached(InstanceId id) {
  if (!loaded_) return;
  if (id < states_.size() && states_[id].known) {  // a reused id starts afresh
    // Unqueue must run before known is cleared: State later replaces the whole state, and pending_
    // would keep counting the old one.
    Unqueue(id, states_[id]);
    states_[id].known = false;
  }
  const uint16_t form = host_->FormOf(id);
  if (form >= lib_.forms.size()) return;
  MarkAll(id);
  // Besides its own rules, those that total, count or look at neighbouring copies now reach a
  // different set.
  MarkDependents(id, existence_[form], 0);
}

// The host must still list the instance when this is called, since its readers are found through
// the host's relations.
void FormEngine::OnInstanceDetaching(InstanceId id) {
  if (!loaded_) return;
  const uint16_t form = host_->FormOf(id);
  if (form >= lib_.forms.size()) return;
  MarkDependents(id, existence_[form], 0);
  InstState& s = State(id);
  // Comes after the marking because a rule over all copies of a form can mark the departing
  // instance itself; this takes it off the queue again.
  Unqueue(id, s);
  s = InstState();
}

// Leaves the heap entry in place: with queued off it no longer counts, and a new queueing gets a
// new seq_ and so another key. Findings are kept too.
void FormEngine::Unqueue(InstanceId, InstState& s) {
  if (s.queued) {
    s.queued = false;
    --pending_;
  }
  std::fill(s.dirty.begin(), s.dirty.end(), 0);
  s.minRank = 0xFFFF;
}

StatusCode FormEngine::Recheck(InstanceId id, uint16_t field, uint16_t, uint16_t, uint16_t) {
  if (!loaded_) return kStatusOk;
  const uint16_t form = host_->FormOf(id);
  if (form >= lib_.forms.size()) return kStatusBadIndex;
  // Field 0 asks for the whole instance.
  if (field == 0) {
    MarkAll(id);
    return kStatusOk;
  }
  if (field >= index_[form].size()) return kStatusBadIndex;
  const std::vector<CalcRule>& rules = lib_.forms[form].rules;
  // Unlike a plain store, this also marks the checks placed on the field, not just the rule that
  // works it out.
  for (size_t r = 0; r < rules.size(); ++r)
    if (rules[r].target == field) Mark(id, static_cast<uint16_t>(r));
  MarkDependents(id, index_[form][field], field);
  return kStatusOk;
}

// A calculated field takes a user's value only while its override switch is on; otherwise the
// store is refused with a hint that says why.
StatusCode FormEngine::CheckUserStore(InstanceId id, uint16_t field, uint16_t* hint) const {
  if (hint) *hint = 0;
  if (!IsCalculated(host_->FormOf(id), field)) return kStatusOk;
  HostValue v;
  if (host_->Read(id, field, 0, &v) && (v.state & kHostOverrideSwitch)) return kStatusOk;
  if (hint) *hint = kEngineHintCalculated;
  return kStatusFieldCalculated;
}

// Runs the field's rule on the spot and stores nothing, so it gives the calculation's answer even
// where the host holds another value.
bool FormEngine::CalculatedValue(InstanceId id, uint16_t field, HostValue* out) {
  const uint16_t form = host_->FormOf(id);
  if (!IsCalculated(form, field)) return false;
  const CalcFormProgram& p = lib_.forms[form];
  Val v;
  bool fault = false;
  Evaluate(id, form, p.rules[calcRule_[form][field]], &v, &fault);
  out->state = v.set ? kHostSet | kHostCalculated : 0;
  out->units = v.set ? v.v : 0;
  return true;
}

bool FormEngine::ReadReference(InstanceId id, const CalcRef& ref, uint16_t sub, HostValue* out) {
  *out = HostValue{};
  if (ref.form >= lib_.forms.size()) return false;
  // A same-row reference is resolved through row_, so it is set for this one read and put back for
  // whoever was using it.
  const uint16_t kept = row_;
  row_ = sub;
  Val v{0, 0, false};
  const bool ok = LoadRef(id, ref, &v);
  row_ = kept;
  if (ok && v.set) {
    out->units = v.v;
    out->state = kHostSet;
  }
  return ok;
}

bool FormEngine::LoadRef(InstanceId id, const CalcRef& ref, Val* out) {
  out->v = 0;
  out->scale = ref.scale;
  out->set = false;
  // One instance's value: one sub-position (a fixed row, or the row the rule
  // works out), or the sum of the rows of a table line (up to the first row
  // the host does not have).
  uint16_t first = ref.row == kCalcSameRow ? row_ : ref.row;
  uint16_t rows = 1;
  // A reference with a row count sums from row 0 on; the others read a single row.
  if (ref.rows) {
    first = 0;
    rows = ref.rows;
  } else if (first >= lib_.forms[ref.form].RowsOf(ref.field)) {
    return true;  // the rule's row is past the end of a shorter table line
  }
  // One value of the instance itself cannot overflow a sum, so it is read without the walk over
  // reached instances.
  if (ref.relation == CalcRelation::Self && rows == 1) {
    HostValue ev;
    if (host_->Read(id, ref.field, first, &ev) && ev.IsSet()) {
      out->v = ev.units;
      out->set = true;
    }
    return true;
  }
  // Adds into *out without resetting it, so the sum runs across rows and across reached instances
  // alike. Blank rows are skipped: 5, blank and 7 give 12, while blanks alone leave the result
  // blank.
  auto readOne = [&](InstanceId src) {
    for (uint16_t sub = first; sub < first + rows; ++sub) {
      HostValue ev;
      if (!host_->Read(src, ref.field, sub, &ev)) break;
      if (!ev.IsSet()) continue;
      int64_t sum;
      if (__builtin_add_overflow(out->v, ev.units, &sum)) return false;
      out->v = sum;
      out->set = true;
    }
    return true;
  };
  return ForEachReached(*host_, id, ref, readOne);
}

// Counts instances and reads no field. Relations that lead to a single instance give 1 or 0
// according to whether there is one.
uint32_t FormEngine::CountRef(InstanceId id, const CalcRef& ref) {
  const ReturnId ret = host_->ReturnOf(id);
  switch (ref.relation) {
    case CalcRelation::All:
      return static_cast<uint32_t>(host_->InstancesOf(ret, ref.form).count);
    case CalcRelation::Children:
    case CalcRelation::Statement: {
      uint32_t n = 0;
      const InstanceSpan span = host_->ChildrenOf(id);
      for (size_t i = 0; i < span.count; ++i)
        if (host_->FormOf(span.ids[i]) == ref.form &&
            (ref.relation != CalcRelation::Statement || host_->AttachedField(span.ids[i]) == ref.field2))
          ++n;
      return n;
    }
    case CalcRelation::FirstCopy:
      return host_->InstancesOf(ret, ref.form).count ? 1 : 0;
    case CalcRelation::Linked: {
      const ReturnId linked = host_->LinkedReturn(ret);
      return linked != kNoInstance && linked != ret && host_->InstancesOf(linked, ref.form).count ? 1 : 0;
    }
    case CalcRelation::Prev: {
      const InstanceSpan span = host_->InstancesOf(ret, ref.form);
      // Copy 0 has no predecessor; a later copy has exactly one to read.
      return span.count && span.ids[0] != id ? 1 : 0;
    }
    case CalcRelation::Parent: return host_->ParentOf(id) != kNoInstance ? 1 : 0;
    case CalcRelation::Main: return host_->MainOf(ret) != kNoInstance ? 1 : 0;
    default: return 1;
  }
}

// Evaluates a verified rule. Blanks: + and - of all-blank operands give blank,
// otherwise a blank counts as 0; * and / give blank when an operand is blank.
// Overflow and division by zero give blank and set *fault.
bool FormEngine::Evaluate(InstanceId id, uint16_t form, const CalcRule& rule, Val* out, bool* fault) {
  const CalcFormProgram& p = lib_.forms[form];
  const uint8_t* code = p.code.data();
  size_t pc = rule.codeOffset;
  const size_t end = pc + rule.codeLength;
  // Nothing in the loop compares sp with the size of the stack, so only code from a library that
  // passed VerifyCalcLibrary may be run.
  Val* st = stack_.data();
  int sp = 0;
  *fault = false;
  const Val blank{0, 0, false};
  // Brings both operands to the finer of their scales: 5 at scale 0 and 125 at scale 2 become 500
  // and 125. If either does not fit, both are left unchanged.
  auto align = [&](Val& a, Val& b) {
    const uint8_t s = std::max(a.scale, b.scale);
    int64_t x, y;
    if (!ScaleUp(a.v, s - a.scale, &x) || !ScaleUp(b.v, s - b.scale, &y)) return false;
    a.v = x; b.v = y; a.scale = b.scale = s;
    return true;
  };
  // A fault does not end the evaluation. The blank goes on through the later ops while *fault
  // stays set, so the caller can reject a result that looks usable.
  auto faulted = [&](Val& v) { *fault = true; v = blank; };
  while (pc < end) {
    const uint8_t op = code[pc];
    const uint8_t len = CalcOpLength(op);
    const uint16_t arg = len == 3 ? static_cast<uint16_t>(code[pc + 1] << 8 | code[pc + 2]) : 0;
    const uint8_t n = len == 2 ? code[pc + 1] : 0;
    // Advancing before the op runs makes jumps relative to the next op: a three-byte jump at 10
    // with argument 5 lands on 18.
    pc += len;
    switch (op) {
      case kOpConst:
        st[sp++] = Val{p.consts[arg].units, p.consts[arg].scale, true};
        break;
      case kOpLoad:
        if (!LoadRef(id, p.refs[arg], &st[sp])) faulted(st[sp]);
        ++sp;
        break;
      case kOpCount:
        st[sp++] = Val{CountRef(id, p.refs[arg]), 0, true};
        break;
      case kOpAdd: case kOpSub: {
        Val b = st[--sp], &a = st[sp - 1];
        if (!a.set && !b.set) { a = blank; break; }
        // Taking over the other operand's scale leaves nothing to align for the zero.
        if (!a.set) a = Val{0, b.scale, true};
        if (!b.set) b = Val{0, a.scale, true};
        int64_t r;
        if (!align(a, b) || (op == kOpAdd ? __builtin_add_overflow(a.v, b.v, &r) : __builtin_sub_overflow(a.v, b.v, &r)))
          faulted(a);
        else
          a.v = r;
        break;
      }
      case kOpMul: {
        Val b = st[--sp], &a = st[sp - 1];
        if (!a.set || !b.set) { a = blank; break; }
        int64_t r;
        if (__builtin_mul_overflow(a.v, b.v, &r)) { faulted(a); break; }
        const uint8_t keep = std::max(a.scale, b.scale);
        // The raw product has both scales added together and is rounded back to the finer one.
        // 1.50 times 0.0725 is 150 * 725 = 108750 at scale 6, which becomes 1088 at scale 4, or
        // 0.1088.
        a.v = DivRound(r, kPow10[a.scale + b.scale - keep]);
        a.scale = keep;
        break;
      }
      case kOpDiv: {
        Val b = st[--sp], &a = st[sp - 1];
        if (!a.set || !b.set) { a = blank; break; }
        if (b.v == 0) { faulted(a); break; }
        bool done = false;
        // Aims for six decimals and gives up one at a time while the scaled numerator does not
        // fit. For 1.00 / 3, e is 6 - 2 + 0 = 4, so 1000000 / 3 gives 333333, or 0.333333. If even
        // zero decimals fail, it is a fault.
        for (int rs = 6; rs >= 0 && !done; --rs) {
          const int e = rs - a.scale + b.scale;
          int64_t num;
          if (e >= 0 && ScaleUp(a.v, e, &num)) {
            a.v = DivRound(num, b.v);
            a.scale = static_cast<uint8_t>(rs);
            done = true;
          }
        }
        if (!done) faulted(a);
        break;
      }
      case kOpNeg: case kOpAbs: {
        Val& a = st[sp - 1];
        if (a.set && (op == kOpNeg || a.v < 0)) {
          // INT64_MIN has no positive counterpart.
          if (a.v == INT64_MIN) faulted(a); else a.v = -a.v;
        }
        break;
      }
      case kOpRound: {
        Val& a = st[sp - 1];
        // Rounds to a whole number, so 250 at scale 2 becomes 3.
        if (a.set) { a.v = DivRound(a.v, kPow10[a.scale]); a.scale = 0; }
        break;
      }
      case kOpLt: case kOpLe: case kOpGt: case kOpGe: case kOpEq: case kOpNe: {
        Val b = st[--sp], &a = st[sp - 1];
        if (!a.set) a = Val{0, 0, true};
        if (!b.set) b = Val{0, 0, true};
        if (!align(a, b)) { faulted(a); break; }
        bool r = op == kOpLt ? a.v < b.v : op == kOpLe ? a.v <= b.v : op == kOpGt ? a.v > b.v
               : op == kOpGe ? a.v >= b.v : op == kOpEq ? a.v == b.v : a.v != b.v;
        a = Val{r ? 1 : 0, 0, true};
        break;
      }
      case kOpAnd: case kOpOr: {
        Val b = st[--sp], &a = st[sp - 1];
        const bool r = op == kOpAnd ? Truth(a.v, a.set) && Truth(b.v, b.set) : Truth(a.v, a.set) || Truth(b.v, b.set);
        a = Val{r ? 1 : 0, 0, true};
        break;
      }
      case kOpNot: {
        Val& a = st[sp - 1];
        a = Val{Truth(a.v, a.set) ? 0 : 1, 0, true};
        break;
      }
      case kOpIsSet: {
        Val& a = st[sp - 1];
        // Tells a blank from a stored 0, which the comparisons above treat alike.
        a = Val{a.set ? 1 : 0, 0, true};
        break;
      }
      case kOpJz: {
        const Val c = st[--sp];
        if (!Truth(c.v, c.set)) pc += arg;
        break;
      }
      case kOpJmp:
        pc += arg;
        break;
      case kOpMin: case kOpMax: case kOpSum: {
        // Blanks are left out instead of counting as 0: the minimum of 5, blank and 3 is 3, not 0.
        // With no set operand the result is blank.
        sp -= n;
        Val r = blank;
        for (int i = 0; i < n; ++i) {
          Val v = st[sp + i];
          if (!v.set) continue;
          if (!r.set) { r = v; continue; }
          if (!align(r, v)) { faulted(r); break; }
          if (op == kOpSum) {
            if (__builtin_add_overflow(r.v, v.v, &r.v)) { faulted(r); break; }
          } else if (op == kOpMin ? v.v < r.v : v.v > r.v) {
            r.v = v.v;
          }
        }
        st[sp++] = r;
        break;
      }
      case kOpFirst: {
        const InstanceSpan span = host_->InstancesOf(host_->ReturnOf(id), form);
        st[sp++] = Val{span.count && span.ids[0] == id ? 1 : 0, 0, true};
        break;
      }
      case kOpAlloc:
      case kOpAllocLast: {
        // This copy's share of the total at the target's scale; the copies
        // sum exactly to the total.
        Val& total = st[sp - 1];
        if (!total.set) break;
        const uint8_t scale = p.ScaleOf(rule.target);
        int64_t t;
        // INT64_MIN is refused because the magnitude is taken as -t below.
        if (!Rescale(total.v, total.scale, scale, &t) || t == INT64_MIN) { faulted(total); break; }
        const InstanceSpan span = host_->InstancesOf(host_->ReturnOf(id), form);
        std::vector<int64_t> shares(span.count, 0);
        int64_t sumShares = 0;
        bool bad = false;
        for (size_t i = 0; i < span.count; ++i) {
          HostValue ev;
          if (host_->Read(span.ids[i], p.refs[arg].field, 0, &ev) && ev.IsSet()) {
            // A negative share is a fault just as an overflowing sum is: the split relies on each
            // share lying between 0 and the sum.
            if (ev.units < 0 || __builtin_add_overflow(sumShares, ev.units, &sumShares)) bad = true;
            shares[i] = ev.units;
          }
        }
        if (bad) { faulted(total); break; }
        // With no shares there is nothing to split by; the result is blank, without a fault, and
        // the division by the sum is avoided.
        if (sumShares == 0) { total = blank; break; }
        // Splitting the magnitude and putting the sign back makes the shares of -100 the exact
        // negatives of those of 100.
        const bool neg = t < 0;
        int64_t mine = 0;
        const bool ok = op == kOpAlloc ? ShareByLargestFractions(span, shares, sumShares, neg ? -t : t, id, &mine)
                                       : ShareWithRemainderOnLast(span, shares, sumShares, neg ? -t : t, id, &mine);
        if (!ok) { faulted(total); break; }
        total = Val{neg ? -mine : mine, scale, true};
        break;
      }
      case kOpEnd:
        *out = st[sp - 1];
        return true;
      default:
        *out = blank;
        return false;
    }
  }
  *out = blank;
  return false;
}

// For a calculation the text row serves as the label in its messages; a check uses the same row as
// the message itself.
std::string FormEngine::FieldLabel(uint16_t form, uint16_t rule) const {
  const CalcFormProgram& p = lib_.forms[form];
  const uint16_t row = p.rules[rule].textRow;
  return row < p.texts.size() ? p.texts[row] : std::string();
}

// Keeps at most one finding per rule and instance: a new one replaces the old in place, and null
// removes it.
void FormEngine::SetFinding(InstanceId id, uint16_t rule, const Finding* f) {
  std::vector<Finding>& list = State(id).findings;
  for (auto it = list.begin(); it != list.end(); ++it) {
    if (it->rule == rule) {
      if (f) *it = *f; else list.erase(it);
      return;
    }
  }
  if (f) list.push_back(*f);
}

void FormEngine::RunRule(InstanceId id, uint16_t form, uint16_t ruleIndex) {
  const CalcFormProgram& p = lib_.forms[form];
  const CalcRule& rule = p.rules[ruleIndex];
  // A rule on a table line works out each of its rows; a check placed on one
  // looks at each row and reports the first that meets its condition.
  const uint16_t rows = p.RowsOf(rule.target);
  ++evaluations_;
  if (rule.kind == CalcRuleKind::Check) {
    for (uint16_t sub = 0; sub < rows; ++sub) {
      Val v;
      bool fault = false;
      row_ = sub;
      Evaluate(id, form, rule, &v, &fault);
      // A check whose evaluation hit a fault reports nothing for that row.
      if (Truth(v.v, v.set) && !fault) {
        Finding f{rule.severity, rule.target, ruleIndex,
                  rule.idRow != kCalcNone ? p.texts[rule.idRow] : std::string(), p.texts[rule.textRow], sub};
        SetFinding(id, ruleIndex, &f);
        row_ = 0;
        return;
      }
    }
    row_ = 0;
    // The condition no longer holds on any row, so a finding from an earlier run has to go.
    SetFinding(id, ruleIndex, nullptr);
    return;
  }
  const uint8_t scale = p.ScaleOf(rule.target);
  // A field link's value is carried (origin Transfer), so a carried value on
  // its field is its own to replace; on other fields a carried value stands.
  const bool link = lib_.linkedFirst != kCalcNone && form >= lib_.linkedFirst;
  bool changed = false, faultSeen = false, noted = false;
  for (uint16_t sub = 0; sub < rows; ++sub) {
    Val v;
    bool fault = false;
    row_ = sub;
    Evaluate(id, form, rule, &v, &fault);
    HostValue result;
    if (v.set) {
      int64_t units;
      // A result that does not fit the target's scale or goes beyond the cap is handled like an
      // overflow: result stays blank.
      if (!Rescale(v.v, v.scale, scale, &units) || units > kAmountCap || units < -kAmountCap) fault = true;
      else result = HostValue{units, kHostSet | kHostCalculated};
    }
    HostValue cur;
    // The host has no such row, so the line ends here.
    if (!host_->Read(id, rule.target, sub, &cur)) break;
    if (fault && !faultSeen) {
      // Only the first failing row is reported. Setting noted as well keeps a later row's override
      // warning from replacing this error, since a rule has room for one finding.
      faultSeen = noted = true;
      Finding f{kSeverityError, rule.target, ruleIndex, std::string(),
                FieldLabel(form, ruleIndex) + ": the calculation overflows or divides by zero; the line is left blank.", sub};
      SetFinding(id, ruleIndex, &f);
    }
    // A locked value is left alone even when the calculation now gives something else; a fault on
    // it has been reported by this point.
    if (cur.state & kHostLocked) continue;
    if ((cur.state & kHostEntered) || ((cur.state & kHostTransferred) && !link)) {
      // The entered value stands, but the host is handed the calculated one to keep beside it.
      if (rule.kind == CalcRuleKind::Calc && (cur.state & kHostEntered) && !fault)
        host_->KeepCalculated(id, rule.target, sub, result);
      // Warns once per line, at the first row where the entry differs. An entry of 500.00 against
      // a calculated 450.00 is reported with both amounts; an entry that agrees raises nothing.
      if (rule.kind == CalcRuleKind::Calc && (cur.state & kHostEntered) && cur.IsSet() &&
          (result.IsSet() != cur.IsSet() || result.units != cur.units) && !fault && !noted) {
        noted = true;
        Finding f{kSeverityWarning, rule.target, ruleIndex, std::string(),
                  FieldLabel(form, ruleIndex) + " was entered as " + FormatEngineAmount(cur.units, scale) + "; the calculation gives " +
                      (result.IsSet() ? FormatEngineAmount(result.units, scale) : std::string("no amount")),
                  sub};
        SetFinding(id, ruleIndex, &f);
      }
      continue;
    }
    // An unchanged result is neither stored nor passed on, which is what lets the chain of
    // recalculations come to an end.
    if (cur.IsSet() == result.IsSet() && (!cur.IsSet() || cur.units == result.units)) continue;
    if (link) host_->StoreLinked(id, rule.target, sub, result);
    else host_->StoreCalculated(id, rule.target, sub, result);
    changed = true;
  }
  row_ = 0;
  // Nothing was reported in this run, so a finding left from an earlier one is out of date.
  if (!noted) SetFinding(id, ruleIndex, nullptr);
  // Readers are marked once for the whole line, after its last row, not once per row.
  if (changed) MarkDependents(id, index_[form][rule.target], rule.target);
}

// Works one instance and returns its id when done. kNoInstance with an OK status means either that
// the queue is empty or that flag 0 used up its budget, so a caller that wants to go on has to
// look at the pending work.
InstanceId FormEngine::WorkOffOne(StatusCode* status, int flag) {
  if (status) *status = kStatusOk;
  // A call that comes in while a rule is running, such as from the host during a store, is turned
  // away.
  if (busy_) {
    if (status) *status = kStatusEngineBusy;
    return kNoInstance;
  }
  auto later = [](const HeapEntry& a, const HeapEntry& b) { return a.key > b.key; };
  while (!heap_.empty()) {
    const HeapEntry top = heap_.front();
    InstState* s = top.id < states_.size() ? &states_[top.id] : nullptr;
    if (!s || !s->known || !s->queued || s->key != top.key) {
      std::pop_heap(heap_.begin(), heap_.end(), later);
      heap_.pop_back();
      continue;
    }
    const InstanceId id = top.id;
    const uint16_t form = host_->FormOf(id);
    if (form >= lib_.forms.size()) {
      // The host took the instance's form off the calculations after it was
      // queued: there is nothing of it to work.
      Unqueue(id, *s);
      std::pop_heap(heap_.begin(), heap_.end(), later);
      heap_.pop_back();
      continue;
    }
    busy_ = true;
    const ReturnId ret = host_->ReturnOf(id);
    const size_t nRules = lib_.forms[form].rules.size();
    uint32_t budget = kIdleBudget;
    bool stopped = false;
    uint64_t* wave = nullptr;
    for (auto& w : wave_)
      if (w.first == ret) wave = &w.second;
    // wave counts the rules run for this return since the queue was last empty. The pointer into
    // wave_ holds because nothing is added to it while the rules run.
    if (!wave) { wave_.push_back({ret, 0}); wave = &wave_.back().second; }
    bool capped = false;
    uint64_t cap = 0;  // worked out once the wave is long enough to matter
    for (;;) {
      size_t r = nRules;
      // The search starts over after each rule, because a result can mark another rule of the same
      // instance. states_ is indexed afresh each time since running a rule may grow it. Bit 3 of
      // word 1 is rule 67.
      for (size_t w = 0; w < states_[id].dirty.size(); ++w) {
        if (states_[id].dirty[w]) { r = w * 64 + __builtin_ctzll(states_[id].dirty[w]); break; }
      }
      if (r >= nRules) break;
      if (flag == 0 && budget == 0) { stopped = true; break; }
      // Cleared before the run, so that a mark made while the rule is running is not lost.
      states_[id].dirty[r / 64] &= ~(1ull << (r % 64));
      RunRule(id, form, static_cast<uint16_t>(r));
      if (budget) --budget;
      // Settle cap: only broken data can make an acyclic library run this long.
      if (++*wave > 4096) {
        // Allows kSettleFactor runs for each rule of each instance in the return, and at least
        // 4096. Counting them walks all forms, so it is done once per call.
        if (cap == 0) {
          for (uint16_t f = 0; f < lib_.forms.size(); ++f)
            cap += host_->InstancesOf(ret, f).count * lib_.forms[f].rules.size();
          cap = std::max<uint64_t>(cap * kSettleFactor, 4096);
        }
        if (*wave > cap) { capped = true; break; }
      }
    }
    // Taken only after the loop, since the rules may have moved the states.
    InstState& st = states_[id];
    if (capped) {
      // The return's remaining work is dropped, or it would be taken up again without end. The
      // error goes on the main form under 0xFFFF, apart from the findings of its rules.
      for (InstanceId i = 0; i < states_.size(); ++i)
        if (states_[i].known && states_[i].queued && host_->ReturnOf(i) == ret) Unqueue(i, states_[i]);
      const InstanceId main = host_->MainOf(ret);
      if (main != kNoInstance) {
        Finding f{kSeverityError, 0, 0xFFFF, std::string(), "The calculations of this return did not settle"};
        SetFinding(main, 0xFFFF, &f);
      }
      *wave = 0;
      busy_ = false;
      if (status) *status = kStatusCalcSettleCap;
      return kNoInstance;
    }
    if (stopped) {
      // The instance goes back with the rank of its first rule still dirty. It keeps its seq, and
      // so its place among equals, and pending_ does not change.
      st.minRank = 0xFFFF;
      for (size_t r = 0; r < nRules; ++r)
        if (st.dirty[r / 64] >> (r % 64) & 1) { st.minRank = lib_.forms[form].rules[r].rank; break; }
      Push(id, st);
      busy_ = false;
      return kNoInstance;
    }
    // The heap entry was never popped; turning queued off makes it stale, and the next call drops
    // it.
    st.queued = false;
    st.minRank = 0xFFFF;
    if (--pending_ == 0) wave_.clear();
    busy_ = false;
    return id;
  }
  return kNoInstance;
}

// A return that hits the settle cap has had its work dropped, so the loop goes on with the others
// and the result is still OK.
StatusCode FormEngine::RunAll() {
  if (busy_) return kStatusEngineBusy;
  StatusCode st = kStatusOk;
  while (pending_ > 0 && !heap_.empty()) {
    WorkOffOne(&st, 1);
    if (st && st != kStatusCalcSettleCap) return st;
  }
  return kStatusOk;
}

StatusCode FormEngine::Settle(ReturnId ret) {
  if (busy_) return kStatusEngineBusy;
  // The return is worked first while it is made active for the duration.
  std::vector<ReturnId> saved = active_;
  // With ret as the only active return its entries sort ahead of the rest, so the first valid
  // entry of another return shows that ret is finished.
  active_.assign(1, ret);
  RebuildHeap();
  StatusCode st = kStatusOk;
  auto later = [](const HeapEntry& a, const HeapEntry& b) { return a.key > b.key; };
  while (!heap_.empty()) {
    const HeapEntry top = heap_.front();
    // The same test as in WorkOffOne. Stale entries have to go before the owner is looked at, or
    // one of them could end the loop too early.
    const bool valid = top.id < states_.size() && states_[top.id].known && states_[top.id].queued &&
                       states_[top.id].key == top.key;
    if (!valid) {
      std::pop_heap(heap_.begin(), heap_.end(), later);
      heap_.pop_back();
      continue;
    }
    if (host_->ReturnOf(top.id) != ret) break;
    const InstanceId done = WorkOffOne(&st, 1);
    if (st && st != kStatusCalcSettleCap) break;
    if (done != kNoInstance && callback_) callback_(cbContext_, done, pending_);
  }
  active_ = saved;
  RebuildHeap();
  // Hitting the cap is no failure here: it has been recorded as an error on the main form, where
  // RunReview picks it up.
  return st == kStatusCalcSettleCap ? StatusCode(kStatusOk) : st;
}

// The reference points into states_, so use it before anything marks or runs rules again.
const std::vector<Finding>& FormEngine::FindingsOf(InstanceId id) const {
  if (id < states_.size() && states_[id].known) return states_[id].findings;
  return none_;
}

// pending_ counts the returns together, so a single one has to be looked up state by state.
bool FormEngine::HasPendingWork(ReturnId ret) const {
  for (InstanceId id = 0; id < states_.size(); ++id)
    if (states_[id].known && states_[id].queued && host_->ReturnOf(id) == ret) return true;
  return false;
}

// The copy number is added only when there are several: the second of three copies of A is called
// A copy 2, a lone one just A.
std::string EngineInstanceTitle(const FormEngine& engine, const EngineHost& host, InstanceId id) {
  const uint16_t form = host.FormOf(id);
  std::string out = host.FormTitle(id);
  if (out.empty() && form < engine.Library().forms.size()) out = engine.Library().forms[form].name;
  const InstanceSpan span = host.InstancesOf(host.ReturnOf(id), form);
  for (size_t i = 0; i < span.count && span.count > 1; ++i)
    if (span.ids[i] == id) out += " copy " + std::to_string(i + 1);
  return out;
}

StatusCode ReviewList::RunReview(ReturnId ret) {
  items_.clear();
  // Findings are current only once the return is settled. The list was emptied first, so a failure
  // here leaves no old items behind.
  StatusCode st = engine_->Settle(ret);
  if (st) return st;
  for (uint16_t f = 0; f < engine_->Library().forms.size(); ++f) {
    const InstanceSpan span = host_->InstancesOf(ret, f);
    for (size_t i = 0; i < span.count; ++i)
      for (const Finding& fd : engine_->FindingsOf(span.ids[i]))
        if (fd.severity == kSeverityError)
          items_.push_back(Item{span.ids[i], fd.field, fd.sub, fd.text,
                                EngineInstanceTitle(*engine_, *host_, span.ids[i]) + ": " + fd.text});
  }
  const uint32_t n = queue_ ? queue_->Count(ret) : 0;
  for (uint32_t i = 0; i < n; ++i) {
    Item it{kNoInstance, 0, 0, std::string(), std::string()};
    // The text is fetched twice, without and with its location. If one item fails the whole list
    // is emptied, so a partial review is never shown.
    if ((st = queue_->Text(ret, i, it.text, 0)) != kStatusOk || (st = queue_->Text(ret, i, it.located, 1)) != kStatusOk ||
        (st = queue_->Reference(ret, i, &it.id, &it.field, &it.sub)) != kStatusOk) {
      items_.clear();
      return st;
    }
    items_.push_back(std::move(it));
  }
  return kStatusOk;
}

StatusCode ReviewList::GetText(uint32_t index, std::string& out, int withLocation) const {
  if (index >= items_.size()) return kStatusBadIndex;
  out = withLocation ? items_[index].located : items_[index].text;
  return kStatusOk;
}

// For callers that do not need the table row.
StatusCode ReviewList::GetReference(uint32_t index, InstanceId* id, uint16_t* field) const {
  uint16_t sub;
  return GetReference(index, id, field, &sub);
}

StatusCode ReviewList::GetReference(uint32_t index, InstanceId* id, uint16_t* field, uint16_t* sub) const {
  if (index >= items_.size()) return kStatusBadIndex;
  *id = items_[index].id;
  *field = items_[index].field;
  *sub = items_[index].sub;
  return kStatusOk;
}

// Runs the review anew instead of relying on an earlier list; a single item is enough to give
// kStatusReviewListsItems.
StatusCode ReviewList::CheckForExport(ReturnId ret) {
  const StatusCode st = RunReview(ret);
  if (st) return st;
  return items_.empty() ? StatusCode(kStatusOk) : StatusCode(kStatusReviewListsItems);
}

// Null covers several cases the caller cannot tell apart: no name, a library already in use, one
// not prepared, or one whose preparation failed. The pointer leads into prepared_ and lasts only
// as long as that entry.
const CalcLibrary* FormEngine::PreparedCalculations(const std::string& name) const {
  if (name.empty() || (loaded_ && loadedLibrary_ == name)) return nullptr;
  for (const PreparedLibrary& p : prepared_)
    if (p.name == name) return p.status == kStatusOk ? &p.calc : nullptr;
  return nullptr;
}

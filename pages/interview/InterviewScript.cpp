/*
 * Reads, checks, runs and writes interview scripts stored as one little-endian block of header,
 * eight tables and a string pool. Decode fills a local script table by table, so that each table's
 * indexes can be checked against those already read, and hands it over only when the whole block
 * passes. Encode writes the same layout back through Writer and Pool. Conditions are runs of
 * postfix words in one shared code vector: VerifyCondition checks them during decoding, and
 * EvaluateCondition runs them against operands the caller supplies. Resolve is a separate step
 * after Decode, which clears refFields; it ties the refs to the catalog's field numbers.
 */
#include "pages/interview/InterviewScript.h"

#include <cstring>

#include "document/FormShape.h"
#include "pages/interview/InterviewEngine.h"

namespace {

// Little-endian reading with bounds known by the caller.
NameKey KeyAt(const uint8_t* p) {
  // The stored key has no terminator, so it is copied into a buffer one byte longer and ended
  // there before NameKey reads it as text.
  char text[NameKey::kSize + 1];
  std::memcpy(text, p, NameKey::kSize);
  text[NameKey::kSize] = 0;
  return NameKey(text);
}

uint16_t Get16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
uint32_t Get32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) | (static_cast<uint32_t>(p[2]) << 16) |
         (static_cast<uint32_t>(p[3]) << 24);
}

// Appends little-endian values to a growing buffer. The Patch methods overwrite bytes that already
// exist, so the buffer must reach past the patched position first; Encode ensures this by laying
// down the whole header as zeros.
class Writer {
 public:
  std::vector<uint8_t> bytes;
  void U8(uint8_t v) { bytes.push_back(v); }
  void U16(uint16_t v) {
    bytes.push_back(static_cast<uint8_t>(v));
    bytes.push_back(static_cast<uint8_t>(v >> 8));
  }
  void U32(uint32_t v) {
    for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<uint8_t>(v >> (8 * i)));
  }
  void Key(const NameKey& k) { bytes.insert(bytes.end(), k.Bytes(), k.Bytes() + NameKey::kSize); }
  void Patch32(size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<uint8_t>(v >> (8 * i));
  }
  void Patch16(size_t at, uint16_t v) {
    bytes[at] = static_cast<uint8_t>(v);
    bytes[at + 1] = static_cast<uint8_t>(v >> 8);
  }
};

// The string pool being built: offset 0 is the empty text.
class Pool {
 public:
  // The two zero bytes are a length of 0, so offset 0 reads as an empty text and the first real
  // text starts at offset 2.
  Pool() { data_.assign(2, 0); }
  uint32_t Add(const std::string& text) {
    if (text.empty()) return 0;
    uint32_t at = static_cast<uint32_t>(data_.size());
    // The length prefix is 16 bits, so a longer text is cut to its first 65535 bytes. Equal texts
    // are not shared: each Add of a non-empty text appends a new copy.
    size_t n = text.size() > 0xFFFF ? 0xFFFF : text.size();
    data_.push_back(static_cast<uint8_t>(n));
    data_.push_back(static_cast<uint8_t>(n >> 8));
    data_.insert(data_.end(), text.begin(), text.begin() + static_cast<std::ptrdiff_t>(n));
    return at;
  }
  const std::vector<uint8_t>& Data() const { return data_; }

 private:
  std::vector<uint8_t> data_;
};

// Reading side: every text offset checked against the pool.
struct Reader {
  const uint8_t* pool = nullptr;
  size_t poolSize = 0;
  // Stays false once any check fails. Decode keeps reading with empty texts in place of bad ones
  // and looks at the flag before it hands over the result.
  bool ok = true;
  std::string Text(uint32_t offset) {
    if (offset == 0) return std::string();
    // The offset is compared before the subtraction, which would otherwise wrap. With a pool of 10
    // bytes and offset 4, 6 bytes remain: 2 for the length and at most 4 for the text.
    if (offset > poolSize || poolSize - offset < 2) {
      ok = false;
      return std::string();
    }
    uint16_t n = Get16(pool + offset);
    if (poolSize - offset - 2 < n) {
      ok = false;
      return std::string();
    }
    return std::string(reinterpret_cast<const char*>(pool + offset + 2), n);
  }
};

// The order is part of the stored format: it gives each table's place among the header's offsets
// and counts. kRecordSize must follow the same order.
enum Table { kRefs, kTopics, kPages, kEntries, kActions, kGuards, kTexts, kCode, kTableCount };
const size_t kRecordSize[kTableCount] = {kRefSize, kTopicSize, kPageSize, kEntrySize,
                                         kActionSize, kGuardSize, kChoiceSize, 2};

// Written without first + count, so nothing can overflow. For size 5, first 3 with count 2 passes
// and count 3 fails; an empty range may start at 5, just past the end.
bool InRange(uint32_t first, uint32_t count, size_t size) { return first <= size && count <= size - first; }

}  // namespace

// Walks the words once, tracking only how deep the stack would be, not the values. Field, Field,
// And takes 4 + 4 + 1 words and moves the depth through 1, 2 and 1, which is accepted.
bool VerifyCondition(const std::vector<uint16_t>& code, ScriptCondition condition, size_t refCount,
                     size_t textCount) {
  if (condition.count == 0) return true;
  if (condition.count > kMaxConditionWords || !InRange(condition.first, condition.count, code.size())) return false;
  size_t depth = 0;
  size_t end = static_cast<size_t>(condition.first) + condition.count;
  for (size_t i = condition.first; i < end;) {
    uint16_t op = code[i];
    if (op == kOpTerm) {
      // A term occupies four words, so all of them must lie inside this condition, not merely
      // inside the shared code vector.
      if (end - i < 4) return false;
      // Kind and compare share a word: 0x0301 is kind 1 (field) with compare 3 (set).
      uint8_t kind = static_cast<uint8_t>(code[i + 1] & 0xFF);
      uint8_t cmp = static_cast<uint8_t>(code[i + 1] >> 8);
      uint16_t target = code[i + 2];
      uint16_t literal = code[i + 3];
      if (kind < kOperandField || kind > kOperandPageField) return false;
      if (cmp < kCompareEqual || cmp > kCompareGreaterEqual) return false;
      // A variable's target is an id rather than an index into the refs, so it is not held to
      // refCount.
      if (kind != kOperandVariable && target >= refCount) return false;
      bool needsLiteral = cmp != kCompareSet && cmp != kCompareEmpty;
      // Set and empty compare with nothing and must carry 0xFFFF; the other compares must name an
      // existing text.
      if (needsLiteral ? literal >= textCount : literal != kNoRef) return false;
      if (++depth > kMaxConditionDepth) return false;
      i += 4;
    } else if (op == kOpCopies) {
      if (end - i < 4) return false;
      uint16_t cmp = code[i + 1];
      // Here the compare fills the whole word, and set and empty are refused because a number of
      // copies is compared with a count.
      if (cmp != kCompareEqual && cmp != kCompareNotEqual && (cmp < kCompareLess || cmp > kCompareGreaterEqual))
        return false;
      if (code[i + 2] >= refCount) return false;
      if (++depth > kMaxConditionDepth) return false;
      i += 4;
    } else if (op == kOpAnd || op == kOpOr) {
      // Two values are replaced by one, so the depth drops by just one.
      if (depth < 2) return false;
      --depth;
      ++i;
    } else if (op == kOpNot) {
      if (depth < 1) return false;
      ++i;
    } else {
      return false;
    }
  }
  // A depth above 1 means leftover values that no operator joined.
  return depth == 1;
}

// Range and stack limits are checked again here, so malformed words end in false instead of
// running past the code or the fixed stack. Kind, compare, target and literal go to the operands
// as stored.
bool EvaluateCondition(const std::vector<uint16_t>& code, ScriptCondition condition,
                       const ConditionOperands& operands) {
  if (condition.count == 0) return true;
  if (condition.count > kMaxConditionWords || !InRange(condition.first, condition.count, code.size())) return false;
  bool stack[kMaxConditionDepth];
  size_t depth = 0;
  size_t end = static_cast<size_t>(condition.first) + condition.count;
  for (size_t i = condition.first; i < end;) {
    uint16_t op = code[i];
    if ((op == kOpTerm || op == kOpCopies) && end - i >= 4 && depth < kMaxConditionDepth) {
      stack[depth++] = op == kOpTerm ? operands.Term(static_cast<uint8_t>(code[i + 1] & 0xFF),
                                                     static_cast<uint8_t>(code[i + 1] >> 8), code[i + 2], code[i + 3])
                                     : operands.Copies(code[i + 1], code[i + 2], code[i + 3]);
      i += 4;
    } else if ((op == kOpAnd || op == kOpOr) && depth >= 2) {
      // Both sides were worked out before the operator is reached, so there is no short circuit:
      // operands are asked for every term even when the first one settles the result.
      bool b = stack[--depth];
      stack[depth - 1] = op == kOpAnd ? (stack[depth - 1] && b) : (stack[depth - 1] || b);
      ++i;
    } else if (op == kOpNot && depth >= 1) {
      stack[depth - 1] = !stack[depth - 1];
      ++i;
    } else {
      return false;
    }
  }
  return depth == 1 && stack[0];
}

// Clears this object first and builds into a local script, so each failing return leaves an empty
// script rather than a partial one.
StatusCode InterviewScript::Decode(const uint8_t* data, size_t size) {
  *this = InterviewScript();
  if (!data || size < kScriptHeaderSize || std::memcmp(data, "IVWS", 4) != 0) return kStatusBadScript;
  if (Get16(data + 4) != kScriptFormat) return kStatusBadScript;
  uint32_t declared = Get32(data + 8);
  // The size must match exactly; trailing bytes are refused as well as a short block.
  if (declared != size) return kStatusBadScript;
  InterviewScript s;
  s.version = Get16(data + 6);
  s.library = KeyAt(data + 12);
  s.variablesForm = KeyAt(data + 20);
  uint32_t poolOffset = Get32(data + 28), poolSize = Get32(data + 32);
  // The pool needs at least the two bytes of the empty text and may not start inside the header.
  if (!InRange(poolOffset, poolSize, size) || poolOffset < kScriptHeaderSize || poolSize < 2) return kStatusBadScript;
  uint32_t offsets[kTableCount];
  uint16_t counts[kTableCount];
  for (int t = 0; t < kTableCount; ++t) {
    offsets[t] = Get32(data + 40 + 4 * t);
    counts[t] = Get16(data + 72 + 2 * t);
    // Computed in 64 bits, then compared with the space after the offset. Three topics, for
    // example, need 3 * 28 = 84 bytes there.
    uint64_t bytes = static_cast<uint64_t>(counts[t]) * kRecordSize[t];
    if (offsets[t] < kScriptHeaderSize || offsets[t] > size || bytes > size - offsets[t]) return kStatusBadScript;
  }
  Reader r;
  r.pool = data + poolOffset;
  r.poolSize = poolSize;

  // Code and texts come first, followed by refs, because the condition check below needs all
  // three.
  const uint8_t* p = data + offsets[kCode];
  s.code.resize(counts[kCode]);
  for (uint16_t i = 0; i < counts[kCode]; ++i) s.code[i] = Get16(p + 2 * i);

  p = data + offsets[kTexts];
  for (uint16_t i = 0; i < counts[kTexts]; ++i) s.choices.push_back(r.Text(Get32(p + 4 * i)));

  p = data + offsets[kRefs];
  for (uint16_t i = 0; i < counts[kRefs]; ++i, p += kRefSize) {
    ScriptRef ref;
    ref.form = KeyAt(p);
    ref.field = KeyAt(p + 8);
    ref.sub = Get16(p + 16);
    s.refs.push_back(ref);
  }
  const size_t refCount = s.refs.size(), textCount = s.choices.size();
  // Reads a first/count pair and checks its words at once. A refusal only clears r.ok, so the
  // caller can go on filling its record.
  auto condition = [&](const uint8_t* at) {
    ScriptCondition c{Get16(at), Get16(at + 2)};
    if (!VerifyCondition(s.code, c, refCount, textCount)) r.ok = false;
    return c;
  };
  auto refOrNone = [&](uint16_t v) {
    if (v != kNoRef && v >= refCount) r.ok = false;
    return v;
  };

  // Actions and guards are read before the entries and pages whose ranges point into them, so
  // those ranges can be checked against the final sizes.
  p = data + offsets[kActions];
  for (uint16_t i = 0; i < counts[kActions]; ++i, p += kActionSize) {
    ScriptAction a;
    a.opcode = p[0];
    a.target = Get16(p + 2);
    a.literal = r.Text(Get32(p + 4));
    if (a.opcode < kActSet || a.opcode > kActFinish) r.ok = false;
    // Only these opcodes have their target checked as a ref index; the others may carry any value.
    bool refTarget = a.opcode == kActSet || a.opcode == kActClear || a.opcode == kActCreate ||
                     a.opcode == kActCreateTell;
    if (refTarget && a.target >= refCount) r.ok = false;
    s.actions.push_back(a);
  }
  p = data + offsets[kGuards];
  for (uint16_t i = 0; i < counts[kGuards]; ++i, p += kGuardSize) {
    ScriptGuard g;
    g.condition = condition(p);
    g.message = r.Text(Get32(p + 4));
    s.guards.push_back(g);
  }
  p = data + offsets[kEntries];
  for (uint16_t i = 0; i < counts[kEntries]; ++i, p += kEntrySize) {
    ScriptEntry e;
    e.kind = p[0];
    e.placement = p[1];
    e.flags = Get16(p + 2);
    e.width = p[4];
    e.lines = p[5];
    e.valueType = p[6];
    e.label = r.Text(Get32(p + 8));
    e.target = Get16(p + 12);
    e.firstChoice = Get16(p + 14);
    e.choiceCount = Get16(p + 16);
    e.condition = condition(p + 18);
    e.firstAction = Get16(p + 22);
    e.actionCount = Get16(p + 24);
    if (e.kind < kEntryButton || e.kind > kEntryList || e.placement > kPlaceColumn) r.ok = false;
    if ((e.flags & kEntryFlagField) && e.target >= refCount) r.ok = false;
    // target is either a ref index or a variable id, so an entry may not claim both.
    if ((e.flags & kEntryFlagField) && (e.flags & kEntryFlagVariable)) r.ok = false;
    if (!InRange(e.firstChoice, e.choiceCount, textCount)) r.ok = false;
    if (!InRange(e.firstAction, e.actionCount, s.actions.size())) r.ok = false;
    s.entries.push_back(e);
  }
  p = data + offsets[kTopics];
  for (uint16_t i = 0; i < counts[kTopics]; ++i, p += kTopicSize) {
    ScriptTopic t;
    t.key = r.Text(Get32(p));
    t.title = r.Text(Get32(p + 4));
    t.formRef = refOrNone(Get16(p + 8));
    t.condition = condition(p + 10);
    t.loopKind = p[14];
    t.level = p[15];
    t.loopRef = refOrNone(Get16(p + 16));
    t.nameRef = refOrNone(Get16(p + 18));
    t.max = Get16(p + 20);
    t.firstPage = Get16(p + 22);
    t.pageCount = Get16(p + 24);
    if (t.key.empty() || t.loopKind > kLoopRows) r.ok = false;
    // A looping topic needs both its loop ref and its name ref; a topic without a loop may leave
    // them at 0xFFFF.
    if (t.loopKind != kLoopNone && (t.loopRef == kNoRef || t.nameRef == kNoRef)) r.ok = false;
    // The pages are not read yet, so the range is checked against the header's count.
    if (!InRange(t.firstPage, t.pageCount, counts[kPages])) r.ok = false;
    s.topics.push_back(t);
  }
  p = data + offsets[kPages];
  for (uint16_t i = 0; i < counts[kPages]; ++i, p += kPageSize) {
    ScriptPage g;
    g.key = r.Text(Get32(p));
    g.band = r.Text(Get32(p + 4));
    g.markup = r.Text(Get32(p + 8));
    g.clip = r.Text(Get32(p + 12));
    g.refType = r.Text(Get32(p + 16));
    g.refKey = r.Text(Get32(p + 20));
    g.refTitle = r.Text(Get32(p + 24));
    g.topic = Get16(p + 28);
    g.condition = condition(p + 30);
    g.firstEntry = Get16(p + 34);
    g.entryCount = Get16(p + 36);
    g.firstGuard = Get16(p + 38);
    g.guardCount = Get16(p + 40);
    g.firstAction = Get16(p + 42);
    g.actionCount = Get16(p + 44);
    g.picture = Get16(p + 46);
    g.mode = p[48];
    g.tab = p[49];
    g.focus = p[50];
    g.flags = Get16(p + 52);
    if (g.key.empty() || g.topic >= s.topics.size() || g.mode > 2 || g.tab > 2) r.ok = false;
    if (!InRange(g.firstEntry, g.entryCount, s.entries.size()) || !InRange(g.firstGuard, g.guardCount, s.guards.size()) ||
        !InRange(g.firstAction, g.actionCount, s.actions.size()))
      r.ok = false;
    // 0 and entryCount itself are both accepted, so three entries allow 0 to 3.
    if (g.focus > g.entryCount) r.ok = false;
    s.pages.push_back(g);
  }
  // Every page lies inside its own topic's range, in order.
  for (size_t i = 0; r.ok && i < s.topics.size(); ++i) {
    // The loop runs only while r.ok holds, because the page ranges used as indexes below are known
    // to be valid only then.
    const ScriptTopic& t = s.topics[i];
    for (uint16_t k = 0; k < t.pageCount; ++k) {
      if (s.pages[t.firstPage + k].topic != i) r.ok = false;
    }
    // A looping topic must have pages and open with one flagged as a hub.
    if (t.loopKind != kLoopNone && (t.pageCount == 0 || !(s.pages[t.firstPage].flags & kPageHub))) r.ok = false;
  }
  for (size_t i = 0; r.ok && i < s.pages.size(); ++i) {
    const ScriptTopic& t = s.topics[s.pages[i].topic];
    // Catches pages outside their topic's range, which the loop above can't see. If topic 0 covers
    // two pages but a third also names topic 0, that loop passes and page 2 fails here.
    if (i < t.firstPage || i >= static_cast<size_t>(t.firstPage) + t.pageCount) r.ok = false;
  }
  if (!r.ok) return kStatusBadScript;
  *this = std::move(s);
  return kStatusOk;
}

// Writes fields in exactly the order and widths Decode reads by fixed position, zero padding
// included, so a layout change has to be made in both. Texts go into the pool as their records are
// written, and only their offsets land in the tables.
std::vector<uint8_t> InterviewScript::Encode() const {
  Writer w;
  Pool pool;
  // Reserves the header as zeros, since sizes and offsets are known only after the tables are
  // written. The reserved word at 36 is not patched and stays 0.
  w.bytes.assign(kScriptHeaderSize, 0);
  std::memcpy(w.bytes.data(), "IVWS", 4);
  w.Patch16(4, kScriptFormat);
  w.Patch16(6, version);
  std::memcpy(w.bytes.data() + 12, library.Bytes(), NameKey::kSize);
  std::memcpy(w.bytes.data() + 20, variablesForm.Bytes(), NameKey::kSize);
  uint32_t offsets[kTableCount];
  size_t counts[kTableCount] = {refs.size(), topics.size(), pages.size(), entries.size(),
                                actions.size(), guards.size(), choices.size(), code.size()};

  offsets[kRefs] = static_cast<uint32_t>(w.bytes.size());
  for (const ScriptRef& r : refs) {
    w.Key(r.form);
    w.Key(r.field);
    w.U16(r.sub);
  }
  offsets[kTopics] = static_cast<uint32_t>(w.bytes.size());
  for (const ScriptTopic& t : topics) {
    w.U32(pool.Add(t.key));
    w.U32(pool.Add(t.title));
    w.U16(t.formRef);
    w.U16(t.condition.first);
    w.U16(t.condition.count);
    w.U8(t.loopKind);
    w.U8(t.level);
    w.U16(t.loopRef);
    w.U16(t.nameRef);
    w.U16(t.max);
    w.U16(t.firstPage);
    w.U16(t.pageCount);
    // Pads the record from 26 to the 28 bytes of kTopicSize.
    w.U16(0);
  }
  offsets[kPages] = static_cast<uint32_t>(w.bytes.size());
  for (const ScriptPage& g : pages) {
    for (const std::string* text : {&g.key, &g.band, &g.markup, &g.clip, &g.refType, &g.refKey, &g.refTitle})
      w.U32(pool.Add(*text));
    w.U16(g.topic);
    w.U16(g.condition.first);
    w.U16(g.condition.count);
    w.U16(g.firstEntry);
    w.U16(g.entryCount);
    w.U16(g.firstGuard);
    w.U16(g.guardCount);
    w.U16(g.firstAction);
    w.U16(g.actionCount);
    w.U16(g.picture);
    w.U8(g.mode);
    w.U8(g.tab);
    w.U8(g.focus);
    w.U8(0);
    w.U16(g.flags);
    w.U16(0);
  }
  offsets[kEntries] = static_cast<uint32_t>(w.bytes.size());
  for (const ScriptEntry& e : entries) {
    w.U8(e.kind);
    w.U8(e.placement);
    w.U16(e.flags);
    w.U8(e.width);
    w.U8(e.lines);
    w.U8(e.valueType);
    w.U8(0);
    w.U32(pool.Add(e.label));
    w.U16(e.target);
    w.U16(e.firstChoice);
    w.U16(e.choiceCount);
    w.U16(e.condition.first);
    w.U16(e.condition.count);
    w.U16(e.firstAction);
    w.U16(e.actionCount);
    w.U16(0);
  }
  offsets[kActions] = static_cast<uint32_t>(w.bytes.size());
  for (const ScriptAction& a : actions) {
    w.U8(a.opcode);
    w.U8(0);
    w.U16(a.target);
    w.U32(pool.Add(a.literal));
  }
  offsets[kGuards] = static_cast<uint32_t>(w.bytes.size());
  for (const ScriptGuard& g : guards) {
    w.U16(g.condition.first);
    w.U16(g.condition.count);
    w.U32(pool.Add(g.message));
  }
  offsets[kTexts] = static_cast<uint32_t>(w.bytes.size());
  for (const std::string& c : choices) w.U32(pool.Add(c));
  offsets[kCode] = static_cast<uint32_t>(w.bytes.size());
  for (uint16_t word : code) w.U16(word);
  // The pool goes last because it is complete only once every table has added its texts.
  uint32_t poolOffset = static_cast<uint32_t>(w.bytes.size());
  w.bytes.insert(w.bytes.end(), pool.Data().begin(), pool.Data().end());
  // This total is what Decode compares with the block's size, so it is taken after the pool is
  // appended.
  w.Patch32(8, static_cast<uint32_t>(w.bytes.size()));
  w.Patch32(28, poolOffset);
  w.Patch32(32, static_cast<uint32_t>(pool.Data().size()));
  for (int t = 0; t < kTableCount; ++t) {
    w.Patch32(40 + 4 * static_cast<size_t>(t), offsets[t]);
    // The last table, code, puts its offset at 40 + 28 = 68 and its count at 72 + 14 = 86, which
    // ends the header at 88.
    w.Patch16(72 + 2 * static_cast<size_t>(t), static_cast<uint16_t>(counts[t]));
  }
  return w.bytes;
}

StatusCode InterviewScript::Resolve(FormCatalog* catalog) {
  // Zeros are set first, so a ref that names only a form keeps 0. After a mismatch, refs already
  // handled keep their numbers while the rest stay 0.
  refFields.assign(refs.size(), 0);
  if (!catalog) return kStatusScriptMismatch;
  static const NameKey kBlank;
  for (size_t i = 0; i < refs.size(); ++i) {
    FormShape* shape = catalog->FindForm(refs[i].form);
    if (!shape) return kStatusScriptMismatch;
    if (refs[i].field == kBlank) continue;
    // A nonzero result means the lock failed, and the return comes without an unlock; once locked,
    // the tables are unlocked before the next return.
    if (shape->LockTables()) return kStatusScriptMismatch;
    uint16_t field = shape->FindField(refs[i].field);
    const FieldEntry* entry = field ? shape->Entry(field) : nullptr;
    uint16_t repeats = field ? shape->RepeatCount(field) : 0;
    shape->UnlockTables();
    if (!field || !entry) return kStatusScriptMismatch;
    // A repeated field's rows are 1-based (0: the row the page stands on); others have 0 only.
    if (entry->group == kNoGroup ? refs[i].sub != 0 : (repeats != kVariableRows && refs[i].sub > repeats))
      return kStatusScriptMismatch;
    // Reached only when sub fits: with a RepeatCount of 5 a grouped field takes 0 to 5, with
    // kVariableRows any sub, and a field without a group only 0.
    refFields[i] = field;
  }
  // A blank key means the script has no variables form, which is not a mismatch. Only the form's
  // presence is checked, not the variable ids.
  if (variablesForm != kBlank && !catalog->FindForm(variablesForm)) return kStatusScriptMismatch;
  return kStatusOk;
}

// Searches from the front, so with duplicate keys the lowest index wins.
int InterviewScript::FindPage(const std::string& key) const {
  for (size_t i = 0; i < pages.size(); ++i) {
    if (pages[i].key == key) return static_cast<int>(i);
  }
  return -1;
}

int InterviewScript::FindTopic(const std::string& key) const {
  for (size_t i = 0; i < topics.size(); ++i) {
    if (topics[i].key == key) return static_cast<int>(i);
  }
  return -1;
}

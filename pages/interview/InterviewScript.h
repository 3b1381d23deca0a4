#pragma once
// An interview script in memory and its stored form, typed resource 4600
// of a form library (little-endian):
//
//   header (88 bytes): "IVWS", u16 format 1, u16 script version, u32 size,
//     library key (8), variables form key (8), u32 string pool offset and
//     size, u32 reserved, then eight u32 table offsets and eight u16
//     counts, in table order: refs, topics, pages, entries, actions,
//     guards, choices, code words
//   ref (18):    form key, field key (blank: the form itself), u16 sub
//   topic (28):  key, title, u16 form ref, condition, u8 loop kind, u8
//                level, u16 loop ref (copies: the form; rows: a field of
//                the group), u16 name-field ref, u16 max, u16 first page,
//                u16 page count, u16 0
//   page (56):   key, band, markup, clip, reference type, key and title;
//                u16 topic, condition, first/count of entries, guards and
//                actions, u16 picture, u8 mode, u8 tab, u8 focus, u8 0,
//                u16 flags
//   entry (28):  u8 kind, u8 placement, u16 flags, u8 width, u8 lines, u8
//                value type, u8 0, label, u16 ref or variable, first/count
//                of choices, condition, first/count of actions, u16 0
//   action (8):  u8 opcode, u8 0, u16 ref or variable, literal
//   guard (8):   condition, message
//   text (4):    a choice text or a condition's literal
//   code (2):    postfix words (see ConditionCode)
// Texts are u32 offsets into the pool, each a u16 length and its bytes;
// offset 0 is the empty text. A condition is u16 first word and u16 word
// count (0 words: always true). Refs and variables are indexes; 0xFFFF is
// none. Every count, offset and text is checked against the resource's
// size; a script is loaded whole or not at all (25321).
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "foundation/NameKey.h"
#include "foundation/Status.h"

class FormCatalog;
class FormShape;

enum : uint16_t { kScriptResourceType = 4600, kScriptFormat = 1, kNoRef = 0xFFFF };
enum : size_t {
  kScriptHeaderSize = 88, kRefSize = 18, kTopicSize = 28, kPageSize = 56, kEntrySize = 28,
  kActionSize = 8, kGuardSize = 8, kChoiceSize = 4,
};

// Condition words. A term pushes one truth value; and/or pop two, not one.
//   kOpTerm, operand kind | compare << 8, ref or variable, literal (an index
//     into the text table, 0xFFFF for none)
//   kOpCopies, compare, form ref, count
enum : uint16_t {
  kOpTerm = 1, kOpCopies = 2, kOpAnd = 0x10, kOpOr = 0x11, kOpNot = 0x12,
};
enum : uint8_t { kOperandField = 1, kOperandVariable = 2, kOperandPageField = 3 };
enum : uint8_t {
  kCompareEqual = 1, kCompareNotEqual = 2, kCompareSet = 3, kCompareEmpty = 4,
  kCompareLess = 5, kCompareGreater = 6, kCompareLessEqual = 7, kCompareGreaterEqual = 8,
};
enum : size_t { kMaxConditionWords = 64, kMaxConditionDepth = 8 };

enum : uint8_t {
  kActSet = 1, kActSetVariable = 2, kActClear = 3, kActClearVariable = 4, kActCreate = 5, kActCreateTell = 6,
  kActAdd = 7, kActChange = 8, kActRemove = 9, kActDone = 10, kActYes = 11, kActNo = 12, kActFinish = 13,
};
enum : uint8_t { kLoopNone = 0, kLoopCopies = 1, kLoopRows = 2 };
enum : uint16_t {
  kPageContinueOff = 1, kPageBackOff = 2, kPageUncounted = 4, kPageHub = 8, kPageConfirm = 0x10,
  kPageNoPicture = 0x20, kPageHasMode = 0x40,
};
enum : uint16_t {
  kEntryFlagField = 1, kEntryFlagLink = 2, kEntryFlagRequired = 4, kEntryFlagVariable = 8, kEntryFlagLoopList = 0x10,
};

struct ScriptCondition {
  uint16_t first = 0, count = 0;
};
struct ScriptRef {
  NameKey form, field;  // a blank field names the form
  uint16_t sub = 0;
};
struct ScriptTopic {
  std::string key, title;
  uint16_t formRef = kNoRef;
  ScriptCondition condition;
  uint8_t loopKind = kLoopNone, level = 1;
  uint16_t loopRef = kNoRef, nameRef = kNoRef, max = 0;
  uint16_t firstPage = 0, pageCount = 0;
};
struct ScriptPage {
  std::string key, band, markup, clip, refType, refKey, refTitle;
  uint16_t topic = 0;
  ScriptCondition condition;
  uint16_t firstEntry = 0, entryCount = 0, firstGuard = 0, guardCount = 0, firstAction = 0, actionCount = 0;
  uint16_t picture = 0;
  uint8_t mode = 0, tab = 0, focus = 0;
  uint16_t flags = 0;
};
struct ScriptEntry {
  uint8_t kind = 2, placement = 2;
  uint16_t flags = 0;
  uint8_t width = 0, lines = 0, valueType = 0;
  std::string label;
  uint16_t target = kNoRef;  // ref index, or variable id with kEntryFlagVariable
  uint16_t firstChoice = 0, choiceCount = 0;
  ScriptCondition condition;
  uint16_t firstAction = 0, actionCount = 0;
};
struct ScriptAction {
  uint8_t opcode = 0;
  uint16_t target = kNoRef;
  std::string literal;
};
struct ScriptGuard {
  ScriptCondition condition;
  std::string message;
};

class InterviewScript {
 public:
  uint16_t version = 0;
  NameKey library, variablesForm;
  std::vector<ScriptRef> refs;
  std::vector<ScriptTopic> topics;
  std::vector<ScriptPage> pages;
  std::vector<ScriptEntry> entries;
  std::vector<ScriptAction> actions;
  std::vector<ScriptGuard> guards;
  std::vector<std::string> choices;
  std::vector<uint16_t> code;

  // Resolved field numbers of the refs (0: the form itself), after Resolve.
  std::vector<uint16_t> refFields;

  // Reads a stored script; 25321 for anything malformed (the script is
  // then left empty).
  StatusCode Decode(const uint8_t* data, size_t size);
  // The stored form.
  std::vector<uint8_t> Encode() const;
  // Checks every ref against the library's forms and fields (25322).
  StatusCode Resolve(FormCatalog* library);

  // The page index of a key (case as written), or -1.
  int FindPage(const std::string& key) const;
  int FindTopic(const std::string& key) const;
  // The variable form's field behind a variable id: ids are field numbers.
  const ScriptRef* Ref(uint16_t index) const { return index < refs.size() ? &refs[index] : nullptr; }
};

// What a condition's terms read: the engine answers them from the return.
class ConditionOperands {
 public:
  virtual ~ConditionOperands() = default;
  virtual bool Term(uint8_t operandKind, uint8_t compare, uint16_t target, uint16_t literal) const = 0;
  virtual bool Copies(uint16_t compare, uint16_t formRef, uint16_t count) const = 0;
};

// Runs a condition (no words: true); one that VerifyCondition refuses
// answers false.
bool EvaluateCondition(const std::vector<uint16_t>& code, ScriptCondition condition,
                       const ConditionOperands& operands);

// Checks a condition's words: known opcodes and compares, operands inside
// the code, refs inside the ref table, literals inside the text table, at
// most 64 words, a stack depth of at most 8 and exactly one result.
bool VerifyCondition(const std::vector<uint16_t>& code, ScriptCondition condition, size_t refCount,
                     size_t textCount);

#pragma once
// The files of a return transfer: the request file the program writes for
// the service, and the answer file the service sends back. Both are plain
// texts; TRANSFER.md beside this file describes them.
//
// Portable: the program, the service stand-in and the tests share it.
#include <cstdint>
#include <string>
#include <vector>

namespace transfer {

// The request: twelve texts, in order.
constexpr size_t kRequestItems = 12;
// Bounds of an answer file: a longer line, more entries or more records per
// entry, or a larger file is refused as damaged.
constexpr size_t kAnswerMaxBytes = 1u << 20;
constexpr size_t kAnswerMaxLine = 4096;
constexpr size_t kAnswerMaxEntries = 256;
constexpr size_t kAnswerMaxRecords = 256;

enum Status : uint16_t {
  kOk = 0,
  kNoFile = 117,     // the file cannot be opened or read
  kDamaged = 503,    // not a file of this kind, or beyond a bound
  kEmpty = 3,        // an answer without entries
  kWriteFailed = 2,  // the request file could not be written whole
};

// What the program knows when it builds a request.
struct RequestInputs {
  std::string programText;   // the application's identification text
  uint32_t programNumber = 0;
  std::string returnName;
  uint32_t returnLibrary = 0;  // the form-library number
  std::string returnText1, returnText2;
  uint32_t settingsMode = 0;   // 1 to 3
  std::string settingsName;
  uint32_t settingsLibrary = 0;  // of the return the settings name finds
  std::string settingsText1, settingsText2;
};
// The text of mode 1 in items 7, 8 and 12.
extern const char* const kModeOneText;

// The twelve items of a request. A settings name shorter than five
// characters gives an empty item 12.
std::vector<std::string> BuildRequestItems(const RequestInputs& in);

// A request file: its header, then one item a line; the second pass names
// its pack file. A text holding a line break has it replaced by a space.
std::string RequestFileText(const std::vector<std::string>& items, const std::string& packPath);
Status WriteRequestFile(const std::string& path, const std::vector<std::string>& items,
                        const std::string& packPath);
// Reads a request file back (the service stand-in and the tests).
Status ParseRequestText(const std::string& text, std::vector<std::string>& items, std::string& packPath);
Status ReadRequestFile(const std::string& path, std::vector<std::string>& items, std::string& packPath);

struct StatusRecord {
  uint16_t code = 0;
  std::string text;
};
struct FieldRecord {
  std::string texts[4];
};
struct AnswerEntry {
  std::string library;
  std::string name;
  std::string value;
  uint16_t kind = 0;  // 0 to 5
  std::string first, second;
  std::string remark;
  std::vector<StatusRecord> statuses;
  std::vector<FieldRecord> fields;
};

// Parses an answer text; entries are appended only when the whole text is
// sound. kEmpty for an answer without entries.
Status ParseAnswerText(const std::string& text, std::vector<AnswerEntry>& entries);
Status ReadAnswerFile(const std::string& path, std::vector<AnswerEntry>& entries);
// The answer file of a list of entries (the stand-in's data and the tests).
std::string AnswerFileText(const std::vector<AnswerEntry>& entries);

// The lists a document file keeps from the service's list answers: the
// answer entries gathered into the return (kind 0), the answer entries
// shown with their remarks (kind 1), and the service's lists (kind 2): a
// name and the non-empty texts of its field records, in order. Other kinds
// are kept in none of them.
struct ListEntry {
  std::string name;
  std::vector<std::string> texts;
};
struct HeldLists {
  std::vector<AnswerEntry> gathered;
  std::vector<AnswerEntry> pairs;
  std::vector<ListEntry> entries;
};
HeldLists SplitLists(const std::vector<AnswerEntry>& held);
// A list answer taken into the held entries: with another key the held
// entries are dropped first; an entry of the same library, name and kind
// as a held one takes its place, others are appended.
void MergeListAnswer(std::vector<AnswerEntry>& held, std::string& heldKey, const std::vector<AnswerEntry>& answer,
                     const std::string& key);

// What an imported answer's status record adds to the message.
enum class StatusLine { None, Notice, Text };
StatusLine ClassifyStatus(uint16_t code);

// The export file's base: the document's file name without its extension.
// The first '.' at or after the fourth character from the end cuts the name
// when it stands at index 2 or later; otherwise the name is kept whole.
std::string ExportBaseName(const std::string& fileName);

}  // namespace transfer

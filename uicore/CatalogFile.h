#pragma once
// The catalog of named entries the element list and the reference list read:
// the *.cat files of the data folder, each a text file of entries.
//
// File format (lines end in LF or CR LF; '#' at a line's start is a comment):
//   TAXDESK CATALOG 1                 the first line
//   entry KIND NAME                   starts an entry: KIND a number 1..65535,
//                                     NAME the rest of the line (may hold '&')
//   text | line FORM FIELD | form FORM | variant NAME
//     ...marked-up lines...           a block, closed by a line "end": the
//   end                               entry's own text (for kind 1286 the
//                                     element list's text), the explanation of
//                                     one field of a form, of a form, or the
//                                     text of one variant of a topic (a topic
//                                     with variants asks which one is meant)
// Limits, checked while reading: a file of at most kCatalogFileLimit bytes,
// lines of at most kCatalogLineLimit bytes, names of at most kCatalogNameLimit,
// blocks of at most kCatalogTextLimit bytes, kCatalogEntryLimit entries.
// Portable.
#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "foundation/Status.h"

enum : uint16_t {
  kCatalogLineEntry = 1283,   // explanations by form and field
  kCatalogFormEntry = 1284,   // explanations by form
  kCatalogTopicEntry = 1286,  // a text of its own (an index of topics)
};

enum : StatusCode {
  kStatusCatalogInvalid = 11314,  // a catalog file is not well formed
};

constexpr size_t kCatalogFileLimit = 1u << 20;
constexpr size_t kCatalogLineLimit = 1024;
constexpr size_t kCatalogNameLimit = 80;
constexpr size_t kCatalogTextLimit = 64u * 1024;
constexpr size_t kCatalogEntryLimit = 256;
constexpr size_t kCatalogVariantLimit = 32;  // variants of one entry

struct CatalogEntry {
  uint16_t kind = 0;
  std::string name;
  std::string text;  // marked-up
  std::map<std::string, std::string> lines;  // "FORM FIELD" -> marked-up text
  std::map<std::string, std::string> forms;  // "FORM" -> marked-up text
  struct Variant {
    std::string name;
    std::string text;  // marked-up
  };
  std::vector<Variant> variants;  // in file order

  // The explanation of a form's field or of a form; null without one.
  const std::string* FindLine(const std::string& form, const std::string& field) const;
  const std::string* FindForm(const std::string& form) const;
};

// Reads one file's bytes; appends its entries to `out` only when the whole
// file reads. `errorLine` (optional) gets the 1-based line of the fault.
StatusCode ReadCatalogFile(const char* data, size_t size, std::vector<CatalogEntry>* out,
                           size_t* errorLine = nullptr);

// A name without its mnemonic ampersands ("&&" stands for one '&').
std::string CatalogPlainName(const std::string& name);

// The entries of a catalog folder, in the order of the files given.
class CatalogSet {
 public:
  // Reads each file; a file that does not read is left out and its status
  // kept (LastFault). Answers the number of files read.
  int LoadFiles(const std::vector<std::string>& paths);
  StatusCode AddFile(const char* data, size_t size);
  const std::vector<CatalogEntry>& Entries() const { return entries_; }
  StatusCode LastFault() const { return fault_; }

  // The first entry whose name, without ampersands, holds `name` (its own
  // ampersands removed too); null when none does or the name is empty.
  const CatalogEntry* FindEntryByName(const std::string& name) const;
  // A list of names separated by '|', ';' or ',' (blanks around a name are
  // dropped): the entry of the first name that finds one.
  const CatalogEntry* FindListed(const std::string& names) const;
  // The entries of kind 1286 a menu lists, in order, at most `limit`,
  // without the index entry (the one `indexNames` lists).
  std::vector<const CatalogEntry*> MenuTopics(const std::string& indexNames, size_t limit = 6) const;
  // Every entry of kind 1286, in order: the topics a topic list shows.
  std::vector<const CatalogEntry*> Topics() const;

 private:
  std::vector<CatalogEntry> entries_;
  StatusCode fault_ = 0;
};

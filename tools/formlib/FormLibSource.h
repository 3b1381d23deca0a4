#pragma once
// The form-library compiler's sources (FORMAT.md beside this file): a folder
// per library with library.lib and one *.form file per form, parsed into the
// items of one indexed resource file per library.
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "tools/rescompile/ResourceSource.h"

// A field of the `marker` kind: its directory flags carry this bit (the
// program reads it as kEntryMarker); such a field has no cell on a page.
constexpr uint32_t kFieldMarkerFlag = 0x10000;

struct FieldSource {
  std::string name;
  uint8_t code = 0, kind = 0;
  uint32_t flags = 0;
  std::string text, note;
  bool hasText = false, hasNote = false;
  std::string linkForm, linkField;
  uint8_t linkFlags = 0;
  uint32_t line = 0;
  // Field rules (type 2110): `rules` words and `choices LIST`.
  bool hasRules = false;
  uint8_t ruleFlags = 0;
  uint16_t maxLength = 0;
  std::string minText, maxText;
  std::string choices;  // the name of a choice list of the form or the library
};

// A static choice list (type 2120): rows of value and display text. Ids are
// given in the library's order: library.lib's lists, then each form's.
struct ChoiceListSource {
  std::string name;
  uint32_t line = 0;
  std::vector<std::pair<std::string, std::string>> rows;
};

struct GroupSource {
  std::string name;
  uint16_t first = 0, last = 0;  // field numbers
  int16_t repeat = 0;
  char base = '1';
  std::string linkFirst, linkSecond;
  bool part2 = false;
};

// A table or record authored in a source, already encoded.
struct TableSource {
  uint16_t type = 0;
  std::vector<uint8_t> data;
};

struct FormSource {
  std::string name;
  std::string file;
  uint32_t line = 0;
  std::map<int, std::string> descriptor;  // descriptor text n
  std::vector<FieldSource> part1, part2;
  std::vector<GroupSource> groups;
  std::vector<TableSource> tables;
  std::vector<ChoiceListSource> choices;
  uint16_t subId = 0;
  // All fields, the first directory part then the second; number n is index n - 1.
  std::vector<const FieldSource*> Fields() const;
  uint16_t FieldNumber(const std::string& field) const;
};

// `fieldmap N "TITLE" [PREFIX]`: keyed text list N, titled TITLE, made from
// the reference collection's field map TITLE.fields ("FORM FIELD item"
// lines, from `refcompile --field-map`) in the field-map folder: the lines
// of the library's own forms and fields in the collection's order, keyed 1,
// 2, ...; of a field named twice, the line whose item starts with PREFIX,
// else the first.
struct FieldMapSource {
  uint16_t number = 0;
  std::string title, prefix;
  uint32_t line = 0;
  // The collection's lines as read: (form, field, item).
  std::vector<std::vector<std::string>> lines;
};

struct LibrarySource {
  std::string name;
  std::string fileName;   // output file name
  std::string folder;
  std::string links;      // the library that field links point into
  uint8_t orderByte = 0;
  uint16_t subId = 1;
  std::map<int, std::string> descriptor;
  std::vector<TableSource> tables;
  std::vector<ChoiceListSource> choices;
  std::vector<FormSource> forms;
  std::string calcFile, calcText;  // the library's calculations (*.calc), if any
  std::string interviewFile, interviewText;  // its interview script (interview.ivw), if any
  // The rules of the shared forms it includes: (file, text), in form order.
  std::vector<std::pair<std::string, std::string>> sharedCalcs;
  std::vector<FieldMapSource> fieldMaps;
  const FormSource* FindForm(const std::string& name) const;
};

// The folder of the collections' field maps that `fieldmap` reads (formlib
// --field-maps DIR); without it a library with a `fieldmap` fails.
void SetFieldMapFolder(const std::string& folder);
// The rows of a field map's list, in key order (1, 2, ...).
std::vector<std::string> FieldMapRows(const LibrarySource& library, const FieldMapSource& map);
// Every line of each collection's field map must name a field of one of the
// libraries that map from that collection: false with a message naming the
// library, its fieldmap line and the line refused.
bool CheckFieldMaps(const std::vector<LibrarySource>& all, std::string* error);

// Parses a library folder. False with "FILE:LINE: message" on the first fault.
bool ParseLibraryFolder(const std::string& folder, LibrarySource* out, std::string* error);
// Encodes a parsed library, resolving field links against the others and
// compiling its calculations against its own field directories; false with a
// message naming the form and field of an unknown link target, or with the
// calculation compiler's diagnostics ("FILE:LINE: message", one a line).
bool BuildLibrary(const LibrarySource& library, const std::vector<LibrarySource>& all,
                  ResourceSource* out, std::string* error);

#pragma once
// The tax-line catalogue of one import run: the lines to which categories and
// accounts map, read from two text files of the program folder. The first
// lists "NUMBER KIND+FLAGS NAME" entries (kind L a line, S a section header)
// with ".FORM name" section and ".REN A=B" renumber directives; the second
// gives descriptions as ".NUMBER text".
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "foundation/Status.h"

struct TaxLineEntry {
  uint16_t number = 0;
  uint16_t sectionNumber = 0;
  uint16_t sectionPosition = 0;
  uint16_t hidden = 0;
  uint16_t closed = 0;
  uint16_t renumberTarget = 0;
  uint16_t enabled = 1;
  int32_t basisCode = 0;  // 3 accrual (A), 1 cash (C), 2 (P), 0 none
  uint16_t flagP = 0;
  uint16_t flagC = 0;
  uint16_t flagY = 0;
  std::string name;
  std::string description;
};

class TaxLineTable {
public:
  // Fixed texts of the catalogue files.
  static const char kSectionKeyword[];  // "FORM", any case
  static const char kRenumberKeyword[];  // "REN", any case
  static const char kSkipName[];         // "(none)": the entry is not loaded
  static const char kSpecialLineName[];  // "Unassigned"
  static const char kDefaultDescription[];
  static const char kPersonalLabel[];
  static const char kPersonalSection[];
  enum : uint16_t { kLineLimit = 4095 };
  enum : uint16_t { kBeforeSection = 0, kInSection = 1, kAfterSection = 2, kNoSections = 3 };
  enum : size_t { kMaxLine = 256, kMaxFileBytes = 1 << 20 };
  // Status of a catalogue file that cannot be opened or read.
  enum : StatusCode { kStatusFileMissing = 24312 };

  // The personal-finance kind: no sections.
  TaxLineTable(StatusCode* status, const std::string& firstPath, const std::string& secondPath);
  // The accounting kind: only the section named by the form code is taken.
  TaxLineTable(StatusCode* status, const std::string& firstPath, const std::string& secondPath,
               const std::string& formCode);
  // A table loaded from texts held in memory (empty form code: personal-finance).
  static TaxLineTable FromTexts(const std::string& lines, const std::string& descriptions,
                                const std::string& formCode = std::string());

  void SetLabel(const std::string& text) { label_ = text; }
  const std::string& Label() const { return label_; }

  const TaxLineEntry* Find(uint16_t number) const;
  TaxLineEntry* Find(uint16_t number);
  uint16_t RenumberedLine(uint16_t number) const;
  uint16_t NextNumberAbove(uint16_t number) const;
  void LineName(uint16_t number, std::string& text) const;
  void LineTitle(uint16_t number, std::string& text) const;
  void SectionName(uint16_t number, std::string& text) const;

  uint16_t NumberAt(size_t position) const;
  uint16_t SectionAt(size_t position) const;
  void NameAt(size_t position, std::string& text) const;
  void DescriptionAt(size_t position, std::string& text) const;
  uint16_t IsHeaderAt(size_t position) const;
  uint16_t ClosedAt(size_t position) const;
  uint16_t EnabledAt(size_t position) const;
  void SetEnabledAt(size_t position, uint16_t value);
  const TaxLineEntry* EntryAt(size_t position) const {
    return position < entries_.size() ? &entries_[position] : nullptr;
  }

  size_t Count() const { return entries_.size(); }
  int HasPosition(size_t n) const { return entryCount_ >= n ? 1 : 0; }
  uint16_t SpecialLine() const { return specialLine_; }
  uint16_t ReadingState() const { return state_; }

  void SelectSection(uint16_t number);
  int ToggleSection(size_t position);

  static int CompareNumbers(const TaxLineEntry& a, const TaxLineEntry& b);

  // The lines of a catalogue text: split at CR or LF, empty lines skipped, a
  // line cut after kMaxLine characters (the rest starts the next line).
  static std::vector<std::string> SplitLines(const char* bytes, size_t count);

  // One line of the first file; public for the reader's fuzz target.
  void ParseLine(const std::string& line);
  void ParseDescription(const std::string& line);
  void LoadLinesText(const char* bytes, size_t count);
  void LoadDescriptionsText(const char* bytes, size_t count);

private:
  TaxLineTable() = default;
  void Directive(const std::string& line);
  static StatusCode ReadFile(const std::string& path, std::string& out);

  uint16_t entryCount_ = 0;
  std::vector<TaxLineEntry> entries_;
  std::string sectionName_ = kPersonalSection;
  uint16_t state_ = kNoSections;
  uint16_t specialLine_ = 0;
  std::string label_ = kPersonalLabel;
  uint16_t currentSection_ = 0;
  uint16_t currentPosition_ = 0;
};

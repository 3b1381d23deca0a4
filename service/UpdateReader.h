#pragma once
// An update package: a text file of entries closed by the SHA-256 record of
// every byte before it (UPDATE.md). The reader refuses a package whose
// record is missing or does not match, so a damaged or cut package never
// reaches the installer.
#include <cstdint>
#include <string>
#include <vector>

struct UpdateEntry {
  std::string identifier;   // "name:number"
  std::string filePath;     // the file the entry replaces
  std::string requestText;  // handed to the service with the entry's request
  // What the service answered: the offered version, its date, its size.
  std::string values[3];
};

enum : uint16_t {
  kStatusUpdateUnreadable = 9070,
  kStatusUpdateDamaged = 9071,
  kStatusUpdateNoProgram = 9072,
  kStatusUpdateNotPrepared = 9073,
};

class UpdateReader {
 public:
  static constexpr size_t kMaxPackage = 1 << 20;

  UpdateReader() = default;
  // Reads and verifies the package; *status 0 when it is sound.
  UpdateReader(uint16_t* status, const std::string& packagePath);
  // Verifies bytes already read (the file reader's work); 0 when sound.
  uint16_t Parse(const std::string& bytes);

  uint16_t SetProgramPath(const std::string& path);
  const std::string& ProgramPath() const { return programPath_; }
  const std::string& PackagePath() const { return packagePath_; }
  // The check's text (non-empty).
  uint16_t Prepare(const std::string& text);
  // Keeps the entries the service offered a version for.
  uint16_t Evaluate();
  // Reads the package once more and requires it unchanged since it was verified.
  uint16_t Apply();

  size_t Count() const { return entries_.size(); }
  UpdateEntry& Entry(size_t i) { return entries_[i]; }
  const UpdateEntry& Entry(size_t i) const { return entries_[i]; }
  const std::string& Digest() const { return digest_; }

 private:
  static uint16_t ReadFile(const std::string& path, std::string& bytes);

  std::string packagePath_;
  std::string programPath_;
  std::string prepared_;
  std::string digest_;
  std::vector<UpdateEntry> entries_;
};

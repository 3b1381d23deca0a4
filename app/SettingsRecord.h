#pragma once
// The program's settings: one section of the program's INI file, read at
// start-up and written back at the end while the write-back switch is on.
//
// The file's name and extension, the section line and every key are message
// texts (1200-1227) of the session's message module. The file is looked for
// in the Windows folder, then in the program's folder. Inside the section
// each non-empty line is `key=value`; keys are matched without regard to
// case and surrounding blanks, and a "#" in key 1211 stands for the number of
// a form folder (1, 2, ...). Lines outside the section survive a write
// unchanged; the section itself is replaced as a whole, in a fixed key order.
//
// Win32 only (the Windows folder, the system's INI cache).
#include <cstdint>
#include <vector>

#include "foundation/FilePath.h"
#include "foundation/ItemArray.h"
#include "foundation/RootObject.h"
#include "foundation/TextString.h"

class FileInputStream;
class MessageModule;
class StreamBase;

enum : StatusCode {
  kStatusLineWithoutValue = 120,  // a line of the section without "="
  kStatusMissingText = 1002,      // a required message text is missing
  kStatusNoSettingsFile = 1004,   // the settings file does not exist (or did not before a write)
  kStatusSettingsReadOnly = 1008, // the settings file cannot be written
};

// One key of the section: its message text id and its text.
struct KeyEntry {
  uint16_t id;
  TextString text;
};

// The section's 18 keys (ids 1210-1227) while a read runs.
class KeyTable {
public:
  // 1002 when a key text is missing.
  StatusCode Load(const MessageModule& messages);
  // The id of the key the text names (SettingsRecord::CompareKeys), or 0.
  uint16_t Find(const char* key) const;

private:
  std::vector<KeyEntry> entries_;
};

class SettingsRecord : public RootObject {
public:
  // Key ids.
  enum : uint16_t {
    kKeyFormFolder = 1210, kKeyFolderList = 1211, kKeyWriteBack = 1212,
    kKeyPath1220 = 1220, kKeyPath1221 = 1221, kKeyDataFolder = 1226, kKeyScrambled = 1227,
  };
  // The section's line text, the settings file's name and extension.
  enum : uint16_t { kTextExtension = 1200, kTextName = 1201, kTextSection = 1202 };
  // A path value that names no folder (the reset value of every path).
  static constexpr const char* kNoFolder = "";
  // value1227 is stored XORed with this.
  static constexpr uint16_t kScramble = 0x5A3C;

  // With a profile path text, its name and extension name the settings file
  // instead of texts 1201 and 1200 (the folder part is not used).
  SettingsRecord(StatusCode* status, const char* profilePath);
  SettingsRecord(StatusCode* status, const SettingsRecord& other);
  ~SettingsRecord() override;
  SettingsRecord(const SettingsRecord&) = delete;
  SettingsRecord& operator=(const SettingsRecord&) = delete;

  // The reset value of every field (the folder list emptied).
  void Reset(StatusCode* status);
  void CopyFrom(StatusCode* status, const SettingsRecord& other);
  void ClearFolderList();

  // Reads the section. 0; 1004 when the file exists nowhere; 1008 when it
  // was read but cannot be written; 1002 a missing text; 120 a line without
  // "="; 3 out of memory; a stream's status.
  virtual StatusCode Read();
  // Stores one key's value; an unknown key is ignored.
  virtual void SetValue(StatusCode* status, const char* key, const char* value);
  // The section's value lines, in the fixed order.
  virtual void WriteValues(StatusCode* status, StreamBase& out);
  // Rewrites the file through a temporary file beside it that replaces it in
  // one step. 0 once written (also when the file is new); 1008 nothing
  // written because the file cannot be written; 1002; a stream's status (the
  // old file is then whole and the temporary file removed).
  StatusCode Write();

  // Copies formFolder into out when it is set; answers formFolderSet.
  uint32_t GetFormFolder(FilePath& out) const;
  void SetFormFolder(const FilePath& path);

  // 0 when the two key texts match: upper-cased characters compared, a "#"
  // in either matching any run of digits (also an empty one) in the other.
  static int CompareKeys(const char* a, const char* b);

  // Where the settings file is: the Windows folder with the file's name.
  StatusCode FindFile(FilePath& out) const;
  const FilePath& GetFilePath() const { return filePath; }

  uint16_t writeBack = 1;
  uint16_t value1213 = 0;
  uint16_t value1214 = 0;
  uint32_t value1215 = 0;
  uint16_t value1216 = 1;
  uint16_t value1217 = 0;
  FilePath formFolder;
  uint32_t formFolderSet = 0;
  ItemArray folderList;  // FilePath*, owned
  uint32_t value1218 = 0;
  uint16_t value1219 = 0;
  FilePath dataFolder;
  FilePath path1220;
  FilePath path1221;
  uint16_t value1222 = 0;
  uint16_t value1223 = 0;
  uint16_t value1224 = 1;
  uint16_t value1225 = 1;
  uint16_t value1227 = 0;

private:
  // The settings file opened for reading, or null. status: 0, 1008 when it
  // is open but read-only, else why it could not be opened (the stream is
  // then null).
  FileInputStream* OpenFile(StatusCode* status);
  static StatusCode MissingFileStatus(StatusCode status);

  KeyTable* keyTable = nullptr;
  FilePath filePath;
  TextString fileName;
  TextString fileExtension;
  uint16_t nameGiven = 0;
};

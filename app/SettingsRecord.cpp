#include "app/SettingsRecord.h"

#include <windows.h>

#include <cctype>
#include <cstdio>
#include <cstring>
#include <memory>

#include "app/SessionEnvironment.h"
#include "foundation/MessageModule.h"
#include "foundation/StdioFile.h"
#include "foundation/StreamBase.h"
#include "foundation/SystemError.h"

namespace {

constexpr uint16_t kLineRoom = 255;  // 254 characters and the terminator
constexpr const char* kLineEnd = "\n";  // text mode: the run time writes CR LF
constexpr const char* kClosing = "\n";  // a blank line after the section

using TextPtr = std::unique_ptr<TextString>;

// A message text of the session's module, or null when it is missing or empty.
TextPtr LoadText(uint16_t id) {
  const MessageModule* messages = SessionEnvironment::Messages();
  if (!messages) return nullptr;
  TextPtr text(messages->LoadText(id));
  if (text && text->Length() == 0) text.reset();
  return text;
}

const char* SkipBlanks(const char* p) {
  while (*p == ' ' || *p == '\t') ++p;
  return p;
}

// The line begins a section: its first non-blank character is "[".
bool IsSectionLine(const char* line) { return *SkipBlanks(line) == '['; }

// The bracketed text of the line (up to and including "]") equals section.
bool IsOwnSectionLine(const char* line, const char* section) {
  const char* p = SkipBlanks(line);
  if (*p != '[') return false;
  const char* close = std::strchr(p, ']');
  if (!close) return false;
  size_t n = static_cast<size_t>(close - p) + 1;
  return std::strlen(section) == n && std::strncmp(p, section, n) == 0;
}

// The file has more lines; the stream's error holds 146 once its last byte
// was taken, so the line read with it still counts.
bool ReadNextLine(StreamBase& in, char* line, bool* more) {
  if (in.GetError() != kStatusOk) {
    *more = false;
    return false;
  }
  in.ReadLine(line, kLineRoom);
  *more = true;
  return true;
}

StatusCode StreamStatus(const StreamBase& in) {
  StatusCode error = in.GetError();
  return error == kStatusEndOfFile ? StatusCode{kStatusOk} : error;
}

void PutLine(StreamBase& out, const char* key, const char* value) {
  out << key << "=" << value << kLineEnd;
}

void PutNumber(StreamBase& out, const char* key, uint32_t value) {
  char number[16];
  std::snprintf(number, sizeof number, "%u", static_cast<unsigned>(value & 0xFFFF));
  PutLine(out, key, number);
}

StatusCode PutPath(StreamBase& out, const char* key, const FilePath& path) {
  TextString text;
  StatusCode status = path.ToString(text);
  if (status != kStatusOk) return status;
  if (text.Length() > kLineRoom - 1) return kStatusTextCut;
  PutLine(out, key, text.Text());
  return kStatusOk;
}

// The key text with its "#" replaced by number (a text without one as it is).
StatusCode NumberedKey(const TextString& key, unsigned number, TextString& out) {
  StatusCode status = out.AssignObject(key);
  uint16_t at = key.FindChar('#');
  if (status != kStatusOk || at == kStatusNotFound) return status;
  char digits[8];
  std::snprintf(digits, sizeof digits, "%u", number);
  status = out.RemoveRange(at, at);
  if (status == kStatusOk) status = out.InsertText(digits, at, static_cast<uint16_t>(std::strlen(digits)));
  return status;
}

void FlushProfileCache(const FilePath& path) {
  char text[FilePath::kTextRoom + 1];
  WritePrivateProfileStringA(nullptr, nullptr, nullptr, path.ToBuffer(text, sizeof text));
}

}  // namespace

// Keys.

StatusCode KeyTable::Load(const MessageModule& messages) {
  entries_.clear();
  for (uint16_t id = SettingsRecord::kKeyFormFolder; id <= SettingsRecord::kKeyScrambled; ++id) {
    TextPtr text(messages.LoadText(id));
    if (!text || text->Length() == 0) return kStatusMissingText;
    entries_.push_back(KeyEntry{id, *text});
  }
  return kStatusOk;
}

uint16_t KeyTable::Find(const char* key) const {
  for (const KeyEntry& entry : entries_) {
    if (SettingsRecord::CompareKeys(entry.text.Text(), key) == 0) return entry.id;
  }
  return 0;
}

int SettingsRecord::CompareKeys(const char* a, const char* b) {
  for (;;) {
    if (*a == '#') {
      ++a;
      while (std::isdigit(static_cast<unsigned char>(*b))) ++b;
      continue;
    }
    if (*b == '#') {
      ++b;
      while (std::isdigit(static_cast<unsigned char>(*a))) ++a;
      continue;
    }
    int ca = std::toupper(static_cast<unsigned char>(*a));
    int cb = std::toupper(static_cast<unsigned char>(*b));
    if (ca != cb) return ca - cb;
    if (ca == 0) return 0;
    ++a;
    ++b;
  }
}

// The record.

SettingsRecord::SettingsRecord(StatusCode* status, const char* profilePath) : folderList(false, 0, 1) {
  if (*status != kStatusOk) return;
  if (profilePath) {
    FilePath given;
    *status = given.Parse(profilePath);
    if (*status == kStatusOk) *status = fileName.AssignObject(given.Name());
    if (*status == kStatusOk) *status = fileExtension.AssignObject(given.Extension());
    if (*status != kStatusOk) return;
    nameGiven = 1;
  }
  Reset(status);
}

SettingsRecord::SettingsRecord(StatusCode* status, const SettingsRecord& other) : folderList(false, 0, 1) {
  if (*status != kStatusOk) return;
  Reset(status);
  CopyFrom(status, other);
}

SettingsRecord::~SettingsRecord() {
  ClearFolderList();
  delete keyTable;
}

void SettingsRecord::Reset(StatusCode* status) {
  if (*status != kStatusOk) return;
  ClearFolderList();
  writeBack = 1;
  value1213 = value1214 = 0;
  value1215 = 0;
  value1216 = 1;
  value1217 = 0;
  formFolderSet = 0;
  value1218 = 0;
  value1219 = 0;
  value1222 = value1223 = 0;
  value1224 = value1225 = 1;
  value1227 = 0;
  for (FilePath* path : {&formFolder, &dataFolder, &path1220, &path1221}) {
    *status = path->Parse(kNoFolder);
    if (*status != kStatusOk) return;
  }
}

void SettingsRecord::CopyFrom(StatusCode* status, const SettingsRecord& other) {
  if (*status != kStatusOk) return;
  ClearFolderList();
  writeBack = other.writeBack;
  value1213 = other.value1213;
  value1214 = other.value1214;
  value1215 = other.value1215;
  value1216 = other.value1216;
  value1217 = other.value1217;
  formFolder = other.formFolder;
  formFolderSet = other.formFolderSet;
  value1218 = other.value1218;
  value1219 = other.value1219;
  dataFolder = other.dataFolder;
  path1220 = other.path1220;
  path1221 = other.path1221;
  value1222 = other.value1222;
  value1223 = other.value1223;
  value1224 = other.value1224;
  value1225 = other.value1225;
  value1227 = other.value1227;
  for (uint16_t i = 0; i < other.folderList.Count(); ++i) {
    FilePath* copy = new FilePath(*static_cast<const FilePath*>(other.folderList.At(i)));
    if (!copy) {
      *status = kStatusNoMemory;
      return;
    }
    *status = folderList.Append(copy);
    if (*status != kStatusOk) {
      delete copy;
      return;
    }
  }
  filePath = other.filePath;
  fileName = other.fileName;
  fileExtension = other.fileExtension;
  nameGiven = other.nameGiven;
}

void SettingsRecord::ClearFolderList() {
  while (folderList.Count() != 0) delete static_cast<FilePath*>(folderList.RemoveLast());
}

uint32_t SettingsRecord::GetFormFolder(FilePath& out) const {
  if (formFolderSet == 1) out = formFolder;
  return formFolderSet;
}

void SettingsRecord::SetFormFolder(const FilePath& path) {
  formFolder = path;
  formFolderSet = 1;
}

StatusCode SettingsRecord::MissingFileStatus(StatusCode status) {
  return status == kStatusFileNotFound || status == kStatusOpenFailed ? StatusCode{kStatusNoSettingsFile}
                                                                       : status;
}

StatusCode SettingsRecord::FindFile(FilePath& out) const {
  TextPtr name = nameGiven ? nullptr : LoadText(kTextName);
  TextPtr extension = nameGiven ? nullptr : LoadText(kTextExtension);
  if (!nameGiven && (!name || !extension)) return kStatusMissingText;
  char folder[MAX_PATH + 1];
  UINT n = GetWindowsDirectoryA(folder, sizeof folder);
  if (n == 0 || n >= sizeof folder) return kStatusPathNotFound;
  StatusCode status = out.Parse(folder);
  if (status == kStatusOk) status = out.DescendIntoName();
  TextString file;
  if (status == kStatusOk) status = file.AssignObject(nameGiven ? fileName : *name);
  if (status == kStatusOk) status = file.AppendString(nameGiven ? fileExtension : *extension);
  if (status == kStatusOk) status = out.SetNameAndExtension(file.Text());
  return status;
}

FileInputStream* SettingsRecord::OpenFile(StatusCode* status) {
  *status = FindFile(filePath);
  if (*status != kStatusOk) return nullptr;
  FlushProfileCache(filePath);
  StatusCode openStatus = kStatusOk;
  FileInputStream* in = new FileInputStream(&openStatus, filePath, StreamBase::kText);
  if (!in) {
    *status = kStatusNoMemory;
    return nullptr;
  }
  if (openStatus != kStatusOk) {
    delete in;
    in = nullptr;
    FilePath beside;
    StatusCode besideStatus = SessionEnvironment::GetProgramFilePath(beside);
    if (besideStatus == kStatusOk) {
      const FilePath program = beside;
      besideStatus = beside.SetParts(program.Drive().Text(), program.Folder().Text(), filePath.Name().Text(),
                                     filePath.Extension().Text());
    }
    if (besideStatus == kStatusOk) {
      FlushProfileCache(beside);
      in = new FileInputStream(&besideStatus, beside, StreamBase::kText);
      if (in && besideStatus == kStatusOk) {
        filePath = beside;
        openStatus = kStatusOk;
      } else {
        delete in;
        in = nullptr;
      }
    }
  }
  *status = openStatus;
  if (in && in->IsReadOnly()) *status = kStatusSettingsReadOnly;
  return in;
}

StatusCode SettingsRecord::Read() {
  TextPtr section = LoadText(kTextSection);
  if (!section) return kStatusMissingText;
  ClearFolderList();
  StatusCode status = kStatusOk;
  std::unique_ptr<FileInputStream> in(OpenFile(&status));
  if (!in) return MissingFileStatus(status == kStatusOk ? StatusCode{kStatusFileNotFound} : status);
  const StatusCode openStatus = status;
  status = kStatusOk;
  keyTable = new KeyTable;
  if (!keyTable) return kStatusNoMemory;
  status = keyTable->Load(*SessionEnvironment::Messages());

  char line[kLineRoom];
  bool more = true;
  bool inSection = false;
  while (status == kStatusOk && ReadNextLine(*in, line, &more)) {
    if (!inSection) {
      inSection = IsOwnSectionLine(line, section->Text());
      continue;
    }
    if (IsSectionLine(line)) break;
    const char* p = SkipBlanks(line);
    if (*p == 0) continue;
    char* equals = std::strchr(line, '=');
    if (!equals) {
      status = kStatusLineWithoutValue;
      break;
    }
    *equals = 0;
    // Blanks around the value are not part of it.
    char* value = const_cast<char*>(SkipBlanks(equals + 1));
    for (char* end = value + std::strlen(value); end > value && (end[-1] == ' ' || end[-1] == '\t');) *--end = 0;
    SetValue(&status, p, value);
  }
  if (status == kStatusOk) status = StreamStatus(*in);
  delete keyTable;
  keyTable = nullptr;
  if (status == kStatusOk && openStatus == kStatusSettingsReadOnly) status = kStatusSettingsReadOnly;
  return status;
}

void SettingsRecord::SetValue(StatusCode* status, const char* key, const char* value) {
  if (*status != kStatusOk || !keyTable) return;
  TextString trimmed;
  *status = trimmed.AssignText(key);
  if (*status == kStatusOk) *status = trimmed.TrimLeft();
  if (*status == kStatusOk) *status = trimmed.TrimRight();
  if (*status != kStatusOk) return;
  TextString number;
  const uint16_t id = keyTable->Find(trimmed.Text());
  switch (id) {
    case 0:
      return;
    case kKeyFormFolder:
      *status = formFolder.Parse(value);
      if (*status == kStatusOk && std::strcmp(value, kNoFolder) != 0) formFolderSet = 1;
      return;
    case kKeyFolderList: {
      FilePath* path = new FilePath;
      if (!path) {
        *status = kStatusNoMemory;
        return;
      }
      *status = path->Parse(value);
      if (*status == kStatusOk) *status = folderList.Append(path);
      if (*status != kStatusOk) delete path;
      return;
    }
    case kKeyPath1220: *status = path1220.Parse(value); return;
    case kKeyPath1221: *status = path1221.Parse(value); return;
    case kKeyDataFolder: *status = dataFolder.Parse(value); return;
    default: break;
  }
  *status = number.AssignText(value);
  if (*status != kStatusOk) return;
  const uint16_t n = number.ToUShort();
  switch (id) {
    case kKeyWriteBack: writeBack = n; break;
    case 1213: value1213 = n; break;
    case 1214: value1214 = n; break;
    case 1215: value1215 = n; break;
    case 1216: value1216 = n; break;
    case 1217: value1217 = n; break;
    case 1218: value1218 = n; break;
    case 1219: value1219 = n; break;
    case 1222: value1222 = n; break;
    case 1223: value1223 = n; break;
    case 1224: value1224 = n; break;
    case 1225: value1225 = n; break;
    case kKeyScrambled: value1227 = static_cast<uint16_t>(n ^ kScramble); break;
    default: break;
  }
}

void SettingsRecord::WriteValues(StatusCode* status, StreamBase& out) {
  if (*status != kStatusOk) return;
  auto key = [status](uint16_t id) -> TextPtr {
    TextPtr text = *status == kStatusOk ? LoadText(id) : nullptr;
    if (!text && *status == kStatusOk) *status = kStatusMissingText;
    return text;
  };
  auto path = [&](uint16_t id, const FilePath& value) {
    TextPtr text = key(id);
    if (text) *status = PutPath(out, text->Text(), value);
  };
  auto number = [&](uint16_t id, uint32_t value) {
    TextPtr text = key(id);
    if (text) PutNumber(out, text->Text(), value);
  };
  path(kKeyFormFolder, formFolder);
  path(kKeyDataFolder, dataFolder);
  if (TextPtr pattern = key(kKeyFolderList)) {
    for (uint16_t i = 0; i < folderList.Count() && *status == kStatusOk; ++i) {
      TextString numbered;
      *status = NumberedKey(*pattern, i + 1u, numbered);
      if (*status == kStatusOk) *status = PutPath(out, numbered.Text(), *static_cast<FilePath*>(folderList.At(i)));
    }
  }
  number(kKeyWriteBack, writeBack);
  number(1213, value1213);
  number(1214, value1214);
  number(1215, value1215);
  number(1216, value1216);
  number(1217, value1217);
  number(1218, value1218);
  number(1219, value1219);
  number(1224, value1224);
  number(1225, value1225);
  number(kKeyScrambled, static_cast<uint16_t>(value1227 ^ kScramble));
  path(kKeyPath1220, path1220);
  path(kKeyPath1221, path1221);
  number(1222, value1222);
  number(1223, value1223);
  if (*status == kStatusOk) *status = out.GetError();
}

StatusCode SettingsRecord::Write() {
  TextPtr section = LoadText(kTextSection);
  if (!section) return kStatusMissingText;
  StatusCode openStatus = kStatusOk;
  std::unique_ptr<FileInputStream> in(OpenFile(&openStatus));
  if (openStatus == kStatusSettingsReadOnly) return kStatusSettingsReadOnly;
  if (!in && openStatus == kStatusMissingText) return openStatus;

  char target[FilePath::kTextRoom + 1];
  filePath.ToBuffer(target, sizeof target);
  TextString tempName;
  StatusCode status = CreateTempFileBeside(target, tempName);
  if (status == kStatusWriteProtected || status == kStatusAccessDenied) return kStatusSettingsReadOnly;
  if (status != kStatusOk) return status;

  {
    FileOutputStream out(&status, tempName.Text(), StreamBase::kText);
    char line[kLineRoom];
    bool more = true;
    bool sawSection = false;
    if (in) {
      while (status == kStatusOk && ReadNextLine(*in, line, &more)) {
        if (std::strncmp(SkipBlanks(line), section->Text(), section->Length()) == 0) {
          sawSection = true;
          break;
        }
        out << line << kLineEnd;
      }
    }
    if (status == kStatusOk) {
      out << section->Text() << kLineEnd;
      WriteValues(&status, out);
      out << kClosing;
    }
    if (in && sawSection) {
      bool copying = false;
      while (status == kStatusOk && ReadNextLine(*in, line, &more)) {
        if (!copying && IsSectionLine(line)) copying = true;
        if (copying) out << line << kLineEnd;
      }
    }
    if (status == kStatusOk && in) status = StreamStatus(*in);
    in.reset();
    StatusCode closeStatus = out.Close();
    if (status == kStatusOk) status = closeStatus;
  }
  if (status == kStatusOk) status = ReplaceWithFile(tempName.Text(), target);
  if (status != kStatusOk) DeleteNamedFile(tempName.Text());
  return status;
}

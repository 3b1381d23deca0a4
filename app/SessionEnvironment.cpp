#include "app/SessionEnvironment.h"

#include <windows.h>

#include <cstring>
#include <memory>

#include "app/SettingsRecord.h"
#include "document/DocumentSet.h"
#include "document/ResourceForms.h"
#include "foundation/Alert.h"
#include "foundation/StreamBase.h"
#include "foundation/SystemError.h"
#include "foundation/TextString.h"
#include "resources/ResourceRoot.h"

namespace {

SessionEnvironment* gInstance = nullptr;

using TextPtr = std::unique_ptr<TextString>;

// The system shows no box of its own when a file cannot be opened; the
// previous mode comes back at exit.
struct ErrorModeGuard {
  ErrorModeGuard() : previous(SetErrorMode(SEM_NOOPENFILEERRORBOX)) {}
  ~ErrorModeGuard() { SetErrorMode(previous); }
  UINT previous;
} gErrorModeGuard;

// The path's drive and folder with its name and extension dropped.
StatusCode KeepFolder(FilePath& path) {
  FilePath folder;
  StatusCode status = folder.SetParts(path.Drive().Text(), path.Folder().Text(), nullptr, nullptr);
  if (status == kStatusOk) path = folder;
  return status;
}

// The path's folder with name and extension replaced by the parse of text.
StatusCode ParseBeside(FilePath& path, const char* text) {
  StatusCode status = KeepFolder(path);
  return status == kStatusOk ? path.Parse(text) : status;
}

void DeletePaths(ItemArray& list) {
  while (list.Count() != 0) delete static_cast<FilePath*>(list.RemoveLast());
}

int NoWork(FormInstance*, uint32_t) { return 0; }

}  // namespace

SessionEnvironment::SessionEnvironment() : libraryNames_(false, 0, 1) { gInstance = this; }

SessionEnvironment::~SessionEnvironment() {
  Stop();
  if (gInstance == this) gInstance = nullptr;
}

SessionEnvironment* SessionEnvironment::Instance() { return gInstance; }

const MessageModule* SessionEnvironment::Messages() { return gInstance ? &gInstance->messages_ : nullptr; }

void SessionEnvironment::SetCallbacks(SessionShowMessageFn showMessage, SessionNotifyIdleFn notifyIdle,
                                      SessionWorkFn work) {
  showMessage_ = showMessage;
  notifyIdle_ = notifyIdle;
  workCallback_ = work;
}

DocumentFile* SessionEnvironment::GetActiveDocumentFile() const {
  DocumentSet* set = GetDocumentSet();
  return set ? set->GetActiveFile() : nullptr;
}

SessionWorkFn SessionEnvironment::GetWorkCallback() const { return workCallback_ ? workCallback_ : NoWork; }

StatusCode SessionEnvironment::GetProgramFilePath(FilePath& out) {
  char name[MAX_PATH + 1];
  DWORD n = GetModuleFileNameA(nullptr, name, sizeof name);
  if (n == 0 || n >= sizeof name) return kStatusFullPathFailed;
  return out.SetText(name);
}

StatusCode SessionEnvironment::SetFolderOverride(const FilePath& path) {
  folderOverride_ = path;
  overrideSet_ = 1;
  return kStatusOk;
}

StatusCode SessionEnvironment::ResolvePath(FilePath& out) const {
  StatusCode status = kStatusOk;
  if (overrideSet_) {
    out = folderOverride_;
    status = out.DescendIntoName();
  } else if (settings_ && settings_->GetFormFolder(out)) {
    status = out.DescendIntoName();
  } else {
    status = GetProgramFilePath(out);
  }
  return status == kStatusOk ? KeepFolder(out) : status;
}

StatusCode SessionEnvironment::ResolveMainFile(FilePath& out, const FilePath* path) const {
  StatusCode status = kStatusOk;
  if (path) {
    out = *path;
    status = out.DescendIntoName();
  } else if (settings_ && settings_->GetFormFolder(out)) {
    status = out.DescendIntoName();
  } else {
    status = GetProgramFilePath(out);
  }
  if (status != kStatusOk) return status;
  TextPtr text(messages_.LoadText(kTextMainFile));
  if (!text || text->Length() == 0) return kStatusMissingText;
  return ParseBeside(out, text->Text());
}

// Messages.

uint16_t SessionEnvironment::ShowMessage(StatusCode* status, uint16_t textId, const char* placeholder,
                                         uint16_t captionId, uint16_t style, uint16_t dflt) {
  if (!showMessage_) return dflt;
  TextPtr text(messages_.LoadText(textId, placeholder));
  TextPtr caption(messages_.LoadText(captionId));
  if (!text || text->Length() == 0 || !caption || caption->Length() == 0) {
    *status = kStatusMissingText;
    return dflt;
  }
  return ShowMessageText(status, text->Text(), caption->Text(), style, dflt);
}

uint16_t SessionEnvironment::ShowMessageText(StatusCode* status, const char* text, const char* caption,
                                             uint16_t style, uint16_t dflt) {
  TextPtr fallback;
  if (!caption) {
    fallback.reset(messages_.LoadText(kTextCaption));
    caption = fallback ? fallback->Text() : "";
  }
  if (showMessage_) return showMessage_(status, text, caption, style, dflt);
  return static_cast<uint16_t>(ShowAlert(status, text, caption, style, static_cast<int16_t>(dflt)));
}

void SessionEnvironment::NotifyIdle() {
  if (notifyIdle_) notifyIdle_();
}

FormInstance* SessionEnvironment::RunWorkItem(StatusCode* status, uint32_t a, int b) {
  return engine_.RunWorkItem(status, a, b);
}

uint16_t SessionEnvironment::RelayMessage(void* self, StatusCode* status, uint16_t textId, const char* placeholder,
                                          uint16_t captionId, uint16_t style, uint16_t dflt) {
  return static_cast<SessionEnvironment*>(self)->ShowMessage(status, textId, placeholder, captionId, style, dflt);
}

void SessionEnvironment::RelayIdle(void* self) { static_cast<SessionEnvironment*>(self)->NotifyIdle(); }

int SessionEnvironment::RelayWork(void* self, FormInstance* finished, uint32_t pending) {
  return static_cast<SessionEnvironment*>(self)->GetWorkCallback()(finished, pending);
}

StatusCode SessionEnvironment::RelayResolve(void* self, FilePath& out) {
  return static_cast<SessionEnvironment*>(self)->ResolvePath(out);
}

// Start and stop.

StatusCode SessionEnvironment::OpenResourceModule(const FilePath* folder) {
  FilePath module;
  StatusCode status = kStatusOk;
  if (folder) {
    module = *folder;
    status = module.DescendIntoName();
  } else {
    status = GetProgramFilePath(module);
  }
  if (status == kStatusOk) status = ParseBeside(module, kMessageModuleFile);
  if (status == kStatusOk) status = messages_.Open(module);
  if ((status == kStatusFileNotFound || status == kStatusOpenFailed) && folder) {
    // The fallback is the program's own folder, never one the environment names.
    status = GetProgramFilePath(module);
    if (status == kStatusOk) status = ParseBeside(module, kMessageModuleFile);
    if (status == kStatusOk) status = messages_.Open(module);
  }
  if (status == kStatusFileNotFound) return kStatusNoMessageModule;
  if (status == kStatusOpenFailed || status == kStatusSharingViolation) return kStatusMessageModuleBad;
  return status;
}

StatusCode SessionEnvironment::ReadFolderList(bool* madeHere, const ItemArray** list, const ItemArray* given) {
  *madeHere = false;
  *list = nullptr;
  FilePath file;
  StatusCode status = GetProgramFilePath(file);
  if (status == kStatusOk) status = ParseBeside(file, kFolderListFile);
  if (status != kStatusOk) return status;

  StatusCode openStatus = kStatusOk;
  std::unique_ptr<FileInputStream> in(new FileInputStream(&openStatus, file, StreamBase::kText));
  if (!in) return kStatusNoMemory;
  ItemArray* made = nullptr;
  if (openStatus != kStatusOk) {
    if (settings_ && settings_->folderList.Count() != 0) {
      *list = &settings_->folderList;
      return kStatusOk;
    }
    if (given) {
      *list = given;
      return kStatusOk;
    }
    made = new ItemArray(false, 0, 1);
    FilePath* own = new FilePath;
    if (!made || !own) {
      delete made;
      delete own;
      return kStatusNoMemory;
    }
    status = GetProgramFilePath(*own);
    if (status == kStatusOk) status = KeepFolder(*own);
    if (status == kStatusOk) status = made->Append(own);
    if (status != kStatusOk) delete own;
  } else {
    made = new ItemArray(false, 0, 1);
    if (!made) return kStatusNoMemory;
    char line[255];
    while (status == kStatusOk && in->GetError() == kStatusOk) {
      in->ReadLine(line, sizeof line);
      if (line[0] == 0) continue;
      FilePath* folder = new FilePath;
      if (!folder) {
        status = kStatusNoMemory;
        break;
      }
      status = folder->SetText(line);
      bool exists = false, isFolder = false;
      if (status == kStatusOk) status = folder->Exists(&exists, &isFolder);
      if (status == kStatusOk && !(exists && isFolder)) status = kStatusNoFormFolder;
      if (status == kStatusOk) status = folder->DescendIntoName();
      if (status == kStatusOk) status = made->Append(folder);
      if (status != kStatusOk) delete folder;
    }
  }
  *madeHere = true;
  *list = made;
  return status;
}

StatusCode SessionEnvironment::LoadResources(const ItemArray& folders, uint16_t firstRun) {
  TextPtr names(messages_.LoadText(kTextLibraryNames));
  if (!names || names->Length() == 0) return kStatusMissingText;
  StatusCode status = kStatusOk;
  // Text 1050 lists the library files, separated by blanks.
  const char* p = names->Text();
  while (status == kStatusOk && *p) {
    while (*p == ' ' || *p == '\t' || *p == ',') ++p;
    const char* end = p;
    while (*end && *end != ' ' && *end != '\t' && *end != ',') ++end;
    if (end == p) break;
    TextString* name = new TextString;
    if (!name) return kStatusNoMemory;
    status = name->AssignBytes(p, static_cast<size_t>(end - p));
    if (status == kStatusOk) status = libraryNames_.Append(name);
    if (status != kStatusOk) delete name;
    p = end;
  }
  if (status != kStatusOk) return status;
  if (libraryNames_.Count() == 0) return kStatusMissingText;

  // The libraries are read from the first form folder that holds the first.
  FilePath folder;
  for (uint16_t i = 0; i < folders.Count(); ++i) {
    FilePath candidate = *static_cast<const FilePath*>(folders.At(i));
    if (candidate.DescendIntoName() != kStatusOk) continue;
    if (i == 0) folder = candidate;
    if (ParseBeside(candidate, static_cast<TextString*>(libraryNames_.At(0))->Text()) != kStatusOk) continue;
    bool exists = false, isFolder = false;
    if (candidate.Exists(&exists, &isFolder) == kStatusOk && exists && !isFolder) {
      folder = *static_cast<const FilePath*>(folders.At(i));
      folder.DescendIntoName();
      break;
    }
  }
  TextString rootName(&status, "forms");
  root_ = new ResourceRoot(&status, rootName, libraryNames_, folder, firstRun);
  if (!root_) return kStatusNoMemory;
  if (status == kStatusOk) status = root_->Load();
  if (status == kStatusOk) {
    forms_ = new RootForms(&status, root_);
    if (!forms_) status = kStatusNoMemory;
  }
  return status;
}

StatusCode SessionEnvironment::Start(const ItemArray* folderList, uint16_t firstRun, const FilePath* path) {
  if (path) SetFolderOverride(*path);
  StatusCode status = OpenResourceModule(path);
  if (status != kStatusOk) return status;
  StatusCode settingsStatus = settings_ ? settings_->Read() : StatusCode{kStatusOk};
  if (settingsStatus != kStatusOk && settingsStatus != kStatusNoSettingsFile &&
      settingsStatus != kStatusSettingsReadOnly) {
    status = settingsStatus;
  }

  bool madeHere = false;
  const ItemArray* folders = nullptr;
  FilePath* dataFolder = nullptr;
  if (status == kStatusOk) status = ReadFolderList(&madeHere, &folders, folderList);
  if (status == kStatusOk && (!folders || folders->Count() == 0)) status = kStatusNoFormFolder;
  if (status == kStatusOk) status = LoadResources(*folders, firstRun);

  // The shared data file: the settings' data folder, else text 1734 beside the program.
  if (status == kStatusOk) {
    TextString dataText;
    if (settings_) status = settings_->dataFolder.ToString(dataText);
    dataFolder = new FilePath;
    if (!dataFolder) status = kStatusNoMemory;
    if (status == kStatusOk && settings_ && std::strcmp(dataText.Text(), SettingsRecord::kNoFolder) != 0) {
      *dataFolder = settings_->dataFolder;
    } else if (status == kStatusOk) {
      TextPtr text(messages_.LoadText(kTextDataFile));
      if (!text || text->Length() == 0) status = kStatusMissingText;
      if (status == kStatusOk) status = GetProgramFilePath(*dataFolder);
      if (status == kStatusOk) status = ParseBeside(*dataFolder, text->Text());
    }
  }
  FilePath resolved;
  if (status == kStatusOk) status = ResolvePath(resolved);
  if (status == kStatusOk) {
    SessionEngineCallbacks callbacks;
    callbacks.showMessage = RelayMessage;
    callbacks.notifyIdle = RelayIdle;
    callbacks.workCallback = RelayWork;
    callbacks.context = this;
    engine_.SetCallbacks(callbacks);
    DocumentSet* set = new DocumentSet(&status, forms_, dataFolder);  // takes the path
    dataFolder = nullptr;
    if (!set) status = kStatusNoMemory;
    if (set && status != kStatusOk) {
      delete set;
      set = nullptr;
    }
    if (set) engine_.SetDocumentSet(&status, set);
  }
  delete dataFolder;
  FilePath mainFile;
  if (status == kStatusOk) status = ResolveMainFile(mainFile, path);
  if (status == kStatusOk) engine_.MakeEngine(&status, mainFile, root_);
  if (status == kStatusOk) engine_.MakeWorkQueue(&status);
  if (status == kStatusOk) status = engine_.PrepareResources(root_->GetStamp(), root_, RelayResolve, this);

  if (madeHere) {
    ItemArray* own = const_cast<ItemArray*>(folders);
    DeletePaths(*own);
    delete own;
  }
  if (status != kStatusOk) {
    if (settings_) settings_->writeBack = 0;
    Stop();
    return status;
  }
  if (settingsStatus == kStatusNoSettingsFile || settingsStatus == kStatusSettingsReadOnly) return settingsStatus;
  return kStatusOk;
}

StatusCode SessionEnvironment::Stop() {
  StatusCode result = engine_.Stop();
  delete forms_;
  forms_ = nullptr;
  delete root_;
  root_ = nullptr;
  while (libraryNames_.Count() != 0) delete static_cast<TextString*>(libraryNames_.RemoveLast());
  if (settings_) {
    if (settings_->writeBack) settings_->Write();
    delete settings_;
    settings_ = nullptr;
  }
  showMessage_ = nullptr;
  notifyIdle_ = nullptr;
  workCallback_ = nullptr;
  return result;
}

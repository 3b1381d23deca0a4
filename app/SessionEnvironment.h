#pragma once
// What a running program holds besides its windows: the message module, the
// settings record, the form resources and the document set over them, and
// the form work engine with its queue and field-reference list (through the
// engine's SessionEngine). One exists, reachable through Instance().
//
// Start (once per run) opens the message module, reads the settings, reads
// the list of form folders, loads the form libraries, makes the document set
// and the engine objects and prepares the resources; a failing Start stops
// again and leaves nothing behind. Stop undoes it and writes the settings
// back while their write-back switch is on.
//
// Win32 only.
#include <cstdint>

#include "engine/document/SessionEngine.h"
#include "foundation/FilePath.h"
#include "foundation/ItemArray.h"
#include "foundation/MessageModule.h"
#include "foundation/RootObject.h"

class DocumentFile;
class DocumentSet;
class EngineFieldRefQueue;
class FieldRefList;
class FormDocument;
class FormEngine;
class FormInstance;
class ResourceRoot;
class RootForms;
class SettingsRecord;

enum : StatusCode {
  kStatusNoMessageModule = 1001,   // the message module is neither beside the program nor in its fallback
  kStatusNoFormFolder = 1010,      // the folder-list file names a folder that does not exist
  kStatusMessageModuleBad = 1012,  // the message module could not be opened
};

// The engine's way to the user: (status, text, caption, style, default) -> answer.
using SessionShowMessageFn = uint16_t (*)(StatusCode* status, const char* text, const char* caption,
                                          uint16_t style, uint16_t dflt);
using SessionNotifyIdleFn = void (*)();
// Pending form work: the instance finished (or null) and the items still pending.
using SessionWorkFn = int (*)(FormInstance* finished, uint32_t pending);

class SessionEnvironment : public RootObject {
public:
  // The message module's file, and the folder-list file, in the program's folder.
  static constexpr const char* kMessageModuleFile = "TAXMSG.DLL";
  static constexpr const char* kFolderListFile = "FORMDIRS.TXT";
  // Message texts: the library file names, the default caption, the default
  // data-file path (relative to the program), the engine's main file.
  enum : uint16_t { kTextLibraryNames = 1050, kTextCaption = 1093, kTextDataFile = 1734, kTextMainFile = 2150 };

  SessionEnvironment();
  ~SessionEnvironment() override;
  SessionEnvironment(const SessionEnvironment&) = delete;
  SessionEnvironment& operator=(const SessionEnvironment&) = delete;

  static SessionEnvironment* Instance();
  // The instance's message module, or null without an instance.
  static const MessageModule* Messages();

  // Taken over (null allowed); deleted by Stop.
  void SetSettingsRecord(SettingsRecord* record) { settings_ = record; }
  void SetCallbacks(SessionShowMessageFn showMessage, SessionNotifyIdleFn notifyIdle, SessionWorkFn work);

  SettingsRecord* GetSettingsRecord() const { return settings_; }
  EngineFieldRefQueue* GetFieldRefQueue() const { return engine_.GetFieldRefQueue(); }
  DocumentWorkQueue* GetWorkQueue() const { return engine_.GetWorkQueue(); }
  DocumentSet* GetDocumentSet() const { return engine_.GetDocumentSet(); }
  FormEngine* GetEngine() const { return engine_.GetEngine(); }
  SessionEngine& GetSessionEngine() { return engine_; }
  ResourceRoot* GetResourceRoot() const { return root_; }
  MessageModule& GetResourceModule() { return messages_; }
  MessageModule& GetSecondModule() { return secondModule_; }
  DocumentFile* GetActiveDocumentFile() const;
  // The work call-back, or one that answers 0.
  SessionWorkFn GetWorkCallback() const;

  // The program file's full path. 102 when it cannot be had.
  static StatusCode GetProgramFilePath(FilePath& out);
  StatusCode SetFolderOverride(const FilePath& path);
  // The folder the program works in (drive and folder only): the override;
  // else the settings' form folder (its name a further level); else the
  // program's folder.
  StatusCode ResolvePath(FilePath& out) const;
  // Text 2150 parsed relative to the given path, else the settings' form
  // folder, else the program's path. 1002 when the text is missing.
  StatusCode ResolveMainFile(FilePath& out, const FilePath* path) const;

  // The engine's messages: the text (placeholder put in) and caption from the
  // message module. Without a message call-back the default at once; 1002 and
  // the default when a text is missing.
  uint16_t ShowMessage(StatusCode* status, uint16_t textId, const char* placeholder, uint16_t captionId,
                       uint16_t style, uint16_t dflt);
  // A missing caption is text 1093; without a call-back the system's alert.
  uint16_t ShowMessageText(StatusCode* status, const char* text, const char* caption, uint16_t style,
                           uint16_t dflt);
  void NotifyIdle();
  FormInstance* RunWorkItem(StatusCode* status, uint32_t a, int b);

  StatusCode ActivateReturn(FormDocument* document) { return engine_.ActivateReturn(document); }
  void DeactivateReturn(FormDocument* document) { engine_.DeactivateReturn(document); }
  StatusCode ActivateCurrentReturn(int value) { return engine_.ActivateCurrentReturn(value); }
  void DeactivateAll(int value) { engine_.DeactivateAll(value); }
  FieldRefList* PrepareReturn(StatusCode* status, FormDocument* document) {
    return engine_.PrepareReturn(status, document);
  }

  // folderList: form folders (FilePath*) to use when neither the folder-list
  // file nor the settings name any; path: a folder that replaces every other.
  // 0; 1004 or 1008 from the settings after every other step succeeded; else
  // the first failure (1001, 1012, 1002, 1010, 3, the resources', the
  // engine's), after which everything is stopped.
  StatusCode Start(const ItemArray* folderList, uint16_t firstRun, const FilePath* path);
  // The engine's final clean-up status (callers may ignore it).
  StatusCode Stop();

  StatusCode OpenResourceModule(const FilePath* folder);
  // The form folders: the folder-list file's lines (each must exist: 1010),
  // else the settings' list, else the given one, else the program's folder.
  // madeHere: the list and its paths are the caller's to delete.
  StatusCode ReadFolderList(bool* madeHere, const ItemArray** list, const ItemArray* given);

private:
  static uint16_t RelayMessage(void* self, StatusCode* status, uint16_t textId, const char* placeholder,
                               uint16_t captionId, uint16_t style, uint16_t dflt);
  static void RelayIdle(void* self);
  static int RelayWork(void* self, FormInstance* finished, uint32_t pending);
  static StatusCode RelayResolve(void* self, FilePath& out);
  StatusCode LoadResources(const ItemArray& folders, uint16_t firstRun);

  SessionEngine engine_;
  MessageModule messages_;
  MessageModule secondModule_;
  SettingsRecord* settings_ = nullptr;
  SessionShowMessageFn showMessage_ = nullptr;
  SessionNotifyIdleFn notifyIdle_ = nullptr;
  SessionWorkFn workCallback_ = nullptr;
  ResourceRoot* root_ = nullptr;
  RootForms* forms_ = nullptr;
  ItemArray libraryNames_;  // TextString*, owned
  FilePath folderOverride_;
  uint16_t overrideSet_ = 0;
};

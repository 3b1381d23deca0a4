// windows.h first: its GetClassInfo macro must rename every declaration alike.
#include <windows.h>

#include "service/TransferState.h"

#include <cctype>
#include <cstring>

#include "app/SessionEnvironment.h"
#include "document/DocumentFile.h"
#include "document/FormDocument.h"
#include "document/FormInstance.h"
#include "document/FormShape.h"
#include "document/SettingsComponent.h"
#include "document/ValueStore.h"
#include "document/value/ValueRecord.h"
#include "foundation/CompressedFile.h"
#include "foundation/FilePath.h"
#include "foundation/ItemArray.h"
#include "foundation/StreamBase.h"
#include "framework/App.h"
#include "service/ServiceSession.h"
#include "service/ServiceWrappers.h"
#include "ui/MessageBox.h"

// Stands for "nothing yet" in the texts and in an answer. As an answer it fails IsReceivedFile,
// because it is no longer than the folder's name.
const char* const TransferState::kInitialText = "0";
const char* const TransferState::kProgramText = "taxdesk";
// The field of a return's main form in which GatherValue stores an entry's value.
const char* const kTransferAnswerField = "SVCREF";

namespace {

// Prefixes of the temporary files: first request, second request, pack.
const char* const kTempPrefixes[3] = {"TRA", "TRB", "TRP"};
const char kLineSeparator[] = ": ";
const char kListSeparator[] = "----------------------------------------";
const char kMessageOpening[] = "The online service answered:";
const char kMessageClosing[] = "Please correct the return and transfer it again.";

std::string Lower(std::string s) {
  // The cast matters: tolower is undefined for the negative values that a plain char can hold for
  // accented letters.
  for (char& c : s) c = char(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

// A library's number: the digits of its name ("F1120" is 1120).
uint32_t LibraryNumber(const std::string& name) {
  // Digits are joined across the whole name, so "F1120A2" gives 11202. Once n has reached
  // 100000000 further digits are ignored, which keeps the result at 999999999 or less, within 32
  // bits.
  uint32_t n = 0;
  for (char c : name)
    if (c >= '0' && c <= '9' && n < 100000000u) n = n * 10 + uint32_t(c - '0');
  return n;
}

std::string ReturnName(const FormDocument* ret) { return ret ? std::string(ret->GetName().Text()) : std::string(); }

}  // namespace

// The slots of texts_ have fixed roles: 0 is the library of the entry being applied, 1 and 2 are
// the texts for the return, 3 and 4 those for the settings name. ApplyAnswer fills them and
// RequestItems reads 1 to 4.
TransferState::TransferState(DocumentFile* document, FormDocument* ret) : document_(document), return_(ret) {
  for (std::string& t : texts_) t = kInitialText;
}

FormDocument* TransferState::ActiveReturn() const {
  // A return given at construction wins. Otherwise the document is asked at each call, so the
  // result follows a change of the active return.
  if (return_) return return_;
  return document_ ? document_->GetActiveDocument() : nullptr;
}

TransferState::~TransferState() = default;

std::string TransferState::SettingsName() const {
  TextString name;
  SettingsComponent10005::GetName(name, document_);
  return name.Text();
}

// Collects the inputs from the current state at each call. In TransferPasses this is how texts
// from the first answer get into the second request.
std::vector<std::string> TransferState::RequestItems() const {
  transfer::RequestInputs in;
  FormDocument* ret = ActiveReturn();
  in.programText = kProgramText;
  in.programNumber = kProgramNumber;
  in.returnName = ReturnName(ret);
  in.returnLibrary = LibraryNumber(in.returnName);
  in.returnText1 = texts_[1];
  in.returnText2 = texts_[2];
  in.settingsMode = SettingsComponent10005::GetMode(document_);
  in.settingsName = SettingsName();
  // The return of the file that the settings name names, when it has one.
  FormDocument* named = document_ ? document_->FindDocumentByName(in.settingsName.c_str()) : nullptr;
  in.settingsLibrary = named ? LibraryNumber(ReturnName(named)) : 0;
  in.settingsText1 = texts_[3];
  in.settingsText2 = texts_[4];
  return transfer::BuildRequestItems(in);
}

StatusCode TransferState::PrepareRequest(const std::string& requestFile, const std::string& packFile, int pass) {
  if (!ActiveReturn()) return 3;
  // Pass 0 names no pack file. Any other pass puts the name of the pack into the request, so the
  // pack must have been written by then.
  return transfer::WriteRequestFile(requestFile, RequestItems(), pass ? packFile : std::string());
}

StatusCode TransferState::GetTempFolder(std::string& folder) {
  char path[MAX_PATH + 1] = "";
  const DWORD n = GetTempPathA(MAX_PATH, path);
  // GetTempPathA answers 0 on failure, and the size it would need when the buffer is too small; in
  // both cases path is not usable.
  if (n == 0 || n > MAX_PATH) return 2;
  folder = path;
  return kStatusOk;
}

// A command in the program INI takes precedence over the one in the resources. The suffix is added
// to either, so the INI entry must not contain it.
std::string TransferState::CommandText(uint16_t suffix) {
  std::string command;
  CWinApp* app = AfxGetApp();
  const std::string section = ServiceString(kIdsTransferSection), key = ServiceString(kIdsTransferKey);
  if (app && !section.empty() && !key.empty())
    command = LPCSTR(app->GetProfileString(section.c_str(), key.c_str(), ""));
  if (command.empty()) command = ServiceString(kIdsTransferCommand);
  return command + ServiceString(suffix);
}

// Sends one request and repeats it for as long as the user chooses Retry. The session and the
// temporary folder are made at the first request and kept for later ones of the same object. On
// status 0 the answer is still unchecked: the caller tests it with IsReceivedFile and deletes the
// file.
StatusCode TransferState::RunRequest(const std::string& request, const std::string& command, std::string& answer,
                                     int kind) {
  answer = kInitialText;
  if (!session_) {
    session_.reset(new ServiceSession(1, 0));
    if (!session_) return 3;
  }
  if (tempFolder_.empty()) {
    const StatusCode st = GetTempFolder(tempFolder_);
    if (st) return st;
  }
  for (;;) {
    // With kind nonzero, command and request travel as separate texts, and the request is a file's
    // path. With kind 0 the command is put directly in front of the request text.
    const uint16_t status =
        kind != 0 ? session_->SendRequestEx(command, request, tempFolder_, answer, &ServiceSession::OnCompletion)
                  : session_->SendRequest(command + request, tempFolder_, answer, &ServiceSession::OnCompletion);
    // Status 1 goes back to the caller at once, like success, without the retry question.
    if (status == 0 || status == 1) return status;
    // A file received with a failure is not the answer: it goes at once.
    DeleteAnswer(answer);
    MessageBoxDialog box(ServiceString(kIdsTransferRetry).c_str(), MB_RETRYCANCEL | MB_ICONEXCLAMATION);
    if (box.Run(AfxGetMainWnd()) != IDRETRY) return kStatusTransferCancelled;
  }
}

// Decides whether an answer may be read and deleted as a file: it must be an existing file
// directly in the folder. With the folder C:\Temp, "c:\temp\a.txt" passes, while "C:\Temp2\a.txt",
// "C:\Temp\sub\a.txt" and "C:\Temp\..\a.txt" do not.
bool TransferState::IsReceivedFile(const std::string& answer, const std::string& folder) {
  // Requiring a longer answer also keeps the substr calls below within range when a backslash is
  // added to the folder.
  if (folder.empty() || answer.size() <= folder.size()) return false;
  std::string base = folder;
  if (base.back() != '\\') base += '\\';
  // Compared without regard to case, as Windows does with file names.
  if (Lower(answer.substr(0, base.size())) != Lower(base)) return false;
  const std::string name = answer.substr(base.size());
  if (name.find_first_of("\\/:") != std::string::npos || name == "." || name == "..") return false;
  const DWORD attributes = GetFileAttributesA(answer.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

void TransferState::DeleteAnswer(const std::string& answer) const {
  // Until the first request has set tempFolder_ it is empty, and then nothing is deleted.
  if (IsReceivedFile(answer, tempFolder_)) DeleteFileA(answer.c_str());
}

// Runs the transfer in two passes. The first sends a request without the document; its answer is
// imported and can change the texts of the second request, which also names the packed document.
// Any failure, cancellation or message from the service ends the transfer, so the second pass runs
// only after a first one without complaints.
StatusCode TransferState::TransferPasses(const std::string& documentPath) {
  std::string folder;
  StatusCode status = GetTempFolder(folder);
  if (status) return status;
  std::string files[3];
  for (int i = 0; i < 3; ++i) {
    char name[MAX_PATH + 1] = "";
    // With the number 0, GetTempFileNameA creates the file as well as naming it. The files already
    // made must therefore be deleted here, as the cleanup object does not exist yet.
    if (GetTempFileNameA(folder.c_str(), kTempPrefixes[i], 0, name) == 0) {
      for (int k = 0; k < i; ++k) DeleteFileA(files[k].c_str());
      return 2;
    }
    files[i] = name;
  }
  // Every temporary file goes on every path, failures included.
  struct Cleanup {
    // Points at the array declared before it. Locals are destroyed in reverse order, so the names
    // still exist when the destructor uses them.
    std::string* files;
    ~Cleanup() {
      for (int i = 0; i < 3; ++i) DeleteFileA(files[i].c_str());
    }
  } cleanup{files};

  const std::string command = CommandText(kIdsTransferPassSuffix);
  for (int pass = 0; pass < 2; ++pass) {
    const std::string& request = files[pass];
    if (pass == 1) {
      // The document is packed only now, so a first pass that fails costs no packing.
      if ((status = PackFile(documentPath.c_str(), files[2].c_str())) != kStatusOk) return status;
    }
    if ((status = PrepareRequest(request, files[2], pass)) != kStatusOk) return status;
    std::string answer;
    status = RunRequest(request, command, answer, 1);
    // The request has been answered or given up by now, so its file need not wait for the cleanup.
    // Deleting it again there merely fails without effect.
    DeleteFileA(request.c_str());
    if (pass == 1) DeleteFileA(files[2].c_str());
    // RunRequest has already deleted the answer of a cancelled request.
    if (status == kStatusTransferCancelled) return status;
    if (status != kStatusOk) {
      DeleteAnswer(answer);
      return status;
    }
    if (!IsReceivedFile(answer, tempFolder_)) return kStatusNotFound;
    status = ImportAnswerFile(answer);
    // Deleted before the status is looked at, so the file goes whether or not the import worked.
    DeleteFileA(answer.c_str());
    if (status) return status;
  }
  return kStatusOk;
}

std::string TransferState::MessageText(const std::vector<std::string>& lines) {
  std::string text = kMessageOpening;
  for (const std::string& line : lines) text += "\n" + line;
  return text;
}

// Applies a received answer and shows its lines, if it has any. Showing lines counts as a stop:
// the result is then kStatusTransferCancelled, which keeps TransferPasses from going on to the
// next pass.
StatusCode TransferState::ImportAnswerFile(const std::string& path) {
  if (path.empty()) return kStatusNotFound;
  // The entries are applied to a fresh state, so its texts begin at "0" and its notice has not
  // been given. All four texts are copied back below, so one that this answer does not fill
  // returns to "0".
  TransferState state(document_, return_);
  std::vector<transfer::AnswerEntry> entries;
  const StatusCode read = transfer::ReadAnswerFile(path, entries);
  if (read) return read;
  std::vector<std::string> lines;
  const StatusCode applied = state.ApplyAnswers(&entries, lines, 0);
  // What the entries of kind 0 gave goes on with this transfer's requests.
  for (int i = 1; i < 5; ++i) texts_[i] = state.texts_[i];
  if (applied) return applied;
  if (lines.empty()) return kStatusOk;
  MessageBoxDialog box(MessageText(lines).c_str(), MB_OK, 0xFFFF);
  box.Run(AfxGetMainWnd());
  return kStatusTransferCancelled;
}

// Applies the entries in order. The result tells only whether there were entries: the status of a
// single entry is not passed on, and one that fails does not stop those after it.
StatusCode TransferState::ApplyAnswers(const std::vector<transfer::AnswerEntry>* entries,
                                       std::vector<std::string>& lines, int gather) {
  if (!entries || entries->empty()) return 3;
  for (const transfer::AnswerEntry& e : *entries) ApplyAnswer(&e, lines, gather);
  return kStatusOk;
}

// Stores an entry's value in the answer field of the return named by texts_[0], which ApplyAnswer
// must have set. The first instance of the return's main form is used, and made when missing.
StatusCode TransferState::GatherValue(const transfer::AnswerEntry& entry) {
  FormDocument* ret = document_ ? document_->FindDocumentByName(texts_[0].c_str()) : nullptr;
  // Only a library the file already holds as a return: an answer switches
  // to nothing else.
  if (!ret || !ret->GetFormLibrary()) return 3;
  NameKey formName;
  StatusCode st = ret->GetFormLibrary()->MainFormName(formName);
  if (st) return st;
  FormInstance* instance = ret->FindInstance(formName, 0);
  if (!instance) {
    st = kStatusOk;
    instance = ret->CreateInstance(&st, formName, 0);
    if (!instance) return st ? st : 3;
  }
  // The instance is locked before its definition and both are released in reverse order. A failure
  // from here on must not return before the Unlock at the end.
  if ((st = instance->Lock())) return st;
  st = instance->LockDefinition();
  const uint16_t field = st ? 0 : instance->GetFieldNumber(NameKey(kTransferAnswerField), st);
  const uint8_t code = field ? instance->GetFieldKind(st, field) : 0;
  instance->UnlockDefinition();
  // Field number 0 means that the form has no such field. An earlier error keeps its own status.
  if (!st && field == 0) st = kStatusNotFound;
  if (!st) {
    // The value as the field's own type reads it.
    std::unique_ptr<ValueRecord> value(ValueRecord::Make(&st, code, 0, entry.value.c_str()));
    if (!value) st = 3;
    if (!st) st = instance->SetFieldValue(field, 0, value.get(), StoreOrigin::User);
  }
  instance->Unlock();
  return st;
}

// Handles one entry in one of two ways. With gather set, for the answers screen, the entry gets a
// heading line and its value is stored in the return. Without it, during a transfer, an entry of
// kind 0 supplies the texts for the next request. Status and field lines follow in both cases.
StatusCode TransferState::ApplyAnswer(const transfer::AnswerEntry* entry, std::vector<std::string>& lines,
                                      int gather) {
  if (!entry) return 3;
  // Must come first: GatherValue and BuildStatusLines take the library from this slot.
  texts_[0] = entry->library;
  if (gather) {
    lines.push_back(entry->name + kLineSeparator + entry->library);
    if (!entry->value.empty()) {
      const StatusCode st = GatherValue(*entry);
      // The heading line stays, but the entry's status and field lines are left out.
      if (st) return st;
    }
  } else if (entry->kind == 0) {
    FormDocument* ret = ActiveReturn();
    // The settings name is tested first. When it equals the return's name, only slots 3 and 4 are
    // filled.
    if (texts_[0] == SettingsName()) {
      texts_[3] = entry->first;
      texts_[4] = entry->second;
    } else if (ret && texts_[0] == ReturnName(ret)) {
      texts_[1] = entry->first;
      texts_[2] = entry->second;
    }
  }
  StatusCode st = BuildStatusLines(&entry->statuses, lines, gather);
  if (st) return st;
  StatusCode fields = kStatusOk;
  if (!entry->fields.empty()) fields = BuildFieldLines(&entry->fields, lines);
  // The closing line: the message's request to correct the return, or a
  // blank line between the gathered entries of the answers screen.
  if (!lines.empty()) lines.push_back(gather ? std::string() : std::string(kMessageClosing));
  return fields;
}

// With gather set, each record's text becomes a line, and the codes 55 and 56 also set the
// library's state to 2 and 3. Otherwise ClassifyStatus decides whether a record gives no line, the
// common notice or its own text.
StatusCode TransferState::BuildStatusLines(const std::vector<transfer::StatusRecord>* records,
                                           std::vector<std::string>& lines, int gather) {
  if (!records) return 3;
  StatusCode result = kStatusOk;
  for (const transfer::StatusRecord& r : *records) {
    if (gather) {
      lines.push_back(r.text);
      if (r.code == 55 || r.code == 56)
        result = TransferLibraryStates::Set(document_, texts_[0], r.code == 55 ? 2 : 3);
      continue;
    }
    switch (transfer::ClassifyStatus(r.code)) {
      case transfer::StatusLine::None:
        break;
      case transfer::StatusLine::Notice:
        // The flag belongs to the state object, so several notice records put the text into the
        // lines once. ImportAnswerFile uses a new state and thus starts afresh with each answer.
        if (!notice_) {
          lines.push_back(ServiceString(kIdsTransferNotice));
          notice_ = 1;
        }
        break;
      case transfer::StatusLine::Text:
        lines.push_back(r.text + ServiceString(kIdsTransferStatusSuffix));
        break;
    }
  }
  return result;
}

StatusCode TransferState::BuildFieldLines(const std::vector<transfer::FieldRecord>* records,
                                          std::vector<std::string>& lines) {
  if (!records) return 3;
  // Each record gives three lines: the texts A, B, C and D become "A: B", "C" and "D".
  for (const transfer::FieldRecord& r : *records) {
    lines.push_back(r.texts[0] + kLineSeparator + r.texts[1]);
    lines.push_back(r.texts[2]);
    lines.push_back(r.texts[3]);
  }
  return kStatusOk;
}

StatusCode TransferState::BuildPairLines(const std::vector<transfer::AnswerEntry>* entries,
                                         std::vector<std::string>& lines) {
  if (!entries) return 3;
  // An empty list returns before the separator, so no heading stands without entries below it.
  // BuildEntryLines does the same.
  if (entries->empty()) return kStatusOk;
  lines.push_back(kListSeparator);
  lines.push_back(ServiceString(kIdsTransferPairsHead));
  for (const transfer::AnswerEntry& e : *entries) {
    lines.push_back(e.name);
    lines.push_back(e.remark);
  }
  return kStatusOk;
}

StatusCode TransferState::BuildEntryLines(const std::vector<transfer::ListEntry>* entries,
                                          std::vector<std::string>& lines) {
  if (!entries) return 3;
  if (entries->empty()) return kStatusOk;
  lines.push_back(kListSeparator);
  lines.push_back(ServiceString(kIdsTransferEntriesHead));
  for (const transfer::ListEntry& e : *entries) {
    lines.push_back(e.name);
    for (const std::string& t : e.texts) lines.push_back(t);
  }
  return kStatusOk;
}

// Gives the text of the main form's EIN field, or the return's name when that text cannot be had.
// Falling back is not an error: 3 comes only without a return or its form library, and key is then
// empty.
StatusCode TransferState::GetReturnKey(FormDocument* ret, std::string& key) {
  key.clear();
  if (!ret || !ret->GetFormLibrary()) return 3;
  key = ReturnName(ret);
  NameKey formName;
  if (ret->GetFormLibrary()->MainFormName(formName) != kStatusOk) return kStatusOk;
  FormInstance* instance = ret->FindInstance(formName, 0);
  if (!instance) return kStatusOk;
  StatusCode st = kStatusOk;
  ValueRecord* value = instance->GetFieldValueObjectByName(st, NameKey("EIN"), 0, false);
  TextString text;
  // A value that is missing, empty or turns into an empty text leaves the return's name in key.
  if (st == kStatusOk && value && !value->IsEmpty() && value->ToText(text, kDisplayText, 0) == kStatusOk &&
      text.Text()[0] != 0)
    key = text.Text();
  return kStatusOk;
}

// Asks for the lists of up to two libraries, the resolved name and the settings name, and imports
// each answer into the document. If the second request fails, what the first one brought stays
// held.
StatusCode TransferState::ListTransfer(const std::string& resolvedName) {
  const std::string command = CommandText(kIdsTransferListSuffix);
  std::string key;
  // Kept aside, not acted on at once: it is returned only when no library was transferred.
  const StatusCode keyStatus = GetReturnKey(ActiveReturn(), key);
  // The requests go through a state (and a session) of their own.
  TransferState list(document_, return_);
  int transferred = 0;
  const std::string names[2] = {resolvedName, SettingsName()};
  for (int i = 0; i < 2; ++i) {
    const std::string& name = names[i];
    // A library with state 0 has not been marked by MarkTransferred or by an answer, so there is
    // nothing to ask for.
    if (name.empty() || TransferLibraryStates::Get(document_, name) == 0) continue;
    if (i == 1 && name == names[0]) continue;  // asked once
    const std::string request = ServiceString(kIdsTransferListHead) + key + ServiceString(kIdsTransferListMiddle) +
                                name + ServiceString(kIdsTransferListTail);
    std::string answer;
    StatusCode st = list.RunRequest(request, command, answer, 0);
    // The folder is that of the list state, because its RunRequest set it; this object's own may
    // still be empty.
    if (st == kStatusOk && !IsReceivedFile(answer, list.tempFolder_)) st = kStatusNotFound;
    if (st) {
      list.DeleteAnswer(answer);
      return st;
    }
    st = TransferLibraryStates::ImportList(document_, answer, key);
    DeleteFileA(answer.c_str());
    if (st) return st;
    ++transferred;
  }
  if (transferred) return kStatusOk;
  return keyStatus ? keyStatus : StatusCode(kStatusNothingTransferred);
}

// Builds the text of the answers screen from the held lists: gathered entries, then pairs, then
// list entries. It is more than a reading call, since applying the gathered entries can store
// values in returns and set library states in the document.
StatusCode TransferState::GatherListLines(std::vector<std::string>& lines) {
  if (!document_) return 3;
  if (!TransferLibraryStates::HoldsLists(document_)) return kStatusNoListLines;
  const transfer::HeldLists held = TransferLibraryStates::Lists(document_);
  if (!held.gathered.empty()) {
    lines.push_back(ServiceString(kIdsTransferGatheredHead));
    ApplyAnswers(&held.gathered, lines, 1);
  }
  StatusCode st = BuildPairLines(&held.pairs, lines);
  if (!st) st = BuildEntryLines(&held.entries, lines);
  return st;
}

// Gives state 1 to the libraries that the settings mode selects: 2 the settings name, 1 the
// resolved name, any other mode both. It then records in the settings that the file was handed on.
StatusCode TransferState::MarkTransferred(const std::string& resolvedName) {
  const uint32_t mode = SettingsComponent10005::GetMode(document_);
  const std::string settings = SettingsName();
  std::vector<std::string> names;
  if (mode == 2) {
    names.push_back(settings);
  } else if (mode == 1) {
    names.push_back(resolvedName);
  } else {
    names.push_back(settings);
    names.push_back(resolvedName);
  }
  StatusCode result = kStatusOk;
  for (const std::string& name : names) {
    if (name.empty()) continue;
    const StatusCode st = TransferLibraryStates::Set(document_, name, 1);
    // A failure does not stop the loop: the other name is still marked, and the last failing
    // status is returned.
    if (st) result = st;
  }
  StatusCode st = kStatusOk;
  // The component has to exist before its value is set, so it is made here when missing.
  if (SettingsComponent10005::GetOrCreate(st, document_) != nullptr)
    SettingsComponent10005::SetFirstValue(SettingsComponent10005::kHandedOn, document_);
  // A failure in marking a library takes precedence over one from the settings.
  if (st && !result) result = st;
  return result;
}

// Writes the return as text into the export folder below the given folder and gives the file's
// path on success. On failure path is left untouched.
StatusCode TransferState::WriteExportFile(const std::string& folder, const std::string& documentFileName,
                                          std::string* path) {
  FormDocument* ret = ActiveReturn();
  if (!ret || folder.empty()) return 3;
  std::string sub = folder;
  if (sub.back() != '\\') sub += '\\';
  sub += ServiceString(kIdsTransferExportFolder);
  // Only the last folder level is created; the given folder itself must exist.
  if (GetFileAttributesA(sub.c_str()) == INVALID_FILE_ATTRIBUTES && !CreateDirectoryA(sub.c_str(), nullptr))
    return 2;
  // Only the file's own name: a name with a folder in it stays inside.
  std::string name = documentFileName;
  // Everything up to the last separator is dropped: "C:\Docs\a.b" and "..\a.b" both become "a.b".
  // A name that ends in a separator becomes empty and is refused.
  const size_t slash = name.find_last_of("\\/:");
  if (slash != std::string::npos) name = name.substr(slash + 1);
  if (name.empty()) return 3;
  const uint32_t mode = SettingsComponent10005::GetMode(document_);
  const std::string file = sub + "\\" + transfer::ExportBaseName(name) +
                           ServiceString(mode == 2 ? kIdsTransferExportExtMode2 : kIdsTransferExportExt);
  StatusCode st = kStatusOk;
  {
    // The block ends the stream's life before the DeleteFileA below, since Windows does not
    // normally delete a file that is still open for writing.
    FileOutputStream stream(&st, file.c_str(), StreamBase::kText);
    if (st) return st;
    st = ret->WriteText(stream, 0, false, 0);
  }
  if (st) {
    DeleteFileA(file.c_str());
    return st;
  }
  if (path) *path = file;
  return kStatusOk;
}

// Gives the first folder of the environment's folder list, or an empty text without an
// environment, a list or an entry.
std::string TransferState::DataFolder() {
  SessionEnvironment* environment = SessionEnvironment::Instance();
  if (environment == nullptr) return std::string();
  bool madeHere = false;
  const ItemArray* list = nullptr;
  if (environment->ReadFolderList(&madeHere, &list, nullptr) != 0 || list == nullptr) return std::string();
  std::string folder;
  if (list->Count() > 0) {
    auto* path = static_cast<FilePath*>(list->At(0));
    char text[FilePath::kTextRoom + 1] = "";
    // Copied into a string of its own, because both the buffer and the path object may be gone
    // before the return.
    if (path != nullptr) folder = path->ToBuffer(text, sizeof text);
  }
  // madeHere tells whether the list was made for this call. Only then are the paths and the list
  // deleted here; otherwise they belong to someone else and must stay.
  if (madeHere) {
    for (uint16_t i = 0; i < list->Count(); ++i) delete static_cast<FilePath*>(list->At(i));
    delete list;
  }
  return folder;
}

#pragma once
// Return transfers: the active return handed to the online service in two
// passes (a request file, then a request file with the packed document
// file), the service's answer files taken back into the return, and the
// lines of the message the program builds from an answer's records.
//
// The request and answer files are those of service/core/TransferFiles.h.
// A received answer is trusted only as a file that arrived in the
// temporary folder the program gave; its library names must be the
// return's own installed libraries, and its values are parsed by the
// field's type.
//
// Win32 only.
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "foundation/Status.h"
#include "service/TransferLibraryStates.h"
#include "service/core/TransferFiles.h"

class DocumentFile;
class FormDocument;
class ServiceSession;

enum : StatusCode {
  kStatusTransferCancelled = 25150,  // the user cancelled, or the answer's message was shown
  kStatusNothingTransferred = 25160,
  kStatusNoListLines = 11672,  // the file holds no list entries
};

enum : uint16_t {
  kIdsTransferCommand = 436,
  kIdsTransferPassSuffix = 437,
  kIdsTransferListSuffix = 438,
  kIdsTransferRetry = 440,
  kIdsTransferNotice = 441,
  kIdsTransferStatusSuffix = 443,
  kIdsTransferExportFolder = 444,
  kIdsTransferExportExt = 445,
  kIdsTransferExportExtMode2 = 446,
  kIdsTransferListHead = 448,
  kIdsTransferListMiddle = 449,
  kIdsTransferListTail = 450,
  kIdsTransferListPrintTitle = 447,
  kIdsTransferEntriesHead = 451,
  kIdsTransferGatheredHead = 452,
  kIdsTransferListAsk = 453,
  kIdsTransferAsk = 456,
  kIdsTransferPairsHead = 457,
  kIdsTransferListBusy = 458,
  kIdsTransferSection = 20701,
  kIdsTransferKey = 20702,
};

class TransferState {
 public:
  // The texts' starting values and the program's identification.
  static const char* const kInitialText;
  static const char* const kProgramText;
  static constexpr uint32_t kProgramNumber = 2401;

  // document: the file whose active return is transferred, or ret when
  // given (neither owned).
  explicit TransferState(DocumentFile* document, FormDocument* ret = nullptr);
  ~TransferState();
  TransferState(const TransferState&) = delete;
  TransferState& operator=(const TransferState&) = delete;

  // The request items of the active return (pass 0: to the request file;
  // pass 1: with the pack file's path) written to the request file.
  StatusCode PrepareRequest(const std::string& requestFile, const std::string& packFile, int pass);
  std::vector<std::string> RequestItems() const;

  // Sends a request through the service session (made on first use), asking
  // again on a failure: Retry sends the same request, Cancel answers 25150.
  // kind 0: the command and the request joined as the request name.
  StatusCode RunRequest(const std::string& request, const std::string& command, std::string& answer, int kind);
  // The program INI's command text, or string 436, followed by the suffix.
  static std::string CommandText(uint16_t suffix);
  static StatusCode GetTempFolder(std::string& folder);
  // The program's first data folder ("" without the session's list).
  static std::string DataFolder();

  // The two passes of the transfer command on the active return, whose
  // document file lies at documentPath. Every temporary file is deleted on
  // every path. 25150 after a cancel or a shown answer message.
  StatusCode TransferPasses(const std::string& documentPath);

  // Imports one received answer file: the entries applied, the lines of
  // their records shown in one message (then 25150).
  StatusCode ImportAnswerFile(const std::string& path);

  StatusCode ApplyAnswers(const std::vector<transfer::AnswerEntry>* entries, std::vector<std::string>& lines,
                          int gather);
  StatusCode ApplyAnswer(const transfer::AnswerEntry* entry, std::vector<std::string>& lines, int gather);
  StatusCode BuildStatusLines(const std::vector<transfer::StatusRecord>* records, std::vector<std::string>& lines,
                              int gather);
  StatusCode BuildFieldLines(const std::vector<transfer::FieldRecord>* records, std::vector<std::string>& lines);
  StatusCode BuildPairLines(const std::vector<transfer::AnswerEntry>* entries, std::vector<std::string>& lines);
  StatusCode BuildEntryLines(const std::vector<transfer::ListEntry>* entries, std::vector<std::string>& lines);

  // The return's key for the list transfer: its main form's employer
  // identification number, or its name when it has none; 3 without a return.
  static StatusCode GetReturnKey(FormDocument* ret, std::string& key);
  // Asks the service for the lists of each name the file holds a transfer
  // state for (the resolved library's name, then the settings name), each
  // answer taken into the file's held lists. 0 when one was transferred,
  // else the key lookup's status (25160 when that found the key).
  StatusCode ListTransfer(const std::string& resolvedName);
  // The lines of the file's held lists: the gathered answers under 452
  // (their values written and states set), the answers under 457, the
  // lists under 451. 11672 when the file holds none.
  StatusCode GatherListLines(std::vector<std::string>& lines);
  // After the passes: the libraries handed on get state 1 (mode 2 the
  // settings name; mode 1 the resolved name; otherwise both), and the
  // settings' first value (made when missing) says the return was handed on.
  StatusCode MarkTransferred(const std::string& resolvedName);
  // The export file of a transfer: <folder>\<444>\<base name><445 or 446
  // for mode 2>, the active return written as text into it. The folder is
  // made when missing; its path out.
  StatusCode WriteExportFile(const std::string& folder, const std::string& documentFileName, std::string* path);

  // The answer message's text: its opening line, then every line.
  static std::string MessageText(const std::vector<std::string>& lines);

  // A received answer path: a file directly in folder (case-insensitive),
  // which exists. Anything else is never opened, renamed or deleted.
  static bool IsReceivedFile(const std::string& answer, const std::string& folder);

  const std::string& Text(int n) const { return texts_[n - 1]; }
  int NoticeAdded() const { return notice_; }

 private:
  StatusCode GatherValue(const transfer::AnswerEntry& entry);
  void DeleteAnswer(const std::string& answer) const;
  std::string SettingsName() const;
  FormDocument* ActiveReturn() const;

  DocumentFile* document_;
  FormDocument* return_;
  std::unique_ptr<ServiceSession> session_;
  std::string texts_[5];
  int notice_ = 0;
  std::string tempFolder_;
};

// The field an answer's value goes to: the library's main form and this
// field name.
extern const char* const kTransferAnswerField;

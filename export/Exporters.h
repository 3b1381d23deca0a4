#pragma once
// Win32 only. The exporters: a return handed to something outside the
// program's windows through a temporary copy of its document file, the field
// values that mark it for the export, and a review that must come out clean.
// DllExporter adds the export DLL and its channel (ExportCalls.h);
// KeyValueExporter names that DLL and adds the value handed to it when an
// export begins; FileExporter prepares the return for the file kind.
#include <cstdint>
#include <string>

#include "engine/EngineHost.h"
#include "export/ExportCalls.h"
#include "foundation/NameKey.h"
#include "foundation/Status.h"
#include "foundation/TextString.h"
#include "framework/CmdTarget.h"

class DllModule;
class DocumentFile;
class FormDocument;
class FormInstance;
class PendingWorkRunner;
class ResourceRoot;
class ReviewList;
class ValueRecord;

enum : StatusCode {
  kStatusExportChannelFailed = 25151,  // the channel reports a failure
  kStatusExportRefused = 25152,        // the DLL refused, or the channel's check failed
  kStatusExportMissingCall = 25153,    // the DLL lacks a function
  kStatusExportReviewItems = 25154,    // the review lists items
  kStatusExportNoResult = 25159,       // the transfer produced no result
};

// The text table of a form set and its row that names the set's export.
constexpr uint16_t kExportFormSetTable = 4110;
constexpr uint16_t kExportFormSetRow = 20;

// The prefix of the temporary copies' file names.
constexpr const char* kExportTempPrefix = "TDX";

class ExternalExporter : public CCmdTarget {
public:
  ExternalExporter(FormDocument* ret, uint32_t flag);
  // Deletes the temporary copy.
  ~ExternalExporter() override;
  ExternalExporter(const ExternalExporter&) = delete;
  ExternalExporter& operator=(const ExternalExporter&) = delete;

  // The preparation: 1 to go on, 0 to stop.
  virtual int Run() { return 1; }
  virtual uint16_t GetStatus() const { return status_; }
  // Finishes pending form work (no busy window), then writes the document's
  // whole file into a new temporary file (in the temporary folder,
  // GetTempFileName) and gives its path; a copy written before is deleted
  // first. The document keeps its changes. The work's, the stream's or the
  // image's status.
  virtual StatusCode WriteTempCopy(DocumentFile* document, TextString& path);

  void SetStatus(uint16_t status) { status_ = status; }
  // Finishes pending form work (busy window from 25 items), then 1 when the
  // review of the return lists nothing (no review set: 1); items make the
  // status 25154.
  int CheckReturn();
  // Stores value (owned from here; null clears) into the named field of the
  // instance as a user store; an equal value stores nothing.
  void SetFieldValue(FormInstance* instance, const NameKey& name, ValueRecord* value);

  // The review the return's engine runs, and the return's id there.
  void SetReview(ReviewList* review, ReturnId ret) {
    review_ = review;
    reviewReturn_ = ret;
  }
  // The runner of the session's pending form work (null: none).
  void SetWorkRunner(PendingWorkRunner* runner) { runner_ = runner; }
  // The folder of the temporary copies (empty: the Windows temporary folder).
  void SetTempFolder(const std::string& folder) { tempFolder_ = folder; }
  const TextString& TempPath() const { return tempPath_; }
  FormDocument* Return() const { return return_; }
  uint32_t Flag() const { return flag_; }

protected:
  void DeleteTempCopy();

  uint16_t status_ = 0;
  uint32_t flag_;
  TextString tempPath_;
  FormDocument* return_;
  ReviewList* review_ = nullptr;
  PendingWorkRunner* runner_ = nullptr;
  ReturnId reviewReturn_ = 0;
  std::string tempFolder_;
};

class DllExporter : public ExternalExporter {
public:
  // Loads the DLL of the name from the program folder and prepares the
  // channel; *status is left alone (IsLoaded tells).
  DllExporter(StatusCode* status, const TextString& dllName, FormDocument* ret, uint32_t flag);
  ~DllExporter() override;

  bool IsLoaded() const;
  ExportChannel& Channel() { return channel_; }

protected:
  // The DLL's function of the name, or null.
  void* Call(const char* name) const;
  template <typename Fn>
  Fn CallAs(const char* name) const {
    return reinterpret_cast<Fn>(Call(name));
  }

  ExportChannel channel_{};
  DllModule* dll_ = nullptr;
};

class KeyValueExporter : public DllExporter {
public:
  KeyValueExporter(StatusCode* status, FormDocument* ret, int32_t value, uint32_t flag);

  // Marks the return for the export, then CheckReturn: review items stop it
  // (0, status 25154); no return: 0.
  int Run() override;
  int IsLoaded() const { return DllExporter::IsLoaded() ? 1 : 0; }

  // 1 when the DLL is loaded and the form set of the name (a library of the
  // root) names its export: row 20 of its text table 4110 is not empty; and
  // the exporter's return, when it has one, can carry the export marker.
  int CheckFormSet(const ResourceRoot* root, const char* name) const;
  // 1 when the main form of the return's library has the export marker field.
  static int HasExportMarker(const FormDocument* ret);

  StatusCode Begin(uint32_t device, uint32_t value);
  StatusCode Transfer(const TextString& path, TextString& result);
  StatusCode End();
  StatusCode GetResultText(TextString& text);

private:
  int32_t value_;
};

class FileExporter : public ExternalExporter {
public:
  FileExporter(FormDocument* ret, uint32_t flag) : ExternalExporter(ret, flag) {}
  // Clears the export markers; review items do not stop this export (1).
  int Run() override;
};

// The export markers, fields of the return's main form: the one the
// key-value export fills with its text (a text value), and the two the file
// export clears.
constexpr uint8_t kExportMarkCode = 7;
constexpr const char* kExportMarkField = "EXPMARK";
constexpr const char* kExportMarkText = "EXPORT";
constexpr const char* kExportFileFieldA = "EXPMARK";
constexpr const char* kExportFileFieldB = "EXPDATE";

/*
 * Hands a return to an outside export by way of a temporary file, a few marker fields and a DLL.
 * Run stores or clears the markers and then lets CheckReturn finish pending work and ask the
 * review, while WriteTempCopy writes the document image that the DLL later reads by path. The DLL
 * calls go Begin, Transfer, End and share one channel, whose failure status stops a later Begin or
 * Transfer before the DLL is called. The exporter owns both its temporary copy and the loaded DLL,
 * so both go when it is destroyed.
 */
#include "export/Exporters.h"

#include <windows.h>

#include <cstring>

#include "document/DocumentBytes.h"
#include "document/DocumentFile.h"
#include "document/FormDocument.h"
#include "document/FormInstance.h"
#include "document/FormShape.h"
#include "document/value/ValueRecord.h"
#include "engine/FormEngine.h"
#include "engine/document/PendingWorkRunner.h"
#include "foundation/DllModule.h"
#include "foundation/IndexedFileHandle.h"
#include "foundation/StreamBase.h"
#include "resources/ResourceRoot.h"
#include "resources/ResourceSet.h"
#include "resources/TypedResource.h"

ExternalExporter::ExternalExporter(FormDocument* ret, uint32_t flag) : flag_(flag), return_(ret) {}

// The path given out by WriteTempCopy is good only while the exporter lives, so a transfer must be
// finished before this runs.
ExternalExporter::~ExternalExporter() { DeleteTempCopy(); }

// An empty tempPath_ means there is no copy. Clearing it after the delete makes a second call do
// nothing.
void ExternalExporter::DeleteTempCopy() {
  if (tempPath_.Length() == 0) return;
  DeleteFileA(tempPath_.Text());
  tempPath_.Clear();
}

StatusCode ExternalExporter::WriteTempCopy(DocumentFile* document, TextString& path) {
  if (!document) return kStatusGeneralFailure;
  // Work goes first because it can still store field values that belong in the image. If it fails,
  // the method leaves before a file is created, and an earlier copy stays in place.
  if (runner_) {
    StatusCode work = kStatusOk;
    runner_->RunAll(&work, 0xFFFF, kTextWorkingOffForms, kWorkBusyMinimumMs);
    if (work) return work;
  }
  char folder[MAX_PATH + 1] = {};
  if (!tempFolder_.empty()) {
    // GetTempFileName needs room for a separator, the generated name and the NUL within MAX_PATH,
    // so a folder may have at most 260 - 14 = 246 characters.
    if (tempFolder_.size() > MAX_PATH - 14) return kStatusGeneralFailure;
    std::strcpy(folder, tempFolder_.c_str());
  } else {
    // A return value above the buffer size is the length needed, not a success, so it is refused
    // just like 0.
    const DWORD n = GetTempPathA(MAX_PATH, folder);
    if (n == 0 || n > MAX_PATH) return kStatusGeneralFailure;
  }
  char file[MAX_PATH + 1] = {};
  // With 0 as its number the function picks an unused name and creates the empty file. The
  // previous copy still exists at this moment, so the new name differs from the old one.
  if (GetTempFileNameA(folder, kExportTempPrefix, 0, file) == 0) return kStatusGeneralFailure;
  path.AssignText(file);
  DeleteTempCopy();
  // Noted before the stream is opened, so that a failed open or write still leaves a path for the
  // destructor to delete.
  tempPath_.AssignText(file);

  StatusCode status = kStatusOk;
  FileOutputStream stream(&status, file, StreamBase::kBinary | StreamBase::kWritable, StdioFile::kOpenWrite);
  if (status) return status;
  // Built, not saved: the document keeps its changes for its own file.
  ByteWriter image;
  status = document->BuildFileImage(image);
  if (status == kStatusOk) {
    // The block points into image's own memory, so image has to outlive the write.
    ByteBlock block{static_cast<uint32_t>(image.Size()), const_cast<uint8_t*>(image.Data())};
    stream.WriteBlock(block);
    status = stream.GetError();
  }
  // Closed even after a failed build or write. The earlier error wins, and the close status counts
  // only when all before it went well.
  const StatusCode closed = stream.Close();
  return status ? status : closed;
}

// status_ is not reset here: a failure from an earlier call, or one set through SetStatus, skips
// the review and gives 0 again.
int ExternalExporter::CheckReturn() {
  if (runner_) {
    StatusCode work = kStatusOk;
    runner_->RunAll(&work, kWorkBusyThreshold, kTextWorkingOffForms, kWorkBusyMinimumMs);
    if (work) status_ = work;
  }
  if (review_ && status_ == kStatusOk) {
    const StatusCode review = review_->CheckForExport(reviewReturn_);
    if (review) status_ = review;
  }
  return status_ == kStatusOk ? 1 : 0;
}

// Every path deletes value, including the ones that store nothing, so the caller must not touch it
// after the call.
void ExternalExporter::SetFieldValue(FormInstance* instance, const NameKey& name, ValueRecord* value) {
  if (!instance) {
    delete value;
    return;
  }
  StatusCode status = instance->Lock();
  if (status == kStatusOk) {
    StatusCode st = instance->LockDefinition();
    // The definition is locked just for the name lookup. Field number 0 means the form has no such
    // field, and then nothing is stored.
    const uint16_t field = st ? 0 : instance->GetFieldNumber(name, st);
    instance->UnlockDefinition();
    if (st == kStatusOk && field != 0) {
      // A field never stored has no value object: that is no value too, and
      // an empty value object is no value: clearing an empty field is equal.
      StatusCode found = kStatusOk;
      ValueRecord* present = instance->GetFieldValueObject(found, field, 0, false);
      const bool presentEmpty = !present || present->IsEmpty();
      const bool valueEmpty = !value || value->IsEmpty();
      // Two empties are equal whether null or an empty object. With "EXPORT" already stored,
      // marking again stores nothing, so the document gains no change.
      const bool equal = (presentEmpty && valueEmpty) || (present && value && present->Equals(*value, 1));
      delete present;
      if (!equal) instance->SetFieldValue(field, 0, value, StoreOrigin::User);
    }
  }
  delete value;
  instance->Unlock();
}

DllExporter::DllExporter(StatusCode*, const TextString& dllName, FormDocument* ret, uint32_t flag)
    : ExternalExporter(ret, flag) {
  // Set before any DLL function can be handed the channel.
  channel_.size = sizeof(ExportChannel);
  dll_ = new DllModule(dllName, 0);
}

DllExporter::~DllExporter() { delete dll_; }

// The module object exists even when loading failed, so the handle has to be tested too.
bool DllExporter::IsLoaded() const { return dll_ && dll_->Handle() != nullptr; }

void* DllExporter::Call(const char* name) const {
  return dll_ ? reinterpret_cast<void*>(dll_->ProcAddress(name)) : nullptr;
}

namespace {
TextString ExportDllName() {
  TextString name;
  name.AssignText(TD_EXPORT_DLL_NAME);
  return name;
}
}  // namespace

KeyValueExporter::KeyValueExporter(StatusCode* status, FormDocument* ret, int32_t value, uint32_t flag)
    : DllExporter(status, ExportDllName(), ret, flag), value_(value) {}

int KeyValueExporter::Run() {
  if (!return_) return 0;
  FormInstance* main = nullptr;
  // Leaving here with 0 does not set status_, unlike a stop by the review.
  if (return_->OpenMainForm(&main, nullptr, nullptr) || !main) return 0;
  StatusCode st = kStatusOk;
  ValueRecord* mark = ValueRecord::Make(&st, kExportMarkCode, 0, kExportMarkText);
  SetFieldValue(main, NameKey(kExportMarkField), mark);
  return CheckReturn();
}

StatusCode KeyValueExporter::Begin(uint32_t device, uint32_t value) {
  if (channel_.status) return kStatusExportChannelFailed;
  auto begin = CallAs<TdeBeginDeviceFn>(TD_EXPORT_BEGIN);
  if (!begin) return kStatusExportMissingCall;
  if (begin(device) == 0) return kStatusExportRefused;
  auto open = CallAs<TdeOpenFn>(TD_EXPORT_OPEN);
  if (!open) return kStatusExportMissingCall;
  open(&channel_, device, value, static_cast<uint32_t>(value_));
  if (channel_.status) {
    // An open that failed is ended here, so the caller calls End only after a Begin that returned
    // kStatusOk.
    End();
    // Checks of 0x2000 have bit 13 set and give 25152; a failure status without that bit gives
    // 25151.
    return ExportCheckFails(channel_, kExportCheckDeviceRefused) ? kStatusExportRefused : kStatusExportChannelFailed;
  }
  return kStatusOk;
}

StatusCode KeyValueExporter::Transfer(const TextString& path, TextString& result) {
  if (channel_.status) return kStatusExportChannelFailed;
  auto transfer = CallAs<TdeTransferFn>(TD_EXPORT_TRANSFER);
  if (!transfer) return kStatusExportMissingCall;
  IndexedFileHandle::CloseAllUnused();
  char buffer[kExportResultSize] = {};
  uint16_t flag = 0;
  transfer(&channel_, path.Text(), buffer, sizeof buffer, &flag);
  if (ExportCheckFails(channel_, kExportCheckDeviceRefused)) return kStatusExportRefused;
  // Forces an end to the text whatever the DLL wrote: at most 259 characters of the 260 bytes are
  // used.
  buffer[sizeof buffer - 1] = '\0';
  result.AssignText(buffer);
  // The text is passed on even when the flag is 0, so result may be filled along with
  // kStatusExportNoResult.
  return flag == 0 ? StatusCode{kStatusExportNoResult} : StatusCode{kStatusOk};
}

StatusCode KeyValueExporter::End() {
  auto end = CallAs<TdeEndFn>(TD_EXPORT_END);
  if (!end) return kStatusExportMissingCall;
  end(&channel_);
  return channel_.status ? StatusCode{kStatusExportChannelFailed} : StatusCode{kStatusOk};
}

StatusCode KeyValueExporter::GetResultText(TextString& text) {
  auto get = CallAs<TdeGetResultTextFn>(TD_EXPORT_RESULT_TEXT);
  // This call is optional: without it the answer is still kStatusOk and text keeps what it held.
  if (!get) return kStatusOk;
  char buffer[sizeof channel_.text] = {};
  get(&channel_, buffer, sizeof buffer);
  buffer[sizeof buffer - 1] = '\0';
  text.AssignText(buffer);
  return kStatusOk;
}

int KeyValueExporter::CheckFormSet(const ResourceRoot* root, const char* name) const {
  if (!IsLoaded() || !root || !name) return 0;
  ResourceSet* set = root->FindSet(name);
  if (!set) return 0;
  StringTableResource texts(set, kExportFormSetTable);
  if (texts.Open() != kStatusOk) return 0;
  TextString row;
  const StatusCode read = texts.GetString(kExportFormSetRow, row);
  texts.Close();
  if (read != kStatusOk || row.Length() == 0) return 0;
  // The condition reads as (no return, or marker present) ? 1 : 0, so an exporter without a return
  // is judged by the form set alone.
  return !return_ || HasExportMarker(return_) ? 1 : 0;
}

int KeyValueExporter::HasExportMarker(const FormDocument* ret) {
  FormCatalog* library = ret ? ret->GetFormLibrary() : nullptr;
  NameKey main;
  if (!library || library->MainFormName(main) != kStatusOk) return 0;
  FormShape* form = library->FindForm(main);
  return form && form->FindField(NameKey(kExportMarkField)) != 0 ? 1 : 0;
}

int FileExporter::Run() {
  if (!return_) return 1;
  FormInstance* instance = nullptr;
  // With a null instance the two clears below do nothing, and the check still runs.
  if (return_->OpenMainForm(&instance, nullptr, nullptr)) instance = nullptr;
  SetFieldValue(instance, NameKey(kExportFileFieldA), nullptr);
  SetFieldValue(instance, NameKey(kExportFileFieldB), nullptr);
  if (CheckReturn()) return 1;
  // One standing item makes CheckReturn give 0 with 25154, which is turned into 1 here while
  // status_ keeps 25154. Failed pending work has another status and still stops the export.
  return status_ == kStatusExportReviewItems ? 1 : 0;
}

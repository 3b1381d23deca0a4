#include "commands/CarryOverModule.h"

#include <cstring>
#include <new>
#include <string>

#include "app/ReturnFileDocument.h"
#include "app/SessionEnvironment.h"
#include "document/DocumentFile.h"
#include "document/DocumentSet.h"
#include "document/DocumentStatus.h"
#include "document/FormDocument.h"
#include "engine/ReturnTransfer.h"
#include "engine/document/DocumentEngineHost.h"
#include "engine/document/SessionEngine.h"
#include "foundation/StreamBase.h"
#include "framework/Afx.h"
#include "framework/FileDialog.h"
#include "render/ResourceString.h"
#include "ui/MessageBox.h"

namespace {

const char kFirstName[] = "CarryOver";
const char kPathName[] = "CarryOverFile";
const char kOtherName[] = "CarryOverChoose";

// The earlier file, read whole and kept apart from the program's own set:
// nothing of it reaches the engine, the windows or the recent-file list.
class PriorFile {
public:
  // The program's set gives the resources and the shared document file,
  // which forms of some libraries keep their data in (only read here).
  PriorFile(const DocumentSet* main, const char* path) {
    StatusCode st = kStatusOk;
    set_ = new DocumentSet(&st, main->GetResourceRoot(), main->CopyDocumentPath());
    if (!st) file_ = new DocumentFile(&st, set_);
    if (!st) {
      FileInputStream input(&st, path, StreamBase::kBinary | StreamBase::kReadable);
      if (!st) st = file_->OpenInput(input);
      // A damaged record is skipped as the program's own reading does.
      if (!st || st == kStatusRecordSkipped) st = file_->ReadAllReturns();
      if (st == kStatusRecordSkipped) st = kStatusOk;
      const StatusCode released = file_->ReleaseInput();
      if (!st) st = released;
    }
    status_ = st;
    if (!st) host_ = new DocumentEngineHost(set_);
  }
  ~PriorFile() {
    delete host_;  // before its set
    delete file_;
    delete set_;
  }
  PriorFile(const PriorFile&) = delete;
  PriorFile& operator=(const PriorFile&) = delete;

  StatusCode Status() const { return status_; }
  DocumentFile* File() const { return file_; }
  DocumentEngineHost* Host() const { return host_; }

private:
  DocumentSet* set_ = nullptr;
  DocumentFile* file_ = nullptr;
  DocumentEngineHost* host_ = nullptr;
  StatusCode status_ = kStatusOk;
};

void Tell(uint16_t text, const char* path) {
  ResourceString message(text);
  std::string shown = message.Text() ? message.Text() : "";
  if (path) shown += path;
  MessageBoxDialog box(shown.c_str(), MB_OK | MB_ICONEXCLAMATION);
  box.Run(AfxGetMainWnd());
}

}  // namespace

StatusCode CarryFromReturnFile(FormEngine* engine, DocumentEngineHost* host, FormDocument* target,
                               const char* path, uint32_t* carried) {
  if (carried) *carried = 0;
  if (!engine || !host || !target || !path || !*path) return kStatusTransferRefused;
  DocumentSet* set = host->Set();
  if (!set) return kStatusTransferRefused;
  PriorFile prior(set, path);
  if (prior.Status()) return prior.Status();
  const char* library = target->GetName().Text();
  FormDocument* source = library ? prior.File()->FindDocumentByName(library) : nullptr;
  if (!source) return kStatusCarryNoReturn;
  prior.Host()->AddReturn(source);
  ReturnId into = host->ReturnIdOf(target);
  if (into == kNoInstance) into = host->AddReturn(target);
  ReturnTransfer transfer(engine, host, 1, library, 0);
  transfer.SetSourceHost(prior.Host());
  if (!transfer.Apply(into)) return kStatusTransferRefused;
  if (carried) *carried = transfer.Carried();
  return transfer.Carried() ? StatusCode(kStatusOk) : StatusCode(kStatusCarryNothing);
}

CarryOverModule::CarryOverModule(ReturnFileDocument* document, const char* name, bool ask)
    : NamedCommandTarget(name), document_(document), ask_(ask) {}

int CarryOverModule::Run(int, int, const char* path) {
  FormDocument* target = document_ ? document_->GetActiveReturn() : nullptr;
  SessionEnvironment* environment = SessionEnvironment::Instance();
  if (!target || !environment) return 0;
  std::string chosen = path ? path : "";
  if (chosen.empty()) {
    if (!ask_) return 0;
    ResourceString filter(kStringCarryFileFilter);
    CFileDialog dialog(TRUE, nullptr, nullptr, OFN_HIDEREADONLY | OFN_FILEMUSTEXIST | OFN_PATHMUSTEXIST,
                       filter.Text(), AfxGetMainWnd());
    if (dialog.DoModal() != IDOK) return 0;
    chosen = static_cast<const char*>(dialog.GetPathName());
    if (chosen.empty()) return 0;
  }
  uint32_t carried = 0;
  const StatusCode st = CarryFromReturnFile(environment->GetEngine(), environment->GetSessionEngine().GetHost(),
                                            target, chosen.c_str(), &carried);
  if (st == kStatusOk) return 1;
  if (st == kStatusCarryNoReturn) {
    Tell(kStringCarryNoReturn, chosen.c_str());
  } else if (st == kStatusCarryNothing) {
    Tell(kStringCarryNothing, nullptr);
  } else {
    Tell(kStringCarryUnreadable, chosen.c_str());
  }
  return 0;
}

NamedCommandTarget* MakeCarryOverModule(ReturnFileDocument* document, const char* name) {
  if (!name) return nullptr;
  const bool first = std::strcmp(name, kFirstName) == 0, other = std::strcmp(name, kOtherName) == 0;
  if (!first && !other && std::strcmp(name, kPathName) != 0) return nullptr;
  return new (std::nothrow) CarryOverModule(document, name, first || other);
}

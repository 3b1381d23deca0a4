#include "app/AppNavigationModule.h"

#include "app/AppBase.h"
#include "app/ProgramApp.h"
#include "foundation/StreamBase.h"

namespace {

enum : uint32_t {
  kIdsReturnFilter = 10500,
  kIdsReturnExtension = 10501,
  kIdsSaveReturnTitle = 10502,
  kIdsOpenReturnTitle = 10503,
  kIdsUntitledReturn = 10504,
  kIdsSaveChanges = 10505,
};

}  // namespace

AppDocumentManager::AppDocumentManager()
    : DocumentManager(kIdsReturnFilter, kIdsReturnExtension, kIdsSaveReturnTitle, kIdsOpenReturnTitle, 0,
                      kIdsUntitledReturn, 1, kIdsSaveChanges, StreamBase::kBinary,
                      AppNavigationModule::HandlerName()) {}

DocumentObject* AppDocumentManager::CreateDocument(StatusCode* status, const char* path, FileInputStream*) {
  auto* app = dynamic_cast<ProgramApp*>(AppBase::Instance());
  if (app == nullptr) {
    *status = 10250;
    return nullptr;
  }
  void* made = path == nullptr || *path == '\0' ? app->CreateNewDocument(status)
                                                : app->CreateDocumentForFile(status, path);
  return static_cast<DocumentObject*>(made);
}

DocumentObject* AppDocumentManager::GetCurrentDocument(StatusCode*) {
  AppBase* app = AppBase::Instance();
  return app != nullptr ? app->GetActiveDocument() : nullptr;
}

AppNavigationModule::AppNavigationModule(uint32_t, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t) {}

const char* AppNavigationModule::HandlerName() { return "AppNavigation"; }

AppNavigationModule* AppNavigationModule::Find() {
  AppBase* app = AppBase::Instance();
  if (app == nullptr) return nullptr;
  return dynamic_cast<AppNavigationModule*>(app->Handlers().Find(HandlerName()));
}

void AppNavigationModule::RequestDocument(DocumentObject* document, int switched) {
  requestKind_ = switched != 0 ? kRequestDocumentSwitched : kRequestDocument;
  requestDocument_ = document;
}

void AppNavigationModule::RequestScreen(DocumentObject* document, uint32_t screen, uint32_t a, uint16_t b,
                                        uint16_t c, int switched) {
  requestKind_ = switched != 0 ? kRequestScreenSwitched : kRequestScreen;
  requestDocument_ = document;
  requestScreen_ = screen;
  requestA_ = a;
  requestB_ = b;
  requestC_ = c;
}

void AppNavigationModule::RequestValue(DocumentObject* value) {
  requestKind_ = kRequestValue;
  requestDocument_ = value;
}

void AppNavigationModule::ClearRequest() {
  requestKind_ = kRequestNone;
  requestDocument_ = nullptr;
}

void AppNavigationModule::ServeScreenRequest(DocumentObject* document, int opened) {
  document->NotifyFrame(1);
  DocumentManager::OnDocumentReady(document, opened);
}

void AppNavigationModule::OnDocumentReady(DocumentObject* document, int opened) {
  if (requestKind_ != kRequestNone && document != nullptr && document == requestDocument_) {
    switch (requestKind_) {
      case kRequestDocument:
        AppDocumentManager::OnDocumentReady(document, opened);
        break;
      case kRequestScreen:
      case kRequestScreenSwitched:
        ServeScreenRequest(document, opened);
        break;
      case kRequestValue:
        DocumentManager::OnDocumentReady(document, opened);
        break;
      default:
        break;
    }
  } else {
    AppDocumentManager::OnDocumentReady(document, opened);
  }
  ClearRequest();
}

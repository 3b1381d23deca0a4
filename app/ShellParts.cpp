#include "app/ShellParts.h"

#include "app/AppBase.h"
#include "app/ShellIds.h"
#include "foundation/RootObject.h"
#include "render/DisplayMetrics.h"

namespace {

// The rendering layer's object of the application (it holds nothing yet).
class AppRenderObject : public RootObject {
 public:
  static void* operator new(size_t size) noexcept { return ::operator new(size, std::nothrow); }
  static void operator delete(void* p) noexcept { ::operator delete(p); }
};

}  // namespace

ResourceHolder::~ResourceHolder() {
  if (library_ != nullptr) {
    if (AppBase* app = AppBase::Instance()) app->SetResourceLibrary(nullptr);
    FreeLibrary(library_);
  }
}

StatusCode ResourceHolder::Initialize() {
  StatusCode status = CreateAppObject();
  if (status == 0) status = LoadResourceLibrary();
  if (status == 0) status = LoadPalette();
  return status;
}

StatusCode ResourceHolder::LoadResourceLibrary() {
  CString name;
  name.LoadString(IDS_RESOURCE_LIBRARY);
  const CString folder = AppBase::GetProgramFolder();
  const CString path = folder + name;
  if (name.IsEmpty() || folder.IsEmpty() || path.GetLength() >= MAX_PATH) return 10250;
  library_ = LoadLibraryExA(path, nullptr, LOAD_LIBRARY_AS_DATAFILE);
  if (library_ == nullptr) return 10250;
  AppBase* app = AppBase::Instance();
  if (app != nullptr) {
    app->SetResourceLibrary(library_);
    char title[256] = "";
    LoadStringA(library_, 0xE000, title, sizeof title);
    if (title[0] != '\0') {
      free(const_cast<char*>(app->m_pszAppName));
      app->m_pszAppName = _strdup(title);
    }
  }
  return 0;
}

StatusCode ResourceHolder::LoadPalette() {
  AppBase* app = AppBase::Instance();
  if (app == nullptr || library_ == nullptr) return 0;
  return app->LoadPaletteFromBitmap(DisplayMetrics::HasAtLeast256Colours() ? 51 : 50, library_);
}

StatusCode ResourceHolder::CreateAppObject() {
  auto* object = new AppRenderObject;
  if (object == nullptr) return 3;
  if (AppBase* app = AppBase::Instance()) app->AdoptRenderObject(object);
  else delete object;
  return 0;
}

uint16_t FieldStatusTextMap::Map(uint32_t, uint32_t, uint32_t, uint32_t, int, int) const {
  return kFieldStatusNoText;
}

BusyWindow::BusyWindow(uint16_t textId, uint32_t style) : textId_(textId), style_(style) {}

BusyWindow::~BusyWindow() {
  if (holder_ != nullptr) dialog_->End();
}

void BusyWindow::Show(uint16_t pictureId) {
  CWnd* main = AfxGetMainWnd();
  dialog_ = new (std::nothrow) StatusDialog(kBusyTemplate, textId_, 0, main);
  if (dialog_ == nullptr) return;
  if (!dialog_->Open(&holder_, main)) {
    dialog_ = nullptr;
    holder_ = nullptr;
    return;
  }
  SetPicture(pictureId);
  Pump();
}

void BusyWindow::SetPicture(uint16_t pictureId) {
  if (holder_ == nullptr || pictureId == 0) return;
  dialog_->ShowPicture(pictureId == IDB_PAPER ? uint16_t{IDB_BUSY_THIRD} : pictureId);
}

void BusyWindow::SetRange(int range, COLORREF bar, COLORREF back) {
  if (holder_ != nullptr) dialog_->SetRange(range, bar, back);
}

void BusyWindow::SetPosition(int position) {
  if (holder_ != nullptr) dialog_->SetPosition(position);
}

void BusyWindow::SetProgress(int n, int d) {
  if (holder_ != nullptr) dialog_->SetProgress(n, d);
}

void BusyWindow::Pump() {
  if (holder_ != nullptr) dialog_->Pump();
}

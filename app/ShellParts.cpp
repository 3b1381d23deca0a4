#include "app/ShellParts.h"

#include "app/AppBase.h"
#include "app/ShellIds.h"

ResourceHolder::~ResourceHolder() {
  if (library_ != nullptr) FreeLibrary(library_);
}

StatusCode ResourceHolder::Load() {
  CString name;
  name.LoadString(IDS_RESOURCE_LIBRARY);
  const CString path = AppBase::GetProgramFolder() + name;
  if (name.IsEmpty() || path.GetLength() >= MAX_PATH || path.GetLength() == name.GetLength()) return 25001;
  library_ = LoadLibraryExA(path, nullptr, LOAD_LIBRARY_AS_DATAFILE);
  return library_ != nullptr ? kStatusOk : 1001;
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
  if (holder_ != nullptr && pictureId != 0) dialog_->ShowPicture(pictureId);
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

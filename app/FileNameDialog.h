#pragma once
// The program's open and save dialog over the framework's file dialog: the
// filter, default extension and title from the string table (or given as
// texts; the filter's parts separated by '|', a final '|' closing it), extra
// OFN flags, a start in the folder of an initial path (the process's current
// drive and folder change there), an option to keep the current folder, a
// check of the typed name in save dialogs, and for multi-selection dialogs a
// 60000-byte result buffer, a name field that shows the selected names and
// an iteration over the chosen files.
//
// Multi-selection runs the system's older dialog (file list 1120, name
// field 1152), whose result is the folder followed by the names separated
// by blanks.
//
// Win32 only.
#include <windows.h>

#include <cstdint>
#include <memory>
#include <new>

#include "framework/AfxString.h"
#include "framework/FileDialog.h"
#include "render/ResourceString.h"

enum : uint16_t {
  kIdsSaveNameRefused = 9029,   // after the typed name: it cannot be made there
  kIdsSelectionTooLong = 9030,  // the chosen files do not fit the result buffer
  kIdsFileErrorCaption = 9003,
};

enum : int {
  kFileListId = 1120,   // the older dialog's file list
  kFileNameFieldId = 1152,
};

class FileNameDialog : public CFileDialog {
 public:
  static constexpr size_t kMultiBufferSize = 60000;
  static constexpr size_t kSingleBufferSize = 512;
  static constexpr size_t kInitialPathRoom = 400;

  // open 1 open, 0 save; titleId 0xFFFF: the system's title.
  FileNameDialog(int open, uint16_t filterId, uint16_t extensionId, uint16_t titleId, uint32_t extraFlags);
  FileNameDialog(int open, const char* filter, const char* extension, uint16_t titleId, uint32_t extraFlags);
  ~FileNameDialog() override;

  static void* operator new(size_t size) noexcept { return ::operator new(size, std::nothrow); }
  static void operator delete(void* p) noexcept { ::operator delete(p); }

  void AllowMultiSelect() { extraFlags_ |= OFN_ALLOWMULTISELECT; }
  // IDOK or IDCANCEL. With keepFolder the process's current folder is the
  // same afterwards; without it, it stays where the initial path or the
  // dialog left it.
  int Run(int keepFolder, const char* initialPath);

  // The chosen file's parts (in multi mode the current file's).
  CString& GetPathName(CString& out) const;
  CString& GetFileName(CString& out) const;
  CString& GetFileTitle(CString& out) const;
  CString& GetFileExt(CString& out) const;
  int IsMultiSelection() const { return multi_; }
  // Makes the next chosen file current: 1, or 0 (and no current file) after
  // the last. Called before each file.
  int NextFile();

  // Each component's name 1 to 8 characters and extension at most 3; a
  // leading drive is skipped. 0 for null.
  static int IsShortFileName(const char* path);
  // The save-name test: 1 when the file exists or can be made (a file made
  // for the test is removed again); 0 when its folder is missing or (on the
  // older platforms) the name is not a short one.
  static int CheckSaveName(const char* name, int platformKind);
  // The filter as the system takes it: two fixed clean-ups, then each '|'
  // a NUL. Returns the text with its NULs (length in the string).
  static CString MakeFilter(const char* filter);
  // The name field's text for the selected items of the list (blank-separated,
  // lower case).
  static CString SelectionText(HWND list);
  // The older dialog's multi-selection result: the folder, then each
  // blank-separated name after a blank.
  static CString SelectionResult(const char* folder, const char* names);

  const ResourceString& Filter() const { return filter_; }
  const ResourceString& Extension() const { return extension_; }
  uint32_t ExtraFlags() const { return extraFlags_; }

 private:
  enum Part { kFullPath, kName, kTitle, kExtension };
  CString& GetPart(CString& out, Part part) const;
  void StartSelection();

  static UINT_PTR CALLBACK SaveNameHook(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam);
  static UINT_PTR CALLBACK MultiSelectHook(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam);
  static void FillNameFromSelection(HWND dialog);
  static void StoreSelection(HWND dialog, OPENFILENAMEA* ofn);

  std::unique_ptr<char[]> multiBuffer_;
  POSITION selection_ = nullptr;
  CString current_;
  std::unique_ptr<char[]> singleBuffer_;
  CString titleText_;
  int multi_ = 0;
  ResourceString filter_;
  ResourceString extension_;
  CString filterRun_;
  CString extensionRun_;
  uint16_t titleId_;
  uint32_t extraFlags_;
};

#pragma once
// The frame level between MdiFrameBase and MainFrame: files dropped from the
// desktop shell open as a document (only the first; with more, question
// 20504 asks first), and the title names the current document's file.
//
// Win32 only.
#include "app/MdiFrameBase.h"

class FileDropFrameBase : public MdiFrameBase {
  DECLARE_DYNAMIC(FileDropFrameBase)
 public:
  explicit FileDropFrameBase(int value) : value_(value) {}
  int Value() const { return value_; }

 private:
  int value_;
};

class FileDropFrame : public FileDropFrameBase {
  DECLARE_DYNAMIC(FileDropFrame)
 public:
  explicit FileDropFrame(int value) : FileDropFrameBase(value) {}

  // The base title; with a current document that has a file name, text
  // 10512 with the name for %1 and the base title for %2.
  void GetTitleText(CString& title) override;
  // What a drop of these paths does (the drop handler's work).
  void OpenDroppedFiles(const char* first, UINT count);

  afx_msg int OnCreate(LPCREATESTRUCT cs);
  afx_msg void OnDestroy();
  afx_msg void OnDropFiles(HDROP drop);
  DECLARE_MESSAGE_MAP()
};

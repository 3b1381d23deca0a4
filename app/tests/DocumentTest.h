#pragma once
// Shared pieces of the document tests: the framework's start-up, one
// application object, a main window that records the documents' messages,
// a test document and a manager that makes it.
#include <gtest/gtest.h>
#include <windows.h>

#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "app/AppBase.h"
#include "app/DocumentManager.h"
#include "foundation/StdioFile.h"
#include "foundation/StreamBase.h"
#include "framework/Afx.h"
#include "framework/Frame.h"
#include "framework/TestHook.h"
#include "ui/FormBoundWindow.h"

class DocumentTestEnvironment : public ::testing::Environment {
 public:
  void SetUp() override { AfxWinInit(::GetModuleHandleA(nullptr), nullptr, ::GetCommandLineA(), SW_SHOW); }
};

class DocumentTestApp : public AppBase {
 public:
  CWnd* CreateMainWindow() override { return nullptr; }
  void AddToRecentFileList(LPCSTR path) override { recent.push_back(path); }
  std::vector<std::string> recent;
};

// The main window: records 2026 (with its event), answers 2027 and counts 2028.
class RecordingFrame : public CFrameWnd {
 public:
  struct Event {
    WPARAM code;
    DocumentEvent event;
  };
  std::vector<Event> events;
  std::vector<WindowOpenRequest> opens;
  LRESULT openAnswer = 1;
  int pathChanges = 0;

  afx_msg LRESULT OnDocumentEvent(WPARAM wParam, LPARAM lParam) {
    events.push_back({wParam, *reinterpret_cast<DocumentEvent*>(lParam)});
    return 7;
  }
  afx_msg LRESULT OnOpenWindow(WPARAM, LPARAM lParam) {
    opens.push_back(*reinterpret_cast<WindowOpenRequest*>(lParam));
    // A form window's activation word while it is opened (-1: none).
    auto* bound = DYNAMIC_DOWNCAST(FormBoundWindow, opens.back().window);
    openActivation.push_back(bound != nullptr ? bound->GetActivationMode() : -1);
    return openAnswer;
  }
  std::vector<int> openActivation;
  afx_msg LRESULT OnPathChanged(WPARAM, LPARAM) {
    ++pathChanges;
    return 0;
  }
  DECLARE_MESSAGE_MAP()
};

// Defined here: each test program includes this header once.
BEGIN_MESSAGE_MAP(RecordingFrame, CFrameWnd)
  ON_MESSAGE(kMsgDocumentEvent, OnDocumentEvent)
  ON_MESSAGE(kMsgOpenWindow, OnOpenWindow)
  ON_MESSAGE(kMsgDocumentPathChanged, OnPathChanged)
END_MESSAGE_MAP()

class TestManager;

class TestDocument : public DocumentObject {
 public:
  TestDocument(StatusCode* status, const char* path, TestManager* manager)
      : DocumentObject(status, 0, path, "TestDocument"), manager_(manager) {}
  ~TestDocument() override { ++destroyed; }

  DocumentManager* GetDocumentManager() override;
  StatusCode Write(StreamBase& stream) override {
    ++writes;
    if (writeStatus != 0) return writeStatus;
    stream << content.c_str();
    SetModified(0);
    return stream.GetError();
  }
  StatusCode Initialize(int folderFlag, int recentFlag) override {
    initialized.push_back({folderFlag, recentFlag});
    if (initStatus != 0) return initStatus;
    return DocumentObject::Initialize(0, recentFlag);
  }
  void AfterSave(int value, int recentFlag) override {
    ++afterSaves;
    DocumentObject::AfterSave(value, recentFlag);
  }

  std::string content;
  StatusCode writeStatus = 0;
  StatusCode initStatus = 0;
  int writes = 0;
  int afterSaves = 0;
  std::vector<std::pair<int, int>> initialized;
  static int destroyed;

 private:
  TestManager* manager_;
};

inline int TestDocument::destroyed = 0;

class TestManager : public DocumentManager {
 public:
  explicit TestManager(uint32_t saveQuestionId = 10505, uint32_t dialogFlags = 0, int single = 1)
      : DocumentManager("Returns|*.dat|", "dat", 10502, 10503, dialogFlags, 10504, single, saveQuestionId,
                        StreamBase::kBinary, "TestManager") {}

  DocumentObject* CreateDocument(StatusCode* status, const char* path, FileInputStream* stream) override {
    made.push_back(path != nullptr ? path : "(null)");
    if (createStatus != 0) {
      *status = createStatus;
      return nullptr;
    }
    auto* document = new TestDocument(status, path, this);
    if (stream != nullptr) {
      char line[256];
      while (stream->ReadLine(line, sizeof line) > 0) document->content += line;
    }
    document->initStatus = nextInitStatus;
    return document;
  }
  DocumentObject* GetCurrentDocument(StatusCode*) override { return current; }
  void OnDocumentReady(DocumentObject* document, int opened) override {
    ready.push_back({static_cast<TestDocument*>(document), opened});
    current = document;
  }

  DocumentObject* current = nullptr;
  StatusCode createStatus = 0;
  StatusCode nextInitStatus = 0;
  std::vector<std::string> made;
  std::vector<std::pair<TestDocument*, int>> ready;
};

inline DocumentManager* TestDocument::GetDocumentManager() { return manager_; }

inline std::string LoadText(UINT id) {
  char text[512] = "";
  LoadStringA(GetModuleHandleA(nullptr), id, text, sizeof text);
  return text;
}

inline std::string ReadFileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

inline void WriteFileBytes(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

// Names in a folder that match a pattern (e.g. "~td*.tmp").
inline std::vector<std::string> FilesLike(const std::string& folder, const char* pattern) {
  std::vector<std::string> names;
  WIN32_FIND_DATAA found;
  HANDLE find = FindFirstFileA((folder + "\\" + pattern).c_str(), &found);
  if (find == INVALID_HANDLE_VALUE) return names;
  do {
    const std::string name = found.cFileName;
    if (name != "." && name != "..") names.push_back(name);
  } while (FindNextFileA(find, &found));
  FindClose(find);
  return names;
}

// A fresh folder under the test output.
inline std::string FreshFolder(const char* name) {
  const std::string folder = std::string(TD_TEST_OUT) + "\\" + name;
  CreateDirectoryA(folder.c_str(), nullptr);
  for (const std::string& f : FilesLike(folder, "*")) DeleteFileA((folder + "\\" + f).c_str());
  return folder;
}

// The hook's failures fail the test; the main window lives for the test.
class DocumentTestBase : public ::testing::Test {
 protected:
  void SetUp() override {
    frame_ = new RecordingFrame;
    ASSERT_TRUE(frame_->Create(nullptr, "documents", WS_OVERLAPPEDWINDOW));
    AfxGetApp()->m_pMainWnd = frame_;
    TestDocument::destroyed = 0;
  }
  void TearDown() override {
    EXPECT_EQ("", problem_);
    AfxGetApp()->m_pMainWnd = nullptr;
    frame_->DestroyWindow();
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
    }
  }
  // The message boxes shown since the hook began.
  std::vector<AfxTestHook::Shown> Boxes() const {
    std::vector<AfxTestHook::Shown> boxes;
    for (const auto& s : AfxTestHook::Transcript()) {
      if (s.kind == AfxTestHook::kMessageBox) boxes.push_back(s);
    }
    return boxes;
  }

  std::string problem_;
  AfxTestHookScope hook_{[this](const char* p) { problem_ += p; problem_ += "\n"; }};
  RecordingFrame* frame_ = nullptr;
};

#pragma once
// Handing the sample 1120 on from the running program's workspace, shared by
// the driver tests: the service stand-in's settings and stored answers
// beside the program (the two passes and the lists, keyed by the sample's
// EIN), and the send screen worked from outside (mode 1: sent alone).
#include <gtest/gtest.h>
#include <windows.h>

#include <string>

#include "service/core/TransferFiles.h"
#include "taxdesk/tests/DriverWindows.h"

namespace driver {

enum : UINT { kMsgGoToScreen = 4024, kSendButton = 21416 };

inline transfer::AnswerEntry HandOnEntry(const char* name, uint16_t kind) {
  transfer::AnswerEntry e;
  e.library = "F1120";
  e.name = name;
  e.kind = kind;
  return e;
}

// The stand-in's settings file of the program folder replaced while the
// object lives, with the answers of a hand-on stored in its data folder.
class HandOnService {
 public:
  explicit HandOnService(const std::string& programFolder) : folder_(programFolder) {
    saved_ = ReadFileText(folder_ + "SERVICE.INI");
    CreateDirectoryA((folder_ + "SERVICEDATA").c_str(), nullptr);
    WriteFileText(folder_ + "SERVICEDATA\\HAND1.TXT", transfer::AnswerFileText({HandOnEntry("Received", 1)}));
    WriteFileText(folder_ + "SERVICEDATA\\HAND2.TXT", transfer::AnswerFileText({HandOnEntry("Accepted", 1)}));
    transfer::AnswerEntry gathered = HandOnEntry("Federal return", 0);
    gathered.value = "SVC-2027-0042";
    gathered.statuses.push_back({55, "Accepted by the filing service"});
    transfer::AnswerEntry pair = HandOnEntry("Acknowledgement", 1);
    pair.remark = "Received on March 2";
    transfer::AnswerEntry list = HandOnEntry("Due dates", 2);
    list.fields.push_back({{"Form 1120", "April 15", "", ""}});
    WriteFileText(folder_ + "SERVICEDATA\\HANDLIST.TXT", transfer::AnswerFileText({gathered, pair, list}));
    // The list request's name: the command, then the key (the sample's EIN)
    // and the library.
    const std::string listName = std::string("TRANSFER:LIST") + "LIST KEY=91-4837265;NAME=F1120;";
    WriteFileText(folder_ + "SERVICE.INI",
                  "[Connection]\r\nConnected=1\r\nConnected1=1\r\nShow=0\r\n"
                  "[Request:Transfer:F1120:1]\r\nAnswer=HAND1.TXT\r\nDelay=50\r\n"
                  "[Request:Transfer:F1120:2]\r\nAnswer=HAND2.TXT\r\nDelay=50\r\n"
                  "[Request:" + listName + "]\r\nAnswer=HANDLIST.TXT\r\nDelay=50\r\n");
  }
  ~HandOnService() {
    WriteFileText(folder_ + "SERVICE.INI", saved_);
    for (const char* n : {"HAND1.TXT", "HAND2.TXT", "HANDLIST.TXT"}) DeleteFileA((folder_ + "SERVICEDATA\\" + n).c_str());
  }
  HandOnService(const HandOnService&) = delete;
  HandOnService& operator=(const HandOnService&) = delete;

 private:
  std::string folder_, saved_;
};

inline BOOL CALLBACK CollectStaticText(HWND w, LPARAM lParam) {
  if (lstrcmpiA(ClassOf(w).c_str(), "Static") == 0) *reinterpret_cast<std::string*>(lParam) += ControlText(w);
  return TRUE;
}

// The texts of a dialog's static controls, run together.
inline std::string DialogText(HWND dialog) {
  std::string shown;
  if (dialog != nullptr) EnumChildWindows(dialog, CollectStaticText, reinterpret_cast<LPARAM>(&shown));
  return shown;
}

// A dialog of the process holding the text, or null after a minute.
inline HWND WaitForBoxText(const PROCESS_INFORMATION& pi, const std::string& text) {
  for (int i = 0; i < 600; ++i) {
    HWND box = FindWindowOf(pi.dwProcessId, "#32770");
    if (box != nullptr && DialogText(box).find(text) != std::string::npos) return box;
    if (WaitForSingleObject(pi.hProcess, 100) == WAIT_OBJECT_0) return nullptr;
  }
  return nullptr;
}

// Asks the workspace for a screen.
inline void GoToScreen(HWND frame, uint16_t code) {
  HWND title = FindControl(frame, 21120);
  ASSERT_NE(nullptr, title) << "no workspace";
  PostMessageA(GetParent(title), kMsgGoToScreen, code, LPARAM(0xFFFF0000));
}

// A click on the workspace's visible control.
inline void ClickControl(HWND frame, UINT id) {
  HWND button = FindControl(frame, int(id));
  ASSERT_NE(nullptr, button) << id;
  PostMessageA(GetParent(button), WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), LPARAM(button));
}

// From the workspace's overview: the return sent alone (mode 1), its
// question answered OK; sent, saved, exported and the lists fetched, the
// workspace is back on the overview with no message up.
inline void HandOnFromOverview(const PROCESS_INFORMATION& pi, HWND frame) {
  ASSERT_EQ("The return at a glance", WaitForScreen(frame, "The return at a glance"));
  ASSERT_NO_FATAL_FAILURE(GoToScreen(frame, 10518));
  ASSERT_EQ("How to hand on the return", WaitForScreen(frame, "How to hand on the return"));
  ASSERT_NO_FATAL_FAILURE(ClickControl(frame, 21366));
  ASSERT_EQ("Send the return", WaitForScreen(frame, "Send the return"));
  ASSERT_NO_FATAL_FAILURE(ClickControl(frame, kSendButton));
  HWND ask = WaitForBoxText(pi, "Send it now?");
  ASSERT_NE(nullptr, ask) << "no question before sending";
  PostMessageA(ask, WM_COMMAND, IDOK, 0);
  const std::string shown = WaitForScreen(frame, "The return at a glance");
  ASSERT_EQ("The return at a glance", shown) << DialogText(FindWindowOf(pi.dwProcessId, "#32770"));
  EXPECT_EQ(nullptr, FindWindowOf(pi.dwProcessId, "#32770")) << "a message came up";
}

}  // namespace driver

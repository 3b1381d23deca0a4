// The service session against the stand-in DLLs beside the test program:
// connection checks and the dialog's answers, requests with their wait,
// timeout and refusals, the completion's answer, the update entry request.
#include <gtest/gtest.h>
#include <windows.h>

#include "framework/App.h"
#include "framework/TestHook.h"
#include "service/ServiceIds.h"
#include "service/ServiceSession.h"
#include "service/UpdateReader.h"
#include "service/tests/ServiceTestSupport.h"

using namespace servicetest;

// Drives ServiceSession through connecting, sending requests and fetching update values, against
// DLLs that a settings text scripts and that log the calls they receive. A test first writes the
// script with Settings, then builds a session, calls it, and reads the log back through Calls or
// CallNames. Sessions share the state GetServiceState returns, so the order in which they are
// built can change a result. SendRequest handles thread messages while it waits, and the nested
// request and WM_QUIT tests depend on that.
CWinApp theApp("Tax Desk Test");

namespace {

// Ends with a newline so that a test can append its [Request:...] section directly. A session then
// starts out connected and needs no dialog.
const char kConnected[] = "[Connection]\nConnected=1\n";

struct ConnectCase {
  const char* dialog;
  int connected;    // 1 when the dialog connects
  int reports;      // ReportError lines
};

TEST(ServiceSessionConnect, DialogAnswersDecideAndOnlyRealFailuresAreReported) {
  // The dialog answer 3002 leaves the session unconnected without a report, while 17 is handed on
  // as ReportError 17 0 0.
  const ConnectCase cases[] = {{"ok", 1, 0}, {"3002", 0, 0}, {"17", 0, 1}};
  for (const ConnectCase& c : cases) {
    SCOPED_TRACE(c.dialog);
    // Writing the settings also starts a fresh call log, so the counts below belong to this case
    // alone.
    Settings(std::string("[Connection]\nConnected=0\nDialog=") + c.dialog + "\n");
    ServiceSession session(0, 0);
    EXPECT_EQ(session.IsConnected(), 0);
    EXPECT_EQ(session.Connect(), c.connected);
    EXPECT_EQ(Calls("ReportError").size(), size_t(c.reports));
    if (c.reports == 1) {
      EXPECT_EQ(Calls("ReportError")[0], "ReportError 17 0 0");
    }
    EXPECT_EQ(session.IsConnected(), c.connected);
  }
}

TEST(ServiceSessionConnect, ModeOnePassesItsOwnDialogValues) {
  Settings("[Connection]\nConnected=0\nDialog=ok\n");
  ServiceSession mode1(1, 0);
  EXPECT_EQ(mode1.EnsureReady(), 1);
  ASSERT_EQ(Calls("ConnectDialog").size(), 1u);
  EXPECT_EQ(Calls("ConnectDialog")[0].substr(0, 20), "ConnectDialog 1 0 0 ");
  EXPECT_NE(Calls("CheckOfflineMode1").size(), 0u);

  // The log starts over here too, so index 0 below is the dialog call of the second session and
  // not the one checked above.
  Settings("[Connection]\nConnected=0\nDialog=ok\n");
  ServiceSession other(0, 0);  // dialog flag 1: its negation, 0, is passed
  EXPECT_EQ(other.Connect(), 1);
  const std::string line = Calls("ConnectDialog")[0];
  EXPECT_EQ(line.substr(0, 20), "ConnectDialog 0 0 1 ");
  EXPECT_NE(line.find("\" 0 \""), std::string::npos) << line;
}

// The refused dialog stops both calls before they reach their DLL functions: no text is shown and
// no session is opened. SendRequest answers 2, the same number it gives for a request that fails
// later.
TEST(ServiceSessionConnect, NotReadyShowsNothingAndAnswersTwo) {
  Settings("[Connection]\nConnected=0\nDialog=3002\n");
  ServiceSession session(0, 0);
  EXPECT_EQ(session.ShowText(kIdsServicePage), kStatusServiceFailed);
  std::string answer;
  EXPECT_EQ(session.SendRequest("RETURN", ExeFolder(), answer, &ServiceSession::OnCompletion), 2);
  EXPECT_TRUE(Calls("ShowText").empty());
  EXPECT_TRUE(Calls("OpenSession").empty());
}

TEST(ServiceSessionRequest, CompletesThroughTheCallbackAndClosesItsConnection) {
  Settings(std::string(kConnected) + "[Request:PING]\nAnswerText=pong\nDelay=20\n");
  ServiceSession session(0, 0);
  std::string answer;
  EXPECT_EQ(session.SendRequest("PING", "C:\\folder", answer, &ServiceSession::OnCompletion), 0);
  EXPECT_EQ(answer, "pong");
  // The completion has to come between StartRequest and CloseSession, because the connection must
  // stay open until the wait ends. Comparing the whole list also catches an extra call, such as
  // ConnectDialog or ReportError.
  const std::vector<std::string> expected = {"CheckOffline", "OpenSession",      "SetMode",      "CheckSession",
                                             "SubmitRequest", "SetRequestOption", "StartRequest", "Complete",
                                             "CloseSession"};
  EXPECT_EQ(CallNames(), expected);
  // Cutting at the last space keeps that space in the compared text, so a last argument of 12
  // could not pass for 2.
  EXPECT_EQ(Calls("SetMode")[0].substr(Calls("SetMode")[0].rfind(' ')), " 2");  // mode 0: transfer mode 2
  EXPECT_NE(Calls("SetRequestOption")[0].find(" 7 0 -1"), std::string::npos);
  EXPECT_NE(Calls("SubmitRequest")[0].find("\"PING\" \"C:\\folder\" 0"), std::string::npos);
  // The shared answer starts over with '0'; the done flag is cleared.
  EXPECT_STREQ(GetServiceState().answer, "0");
  EXPECT_EQ(GetServiceState().done, 0);
}

TEST(ServiceSessionRequest, ModeOneUsesTransferModeZero) {
  Settings(std::string(kConnected) + "[Request:PING]\nAnswerText=x\n");
  ServiceSession session(1, 0);
  std::string answer;
  EXPECT_EQ(session.SendRequest("PING", "", answer, &ServiceSession::OnCompletion), 0);
  EXPECT_EQ(Calls("SetMode")[0].substr(Calls("SetMode")[0].rfind(' ')), " 0");
}

struct FailureCase {
  const char* name;
  // Lines placed under [Request:PING], after the connected settings.
  const char* settings;
  uint16_t reported;       // the status handed to ReportError (0: none)
  bool waited;             // a Complete line
};

TEST(ServiceSessionRequest, FailuresEndWithTwoAndReportTheirStatus) {
  // The first two cases are refused before a completion can come, so no Complete line is logged.
  // The third starts normally and fails through the status its completion brings.
  const FailureCase cases[] = {
      {"start refused", "StartStatus=41\n", 41, false},
      {"submit refused", "SubmitStatus=42\n", 42, false},
      {"completion status", "Status=43\nAnswerText=\n", 43, true},
  };
  for (const FailureCase& c : cases) {
    SCOPED_TRACE(c.name);
    Settings(std::string(kConnected) + "[Request:PING]\n" + c.settings);
    ServiceSession session(0, 0);
    std::string answer;
    // The unsigned subtraction below stays right even if the tick count wraps. The 1500 ms limit
    // makes sure a failure returns promptly.
    const DWORD start = GetTickCount();
    EXPECT_EQ(session.SendRequest("PING", "", answer, &ServiceSession::OnCompletion), 2);
    EXPECT_LT(GetTickCount() - start, 1500u);
    EXPECT_EQ(Calls("Complete").size(), c.waited ? 1u : 0u);
    ASSERT_FALSE(Calls("ReportError").empty());
    EXPECT_EQ(Calls("ReportError").back(), "ReportError " + std::to_string(c.reported) + " 0 0");
    // The connection is closed once on the refused paths too, not just after a completed wait.
    EXPECT_EQ(Calls("CloseSession").size(), 1u);
  }
}

// The quiet flag is shared rather than held per session: loud is built first, so building quiet
// silences its request as well. With the two constructions swapped, status 43 would be reported.
TEST(ServiceSessionRequest, QuietSessionsReportNothing) {
  Settings(std::string(kConnected) + "[Request:PING]\nStatus=43\n");
  ServiceSession loud(0, 0);
  ServiceSession quiet(0, 1);  // the last made decides
  std::string answer;
  EXPECT_EQ(loud.SendRequest("PING", "", answer, &ServiceSession::OnCompletion), 2);
  EXPECT_TRUE(Calls("ReportError").empty());
}

TEST(ServiceSessionRequest, NeverCompletingEndsByTheTimeout) {
  Settings(std::string(kConnected) + "[Request:PING]\nDelay=never\n");
  // Shortens the wait to about one second, which the bounds below bracket; the lower one leaves
  // room for the coarse steps of GetTickCount.
  GetServiceState().timeoutOverride = 1;
  ServiceSession session(0, 0);
  std::string answer;
  const DWORD start = GetTickCount();
  EXPECT_EQ(session.SendRequest("PING", "", answer, &ServiceSession::OnCompletion), 2);
  const DWORD spent = GetTickCount() - start;
  EXPECT_GE(spent, 900u);
  EXPECT_LT(spent, 5000u);
  // No completion has written an answer, so the caller receives the '0' the shared buffer starts
  // with.
  EXPECT_EQ(answer, "0");
  EXPECT_EQ(Calls("CloseSession").size(), 1u);
}

// A timer callback gets no context pointer, so the result leaves through this variable. 0xFFFF is
// neither 0 nor 2 and so marks a callback that never ran.
uint16_t nestedResult = 0xFFFF;
// Runs inside the first session's wait, when the message loop there dispatches the timer. The
// timer is killed first because it would otherwise fire again every 50 ms.
void CALLBACK Nested(HWND, UINT, UINT_PTR timer, DWORD) {
  KillTimer(nullptr, timer);
  ServiceSession second(0, 1);
  std::string answer;
  nestedResult = second.SendRequest("PING", "", answer, &ServiceSession::OnCompletion);
}

TEST(ServiceSessionRequest, ARequestDuringTheWaitAnswersTwoAtOnce) {
  Settings(std::string(kConnected) + "[Request:PING]\nAnswerText=first\nDelay=300\n");
  nestedResult = 0xFFFF;
  // With no window and id 0 the system picks the timer id and passes it to the callback. 50 ms
  // falls well inside the 300 ms delay, so the first request is still pending.
  SetTimer(nullptr, 0, 50, &Nested);
  ServiceSession session(0, 0);
  std::string answer;
  EXPECT_EQ(session.SendRequest("PING", "", answer, &ServiceSession::OnCompletion), 0);
  EXPECT_EQ(nestedResult, 2);
  EXPECT_EQ(answer, "first");
  // A single submission shows that the nested request was turned away before it reached the DLL.
  EXPECT_EQ(Calls("SubmitRequest").size(), 1u);
}

TEST(ServiceSessionRequest, WmQuitDuringTheWaitEndsItAndIsPostedAgain) {
  Settings(std::string(kConnected) + "[Request:PING]\nDelay=never\n");
  // Posted before the request, so the quit is already pending when the wait begins. As the request
  // never completes, only the quit or the timeout can end it.
  PostQuitMessage(7);
  ServiceSession session(0, 1);
  std::string answer;
  EXPECT_EQ(session.SendRequest("PING", "", answer, &ServiceSession::OnCompletion), 2);
  MSG msg;
  // Taking the message out of the queue also keeps it from ending the wait of a later test.
  ASSERT_TRUE(PeekMessageA(&msg, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE));
  EXPECT_EQ(msg.wParam, 7u);
}

TEST(ServiceSessionRequest, ALongAnswerIsCutToTheBuffer) {
  Settings(std::string(kConnected) + "[Request:PING]\nAnswerText=" + std::string(3000, 'a') + "\n");
  ServiceSession session(0, 0);
  std::string answer;
  EXPECT_EQ(session.SendRequest("PING", "", answer, &ServiceSession::OnCompletion), 0);
  // The answer keeps exactly kServiceAnswerCapacity characters, so that constant does not count a
  // terminator.
  EXPECT_EQ(answer, std::string(kServiceAnswerCapacity, 'a'));
}

TEST(ServiceSessionRequest, MissingDllsAnswerSix) {
  Settings(kConnected);
  const std::string dll = ExeFolder() + "TDXFER.DLL", moved = ExeFolder() + "TDXFER.OFF";
  // The DLL is moved away before the session is built and put back after the request, because
  // later tests need it in its place.
  ASSERT_TRUE(MoveFileA(dll.c_str(), moved.c_str()));
  ServiceSession session(0, 1);
  std::string answer;
  EXPECT_EQ(session.SendRequest("PING", "", answer, &ServiceSession::OnCompletion), 2);
  ASSERT_TRUE(MoveFileA(moved.c_str(), dll.c_str()));
  EXPECT_TRUE(Calls("SubmitRequest").empty());
}

TEST(ServiceSessionUpdate, OnlyTheFirstEntryIsRequestedAndItsValuesRead) {
  // Answer= names a file that is delivered from SERVICEDATA, whereas AnswerText= in the other
  // tests is the answer itself.
  Settings(std::string(kConnected) + "[Request:UPDATEINFO]\nAnswer=UPDATE.INI\n");
  CreateDirectoryA((ExeFolder() + "SERVICEDATA").c_str(), nullptr);
  WriteAll(ExeFolder() + "SERVICEDATA\\UPDATE.INI", "[Update]\r\nVersion=2.1\r\nDate=2026-12-01\r\nSize=99\r\n");
  UpdateReader reader;
  // The number after the colon selects the entry: "taxdesk:37" is requested as "ENTRY 37", whose
  // length is the 8 in the logged call, with the third text, "first", sent along.
  ASSERT_EQ(reader.Parse(UpdatePackageText({{"taxdesk:37", "C:\\Program Files\\taxdesk\\taxdesk-program-file.exe",
                                             "first"},
                                            {"forms:2", "F1120.LIB", "second"},
                                            {"help:3", "HELP.DAT", "third"}})),
            0);
  ServiceSession session(1, 0);
  EXPECT_EQ(session.FetchUpdateInfo(reader), 1);
  EXPECT_EQ(Calls("SubmitSizedRequest").size(), 1u);
  EXPECT_NE(Calls("SubmitSizedRequest")[0].find("\"UPDATEINFO\" \"ENTRY 37\" 8 \"first\""), std::string::npos)
      << Calls("SubmitSizedRequest")[0];
  // The values have fixed places, 0 for the version, 1 for the date and 2 for the size.
  EXPECT_EQ(reader.Entry(0).values[0], "2.1");
  EXPECT_EQ(reader.Entry(0).values[1], "2026-12-01");
  EXPECT_EQ(reader.Entry(0).values[2], "99");
  EXPECT_TRUE(reader.Entry(1).values[0].empty());
  // The entry text and the file result are each given back exactly once; a leak or a double
  // release would change these counts.
  EXPECT_EQ(Calls("ReleaseEntryText").size(), 1u);
  EXPECT_EQ(Calls("ReleaseFileResult").size(), 1u);
  // The records, decoded by a Python reader of the log.
  CopyFileA((ExeFolder() + "SERVICE.LOG").c_str(), (std::string(TD_TEST_OUT) + "\\update_records.log").c_str(),
            FALSE);
}

}  // namespace

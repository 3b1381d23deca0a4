// The accounting session against the ZEL32 stand-in: loading, opening the
// company file, the agent window, the error boxes and shutting down.
#include "bridge/tests/OrvaneFixture.h"

namespace {

using bridge_test::OrvaneFixture;

class OrvaneSessionTest : public OrvaneFixture {};

// Opening takes two steps: OpenTaxSession loads the interface without starting the program, and
// OpenApplicationSession then starts or finds it. With no file requested, the company named in the
// program's settings is opened.
TEST_F(OrvaneSessionTest, StartsTheProgramAndQuitsItOnClose) {
  ASSERT_FALSE(ProgramRuns());
  ASSERT_EQ(bridge_.OpenTaxSession(1, 4, 0, 0), 1);
  EXPECT_EQ(bridge_.VerifyTaxSession(), 1);
  ASSERT_EQ(bridge_.OpenApplicationSession(nullptr, nullptr), 1) << boxes_.Texts();
  EXPECT_TRUE(ProgramRuns());
  EXPECT_EQ(bridge_.VerifyApplicationSession(), 1);
  EXPECT_EQ(bridge_.ApplicationIsStillRunning(), 1);
  EXPECT_EQ(bridge_.GetStatus(), 1);
  EXPECT_EQ(bridge_.GetCreateTime(), 0);
  char name[255];
  EXPECT_EQ(bridge_.GetApplicationFileName(name), 1);
  EXPECT_STREQ(name, company_.c_str());
  EXPECT_EQ(bridge_.CloseApplicationSession(), 1);
  EXPECT_FALSE(ProgramRuns()) << "the link started the program, so it ends it";
  EXPECT_EQ(bridge_.VerifyApplicationSession(), 0);
  EXPECT_TRUE(boxes_.Boxes().empty()) << boxes_.Texts();
}

TEST_F(OrvaneSessionTest, AttachesToARunningProgramAndLeavesItRunning) {
  HWND program = StartProgram(company_);
  ASSERT_NE(program, nullptr);
  Setting("PREFS", "DataFile", "OTHER.ZCF");  // changes only when a file is opened
  ASSERT_EQ(bridge_.OpenTaxSession(1, 4, 0, 0), 1);
  // The same path in lower case must be recognised as the file already open.
  std::string differentCase = company_;
  // tolower needs a value in the range of unsigned char, so a negative char has to be cast first.
  for (char& c : differentCase) c = static_cast<char>(tolower(static_cast<unsigned char>(c)));
  ASSERT_EQ(bridge_.OpenApplicationSession(nullptr, differentCase.c_str()), 1) << boxes_.Texts();
  EXPECT_EQ(bridge_test::Ini(plvIni_, "PREFS", "DataFile"), "OTHER.ZCF") << "the open company file was not switched";
  // Opening the file that is already linked succeeds again without a box.
  EXPECT_EQ(bridge_.OpenApplicationSession(nullptr, company_.c_str()), 1) << "already open";
  EXPECT_EQ(bridge_.CloseApplicationSession(), 1);
  EXPECT_TRUE(IsWindow(program)) << "a program the user started keeps running";
  EXPECT_EQ(bridge_.CloseApplicationSession(), 1) << "closing twice is harmless";
  EXPECT_TRUE(IsWindow(program));
  EXPECT_TRUE(boxes_.Boxes().empty()) << boxes_.Texts();
}

// The program shows its open file as the window title. The title of the same window must change to
// the requested path, which proves that the running program was switched.
TEST_F(OrvaneSessionTest, SwitchesTheRunningProgramToTheRequestedFile) {
  std::string other = books_ + "OTHER.ZCF";
  ASSERT_TRUE(CopyFileA(company_.c_str(), other.c_str(), FALSE));
  HWND program = StartProgram(other);
  ASSERT_EQ(bridge_.OpenTaxSession(1, 4, 0, 0), 1);
  ASSERT_EQ(bridge_.OpenApplicationSession(nullptr, company_.c_str()), 1) << boxes_.Texts();
  char title[MAX_PATH];
  GetWindowTextA(program, title, sizeof title);
  EXPECT_STREQ(title, company_.c_str());
}

TEST_F(OrvaneSessionTest, NoOpenFileAndNoneRequestedFailsWithoutABox) {
  // A null value deletes the setting, so neither the caller nor the program names a company file.
  Setting("PREFS", "DataFile", nullptr);
  ASSERT_EQ(bridge_.OpenTaxSession(1, 4, 0, 0), 1);
  EXPECT_EQ(bridge_.OpenApplicationSession(nullptr, nullptr), 0);
  EXPECT_TRUE(boxes_.Boxes().empty()) << boxes_.Texts();
  EXPECT_FALSE(ProgramRuns()) << "the program the link started is ended again";
}

// The failure table holds the counterpart: with caller version 3 and no program running, opening
// ends in a box.
TEST_F(OrvaneSessionTest, VersionThreeIsLinkedWhenAlreadyRunning) {
  Setting("ZEL", "Version", "3.0");
  StartProgram(company_);
  ASSERT_EQ(bridge_.OpenTaxSession(1, 3, 0, 0), 1);
  EXPECT_EQ(bridge_.OpenApplicationSession(nullptr, company_.c_str()), 1) << boxes_.Texts();
}

// Together with the failing case of 28 December 1994 this fixes the limit: a library dated the
// 29th is the first that is accepted.
TEST_F(OrvaneSessionTest, ProgramLibraryOfTheTwentyNinthPasses) {
  ASSERT_TRUE(bridge_test::SetFileDate(install_ + "PLVIN.DLL", 1994, 12, 29));
  OpenCompany();
  EXPECT_TRUE(boxes_.Boxes().empty()) << boxes_.Texts();
}

TEST_F(OrvaneSessionTest, ProgramEndingOnItsOwnIsNoticedAndTheLinkRestarts) {
  HWND program = StartProgram(company_);
  OpenCompany();
  // Ends the program behind the link's back, without any call to the bridge.
  DestroyWindow(program);
  EXPECT_EQ(bridge_.VerifyApplicationSession(), 0);
  EXPECT_EQ(bridge_.ApplicationIsStillRunning(), 0);
  char name[255];
  EXPECT_EQ(bridge_.GetApplicationFileName(name), 1);
  EXPECT_STREQ(name, company_.c_str()) << "the last company file from the program's settings";
  // Opening works straight away and starts a new program; the caller need not close the broken
  // session first.
  ASSERT_EQ(bridge_.OpenApplicationSession(nullptr, company_.c_str()), 1) << boxes_.Texts();
  EXPECT_TRUE(ProgramRuns());
  EXPECT_EQ(bridge_.VerifyApplicationSession(), 1);
}

TEST_F(OrvaneSessionTest, CloseTaxSessionEndsTheLinkAndAnotherKindLeavesNoSession) {
  OpenCompany();
  ASSERT_TRUE(ProgramRuns());
  // Asking for another kind of session fails, but it first ends the session that is open,
  // including the program the link started.
  EXPECT_EQ(bridge_.OpenTaxSession(2, 0, 0, 0), 0);
  EXPECT_EQ(bridge_.VerifyTaxSession(), 0);
  EXPECT_FALSE(ProgramRuns());
  // Without any session the answer is 1, whereas a session whose company file is closed answers 0.
  EXPECT_EQ(bridge_.GetCashOrAccrual(), 1) << "no session";
  // Closing with no session left, and closing twice, must be harmless.
  bridge_.CloseTaxSession();
  bridge_.CloseTaxSession();
  EXPECT_EQ(FindWindowA("PellmarkAgentWindow", nullptr), nullptr);
}

TEST_F(OrvaneSessionTest, AgentWindowExistsOnlyWhileTheLinkIsOpen) {
  ASSERT_EQ(bridge_.OpenTaxSession(1, 4, 0, 0), 1);
  // Loading the interface alone creates no window; it appears with the company and goes with it.
  EXPECT_EQ(FindWindowA("PellmarkAgentWindow", "Pellmark"), nullptr);
  ASSERT_EQ(bridge_.OpenApplicationSession(nullptr, company_.c_str()), 1);
  HWND agent = FindWindowA("PellmarkAgentWindow", "Pellmark");
  ASSERT_NE(agent, nullptr);
  // WS_POPUP is the top bit and GetWindowLongA returns a signed value, so the constant is cast to
  // compare equal.
  EXPECT_EQ(GetWindowLongA(agent, GWL_STYLE) & WS_POPUP, static_cast<LONG>(WS_POPUP));
  EXPECT_EQ(GetClassLongA(agent, GCL_STYLE), 0x000B);
  RECT r;
  GetWindowRect(agent, &r);
  EXPECT_EQ(r.right - r.left, 0);
  bridge_.CloseApplicationSession();
  EXPECT_EQ(FindWindowA("PellmarkAgentWindow", nullptr), nullptr);
}

TEST_F(OrvaneSessionTest, ModificationTimeIsTheCompanyFilesLastWrite) {
  ASSERT_TRUE(bridge_test::SetFileDate(company_, 2024, 3, 1));
  OpenCompany();
  WIN32_FILE_ATTRIBUTE_DATA info;
  ASSERT_TRUE(GetFileAttributesExA(company_.c_str(), GetFileExInfoStandard, &info));
  // The two halves of the file time are joined into one 64-bit number before any arithmetic.
  ULARGE_INTEGER t;
  t.LowPart = info.ftLastWriteTime.dwLowDateTime;
  t.HighPart = info.ftLastWriteTime.dwHighDateTime;
  // File times count steps of 100 nanoseconds from 1601. Subtracting the distance to 1970 and
  // dividing by ten million gives seconds since 1970.
  long expected = static_cast<long>((t.QuadPart - 116444736000000000ULL) / 10000000ULL);
  EXPECT_EQ(bridge_.GetModificationTime(97), expected);
}

// One failure of loading or opening: the fixture's change, then the box.
struct FailureCase {
  const char* name;
  // A plain function pointer, so the lambdas in the table cannot capture anything and work only
  // through the fixture passed in.
  void (*arrange)(OrvaneFixture& f);
  long callerVersion;
  // True when OpenTaxSession itself fails. Otherwise that call must succeed and the box comes from
  // OpenApplicationSession.
  bool failsAtLoad;
  const char* text;
};

// Shared by the cases for the interface version, the minimum interface and the date or absence of
// PLVIN.DLL. The text is compared exactly, including its uneven line breaks.
const char kTooOld[] =
    "Error: You must have Orvane Windows Version 4.0 or later to link your data into Calvaro for "
    "Business.\r\n\nPlease refer to the postcard or the on-line readme included with your "
    "Calvaro for Business software for information on obtaining an update to Orvane Windows.";

// Makes these fixture members public, so that the lambdas in the table, which stand outside the
// fixture, can use them.
class Access : public OrvaneFixture {
 public:
  using OrvaneFixture::books_;
  using OrvaneFixture::company_;
  using OrvaneFixture::install_;
  using OrvaneFixture::Setting;
  using OrvaneFixture::StartProgram;
};
Access& A(OrvaneFixture& f) {
  return static_cast<Access&>(f);
}

// Each change is made after SetUp and before the session is opened. The cases that fail at loading
// come first, and those that fail on opening the company follow.
const FailureCase kFailures[] = {
    {"not installed", [](OrvaneFixture&) { WriteProfileStringA("Brennick", "PranvelW", nullptr); },
     4, true, "Unable to find ZEL32.DLL"},
    {"installation path relative",
     [](OrvaneFixture&) { WriteProfileStringA("Brennick", "PranvelW", "ORVANE\\PLVW.EXE"); }, 4,
     true, "Unable to find ZEL32.DLL"},
    {"interface library only on the search path",
     [](OrvaneFixture& f) {
       // Moves the library from the installation folder to the current folder, where a search by
       // bare name would find it. The case passes only if the bridge looks in the installation
       // folder alone.
       DeleteFileA((A(f).install_ + "ZEL32.DLL").c_str());
       EXPECT_TRUE(CopyFileA(TD_ZEL32_DLL, "ZEL32.DLL", FALSE));  // the current folder
     },
     4, true, "Unable to find ZEL32.DLL"},
    {"interface library not a library",
     [](OrvaneFixture& f) {
       bridge_test::WriteTextFile(A(f).install_ + "ZEL32.DLL", "not a library");
     },
     4, true, "Unable to load ZEL32.DLL"},
    {"interface library without the functions",
     [](OrvaneFixture& f) {
       // The bridge's own library loads but lacks the interface functions, and it must give the
       // same box as a file that is no library.
       CopyFileA(TD_ACCTBRIDGE_DLL, (A(f).install_ + "ZEL32.DLL").c_str(), FALSE);
     },
     4, true, "Unable to load ZEL32.DLL"},
    {"version 3 not running", [](OrvaneFixture&) {}, 3, false,
     "Error: Orvane 3 not supported by Pellmark."},
    {"interface does not start", [](OrvaneFixture& f) { A(f).Setting("STANDIN", "FailInit", "1"); },
     4, false, "Error: Unable to Initialize Orvane Interface."},
    {"interface version 10",
     [](OrvaneFixture& f) { A(f).Setting("ZEL", "InterfaceVersion", "0x0001000A"); }, 4, false,
     kTooOld},
    {"minimum interface of another major",
     [](OrvaneFixture& f) { A(f).Setting("ZEL", "MinInterfaceVersion", "0x00020000"); }, 4, false,
     kTooOld},
    {"program library of 28 December 1994",
     [](OrvaneFixture& f) { bridge_test::SetFileDate(A(f).install_ + "PLVIN.DLL", 1994, 12, 28); },
     4, false, kTooOld},
    {"program library of 15 November 1994",
     [](OrvaneFixture& f) { bridge_test::SetFileDate(A(f).install_ + "PLVIN.DLL", 1994, 11, 15); },
     4, false, kTooOld},
    {"program library missing",
     [](OrvaneFixture& f) { DeleteFileA((A(f).install_ + "PLVIN.DLL").c_str()); }, 4, false,
     kTooOld},
    {"agent window class taken",
     [](OrvaneFixture&) {
       WNDCLASSA wc = {};
       wc.lpfnWndProc = DefWindowProcA;
       // Window classes belong to a module, so the name collides only when it is registered under
       // the bridge's handle.
       wc.hInstance = GetModuleHandleA("acctbridge.dll");
       wc.lpszClassName = "PellmarkAgentWindow";
       RegisterClassA(&wc);
     },
     4, false, "Error: Initializing Agent Interface."},
    {"registration refused",
     [](OrvaneFixture& f) { A(f).Setting("STANDIN", "FailRegister", "1"); }, 4, false,
     "Error: Initializing Orvane Agent Register Callback."},
    {"open file cannot be closed",
     [](OrvaneFixture& f) {
       std::string other = A(f).books_ + "OTHER.ZCF";
       CopyFileA(A(f).company_.c_str(), other.c_str(), FALSE);
       A(f).StartProgram(other);
       A(f).Setting("STANDIN", "FailCloseSystem", "1");
     },
     4, false, "Error: Unable to close current Orvane company file."},
    {"requested file does not open",
     [](OrvaneFixture& f) {
       DeleteFileA(A(f).company_.c_str());
       // The requested file exists but its account line is malformed, so the failure comes from
       // opening and not from a missing file.
       bridge_test::WriteTextFile(A(f).company_, "ORVANE COMPANY 1\r\nACCOUNT\tbroken\r\n");
     },
     4, false, "Error: Unable to open requested Orvane company file."},
};

TEST_F(OrvaneSessionTest, EachFailureShowsItsBox) {
  for (const FailureCase& c : kFailures) {
    SCOPED_TRACE(c.name);
    TearDown();
    SetUp();
    boxes_.Clear();
    bool programBefore = ProgramRuns();
    c.arrange(*this);
    // Taken again after the change, because a case may start the program itself. Such a program
    // must still run after the failure, while one started by the link must be gone.
    programBefore = ProgramRuns() || programBefore;
    long opened = bridge_.OpenTaxSession(1, c.callerVersion, 0, 0);
    if (c.failsAtLoad) {
      EXPECT_EQ(opened, 0);
      EXPECT_EQ(bridge_.VerifyTaxSession(), 0);
    } else {
      ASSERT_EQ(opened, 1) << boxes_.Texts();
      EXPECT_EQ(bridge_.OpenApplicationSession(nullptr, company_.c_str()), 0);
      EXPECT_EQ(bridge_.VerifyApplicationSession(), 0);
    }
    // Exactly one box: a failure must not be reported a second time by a later step.
    ASSERT_EQ(boxes_.Boxes().size(), 1u) << boxes_.Texts();
    EXPECT_EQ(boxes_.Boxes()[0].caption, "Orvane Connection");
    EXPECT_EQ(boxes_.Boxes()[0].text, c.text);
    EXPECT_EQ(ProgramRuns(), programBefore) << "a program the link started is ended again";
    EXPECT_EQ(FindWindowA("PellmarkAgentWindow", "Pellmark"), nullptr);
    // Removes the copy left in the current folder by the search path case, so no later case can
    // find it.
    DeleteFileA("ZEL32.DLL");
    // The class stays registered until it is removed under the same module handle. Left in place,
    // it would make the following cases fail at the agent window instead of at their own step.
    if (std::string(c.name) == "agent window class taken")
      UnregisterClassA("PellmarkAgentWindow", GetModuleHandleA("acctbridge.dll"));
  }
}

}  // namespace

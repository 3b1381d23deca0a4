#include "foundation/DllModule.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "foundation/ModuleHost.h"
#include "foundation/ResourceScope.h"
#include "file_test_util.h"
#include "framework/App.h"

namespace {

const char kModule[] = "tdtestmod.dll";
std::string gProgramFolder;

bool TestProgramFolder(char* out, size_t size) {
  if (gProgramFolder.size() + 1 > size) return false;
  std::strcpy(out, gProgramFolder.c_str());
  return true;
}

HINSTANCE gAppResources = nullptr;
HINSTANCE TestResourceHandle() { return gAppResources; }

TextString Name(const char* text) {
  StatusCode s = kStatusOk;
  TextString t(&s, text);
  return t;
}

class DllModuleTest : public ::testing::Test {
protected:
  void SetUp() override {
    gProgramFolder = TD_TEST_DLL_FOLDER;
    SetProgramFolderSource(TestProgramFolder);
    saved_ = AfxGetResourceHandle();
  }
  void TearDown() override {
    SetProgramFolderSource(nullptr);
    SetResourceHandleSource(nullptr);
    EXPECT_EQ(AfxGetResourceHandle(), saved_) << "a scope was left switched";
    AfxSetResourceHandle(nullptr);
    EXPECT_EQ(GetModuleHandleA(kModule), nullptr) << "a test left the module loaded";
  }
  HINSTANCE saved_ = nullptr;
};

typedef int (*AnswerProc)();
typedef int (*TwiceProc)(int);

TEST_F(DllModuleTest, LoadsFromTheProgramFolderAndFindsProcedures) {
  DllModule m(Name(kModule), 0x55);
  ASSERT_NE(m.Handle(), nullptr);
  EXPECT_EQ(m.Flags(), 0x55u);
  EXPECT_EQ(GetModuleHandleA(kModule), m.Handle());

  auto answer = reinterpret_cast<AnswerProc>(m.ProcAddress("TdAnswer"));
  ASSERT_NE(answer, nullptr);
  EXPECT_EQ(answer(), 42);
  EXPECT_EQ(m.ProcAddress(Name("TdTwice")), m.ProcAddressByOrdinal(9));
  EXPECT_EQ(reinterpret_cast<FARPROC>(answer), m.ProcAddressByOrdinal(7));
  auto twice = reinterpret_cast<TwiceProc>(reinterpret_cast<void*>(m.ProcAddressByOrdinal(9)));
  ASSERT_NE(twice, nullptr);
  EXPECT_EQ(twice(21), 42);
  EXPECT_EQ(m.ProcAddress("NoSuchProcedure"), nullptr);
  EXPECT_EQ(m.ProcAddressByOrdinal(8), nullptr);
}

TEST_F(DllModuleTest, AModuleOnlyInTheCurrentFolderIsNotLoaded) {
  std::string empty = filetest::ScratchFolder("no-dlls");
  gProgramFolder = empty;
  char cwd[MAX_PATH];
  ASSERT_NE(GetCurrentDirectoryA(sizeof cwd, cwd), 0u);
  ASSERT_TRUE(SetCurrentDirectoryA(TD_TEST_DLL_FOLDER));
  {
    DllModule m(Name(kModule), 0);
    EXPECT_EQ(m.Handle(), nullptr);
    EXPECT_EQ(m.ProcAddress("TdAnswer"), nullptr);
    EXPECT_EQ(m.ProcAddressByOrdinal(7), nullptr);
    // A copy of a module that failed tries again by name: now it is found.
    gProgramFolder = TD_TEST_DLL_FOLDER;
    DllModule again(m);
    EXPECT_NE(again.Handle(), nullptr);
  }
  SetCurrentDirectoryA(cwd);
  DllModule missing(Name("nosuchmodule.dll"), 0);
  EXPECT_EQ(missing.Handle(), nullptr);
}

TEST_F(DllModuleTest, OnlyAModuleLoadedByNameIsFreed) {
  {
    DllModule owner(Name(kModule), 0);
    ASSERT_NE(owner.Handle(), nullptr);
    {
      DllModule copy(owner);
      EXPECT_EQ(copy.Handle(), owner.Handle());
      DllModule wrapped(owner.Handle());
      EXPECT_EQ(wrapped.Handle(), owner.Handle());
    }
    // Neither the copy nor the wrapper freed it.
    EXPECT_EQ(GetModuleHandleA(kModule), owner.Handle());
  }
  EXPECT_EQ(GetModuleHandleA(kModule), nullptr);
  DllModule self(static_cast<HMODULE>(nullptr));
  EXPECT_EQ(self.Handle(), AfxGetInstanceHandle());
}

TEST_F(DllModuleTest, TextsAndResourcesOfTheModule) {
  DllModule m(Name(kModule), 0);
  ASSERT_NE(m.Handle(), nullptr);
  StatusCode s = kStatusOk;
  TextString text(&s, "old");
  EXPECT_EQ(m.LoadText(300, text), 20);
  EXPECT_STREQ(text.Text(), "From the test module");
  EXPECT_EQ(m.LoadText(301, text), 0);
  EXPECT_STREQ(text.Text(), "");
  EXPECT_EQ(AfxGetResourceHandle(), saved_);

  uint32_t size = 0;
  HGLOBAL data = m.LoadResourceData(500, RT_RCDATA, &size);
  ASSERT_NE(data, nullptr);
  EXPECT_EQ(size, 14u);
  EXPECT_EQ(m.LoadResourceData(501, RT_RCDATA), nullptr);
  EXPECT_NE(m.LoadMenuResource(600), nullptr);
  EXPECT_NE(m.LoadAcceleratorTable(700), nullptr);
  HBITMAP bitmap = m.LoadBitmapResource(800);
  EXPECT_NE(bitmap, nullptr);
  DeleteObject(bitmap);
  EXPECT_EQ(m.LoadIconResource(900), nullptr);
  EXPECT_EQ(m.LoadCursorResource(900), nullptr);
}

TEST_F(DllModuleTest, ResourceBlocksAndTokenReaders) {
  DllModule m(Name(kModule), 0);
  ASSERT_NE(m.Handle(), nullptr);
  ResourceBlock none;
  EXPECT_EQ(none.Lock(), nullptr);
  EXPECT_FALSE(none.IsLocked());
  EXPECT_EQ(none.Load(501, RT_RCDATA, m.Handle()), 149);
  ResourceBlock skipped(3, 500, RT_RCDATA, m.Handle());
  EXPECT_EQ(skipped.Lock(), nullptr);

  ResourceBlock block(kStatusOk, 500, RT_RCDATA, m.Handle());
  const uint8_t* p = static_cast<const uint8_t*>(block.Lock());
  ASSERT_NE(p, nullptr);
  EXPECT_TRUE(block.IsLocked());
  uint16_t word = 0;
  uint32_t value = 0;
  uint8_t byte = 0;
  EXPECT_EQ(ReadResourceByte(p, &byte), p + 1);
  EXPECT_EQ(byte, 0x34);
  const uint8_t* q = ReadResourceWord(p, &word);
  EXPECT_EQ(word, 0x1234);
  q = ReadResourceLong(q, &value);
  EXPECT_EQ(value, 0x89ABCDEFu);
  StatusCode s = kStatusOk;
  TextString text(&s, ">");
  const uint8_t* behind = ReadResourceText(q, text);
  EXPECT_EQ(behind, q + 6);
  EXPECT_STREQ(text.Text(), ">AB");
  CString cs("<");
  EXPECT_EQ(ReadResourceTextToCString(q, cs), q + 6);
  EXPECT_STREQ(cs, "<AB");
  EXPECT_EQ(SkipResourceText(q), q + 6);
  ReadResourceWord(behind, &word);
  EXPECT_EQ(word, 7);
}

TEST_F(DllModuleTest, ResourceScopesNestAndRestore) {
  DllModule m(Name(kModule), 0);
  ASSERT_NE(m.Handle(), nullptr);
  HINSTANCE program = AfxGetInstanceHandle();
  gAppResources = program;
  SetResourceHandleSource(TestResourceHandle);
  {
    ResourceScope outer(m);
    EXPECT_EQ(AfxGetResourceHandle(), m.Handle());
    EXPECT_EQ(outer.Saved(), saved_);
    CString text;
    EXPECT_TRUE(text.LoadString(300));
    EXPECT_STREQ(text, "From the test module");
    {
      ResourceScope inner(static_cast<HMODULE>(nullptr));
      EXPECT_EQ(AfxGetResourceHandle(), program);
      {
        ResourceScope byName(Name(kModule), 0);
        EXPECT_EQ(AfxGetResourceHandle(), m.Handle());
        gProgramFolder = filetest::ScratchFolder("no-dlls");
        ResourceScope failed(Name(kModule), 0);
        EXPECT_EQ(failed.Handle(), nullptr);
        EXPECT_EQ(failed.Saved(), nullptr);
        EXPECT_EQ(AfxGetResourceHandle(), m.Handle());
      }
      EXPECT_EQ(AfxGetResourceHandle(), program);
    }
    EXPECT_EQ(AfxGetResourceHandle(), m.Handle());
  }
  EXPECT_EQ(AfxGetResourceHandle(), saved_);
}

}  // namespace

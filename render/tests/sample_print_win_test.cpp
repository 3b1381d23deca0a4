// The corporate, partnership and sole proprietor sample returns printed on
// the prefix's test printer as the print command prints them: the built
// return file opened as a document, its forms chosen by the library's print
// list, every page through the form print run. Ghostscript then checks that
// each form's texts and the sample's values share a page
// (render_sample_print_output_*).
#include <windows.h>
#include <winspool.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "document/DocumentFile.h"
#include "document/DocumentSet.h"
#include "document/FormDocument.h"
#include "document/FormInstance.h"
#include "foundation/FilePath.h"
#include "foundation/StreamBase.h"
#include "framework/App.h"
#include "framework/Wnd.h"
#include "render/FormPrintRun.h"
#include "render/FormSelectionIterator.h"
#include "render/tests/PageTestUtil.h"
#include "render/tests/RenderTestUtil.h"

RENDER_TEST_ENVIRONMENT();

#ifndef TD_SAMPLES_DAT_DIR
#define TD_SAMPLES_DAT_DIR ""
#endif

namespace {

const char* const kSamples[] = {"F1120", "F1120S", "F1065", "F1040C"};

bool HaveTestPrinter() {
  char name[256] = {};
  DWORD size = sizeof name;
  if (::GetDefaultPrinterA(name, &size) && std::string(name) == "taxdesk Test PS") return true;
  if (std::getenv("CI") != nullptr) ADD_FAILURE() << "the test printer is not installed";
  std::fprintf(stderr, "*** SKIPPED: the test printer is not installed\n");
  return false;
}

// The compiled return libraries, opened through the resource database.
class SampleLibraries : public page_test::Library {
 public:
  SampleLibraries()
      : page_test::Library("sample_print", {"CARRY.RES", "F1120.RES", "F1120S.RES", "F1065.RES", "F1040C.RES"}) {}
};

class SamplePrintTest : public ::testing::TestWithParam<const char*> {
 protected:
  void SetUp() override {
    SetProgramFontCodes(&page_test::SourceFontCodes());
    if (std::strlen(TD_FORMS_DIR) == 0) GTEST_SKIP() << "the form-library compiler is not built";
    out_ = std::getenv("TD_PRINTER_OUT") != nullptr ? std::getenv("TD_PRINTER_OUT") : "";
  }
  std::string out_;
};

TEST_P(SamplePrintTest, EveryFormOfThePrintListPrints) {
  if (!HaveTestPrinter()) return;
  static SampleLibraries libraries;
  ASSERT_TRUE(libraries.Ok());
  const std::string name = GetParam();
  const std::string dat = std::string(TD_SAMPLES_DAT_DIR) + "\\" + name + ".DAT";
  ASSERT_NE(INVALID_FILE_ATTRIBUTES, ::GetFileAttributesA(dat.c_str())) << dat << " is not built";

  // The built return file, opened as the client's own file.
  StatusCode st = kStatusOk;
  const std::string shared = restest::ProgramPath(restest::Join(libraries.Folder(), name + "_SHARED.DAT"));
  std::unique_ptr<DocumentSet> set(new DocumentSet(&st, libraries.Forms(), new FilePath(&st, shared.c_str())));
  ASSERT_EQ(kStatusOk, st);
  DocumentFile* file = new DocumentFile(&st, set.get());
  ASSERT_EQ(kStatusOk, st);
  FormDocument* ret = nullptr;
  {
    FileInputStream input(&st, dat.c_str(), StreamBase::kBinary | StreamBase::kReadable);
    ASSERT_EQ(kStatusOk, st);
    ASSERT_EQ(kStatusOk, file->OpenInput(input));
    ReturnIndex index;
    ASSERT_EQ(kStatusOk, file->OpenFile(index));
    ASSERT_EQ(1u, index.size());
    NameKey key;
    ret = file->CreateReturnBy(&st, &index[0], &key, 0, 1);
    ASSERT_EQ(kStatusOk, file->ReleaseInput());
  }
  ASSERT_EQ(kStatusOk, st);
  ASSERT_NE(nullptr, ret);

  // The print command's choice: the print list, every copy, forms with values.
  std::vector<FormInstance*> forms;
  FormSelectionIterator it(&st, ret, 0, kSelectForms | kSelectStatements | kSelectAllCopies | kSelectSkipEmpty,
                           kSelectPrintList, 0, 0, 1);
  for (FormInstance* f = it.First(&st); f != nullptr && st == kStatusOk; f = it.Next(&st)) forms.push_back(f);
  ASSERT_EQ(kStatusOk, st);
  ASSERT_GT(forms.size(), 3u) << "the sample fills most of its forms";

  ::DeleteFileA(out_.c_str());
  FormPrintRun run(forms);
  PrinterDC dc;
  ASSERT_TRUE(dc.Create(1, nullptr, nullptr));
  PrintPageTarget target(nullptr);
  target.AttachDC(&dc);
  EXPECT_EQ(kStatusOk, run.Run(&target, 1, 0, 1, 1, name.c_str(), 0, 0, 1, 1));
  target.AttachDC(nullptr);
  dc.DeleteDC();
  EXPECT_GE(run.PagesPrinted(), static_cast<int>(forms.size())) << "a page or more for each form";
  ::CopyFileA(out_.c_str(), (std::string(TD_TEST_OUT) + "\\sample_" + name + ".ps").c_str(), FALSE);
}

INSTANTIATE_TEST_SUITE_P(Samples, SamplePrintTest, ::testing::ValuesIn(kSamples),
                         [](const ::testing::TestParamInfo<const char*>& info) { return std::string(info.param); });

}  // namespace

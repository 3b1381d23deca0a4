// The exempt organisation sample returns (Forms 990, 990-PF and 990-T), as
// the sample builder saved them: each opens, is saved again and reopened with
// every value, and its forms print true to size on the prefix's test printer
// as the print command chooses them (the library's print list).
// The printer's file is kept as sample_LIB.ps with sample_LIB.pages (one line
// per page: its number and what is printed on it, FORM#copy@page); Ghostscript then checks
// the forms' texts and the sample's values on their pages
// (render_exempt_sample_pages_*).
#include <windows.h>
#include <winspool.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "document/DocumentFile.h"
#include "document/DocumentSet.h"
#include "document/FormDocument.h"
#include "document/FormInstance.h"
#include "document/ResourceForms.h"
#include "document/value/ValueRecord.h"
#include "foundation/FilePath.h"
#include "foundation/ItemArray.h"
#include "foundation/StreamBase.h"
#include "framework/App.h"
#include "render/FormPrintRun.h"
#include "render/FormSelectionIterator.h"
#include "render/PageEngine.h"
#include "render/PageLayout.h"
#include "render/tests/PageTestUtil.h"
#include "render/tests/RenderTestUtil.h"
#include "resources/ResourceRoot.h"
#include "resources/tests/ResourceTestFiles.h"

#ifndef TD_SAMPLES_OUT
#define TD_SAMPLES_OUT ""
#endif

RENDER_TEST_ENVIRONMENT();

namespace {

bool HaveTestPrinter() {
  char name[256] = {};
  DWORD size = sizeof name;
  if (::GetDefaultPrinterA(name, &size) && std::string(name) == "taxdesk Test PS") return true;
  if (std::getenv("CI") != nullptr) ADD_FAILURE() << "the test printer is not installed";
  std::fprintf(stderr, "*** SKIPPED: the test printer is not installed\n");
  return false;
}

std::string Trimmed(const NameKey& key) {
  char text[9];
  key.ToText(text);
  std::string s = text;
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}

// Every stored value of the return, one line each: FORM#copy.FIELD[row] = text.
std::vector<std::string> Values(FormDocument* doc) {
  std::vector<std::string> out;
  for (FormInstance* i : doc->GetInstanceList()) {
    const FormShape* shape = i->GetDefinition();
    const std::string form = Trimmed(*i->GetNameKey()) + "#" + std::to_string(i->GetCopyNumber());
    for (uint16_t n = 1; n <= shape->FieldCount(); ++n) {
      const FieldEntry* e = shape->Entry(n);
      if (!e) continue;
      const uint16_t rows = e->group == kNoGroup ? 0 : i->UsedRows(e->group);
      for (uint16_t sub = e->group == kNoGroup ? 0 : 1; sub <= rows; ++sub) {
        StatusCode st = kStatusOk;
        std::unique_ptr<ValueRecord> v(i->GetFieldValueObject(st, n, sub, false));
        if (!v) continue;
        TextString t;
        v->ToText(t, kCanonicalText, 0);
        if (!t.Text() || !*t.Text()) continue;
        out.push_back(form + "." + std::to_string(n) + "[" + std::to_string(sub) + "] = " + t.Text());
      }
    }
  }
  return out;
}

class ExemptSamplePrint : public ::testing::TestWithParam<const char*> {
 protected:
  void SetUp() override {
    SetProgramFontCodes(&page_test::SourceFontCodes());
    if (std::strlen(TD_FORMS_DIR) == 0 || std::strlen(TD_SAMPLES_OUT) == 0)
      GTEST_SKIP() << "the form-library compiler or the samples are not built";
    libraries_.reset(new page_test::Library(std::string("exempt_print_") + GetParam(),
                                            {std::string(GetParam()) + ".RES", "CARRY.RES"}));
    ASSERT_TRUE(libraries_->Ok());
    forms_ = libraries_->Forms();
    folder_ = libraries_->Folder();
    out_ = std::getenv("TD_PRINTER_OUT") != nullptr ? std::getenv("TD_PRINTER_OUT") : "";
  }
  void TearDown() override { delete set_; }

  // Opens a return file as a document's own file; its return of the library.
  FormDocument* Open(const std::string& path) {
    delete set_;
    StatusCode st = kStatusOk;
    set_ = new DocumentSet(&st, forms_, new FilePath(&st, restest::Join(folder_, "SHARED.DAT").c_str()));
    EXPECT_EQ(kStatusOk, st);
    file_ = new DocumentFile(&st, set_);
    FileInputStream input(&st, path.c_str(), StreamBase::kBinary | StreamBase::kReadable);
    EXPECT_EQ(kStatusOk, st) << path;
    if (st || file_->OpenInput(input) != kStatusOk || file_->ReadAllReturns() != kStatusOk) return nullptr;
    file_->ReleaseInput();
    return file_->FindDocumentByName(GetParam());
  }

  std::string folder_, out_;
  std::unique_ptr<page_test::Library> libraries_;
  RootForms* forms_ = nullptr;
  DocumentSet* set_ = nullptr;
  DocumentFile* file_ = nullptr;
};

TEST_P(ExemptSamplePrint, SavedAndReopenedItKeepsEveryValueAndPrintsEachForm) {
  const std::string lib = GetParam();
  FormDocument* doc = Open(std::string(TD_SAMPLES_OUT) + "\\" + lib + ".DAT");
  ASSERT_TRUE(doc) << "the sample's return opens";
  const std::vector<std::string> built = Values(doc);
  ASSERT_FALSE(built.empty());

  const std::string saved = restest::Join(folder_, lib + ".TDR");
  ASSERT_EQ(kStatusOk, file_->SaveFileImageAs(saved.c_str()));
  doc = Open(saved);
  ASSERT_TRUE(doc) << "the saved return reopens";
  EXPECT_EQ(built, Values(doc)) << "every value comes back";
  EXPECT_FALSE(doc->IsModified());

  if (!HaveTestPrinter()) return;
  // The forms as the print command chooses them: the library's print list,
  // every copy, in the order of the return.
  std::vector<FormInstance*> forms;
  StatusCode st = kStatusOk;
  FormSelectionIterator it(&st, doc, 0, kSelectForms | kSelectStatements | kSelectAllCopies, kSelectPrintList);
  for (FormInstance* i = it.First(&st); i != nullptr && st == kStatusOk; i = it.Next(&st)) forms.push_back(i);
  ASSERT_EQ(kStatusOk, st);
  ::DeleteFileA(out_.c_str());
  PrinterDC dc;
  ASSERT_TRUE(dc.Create(1, nullptr, nullptr));
  PrintPageTarget target(nullptr);
  target.AttachDC(&dc);
  FormPrintRun run(forms);
  // Statements after the run's forms, so each form's pages follow one another.
  EXPECT_EQ(kStatusOk, run.Run(&target, 1, 0, 1, 1, lib.c_str(), 0, 0, 0, 1));
  target.AttachDC(nullptr);
  dc.DeleteDC();
  // Every printed page of each form's sheet in turn (FORM#copy@page), then
  // the statement pages.
  std::ofstream pages(std::string(TD_TEST_OUT) + "\\sample_" + lib + ".pages");
  std::map<std::string, int> copies;
  int printed = 0;
  for (FormInstance* i : forms) {
    const std::string form = Trimmed(*i->GetNameKey());
    const int copy = ++copies[form];
    PageLayout* layout = nullptr;
    auto* shape = dynamic_cast<const DefinitionShape*>(i->GetDefinition());
    ASSERT_TRUE(shape) << form;
    ASSERT_EQ(kStatusOk, PageLayout::Load(shape->Definition(), &layout)) << form;
    for (int p = 1; p <= layout->PageCount(); ++p) pages << ++printed << " " << form << "#" << copy << "@" << p << "\n";
    delete layout;
  }
  for (int p = 1; printed < run.PagesPrinted(); ++p) pages << ++printed << " STATEMENT#1@" << p << "\n";
  pages.close();
  EXPECT_EQ(printed, run.PagesPrinted());
  EXPECT_TRUE(::CopyFileA(out_.c_str(), (std::string(TD_TEST_OUT) + "\\sample_" + lib + ".ps").c_str(), FALSE));
}

INSTANTIATE_TEST_SUITE_P(Samples, ExemptSamplePrint, ::testing::Values("F990", "F990PF", "F990T"));

}  // namespace

#pragma once
// Shared by the form-window tests: the sample 1120 return of data/samples on
// the compiled F1120 library, the page engine's font codes from their source,
// and a shell host that answers the form windows' queries.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstdio>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "document/DocumentFile.h"
#include "document/DocumentSet.h"
#include "document/FormDocument.h"
#include "document/FormInstance.h"
#include "document/ResourceForms.h"
#include "foundation/FilePath.h"
#include "framework/Afx.h"
#include "render/PageEngine.h"
#include "render/ProgramFonts.h"
#include "tools/samples/SampleSource.h"
#include "ui/tests/UiTest.h"

namespace formtest {

inline std::string ReadText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// A font-code list compiled from text; null when it does not compile.
inline std::unique_ptr<FontCodeList> CompileCodes(const std::string& text) {
  std::vector<uint8_t> bytes;
  std::string error;
  if (!FontCodeList::Compile(text, &bytes, &error)) {
    ADD_FAILURE() << error;
    return nullptr;
  }
  std::unique_ptr<FontCodeList> list(new FontCodeList);
  if (list->Decode(bytes.data(), static_cast<uint32_t>(bytes.size())) != 0) return nullptr;
  return list;
}

inline const FontCodeList& SourceCodes() {
  static std::unique_ptr<FontCodeList> list =
      CompileCodes(ReadText(std::string(TD_SOURCE_ROOT_HOST) + "\\data\\render\\fontcodes.txt"));
  return *list;
}

// The program's set-up: framework, fonts, font codes.
class FormEnvironment : public UiEnvironment {
 public:
  void SetUp() override {
    UiEnvironment::SetUp();
    LoadProgramFonts();
    SetProgramFontCodes(&SourceCodes());
  }
};

// The sample 1120 (or another library's sample), filled as the user would.
class SampleReturn {
 public:
  SampleReturn() : SampleReturn(TD_FORMS_DIR, "F1120", std::string(TD_SAMPLES_SRC) + "\\F1120.sample") {}
  SampleReturn(const std::string& formsDir, const char* libraryName, const std::string& file) {
    std::string error;
    const std::string scratch = std::string(TD_TEST_OUT);
    if (!library_.Load(formsDir, scratch, libraryName, &error)) {
      ADD_FAILURE() << error;
      return;
    }
    SampleSource sample;
    if (!ParseSample(file, ReadText(file), &sample, &error)) {
      ADD_FAILURE() << error;
      return;
    }
    // A document file of this program's own, so test programs can run side by side.
    char module[MAX_PATH] = "";
    ::GetModuleFileNameA(nullptr, module, MAX_PATH);
    std::string base = module;
    base = base.substr(base.find_last_of("\\/") + 1);
    const std::string own = std::string(libraryName) == "F1120" ? std::string() : std::string(".") + libraryName;
    const std::string path = scratch + "\\" + base + own + ".DAT";
    ::DeleteFileA(path.c_str());
    StatusCode st = 0;
    FilePath* documentPath = new FilePath(&st, path.c_str());
    set_.reset(new DocumentSet(&st, library_.Forms(), documentPath));
    file_ = st ? nullptr : new DocumentFile(&st, set_.get());
    document_ = st ? nullptr : new FormDocument(&st, file_, libraryName);
    if (st || !document_ || !FillSampleReturn(sample, document_, &error)) {
      ADD_FAILURE() << "the sample return: " << error << " " << st;
      document_ = nullptr;
    }
  }
  FormDocument* Document() const { return document_; }
  FormInstance* Form(const char* name, size_t copy = 0) const {
    if (!document_) return nullptr;
    std::vector<FormInstance*> all = SampleInstancesOf(document_, name);
    return copy < all.size() ? all[copy] : nullptr;
  }

 private:
  SampleLibrary library_;
  std::unique_ptr<DocumentSet> set_;
  DocumentFile* file_ = nullptr;
  FormDocument* document_ = nullptr;
};

inline SampleReturn& Sample() {
  static SampleReturn sample;
  return sample;
}

// The shell as the form windows ask it: a current document, its return and
// form windows, and the posted broadcasts.
class FormHost : public RecordingHost {
 public:
  DocumentObject* document = nullptr;
  FormDocument* activeReturn = nullptr;
  std::vector<CWnd*> formWindows;
  std::vector<UINT> posted;
  DocumentObject* GetActiveDocument() override { return document; }
  FormDocument* GetActiveReturn(DocumentObject* d) override { return d == document ? activeReturn : nullptr; }
  CWnd* GetFormWindow(DocumentObject* d, size_t index) override {
    return d == document && index < formWindows.size() ? formWindows[index] : nullptr;
  }
  void PostBroadcast(UINT message, WPARAM, LPARAM) override { posted.push_back(message); }
};

// A document pointer the host recognises; the shell's class is not needed.
inline DocumentObject* FakeDocument() {
  static int token;
  return reinterpret_cast<DocumentObject*>(&token);
}

}  // namespace formtest

#pragma once
// The compiled 1120 form library (data/forms/F1120, built by the form-library
// compiler) loaded through a resource root from a scratch copy, with the
// calculations it carries. Tests skip when the compiler is not built.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/LibraryCalculations.h"
#include "foundation/ItemArray.h"
#include "resources/FormLibrary.h"
#include "resources/ResourceRoot.h"
#include "resources/tests/ResourceTestFiles.h"

#ifndef TD_FORMS_DIR
#define TD_FORMS_DIR ""
#endif

class LoadedLibrary {
public:
  // Copies the named library files into a scratch folder and loads them.
  explicit LoadedLibrary(const std::string& scratch, std::vector<std::string> files = {"F1120.RES"}) {
    if (!Available()) return;
    const std::string folder = restest::ScratchFolder(scratch);
    StatusCode s = 0;
    for (const std::string& file : files) {
      EXPECT_TRUE(restest::CopyFile(restest::Join(TD_FORMS_DIR, file), restest::Join(folder, file))) << file;
      std::remove(restest::Join(folder, file.substr(0, file.find('.')) + ".IDX").c_str());
      TextString* text = new TextString(&s, file.c_str());
      names_.push_back(text);
      if (s == 0) s = list_.Add(text);
    }
    FilePath path(&s, restest::ProgramPath(folder).c_str());
    TextString name(&s, "forms");
    root_ = new ResourceRoot(&s, name, list_, path, 0);
    status_ = s == 0 && root_ ? root_->Load() : s;
    EXPECT_EQ(0, status_);
  }
  ~LoadedLibrary() {
    delete root_;
    list_.RemoveAll();
    for (TextString* t : names_) delete t;
  }
  LoadedLibrary(const LoadedLibrary&) = delete;
  LoadedLibrary& operator=(const LoadedLibrary&) = delete;

  static bool Available() { return std::string(TD_FORMS_DIR).size() > 0; }
  FormLibrary* Library(const char* name = "F1120") const { return root_ ? root_->FindLibrary(name) : nullptr; }
  ResourceRoot* Root() const { return root_; }

  // The library's calculations and the directory of each of their forms.
  bool Calculations(CalcLibrary& calc, CalcDirectory& dir, const char* name = "F1120") const {
    FormLibrary* lib = Library(name);
    if (!lib) return false;
    std::string why;
    EXPECT_EQ(0, ReadLibraryCalculations(*lib, calc, &why)) << why;
    EXPECT_EQ(0, CheckLibraryHashes(*lib, calc, &why)) << why;
    dir = CalcDirectory();
    for (const CalcFormProgram& p : calc.forms) {
      dir.forms.emplace_back();
      FormDefinition* form = lib->FindForm(p.name.c_str());
      if (!form || ReadFormDirectory(*form, dir.forms.back()) != kStatusOk) return false;
    }
    return !calc.forms.empty();
  }

private:
  std::vector<TextString*> names_;
  ItemArray list_{false, 4, 4};
  ResourceRoot* root_ = nullptr;
  StatusCode status_ = 0;
};

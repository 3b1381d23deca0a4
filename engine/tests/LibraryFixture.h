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

// Writes a library file of one form (fields of code 10, or as given) that
// carries `image` as its calculations (none when empty), item by item as the
// form-library compiler lays them out.
inline StatusCode WriteTestLibrary(const std::string& path, const char* library, const char* form,
                                   const std::vector<std::pair<std::string, uint8_t>>& fields,
                                   const std::vector<uint8_t>& image) {
  auto put16 = [](std::vector<uint8_t>& d, uint32_t v) { d.push_back(uint8_t(v)); d.push_back(uint8_t(v >> 8)); };
  auto table = [&](const std::vector<std::string>& rows) {
    std::vector<uint8_t> d;
    put16(d, uint32_t(rows.size()));
    for (const std::string& r : rows) { d.push_back(uint8_t(r.size())); d.insert(d.end(), r.begin(), r.end()); }
    return d;
  };
  std::vector<uint8_t> catalogue;
  for (uint32_t v : {1u, 2u, 1100u, 1u, 0xFFFFu, 1200u, 2u, 1u}) put16(catalogue, v);
  std::vector<std::string> formRows(17);
  formRows[0] = form; formRows[2] = "1"; formRows[4] = "0"; formRows[5] = "0"; formRows[10] = "1"; formRows[16] = "FORMDEF";
  std::vector<uint8_t> dir;
  put16(dir, uint32_t(fields.size()));
  for (const auto& f : fields) {
    for (size_t i = 0; i < 8; ++i) dir.push_back(uint8_t(i < f.first.size() ? f.first[i] : ' '));
    dir.push_back(f.second);
    dir.push_back(0);
    put16(dir, 0); put16(dir, 0);
  }
  std::vector<restest::Item> items = {{1000, 0, catalogue},
                                      {1100, 1, table({"", library, "0", "9", "", "", library, "FORMLIB"})},
                                      {1200, 2, table(formRows)},
                                      {1900, 2, dir}};
  if (!image.empty()) items.push_back({kTypeCalcPrograms, 1, image});
  return restest::WriteResourceFile(path, items);
}

class LoadedLibrary {
public:
  // Copies the named library files (of the compiled libraries' folder
  // unless another is given) into a scratch folder and loads them.
  explicit LoadedLibrary(const std::string& scratch, std::vector<std::string> files = {"F1120.RES"},
                         const std::string& from = TD_FORMS_DIR) {
    if (!Available()) return;
    const std::string folder = restest::ScratchFolder(scratch);
    StatusCode s = 0;
    for (const std::string& file : files) {
      EXPECT_TRUE(restest::CopyFile(restest::Join(from, file), restest::Join(folder, file))) << file;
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

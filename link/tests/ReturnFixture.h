#pragma once
// A hand-made 1120 return over a copy of the compiled Form 1120 library, for
// the link's tests: the return's main form, fields by name, values read back.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "document/DocumentFile.h"
#include "document/DocumentSet.h"
#include "document/FormDocument.h"
#include "document/FormInstance.h"
#include "document/ResourceForms.h"
#include "document/tests/DocumentFixture.h"
#include "foundation/ItemArray.h"
#include "resources/ResourceRoot.h"
#include "resources/tests/ResourceTestFiles.h"

#ifndef TD_FORMS_DIR
#define TD_FORMS_DIR ""
#endif

class ReturnFixture {
public:
  static bool Available() { return std::strlen(TD_FORMS_DIR) > 0; }

  // Copies the library into a scratch folder named for the test and makes
  // a new return with its main form.
  void Make(const std::string& name) {
    folder_ = restest::ScratchFolder("return_" + name);
    ASSERT_TRUE(restest::CopyFile(restest::Join(TD_FORMS_DIR, "F1120.RES"), restest::Join(folder_, "F1120.RES")));
    StatusCode st = 0;
    names_.push_back(new TextString(&st, "F1120.RES"));
    list_.Add(names_.back());
    FilePath folder(&st, restest::ProgramPath(folder_).c_str());
    TextString rootName(&st, "forms");
    root_ = new ResourceRoot(&st, rootName, list_, folder, 0);
    ASSERT_EQ(root_->Load(), kStatusOk);
    forms_ = new RootForms(&st, root_);
    path_ = restest::ProgramPath(restest::Join(folder_, "return.doc"));
    RemoveHostFile(path_);
    set_ = new DocumentSet(&st, forms_, new FilePath(&st, path_.c_str()));
    file_ = new DocumentFile(&st, set_);
    doc_ = new FormDocument(&st, file_, "F1120");
    ASSERT_EQ(st, kStatusOk);
    FormInstance* main = nullptr;
    ASSERT_EQ(doc_->OpenMainForm(&main, nullptr, nullptr), kStatusOk);
    main_ = main;
  }
  ~ReturnFixture() {
    delete set_;
    delete forms_;
    delete root_;
    list_.RemoveAll();
    for (TextString* t : names_) delete t;
  }

  FormDocument* Doc() const { return doc_; }
  FormInstance* Main() const { return main_; }
  const std::string& Path() const { return path_; }
  uint16_t Field(const char* form, const char* field) const {
    return doc_->GetFormLibrary()->FindForm(NameKey(form))->FindField(NameKey(field));
  }
  EngineValue Value(FormInstance* i, const char* form, const char* field, uint16_t sub = 0) const {
    EngineValue v;
    if (i) i->ReadValue(Field(form, field), sub, v);
    return v;
  }
  EngineValue Line(const char* field) const { return Value(main_, "F1120", field); }
  // The index-th statement of other deductions under the main form.
  FormInstance* Statement(uint16_t index = 0) const {
    FormShape* form = doc_->GetFormLibrary()->FindForm(NameKey("OTHDED"));
    uint16_t seen = 0;
    for (uint16_t copy = 0; copy < 20; ++copy) {
      FormInstance* s = main_->FindChildOfForm(form, copy);
      if (s && seen++ == index) return s;
    }
    return nullptr;
  }

private:
  std::string folder_, path_;
  std::vector<TextString*> names_;
  ItemArray list_;
  ResourceRoot* root_ = nullptr;
  RootForms* forms_ = nullptr;
  DocumentSet* set_ = nullptr;
  DocumentFile* file_ = nullptr;
  FormDocument* doc_ = nullptr;
  FormInstance* main_ = nullptr;
};

/*
 * Gives each test its own copy of the library files and builds upward from them: resource root,
 * forms, document set, file, return and finally the engine. TearDown starts from the engine and
 * works back down. A derived fixture chooses another library by changing source_, files_ and
 * library_ before SetUp runs, which in practice means in its constructor. The helpers address
 * fields by name and look up the number on each call.
 */
#pragma once
// The interview tests' return: the fixture library FIXT (tests/data/FIXT,
// compiled by the form-library compiler) loaded through the resource
// database, one return of it and its engine.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "document/DocumentFile.h"
#include "document/DocumentSet.h"
#include "document/FieldBinding.h"
#include "document/FormDocument.h"
#include "document/FormInstance.h"
#include "document/ResourceForms.h"
#include "document/value/ValueRecord.h"
#include "foundation/FilePath.h"
#include "foundation/ItemArray.h"
#include "pages/interview/InterviewEngine.h"
#include "pages/interview/InterviewStartup.h"
#include "pages/interview/InterviewStateComponent.h"
#include "resources/ResourceRoot.h"
#include "resources/tests/ResourceTestFiles.h"

#ifndef TD_IVW_FIXTURE
#define TD_IVW_FIXTURE ""
#endif

class InterviewFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    RegisterInterviewEngine();
    // The folder carries the running test's name, so tests with different names do not share
    // files.
    folder_ = restest::ScratchFolder(std::string("ivw_") + ::testing::UnitTest::GetInstance()->current_test_info()->name());
    StatusCode st = 0;
    for (const std::string& file : files_) {
      ASSERT_TRUE(restest::CopyFile(restest::Join(source_, file), restest::Join(folder_, file))) << file;
      names_.push_back(new TextString(&st, file.c_str()));
      // The list and names_ hold the same pointers; names_ is the one they are deleted through.
      list_.Add(names_.back());
    }
    FilePath folder(&st, restest::ProgramPath(folder_).c_str());
    TextString name(&st, "forms");
    root_ = new ResourceRoot(&st, name, list_, folder, 0);
    ASSERT_EQ(st, 0);
    ASSERT_EQ(root_->Load(), kStatusOk);
    forms_ = new RootForms(&st, root_);
    ASSERT_EQ(st, kStatusOk);
    path_ = restest::ProgramPath(restest::Join(folder_, "shared.doc"));
    OpenReturn();
  }
  void TearDown() override {
    // The engine works on doc_, so it has to go before the set that the return was built on.
    engine_.reset();
    // file_ and doc_ get no delete of their own here; do not use them after this line.
    delete set_;
    InterviewEngine::ReleaseShared();
    InterviewEngine::SetPendingWorkProbe(nullptr);
    delete forms_;
    delete root_;
    // The list is emptied first so that it does not hold pointers to deleted strings.
    list_.RemoveAll();
    for (TextString* t : names_) delete t;
  }
  void OpenReturn() {
    StatusCode st = kStatusOk;
    set_ = new DocumentSet(&st, forms_, new FilePath(&st, path_.c_str()));
    ASSERT_EQ(st, kStatusOk);
    file_ = new DocumentFile(&st, set_);
    ASSERT_EQ(st, kStatusOk);
    doc_ = new FormDocument(&st, file_, library_.c_str());
    ASSERT_EQ(st, kStatusOk);
    NewEngine();
  }
  void NewEngine() {
    StatusCode st = kStatusOk;
    // The new engine is built before reset deletes the old one, so for a moment both exist on the
    // same return.
    engine_.reset(new InterviewEngine(&st, doc_, doc_->GetFormLibrary()));
    ASSERT_EQ(st, kStatusOk);
    ASSERT_EQ(engine_->GetProblem(), kStatusOk);
  }
  FormCatalog* Library() { return doc_->GetFormLibrary(); }
  FormInstance* First(const char* form) { return doc_->FindFirstOfForm(NameKey(form)); }
  uint16_t Field(const char* form, const char* field) {
    FormShape* shape = Library()->FindForm(NameKey(form));
    return shape ? shape->FindField(NameKey(field)) : 0;
  }
  // Stores a typed text in the field, as an entry does.
  void Type(FormInstance* instance, const char* field, const char* text, uint16_t sub = 0) {
    // A failed assertion leaves only this method; the caller carries on with its next step.
    ASSERT_TRUE(instance) << field;
    uint16_t number = instance->GetDefinition()->FindField(NameKey(field));
    ASSERT_NE(number, 0) << field;
    const FieldEntry* e = instance->GetDefinition()->Entry(number);
    StatusCode st = kStatusOk;
    // The field's own entry decides the kind of value, so callers pass plain text for amounts,
    // boxes and names alike.
    std::unique_ptr<ValueRecord> v(ValueRecord::Make(&st, e->code, e->subKind, text));
    ASSERT_EQ(instance->SetFieldValue(number, sub, v.get(), StoreOrigin::User), kStatusOk) << field;
  }
  std::string Text(FormInstance* instance, const char* field, uint16_t sub = 0) {
    // A missing instance gives a different text from an empty field, so expecting "" does not pass
    // when the form is absent.
    if (!instance) return "<none>";
    StatusCode st = kStatusOk;
    std::unique_ptr<ValueRecord> v(
        instance->GetFieldValueObject(st, instance->GetDefinition()->FindField(NameKey(field)), sub, false));
    if (!v) return "";
    TextString t;
    v->ToText(t, kCanonicalText, 0);
    return t.Text() ? t.Text() : "";
  }

  // The compiled libraries the root loads, from where, and the return's library.
  std::string source_ = TD_IVW_FIXTURE;
  std::vector<std::string> files_ = {"FIXT.RES"};
  std::string library_ = "FIXT";
  std::string folder_, path_;
  std::vector<TextString*> names_;
  ItemArray list_;
  ResourceRoot* root_ = nullptr;
  RootForms* forms_ = nullptr;
  DocumentSet* set_ = nullptr;
  DocumentFile* file_ = nullptr;
  FormDocument* doc_ = nullptr;
  std::unique_ptr<InterviewEngine> engine_;
};

// The document model over the compiled Form 1120 library of data/forms: a
// return made, filled, saved, reloaded and found equal; the main form opened
// at its first field; the option group and the repeat group of the real forms.
#include <gtest/gtest.h>

#include <cstring>

#include "document/FieldSearch.h"
#include "document/ResourceForms.h"
#include "document/tests/DocumentFixture.h"
#include "foundation/ItemArray.h"
#include "foundation/StreamBase.h"
#include "resources/FormLibrary.h"
#include "resources/ResourceRoot.h"
#include "resources/tests/ResourceTestFiles.h"

#ifndef TD_FORMS_DIR
#define TD_FORMS_DIR ""
#endif

namespace {

// Each test loads the compiled libraries afresh. SetUp builds a ResourceRoot from copies of them
// and puts RootForms over it as the catalog; Open then makes a document set and handle on that
// catalog, and may be called again to play a second session.
class ResourceFormsTest : public ::testing::Test {
protected:
  void SetUp() override {
    if (std::strlen(TD_FORMS_DIR) == 0) GTEST_SKIP() << "the form-library compiler is not built";
    folder_ = restest::ScratchFolder("document_forms");
    // The tests work on copies in a scratch folder, so the compiled libraries themselves stay as
    // they were built.
    for (const char* lib : {"F1120.RES", "CARRY.RES", "D1120.RES"}) {
      ASSERT_TRUE(restest::CopyFile(restest::Join(TD_FORMS_DIR, lib), restest::Join(folder_, lib))) << lib;
      StatusCode st = 0;
      // The same string is kept twice: list_ passes it to the root, and names_ is what TearDown
      // deletes it from.
      names_.push_back(new TextString(&st, lib));
      list_.Add(names_.back());
    }
    StatusCode st = 0;
    FilePath folder(&st, restest::ProgramPath(folder_).c_str());
    TextString name(&st, "forms");
    root_ = new ResourceRoot(&st, name, list_, folder, 0);
    ASSERT_EQ(st, 0);
    ASSERT_EQ(root_->Load(), kStatusOk);
    forms_ = new RootForms(&st, root_);
    ASSERT_EQ(st, kStatusOk);
    path_ = restest::ProgramPath(restest::Join(folder_, "shared.doc"));
    // A shared file left by an earlier run would otherwise bring its contents into this one.
    RemoveHostFile(path_);
  }
  // This also runs when SetUp has skipped or stopped early; the two pointers are null until made,
  // so deleting them is harmless. The order matters: forms_ was built on root_, and list_ is
  // emptied before the strings it points to are deleted.
  void TearDown() override {
    delete forms_;
    delete root_;
    list_.RemoveAll();
    for (TextString* t : names_) delete t;
  }
  // The client's return file, beside the shared file.
  std::string ReturnPath() const { return path_ + ".tdr"; }
  // A set and one handle over the shared file.
  void Open(DocumentSet*& set, DocumentFile*& file) {
    StatusCode st = kStatusOk;
    set = new DocumentSet(&st, forms_, new FilePath(&st, path_.c_str()));
    ASSERT_EQ(st, kStatusOk);
    file = new DocumentFile(&st, set);
    ASSERT_EQ(st, kStatusOk);
  }

  std::string folder_, path_;
  std::vector<TextString*> names_;
  ItemArray list_;
  ResourceRoot* root_ = nullptr;
  RootForms* forms_ = nullptr;
};

TEST_F(ResourceFormsTest, Form1120ReturnRoundTrip) {
  FormCatalog* lib = forms_->FindLibrary("F1120");
  ASSERT_TRUE(lib);
  FormShape* main = lib->FindForm(NameKey("F1120"));
  ASSERT_TRUE(main);
  EXPECT_FALSE(main->InDocumentFile()) << "a client's forms are kept in the return file, not the shared one";
  uint16_t l1a = main->FindField(NameKey("L1A"));
  uint16_t head = main->FindField(NameKey("RETCHK"));
  uint16_t name = main->FindField(NameKey("NAME"));
  ASSERT_NE(l1a, 0);
  // RETCHK is a head field whose value is worked out from the option fields numbered after it.
  EXPECT_EQ(main->Entry(head)->code, 2);
  DocumentSet* set;
  DocumentFile* file;
  Open(set, file);
  StatusCode st = kStatusOk;
  FormDocument* d = new FormDocument(&st, file, "F1120");
  ASSERT_EQ(st, kStatusOk);
  TextString code;
  EXPECT_EQ(d->GetFormCode(code), kStatusOk);
  EXPECT_STREQ(code.Text(), "1120") << "descriptor 9 of the library";
  FormDocument* carry = new FormDocument(&st, file, "CARRY");
  ASSERT_EQ(st, kStatusOk);
  // The string still holds 1120 from the call before, so the empty result shows that a failed
  // look-up clears it.
  EXPECT_EQ(carry->GetFormCode(code), FormDocument::kStatusNoFormCode);
  EXPECT_STREQ(code.Text(), "");
  FormInstance* i = nullptr;
  uint16_t f = 0, s = 0;
  ASSERT_EQ(d->OpenMainForm(&i, &f, &s), kStatusOk);
  ASSERT_TRUE(i);
  EXPECT_EQ(*i->GetNameKey(), NameKey("F1120"));
  EXPECT_EQ(f, name) << "the main form opens at its first field";
  // The amount is larger than 32 bits can hold, so a narrowing anywhere between storing and
  // reloading would change it.
  ASSERT_EQ(i->StoreValue(l1a, 0, 250000000000LL, false, StoreOrigin::User), kStatusOk);
  // Two options of the group are set by their distance from the head, and the head itself is never
  // stored; reading it must give 2.
  ASSERT_EQ(i->StoreValue(head + 2, 0, 1, false, StoreOrigin::User), kStatusOk);
  ASSERT_EQ(i->StoreValue(head + 4, 0, 1, false, StoreOrigin::User), kStatusOk);
  EngineValue v;
  i->ReadValue(head, 0, v);
  EXPECT_EQ(v.units, 2) << "a counting head counts its set options";
  ASSERT_EQ(file->SaveFileImageAs(ReturnPath().c_str()), kStatusOk);
  delete set;

  // The second session shares only the catalog with the first. The field numbers l1a and head stay
  // good because they belong to the form's definition, not to the deleted return.
  Open(set, file);
  FileInputStream input(&st, ReturnPath().c_str(), StreamBase::kBinary | StreamBase::kReadable);
  ASSERT_EQ(file->OpenInput(input), kStatusOk);
  // Opening the input alone does not bring in the returns; this call reads them.
  ASSERT_EQ(file->ReadAllReturns(), kStatusOk);
  FormDocument* d2 = file->FindDocumentByName("F1120");
  ASSERT_TRUE(d2);
  FormInstance* i2 = d2->FindInstance(NameKey("F1120"), 0);
  ASSERT_TRUE(i2);
  ASSERT_EQ(i2->ReadValue(l1a, 0, v), kStatusOk);
  EXPECT_EQ(v.units, 250000000000LL);
  i2->ReadValue(head, 0, v);
  EXPECT_EQ(v.units, 2);
  // The set goes while input still exists, since its handle was opened on that stream.
  delete set;
}

TEST_F(ResourceFormsTest, RepeatGroupOfOtherDeductions) {
  FormShape* form = forms_->FindLibrary("F1120")->FindForm(NameKey("OTHDED"));
  ASSERT_TRUE(form);
  ASSERT_GE(form->GroupCount(), 1);
  const RepeatGroup* g = form->Group(0);
  ASSERT_TRUE(g);
  EXPECT_EQ(g->rows, 10);
  EXPECT_EQ(g->baseChar, 'A');
  ASSERT_FALSE(g->columns.empty());
  // The link runs both ways: the group lists its column fields, and each such field's entry holds
  // the group's index, here 0.
  EXPECT_EQ(form->Entry(g->columns[0])->group, 0);
}

TEST_F(ResourceFormsTest, CopyLabelFieldComesFromDescriptorRow12) {
  FormCatalog* lib = forms_->FindLibrary("F1120");
  ASSERT_TRUE(lib);
  struct Case { const char* form; const char* labelField; };
  const Case cases[] = {
      {"F4562", "ACTIVITY"},  // row 12 names the field
      {"F1120", nullptr},     // the descriptor has no row 12
      {"OTHDED", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.form);
    FormShape* form = lib->FindForm(NameKey(c.form));
    ASSERT_TRUE(form);
    // Zero stands for a form without a label field. The assertion on the look-up keeps a field
    // name that is not found, which also gives 0, from passing as that case.
    uint16_t want = 0;
    if (c.labelField) {
      want = form->FindField(NameKey(c.labelField));
      ASSERT_NE(want, 0);
    }
    EXPECT_EQ(form->LabelField(), want);
  }
}

// Covers both kinds of label on two copies of one form: one made from the copy number and one
// typed into the ACTIVITY field. The file must keep the texts and also which of them is the
// default.
TEST_F(ResourceFormsTest, CopiesOfForm4562AreNamedByTheirActivity) {
  DocumentSet* set;
  DocumentFile* file;
  Open(set, file);
  StatusCode st = kStatusOk;
  FormDocument* d = new FormDocument(&st, file, "F1120");
  ASSERT_EQ(st, kStatusOk);
  FormInstance* first = d->CreateInstance(&st, NameKey("F4562"), 0);
  ASSERT_TRUE(first) << st;
  FormInstance* second = d->CreateInstance(&st, NameKey("F4562"), 0);
  ASSERT_TRUE(second) << st;
  // Copy number 0 in CreateInstance asks for the next number, so the second instance becomes copy
  // 2.
  EXPECT_EQ(second->GetCopyNumber(), 2);
  uint16_t activity = first->GetDefinition()->FindField(NameKey("ACTIVITY"));
  EXPECT_EQ(first->GetLabelFieldNumber(), activity);

  TextString label;
  // False lets the default label be written, and its text comes from the copy number. Only the
  // second copy is given one, so the first must still report no label.
  ASSERT_EQ(second->SetDefaultCopyLabel(false), kStatusOk);
  ASSERT_EQ(second->GetCopyLabel(label), kStatusOk);
  EXPECT_STREQ(label.CStr(), "Copy 2");
  ASSERT_EQ(first->GetCopyLabel(label), kStatusOk);
  EXPECT_STREQ(label.CStr(), kCopyLabelNone) << "a copy without a label";

  ValueRecord* typed = ValueRecord::Make(&st, 7, 0, "Main plant");
  ASSERT_TRUE(typed) << st;
  // The label is the content of this field, so storing a value here is all it takes to name the
  // copy.
  ASSERT_EQ(first->SetFieldValue(activity, 0, typed, StoreOrigin::User), kStatusOk);
  delete typed;
  ASSERT_EQ(first->SetDefaultCopyLabel(true), kStatusOk);
  ASSERT_EQ(first->GetCopyLabel(label), kStatusOk);
  EXPECT_STREQ(label.CStr(), "Main plant") << "keep leaves the typed label";
  ASSERT_EQ(file->SaveFileImageAs(ReturnPath().c_str()), kStatusOk);
  delete set;

  Open(set, file);
  FileInputStream input(&st, ReturnPath().c_str(), StreamBase::kBinary | StreamBase::kReadable);
  ASSERT_EQ(file->OpenInput(input), kStatusOk);
  ASSERT_EQ(file->ReadAllReturns(), kStatusOk);
  FormDocument* d2 = file->FindDocumentByName("F1120");
  ASSERT_TRUE(d2);
  struct Copy { uint16_t number; const char* label; uint16_t isDefault; };
  // The default mark is expected to survive the reload: 0 for the typed text, 1 for the label made
  // from number 2.
  for (const Copy& c : {Copy{1, "Main plant", 0}, Copy{2, "Copy 2", 1}}) {
    SCOPED_TRACE(c.label);
    FormInstance* i = d2->FindInstance(NameKey("F4562"), c.number);
    ASSERT_TRUE(i);
    ASSERT_EQ(i->GetCopyLabel(label), kStatusOk);
    EXPECT_STREQ(label.CStr(), c.label);
    FieldObject* value = i->GetFieldObject(st, activity, 0, false);
    ASSERT_TRUE(value);
    EXPECT_EQ(i->IsDefaultCopyLabel(st, *value), c.isDefault);
  }
  delete set;
}

}  // namespace

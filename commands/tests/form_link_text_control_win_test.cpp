// A form link followed from the colour-text control: the key's form shown
// at its field (its first copy, made when the return has none, under its
// parent form's first copy), and every key that leads nowhere showing
// nothing.
#include "commands/FormLinkTextControl.h"

#include <windows.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "app/ReturnFileDocument.h"
#include "app/tests/DocumentTest.h"
#include "document/DocumentSet.h"
#include "document/FormDocument.h"
#include "document/FormInstance.h"
#include "document/FormShape.h"
#include "engine/document/InstanceMaker.h"

namespace {

DocumentTestApp g_app;
::testing::Environment* const g_env = ::testing::AddGlobalTestEnvironment(new DocumentTestEnvironment);

// The program's resolver: the return's first copy of the form, else a new one.
class FirstCopyResolver : public DocumentInstanceMaker {
 public:
  FormInstance* MakeInstance(StatusCode* status) override {
    *status = 0;
    if (FormInstance* found = Document()->FindFirstOfForm(Definition()->FormName())) return found;
    return DocumentInstanceMaker::MakeInstance(status);
  }
};

// Records what it is asked to show instead of opening windows.
class ShowingDocument : public ReturnFileDocument {
 public:
  ShowingDocument(StatusCode* status, DocumentSet* set) : ReturnFileDocument(status, set) {}
  StatusCode ShowFormInstance(FormInstance* instance, uint16_t field, uint16_t) override {
    shown.push_back({instance, field});
    return 0;
  }
  InstanceMaker* CreateLinkResolver() override { return resolves ? new FirstCopyResolver : nullptr; }
  void SetModified(uint16_t value) override {
    if (value != 0) ++marked;
    ReturnFileDocument::SetModified(value);
  }
  int marked = 0;
  bool resolves = true;
  std::vector<std::pair<FormInstance*, uint16_t>> shown;
};

class FormLinkTest : public DocumentTestBase {
 protected:
  void SetUp() override {
    DocumentTestBase::SetUp();
    MemoryLibrary* l = catalog_.Add(new MemoryLibrary("LIB", "MAIN", 0x10000));
    MemoryForm* main = l->Add(new MemoryForm("MAIN", 0, 1, 0));
    main->AddField("L1", 10);
    main->AddField("L2", 10);
    MemoryForm* schedule = l->Add(new MemoryForm("SCHA", 0, 0, 0));
    schedule->AddField("A1", 10);
    schedule->AddField("A2", 10);
    MemoryForm* statement = l->Add(new MemoryForm("STMT", 0, 0, 0));
    statement->SetParent("SCHA");
    statement->AddField("S1", 10);
    StatusCode status = 0;
    set_.reset(new DocumentSet(&status, &catalog_, nullptr));
    ASSERT_EQ(0, status);
    document_.reset(new ShowingDocument(&status, set_.get()));
    ASSERT_NE(nullptr, document_->NewReturnOf(&status, catalog_.FindLibrary("LIB")));
    active_ = document_->GetActiveReturn();
    main_ = active_->FindFirstOfForm(NameKey("MAIN"));
    if (main_ == nullptr) main_ = active_->CreateInstance(&status, NameKey("MAIN"), 0, nullptr);
    ASSERT_NE(nullptr, main_);
    document_->marked = 0;
    control_.reset(new FormLinkTextControl(&status, document_.get()));
  }
  uint16_t Field(FormInstance* i, const char* name) { return i->GetDefinition()->FindField(NameKey(name)); }

  MemoryCatalog catalog_;
  std::unique_ptr<DocumentSet> set_;
  std::unique_ptr<ShowingDocument> document_;
  std::unique_ptr<FormLinkTextControl> control_;
  FormDocument* active_ = nullptr;
  FormInstance* main_ = nullptr;
};

TEST_F(FormLinkTest, AKeyShowsItsFormsFirstCopyAtItsField) {
  control_->OnFormLink("MAIN.L2");
  control_->OnFormLink("MAIN");
  control_->OnFormLink("MAIN.NONE");
  ASSERT_EQ(3u, document_->shown.size());
  EXPECT_EQ(main_, document_->shown[0].first);
  EXPECT_EQ(Field(main_, "L2"), document_->shown[0].second);
  ASSERT_NE(0, document_->shown[0].second);
  EXPECT_EQ(0, document_->shown[1].second) << "no field: the form's start";
  EXPECT_EQ(0, document_->shown[2].second) << "an unknown field: the form's start";
  EXPECT_EQ(0, document_->marked) << "nothing was made";

  // A form the return lacks is made once, then found.
  control_->OnFormLink("SCHA.A2");
  FormInstance* made = active_->FindFirstOfForm(NameKey("SCHA"));
  ASSERT_NE(nullptr, made);
  EXPECT_EQ(1, document_->marked);
  const size_t count = active_->GetInstanceList().size();
  control_->OnFormLink("SCHA");
  EXPECT_EQ(count, active_->GetInstanceList().size());
  ASSERT_EQ(5u, document_->shown.size());
  EXPECT_EQ(made, document_->shown[3].first);
  EXPECT_EQ(Field(made, "A2"), document_->shown[3].second);
  EXPECT_EQ(made, document_->shown[4].first);

  // A form filed under another goes under that form's first copy.
  control_->OnFormLink("STMT.S1");
  FormInstance* statement = active_->FindFirstOfForm(NameKey("STMT"));
  ASSERT_NE(nullptr, statement);
  EXPECT_EQ(made, statement->GetParent());
}

TEST_F(FormLinkTest, KeysThatLeadNowhereShowNothing) {
  for (const char* key : {"", ".L1", "GONE", "GONE.L1", "NINECHARS", "MAIN.NINECHARS"}) {
    control_->OnFormLink(key);
    EXPECT_TRUE(document_->shown.empty()) << key;
  }
  // A statement whose parent form has no copy yet.
  control_->OnFormLink("STMT");
  EXPECT_TRUE(document_->shown.empty());
  EXPECT_EQ(nullptr, active_->FindFirstOfForm(NameKey("STMT")));
  // Without the document's resolver.
  document_->resolves = false;
  control_->OnFormLink("MAIN");
  EXPECT_TRUE(document_->shown.empty());
  // Over a document that is not a return file's.
  StatusCode status = 0;
  FormLinkTextControl orphan(&status, nullptr);
  orphan.OnFormLink("MAIN");
}

}  // namespace

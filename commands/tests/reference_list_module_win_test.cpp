// The reference-list module on a return: the types its library offers (and
// their menu, built at the placeholder or taken out), the file of a type,
// the item its field map names for a form copy's field, the help page of a
// field, and the tool window opened once through the program's maker.
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "app/ReturnFileDocument.h"
#include "app/tests/DocumentTest.h"
#include "commands/DocumentModules.h"
#include "commands/ReferenceListModule.h"
#include "document/DocumentSet.h"
#include "document/FormDocument.h"
#include "document/FormInstance.h"
#include "document/FormShape.h"
#include "framework/Menu.h"
#include "render/FormattedText.h"

namespace {

DocumentTestApp g_app;
::testing::Environment* const g_env = ::testing::AddGlobalTestEnvironment(new DocumentTestEnvironment);

void PutCounted(std::vector<uint8_t>& d, const std::string& s) {
  d.push_back(static_cast<uint8_t>(s.size()));
  d.insert(d.end(), s.begin(), s.end());
}
std::vector<uint8_t> Strings(const std::vector<std::string>& rows) {
  std::vector<uint8_t> d = {static_cast<uint8_t>(rows.size()), 0};
  for (const std::string& r : rows) PutCounted(d, r);
  return d;
}
std::vector<uint8_t> Head(const std::string& title) {
  std::vector<uint8_t> d = {2, 0};
  PutCounted(d, title);
  return d;
}

// Sets the library's keyed text lists: 1 "Reference items", 2 "1120".
void SetLists(MemoryLibrary* l, const std::vector<std::string>& types, const std::vector<std::string>& fields) {
  l->SetTypedResource(5800, Strings({"1", "2"}));
  l->SetTypedResource(5501, Head(kReferenceItemsListTitle));
  l->SetTypedResource(5601, Strings(types));
  l->SetTypedResource(5502, Head("1120"));
  l->SetTypedResource(5602, Strings(fields));
}

int gMade = 0;
CWnd* gWindow = nullptr;
ReferenceToolModule* gModule = nullptr;
FormDocument* gForms = nullptr;
CWnd* FakeMaker(ReferenceToolModule* module, DocumentObject*, FormDocument* forms, CWnd*) {
  ++gMade;
  gModule = module;
  gForms = forms;
  return gWindow;
}

class ReferenceModuleTest : public DocumentTestBase {
 protected:
  void SetUp() override {
    DocumentTestBase::SetUp();
    library_ = catalog_.Add(new MemoryLibrary("F1120", "F1120", 0x10000));
    MemoryForm* main = library_->Add(new MemoryForm("F1120", 0, 1, 0));
    main->AddField("L1A", 7);
    main->AddField("L2", 7);
    MemoryForm* k = library_->Add(new MemoryForm("SCHK", 0, 1, 0));
    k->AddField("L1A", 7);
    SetLists(library_, {"1120"}, {"F1120 L1A i1120.l1a", "SCHK L1A i1120.k1a"});
    StatusCode status = 0;
    set_.reset(new DocumentSet(&status, &catalog_, nullptr));
    ASSERT_EQ(0, status);
    document_.reset(new ReturnFileDocument(&status, set_.get()));
    ASSERT_EQ(0, status);
    ASSERT_NE(nullptr, document_->NewReturnOf(&status, library_));
    module_.reset(new ReferenceListModule(document_.get()));
    gMade = 0;
    gWindow = nullptr;
  }
  void TearDown() override {
    ReferenceListModule::SetWindowMaker(nullptr);
    module_.reset();
    document_.reset();
    DocumentTestBase::TearDown();
  }
  FormInstance* Copy(const char* form) {
    StatusCode status = 0;
    FormInstance* made = document_->GetActiveReturn()->CreateInstance(&status, NameKey(form), 0, nullptr);
    EXPECT_EQ(0, status) << form;
    return made;
  }
  std::vector<std::string> MenuTexts(CMenu& menu) {
    std::vector<std::string> out;
    for (UINT i = 0; i < menu.GetMenuItemCount(); ++i) {
      char text[128] = "";
      if (menu.GetMenuItemID(static_cast<int>(i)) == 0) {
        out.push_back("-");
        continue;
      }
      menu.GetMenuString(i, text, sizeof text, MF_BYPOSITION);
      out.push_back(text);
    }
    return out;
  }
  // A popup: "Open", the placeholder, a separator, "Close".
  void MakeMenu(CMenu& menu) {
    menu.CreatePopupMenu();
    menu.AppendMenu(MF_STRING, 100, "Open");
    menu.AppendMenu(MF_STRING, kCmdItemTypeFirst, ".");
    menu.AppendMenu(MF_SEPARATOR, 0, nullptr);
    menu.AppendMenu(MF_STRING, 101, "Close");
  }
  void UpdateMenu(CMenu& menu) {
    for (UINT i = 0; i < menu.GetMenuItemCount(); ++i) {
      if (menu.GetMenuItemID(static_cast<int>(i)) != kCmdItemTypeFirst) continue;
      CCmdUI ui;
      ui.m_nID = kCmdItemTypeFirst;
      ui.m_nIndex = i;
      ui.m_pMenu = &menu;
      ui.m_nIndexMax = menu.GetMenuItemCount();
      module_->OnUpdateItemTypes(&ui);
      return;
    }
  }

  MemoryCatalog catalog_;
  std::unique_ptr<DocumentSet> set_;
  MemoryLibrary* library_ = nullptr;
  std::unique_ptr<ReturnFileDocument> document_;
  std::unique_ptr<ReferenceListModule> module_;
};

TEST_F(ReferenceModuleTest, TheLibraryOffersItsListedTypes) {
  EXPECT_EQ(25750, module_->GetTypeTable().GetEntry(0));
  EXPECT_EQ(0, module_->GetTypeTable().GetEntry(1));
  EXPECT_EQ(0, module_->HasNoTypes());
  EXPECT_EQ(25750, module_->GetTypeAt(0));
  // Without a return nothing is offered; the next question binds the
  // module to the document's active return again.
  EXPECT_EQ(kStatusOk, module_->OnReturnChanged(nullptr));
  EXPECT_EQ(0, module_->GetTypeAt(0));
  EXPECT_EQ(25750, module_->GetTypeTable().GetEntry(0));
}

TEST_F(ReferenceModuleTest, ALibraryWithoutTheListOffersNone) {
  library_->SetTypedResource(5800, Strings({"2"}));
  module_->OnReturnChanged(document_->GetActiveReturn());
  EXPECT_EQ(1, module_->HasNoTypes());
  EXPECT_EQ(0, module_->GetTypeAt(0));
}

TEST_F(ReferenceModuleTest, TheMenuIsBuiltAtThePlaceholderOrTakenOut) {
  CMenu offered;
  MakeMenu(offered);
  UpdateMenu(offered);
  EXPECT_EQ((std::vector<std::string>{"Open", "Form 1120 instructions", "-", "Close"}), MenuTexts(offered));
  UpdateMenu(offered);  // built once
  EXPECT_EQ(4u, offered.GetMenuItemCount());

  library_->SetTypedResource(5601, Strings({}));
  module_->OnReturnChanged(document_->GetActiveReturn());
  CMenu none;
  MakeMenu(none);
  UpdateMenu(none);
  EXPECT_EQ((std::vector<std::string>{"Open", "Close"}), MenuTexts(none));
}

TEST_F(ReferenceModuleTest, TheItemFileIsInTheProgramsReferenceFolder) {
  TextString name;
  ASSERT_EQ(kStatusOk, module_->BuildItemFileName(25750, name));
  EXPECT_EQ(module_->GetDataFolder() + "ref\\1120.rcl", name.Text());
  EXPECT_NE(kStatusOk, module_->BuildItemFileName(25751, name));  // a type without a text

  const std::string folder = module_->GetDataFolder() + "ref";
  ::CreateDirectoryA(folder.c_str(), nullptr);
  const std::string file = folder + "\\1120.rcl";
  std::remove(file.c_str());
  EXPECT_EQ(0, module_->FindItemFile(25750, nullptr, 0));
  EXPECT_EQ(0, module_->FindItemFileByText("1120", nullptr, 0));
  std::ofstream(file) << "x";
  EXPECT_EQ(1, module_->FindItemFile(25750, nullptr, 0));
  EXPECT_EQ(1, module_->FindItemFileByText("1120", nullptr, 0));
  EXPECT_EQ(0, module_->FindItemFileByText("nothing", nullptr, 0));
  std::remove(file.c_str());
}

TEST_F(ReferenceModuleTest, TheFieldMapNamesTheItemOfTheCopysForm) {
  FormInstance* main = Copy("F1120");
  FormInstance* k = Copy("SCHK");
  struct {
    FormInstance* copy;
    const char* field;
    const char* item;
  } cases[] = {
      {main, "L1A", "i1120.l1a"}, {k, "L1A", "i1120.k1a"}, {main, "L2", ""}, {nullptr, "L1A", ""}, {main, "", ""},
  };
  for (const auto& c : cases) {
    TextString out;
    EXPECT_EQ(kStatusOk, module_->GetContextItemName(25750, c.copy, NameKey(c.field), out));
    EXPECT_STREQ(c.item, out.Text()) << c.field;
  }
  TextString other;
  module_->GetContextItemName(25751, main, NameKey("L1A"), other);
  EXPECT_STREQ("", other.Text());
}

TEST_F(ReferenceModuleTest, TheListWindowOpensOnceThroughTheProgramsMaker) {
  module_->OnOpenListWindow();  // no maker: nothing
  EXPECT_EQ(nullptr, module_->GetListWindow());
  CWnd window;
  ASSERT_TRUE(window.CreateEx(0, AfxRegisterWndClass(0), "tool", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr));
  gWindow = &window;
  ReferenceListModule::SetWindowMaker(FakeMaker);
  module_->OnOpenListWindow();
  module_->OnOpenListWindow();
  EXPECT_EQ(1, gMade);
  EXPECT_EQ(module_.get(), gModule);
  EXPECT_EQ(document_->GetActiveReturn(), gForms);
  EXPECT_EQ(&window, module_->GetListWindow());
  module_->WindowClosed(&window);
  EXPECT_EQ(nullptr, module_->GetListWindow());
  window.DestroyWindow();
}

TEST_F(ReferenceModuleTest, TheHelpProviderNeedsAFormDefinition) {
  // Memory forms have no field texts: the pane shows its default page.
  FormInstance* main = Copy("F1120");
  FormattedText text;
  uint16_t position = 7;
  EXPECT_EQ(11312, FieldHelpProvider().GetContent(main, NameKey("L1A"), &text, &position));
  EXPECT_EQ(0, position);
  EXPECT_EQ(11312, FieldHelpProvider().GetContent(nullptr, NameKey("L1A"), &text, nullptr));
}

}  // namespace

#include "workspace/screens/NavigationTable.h"

#include <windows.h>

#include <memory>
#include <new>

#include "document/DocumentFile.h"
#include "document/FormDocument.h"
#include "document/FormShape.h"
#include "document/ItemTable.h"
#include "document/NameIndexComponent.h"
#include "document/NavigationState.h"
#include "workspace/WorkspaceWindow.h"
#include "workspace/screens/TableItemBuilder.h"

namespace {

class WindowConditions : public ItemRowConditions {
 public:
  explicit WindowConditions(WorkspaceWindow* window) : window_(window) {}
  int LibraryHasFlag(uint32_t flag) override {
    FormDocument* form = window_ ? window_->GetFormDocument() : nullptr;
    FormCatalog* library = form ? form->GetFormLibrary() : nullptr;
    return library && (library->LibraryFlags() & flag) ? 1 : 0;
  }
  // A code's family is its navigation bit, as the command side maps it.
  int FamilyOf(uint16_t code) override {
    ScreenBitMap* map = GetScreenBitMap();
    int bit = 0;
    uint16_t value = 0;
    return map != nullptr && map->MapCodeToBit(code, &bit, &value) ? bit : 0;
  }
  int FamilyVisited(int family) override {
    NavigationState* state = window_ ? window_->GetNavigationState() : nullptr;
    return state != nullptr && state->TestBit(uint16_t(family)) ? 1 : 0;
  }

 private:
  WorkspaceWindow* window_;
};

DocumentFile* FileOf(WorkspaceWindow* window) {
  NavigationContext* context = window ? window->GetNavigationContext() : nullptr;
  return context ? context->GetFile() : nullptr;
}

// The table's source takes no arguments: it answers for the window whose
// table is being installed, and for none outside that.
struct Installing {
  WorkspaceWindow* window = nullptr;
  ItemRowConditions* conditions = nullptr;
};
Installing g_installing;

ItemSource* MakeNavigationSource() {
  WorkspaceWindow* window = g_installing.window;
  DocumentFile* file = FileOf(window);
  auto* component = file ? static_cast<ItemTableComponent*>(file->FindComponent(ItemTableComponent::kKey)) : nullptr;
  if (component == nullptr) return nullptr;
  return CreateNavigationBuilder(window, &component->Table(), g_installing.conditions);
}

}  // namespace

ItemRowConditions* CreateWindowRowConditions(WorkspaceWindow* window) {
  return new (std::nothrow) WindowConditions(window);
}

TableItemBuilder* CreateNavigationBuilder(WorkspaceWindow* window, DocumentItemTable* table,
                                          ItemRowConditions* conditions) {
  DocumentFile* file = FileOf(window);
  FormDocument* form = window ? window->GetFormDocument() : nullptr;
  if (file == nullptr || form == nullptr || table == nullptr) return nullptr;
  StatusCode status = 0;
  NameIndexComponent* names = NameIndexComponent::GetOrCreate(status, file);
  if (names == nullptr || status) return nullptr;
  ResourceCatalog* root = file->GetResourceRoot();
  auto* builder = new (std::nothrow) TableItemBuilder(&status, table, &names->Table(), form, window->GetResourceDll(),
                                                      root ? root->Stamp() : 0, conditions);
  if (builder && status) {
    delete builder;
    return nullptr;
  }
  return builder;
}

DocumentItemTable* InstallNavigationTable(WorkspaceWindow* window, StatusCode* status) {
  *status = 10250;
  DocumentFile* file = FileOf(window);
  if (file == nullptr || window->GetFormDocument() == nullptr) return nullptr;
  std::unique_ptr<ItemRowConditions> conditions(CreateWindowRowConditions(window));
  Installing saved = g_installing;
  g_installing = {window, conditions.get()};
  // The list is made again from the resources whenever it is missing or
  // stale: making it alone leaves nothing to save.
  const bool unchanged = !file->ComponentsModified();
  ItemTableComponent* component = ItemTableComponent::GetOrCreate(*status, file, &MakeNavigationSource);
  // The table asks its source once whether it is stale; forms and copies
  // added since are seen here each time.
  if (component && *status == 0) {
    std::unique_ptr<TableItemBuilder> builder(CreateNavigationBuilder(window, &component->Table(), conditions.get()));
    if (builder && builder->NeedsRebuild()) *status = builder->Rebuild();
  }
  if (unchanged) file->MarkComponentsModified(false);
  g_installing = saved;
  return component ? &component->Table() : nullptr;
}

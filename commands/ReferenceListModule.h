#pragma once
// Win32 only. The document's reference-list module (the fourteenth): the
// reference item types the active return's form library offers, the data
// file of each type, the menu of the types, and the single reference tool
// window, which it opens through the maker the program registers (the
// window lives with the library viewer). It is the module the tool window
// asks for its help pages, types, files and the item of the current field,
// and the document's catalog: the element list of a field or a reference
// item opens over the catalog files of the program folder, and the list's
// Catalog button opens the tool window.
#include <windows.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "app/NamedCommandTarget.h"
#include "commands/ElementCatalog.h"
#include "commands/ReferenceListModuleTypes.h"
#include "commands/TextPanel.h"
#include "foundation/Status.h"
#include "reference/ItemListWindow.h"

class CCmdUI;
class CWnd;
class DocumentObject;
class FormDocument;
class FormInstance;
class NameKey;
class ReturnFileDocument;

enum : UINT {
  kCmdOpenReferenceList = 25818,
  kCmdItemTypeFirst = 25890,
  kCmdItemTypeEnd = 25910,  // exclusive
  kCmdExplainLine = 11205,  // the element list on the current field
  kCmdLineNotes = 11207,    // the same, opened at the notes page
  kCmdTopics = kCmdOpenTopics,  // the catalog's topic panel
};
enum : uint16_t {
  kIdsItemFolder = 25792,
  kIdsItemExtension = 25793,
  kItemFilePrompt = 25703,
  kHelpMode = 1,           // the tool window's help pages
  kHelpModeItems = 11262,  // the names of the help mode's catalog items
};

// The help page of a field: its text as the heading, its note below.
class FieldHelpProvider : public ItemContentProvider {
public:
  StatusCode GetContent(FormInstance* copy, const NameKey& field, FormattedText* text, uint16_t* position) override;
};

class ReferenceListModule;
struct NamedValue;

// The module's catalog: the element list's Catalog button opens the
// module's tool window.
class ReferenceCatalog : public FileCatalog {
public:
  explicit ReferenceCatalog(ReferenceListModule* module) : module_(module) {}
  int HasWindow() override;
  void OpenWindow() override;

protected:
  // The module's own topic panel.
  TextPanel* MakeTopicPanel(StatusCode* status, TextPanel** out, CWnd* parent) override;

private:
  ReferenceListModule* module_;
};

// The module's topic panel: a text panel floating in a tool frame, gone
// with its window. A click on it activates its frame.
class CatalogTextPanel : public TextPanel {
public:
  using TextPanel::TextPanel;

protected:
  afx_msg int OnMouseActivate(CWnd* desktop, UINT hitTest, UINT message);
  void PostNcDestroy() override;
  DECLARE_MESSAGE_MAP()
};

// A tool-window page from a catalog entry: what the entry says of the
// field (a topic entry: its own text); 11312 when it says nothing.
class CatalogHelpProvider : public ItemContentProvider {
public:
  CatalogHelpProvider(FileCatalog* catalog, const CatalogEntry* entry) : catalog_(catalog), entry_(entry) {}
  StatusCode GetContent(FormInstance* copy, const NameKey& field, FormattedText* text, uint16_t* position) override;
  const CatalogEntry* Entry() const { return entry_; }

private:
  FileCatalog* catalog_;
  const CatalogEntry* entry_;
};

class ReferenceListModule : public NamedCommandTarget, public ReferenceToolModule {
public:
  // Makes and opens the tool window in its frame for the module over the
  // document's active return; null when it could not.
  using WindowMaker = CWnd* (*)(ReferenceToolModule* module, DocumentObject* document, FormDocument* forms,
                                CWnd* owner);
  static void SetWindowMaker(WindowMaker maker);
  static WindowMaker GetWindowMaker();

  explicit ReferenceListModule(ReturnFileDocument* document);
  ~ReferenceListModule() override;
  ReturnFileDocument* GetDocument() const { return document_; }
  CWnd* GetListWindow() const { return listWindow_; }
  // The window tells the module it is gone.
  void WindowClosed(CWnd* window) override;

  // Rebinds the type table to the return (null: none offered).
  StatusCode OnReturnChanged(FormDocument* forms);
  const ItemTypeTable& GetTypeTable();
  int HasNoTypes();

  // Data folder + "ref\" + the type's text + ".rcl".
  StatusCode BuildItemFileName(uint16_t type, TextString& out) override;
  int FindItemFile(uint16_t type, int prompt) override;
  int FindItemFile(uint16_t type, CWnd* owner, int prompt);
  int FindItemFileByText(const char* text, CWnd* owner, int prompt);

  // The tool window's questions.
  int TakeUse() override;
  void ReleaseUse() override;
  int GetUseCount() const { return uses_; }
  ItemContentProvider* FindListedItem(uint16_t namesId, TextString* name) override;
  int GetTypeCount() const override { return kItemTypeLimit; }
  uint16_t GetTypeAt(int index) const override { return types_.GetEntry(index); }
  uint16_t NormalizeType(uint16_t type) const override { return ItemTypeTable::Normalize(type); }
  StatusCode GetContextItemName(uint16_t type, FormInstance* copy, const NameKey& field, TextString& out) override;
  std::string GetDataFolder() const override;

  // The catalog, read from the data folder at the first use and bound to
  // the active return.
  FileCatalog* GetCatalog();
  // The element list at page `page`: a topic entry shows its own text;
  // otherwise the element of the position (null: the return's current
  // form copy and field), the entry (when given) on the page.
  StatusCode ShowElementList(int page, const CatalogEntry* entry, const NamedValue* position);
  // The element list of a reference item: the field its key names on the
  // current form copy, else on the return's first copy that has it, else
  // the current field; with no copy, the key's text.
  StatusCode ShowReferenceItem(const char* key);

  // The catalog's topic panel, made while the catalog is in topic mode (out
  // untouched otherwise); 3 when it could not be made, the panel's own
  // status when it refused, and no panel then.
  StatusCode MakeTextPanel(TextPanel** out);
  TextPanel* GetTopicPanel() const { return topicPanel_; }

  // The module's commands (public for the tests).
  // The topic panel in its tool frame (fronted when it is open).
  afx_msg void OnOpenTopics();
  afx_msg void OnUpdateOpenTopics(CCmdUI* ui);
  afx_msg void OnExplainLine();
  afx_msg void OnListedItemDialog();
  afx_msg void OnUpdateExplainLine(CCmdUI* ui);
  afx_msg void OnOpenListWindow();
  afx_msg void OnOpenItemType(UINT id);
  afx_msg void OnUpdateItemTypes(CCmdUI* ui);
  afx_msg void OnUpdateOpenListWindow(CCmdUI* ui);

  // The field's help page (the help mode's listed item): 1 when the copy's
  // field has one. ShowFieldHelp opens the tool window at it.
  int HasFieldHelp(FormInstance* copy, const NameKey& field);
  uint16_t FindTypeByText(const char* text) override { return ItemTypeTable::FindByText(text, TypeText); }
  // Opens the tool window (when it is not) and the library of the type in
  // it at the named item, once the current message is done.
  StatusCode AddToWindow(uint16_t type, const char* name, int flag) override;
  StatusCode ShowFieldHelp(FormInstance* copy, const NameKey& field);

  // The text of a type id (its string-table text).
  static std::string TypeText(uint16_t id);

protected:
  DECLARE_MESSAGE_MAP()

private:
  void Rebind();
  FormDocument* ActiveReturn() const;
  // Message 3039 to the open window: the return's current copy and field.
  void SendCurrentPlace();

  ReturnFileDocument* document_;
  CWnd* listWindow_ = nullptr;
  FormDocument* boundReturn_ = nullptr;
  bool bound_ = false;
  ItemTypeTable types_;
  FieldHelpProvider help_;
  ReferenceCatalog catalog_{this};
  bool catalogRead_ = false;
  std::vector<std::unique_ptr<CatalogHelpProvider>> pages_;
  int uses_ = 0;
  TextPanel* topicPanel_ = nullptr;
};

/*
 * Runs the reference-list commands of one document: it opens the tool window, the element list and
 * the topic panel, and answers the window's questions about types, files and help pages. Type and
 * catalog state is bound lazily: most entry points go through Rebind or GetCatalog, which compare
 * the active return with the bound one and reload the type table when it differs. The tool window
 * is made by a registered function and driven by messages, so its handle is tested before each
 * use. WindowClosed clears the module's pointer to it.
 */
#include "commands/ReferenceListModule.h"

#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "app/AppBase.h"
#include "app/MediaFile.h"
#include "app/ReturnFileDocument.h"
#include "commands/CommandNames.h"
#include "commands/ElementListDialog.h"
#include "commands/ToolFrames.h"
#include "document/FormDocument.h"
#include "document/FormInstance.h"
#include "document/FormShape.h"
#include "document/ResourceForms.h"
#include "framework/Afx.h"
#include "framework/Menu.h"
#include "kit/PanelFrame.h"
#include "render/FormattedText.h"
#include "render/ResourceString.h"
#include "resources/FormDefinition.h"

namespace {

// Shared by all modules of the program. While it is null the catalog reports no window and the
// open command stays disabled.
ReferenceListModule::WindowMaker gMaker = nullptr;

// Field texts are plain text, so the characters that markup gives a meaning are replaced before
// they reach ParseMarkup. A null text gives an empty string.
std::string Escaped(const char* text) {
  std::string out;
  for (const char* p = text; p && *p; ++p) {
    if (*p == '<') out += "&lt;";
    else if (*p == '>') out += "&gt;";
    else if (*p == '&') out += "&amp;";
    else out += *p;
  }
  return out;
}

bool HasField(FormInstance* copy, const NameKey& field) {
  return copy != nullptr && copy->GetDefinition() != nullptr && copy->GetDefinition()->FindField(field) != 0;
}

std::string FieldName(const NameKey& field) {
  char name[16] = "";
  field.ToText(name);
  return name;
}

}  // namespace

// Builds a small markup page, the field's text in bold and its note as a paragraph, and parses it
// into the caller's text. The title is required, and without it the answer is 11312; the note is
// optional and simply left out.
StatusCode FieldHelpProvider::GetContent(FormInstance* copy, const NameKey& field, FormattedText* text,
                                         uint16_t* position) {
  if (position) *position = 0;
  if (copy == nullptr || text == nullptr) return 11312;
  auto* shape = dynamic_cast<DefinitionShape*>(copy->GetDefinition());
  if (shape == nullptr || shape->Definition() == nullptr) return 11312;
  FormDefinition* form = shape->Definition();
  TextString title;
  if (form->GetFieldTextByName(field, title) != kStatusOk || title.Length() == 0) return 11312;
  std::string markup = "<b>" + Escaped(title.Text()) + "</b>";
  TextString note;
  if (form->GetFieldNoteByName(field, note) == kStatusOk && note.Length() != 0)
    markup += "<p>" + Escaped(note.Text());
  return ParseMarkup(markup.c_str(), text);
}

int ReferenceCatalog::HasWindow() { return ReferenceListModule::GetWindowMaker() != nullptr ? 1 : 0; }

void ReferenceCatalog::OpenWindow() { module_->OnOpenListWindow(); }

// The plain allocation matches CatalogTextPanel::PostNcDestroy, which deletes the panel. With
// nothrow, a failed allocation comes back as null instead of an exception.
TextPanel* ReferenceCatalog::MakeTopicPanel(StatusCode* status, TextPanel** out, CWnd* parent) {
  return new (std::nothrow) CatalogTextPanel(status, out, this, parent, kTopicPanelTitle, kTopicPanelTemplate);
}

BEGIN_MESSAGE_MAP(CatalogTextPanel, TextPanel)
  ON_WM_MOUSEACTIVATE()
END_MESSAGE_MAP()

int CatalogTextPanel::OnMouseActivate(CWnd*, UINT, UINT) { return MA_ACTIVATE; }

// The panel owns itself once it has a window, so it must live on the heap and not be touched after
// that window is destroyed.
void CatalogTextPanel::PostNcDestroy() { delete this; }

// A topic entry ignores copy and field and passes on the parser's own status. For other entries
// any failure of the catalog becomes 11312, so callers see one code for an entry with nothing to
// say.
StatusCode CatalogHelpProvider::GetContent(FormInstance* copy, const NameKey& field, FormattedText* text,
                                           uint16_t* position) {
  if (position) *position = 0;
  if (text == nullptr || entry_ == nullptr) return 11312;
  if (entry_->kind == kCatalogTopicEntry) {
    if (entry_->text.empty()) return 11312;
    return ParseMarkup(entry_->text.c_str(), text);
  }
  return catalog_->GetElementText(*entry_, copy, field, text) == kStatusOk ? StatusCode(kStatusOk) : StatusCode(11312);
}

void ReferenceListModule::SetWindowMaker(WindowMaker maker) { gMaker = maker; }
ReferenceListModule::WindowMaker ReferenceListModule::GetWindowMaker() { return gMaker; }

// Twenty type commands share one handler, but only the first id has an update handler: that one
// call fills, enables or removes the whole group of menu items.
BEGIN_MESSAGE_MAP(ReferenceListModule, CCmdTarget)
  ON_COMMAND(kCmdOpenReferenceList, OnOpenListWindow)
  ON_UPDATE_COMMAND_UI(kCmdOpenReferenceList, OnUpdateOpenListWindow)
  ON_COMMAND_RANGE(kCmdItemTypeFirst, kCmdItemTypeEnd - 1, OnOpenItemType)
  ON_UPDATE_COMMAND_UI(kCmdItemTypeFirst, OnUpdateItemTypes)
  ON_COMMAND(kCmdExplainLine, OnExplainLine)
  ON_UPDATE_COMMAND_UI(kCmdExplainLine, OnUpdateExplainLine)
  ON_COMMAND(kCmdLineNotes, OnListedItemDialog)
  ON_UPDATE_COMMAND_UI(kCmdLineNotes, OnUpdateExplainLine)
  ON_COMMAND(kCmdTopics, OnOpenTopics)
  ON_UPDATE_COMMAND_UI(kCmdTopics, OnUpdateOpenTopics)
END_MESSAGE_MAP()

ReferenceListModule::ReferenceListModule(ReturnFileDocument* document)
    : NamedCommandTarget(DocumentModuleName(DocumentModule::kReferenceList)), document_(document) {}

// The element list is closed first when it shows this module's catalog, since catalog_ is a member
// and dies with the module. All windows are ended in the destructor body, while the members they
// may call back into still exist.
ReferenceListModule::~ReferenceListModule() {
  ElementListDialog* open = ElementListDialog::Current();
  if (open != nullptr && open->GetCatalog() == &catalog_) ElementListDialog::CloseOpen();
  EndHeldPanel(topicPanel_);
  if (listWindow_ && ::IsWindow(listWindow_->GetSafeHwnd())) {
    CWnd* frame = listWindow_->GetParentFrame();
    if (frame && ::IsWindow(frame->GetSafeHwnd())) frame->DestroyWindow();
  }
}

void ReferenceListModule::WindowClosed(CWnd* window) {
  // A late notice from another window must not clear the pointer to the present one.
  if (window == listWindow_) listWindow_ = nullptr;
}

std::string ReferenceListModule::TypeText(uint16_t id) {
  ResourceString text(id);
  return text.Text() ? text.Text() : "";
}

FormDocument* ReferenceListModule::ActiveReturn() const {
  return document_ ? document_->GetActiveReturn() : nullptr;
}

StatusCode ReferenceListModule::OnReturnChanged(FormDocument* forms) {
  types_.Clear();
  // Loading an empty list also sets the no-types flag, which Clear leaves alone; without it the
  // flag of the previous return would survive a null return or a failed read.
  types_.Load({}, TypeText);
  boundReturn_ = forms;
  // Set before the library is read, so a failed read leaves an empty table that Rebind does not
  // try again until the active return changes.
  bound_ = true;
  if (forms == nullptr) return kStatusOk;
  std::vector<std::string> names;
  const StatusCode status = ReadKeyedTextList(forms->GetFormLibrary(), kReferenceItemsListTitle, names);
  // A library without the list is not an error: the empty names go to Load and the return offers
  // no types.
  if (status != kStatusOk && status != kStatusNoSuchList) return status;
  types_.Load(names, TypeText);
  return kStatusOk;
}

void ReferenceListModule::Rebind() {
  FormDocument* active = ActiveReturn();
  if (!bound_ || active != boundReturn_) OnReturnChanged(active);
  // The open element list goes with the return it shows.
  catalog_.SetReturn(active);
}

FileCatalog* ReferenceListModule::GetCatalog() {
  if (!catalogRead_) {
    // Marked before loading, so the folder is read once whatever LoadFolder reports.
    catalogRead_ = true;
    catalog_.LoadFolder(GetDataFolder());
  }
  Rebind();
  return &catalog_;
}

// A topic entry needs no field and returns early. For the rest, kStatusNoElementCatalog tells the
// caller that neither a position was given nor a current field found.
StatusCode ReferenceListModule::ShowElementList(int page, const CatalogEntry* entry, const NamedValue* position) {
  FileCatalog* catalog = GetCatalog();
  if (entry != nullptr && entry->kind == kCatalogTopicEntry)
    return ElementListDialog::Show(catalog, entry->text.c_str(), page);
  FormInstance* instance = nullptr;
  NameKey field;
  if (position != nullptr) {
    instance = position->value;
    field = position->key;
  } else if (!catalog->GetCurrentField(&instance, &field)) {
    return kStatusNoElementCatalog;
  }
  return ElementListDialog::ShowValue(catalog, page, entry, instance, field);
}

StatusCode ReferenceListModule::ShowReferenceItem(const char* key) {
  FileCatalog* catalog = GetCatalog();
  FormDocument* forms = ActiveReturn();
  if (forms == nullptr) return kStatusNoElementCatalog;
  NamedValue place;
  catalog->GetCurrentField(&place.value, &place.key);
  // The page that shows the item need not have made a form copy current
  // (an interview page leaves none until a form view takes the focus): the
  // field is looked for on the current copy first, then on the return's
  // first copy that has it.
  const bool named = key != nullptr && *key != '\0' && std::strlen(key) <= size_t(NameKey::kSize);
  // The key is built only after the length check above.
  const NameKey name = named ? NameKey(key) : NameKey();
  if (named && !HasField(place.value, name)) {
    for (FormInstance* copy : forms->GetInstanceList()) {
      if (HasField(copy, name)) {
        place.value = copy;
        break;
      }
    }
  }
  // When no copy has the field, the place keeps the current field and the list opens there.
  if (named && HasField(place.value, name)) place.key = name;
  // No copy at all: the list opens on the key's text.
  if (place.value == nullptr) return ElementListDialog::Show(catalog, key != nullptr ? key : "", 1);
  return ShowElementList(1, nullptr, &place);
}

void ReferenceListModule::OnExplainLine() {
  if (ActiveReturn() != nullptr) ShowElementList(1, nullptr, nullptr);
}

// The notes page of the current field.
void ReferenceListModule::OnListedItemDialog() {
  if (ActiveReturn() == nullptr) return;
  FileCatalog* catalog = GetCatalog();
  // Without a notes entry in the catalog the command does nothing, rather than opening an empty
  // page.
  const CatalogEntry* notes = catalog->FindListedItem(11264);
  if (notes != nullptr) ShowElementList(3, notes, nullptr);
}

void ReferenceListModule::OnUpdateExplainLine(CCmdUI* ui) {
  FormDocument* forms = ActiveReturn();
  // Menu updates rebind too, so the catalog follows a change of return even before a command is
  // used.
  Rebind();
  ui->Enable(forms != nullptr && forms->GetCurrentInstance() != nullptr);
}

const ItemTypeTable& ReferenceListModule::GetTypeTable() {
  Rebind();
  return types_;
}

int ReferenceListModule::HasNoTypes() { return GetTypeTable().HasNoTypes(); }

std::string ReferenceListModule::GetDataFolder() const {
  CString folder = AppBase::GetProgramFolder();
  return static_cast<const char*>(folder);
}

// The parts are joined without adding separators, so the folder and extension strings must carry
// their own. A type id with no text gives 10250, which FindItemFile turns into 0.
StatusCode ReferenceListModule::BuildItemFileName(uint16_t type, TextString& out) {
  const std::string text = TypeText(type);
  if (text.empty()) return 10250;
  const std::string name = GetDataFolder() + TypeText(kIdsItemFolder) + text + TypeText(kIdsItemExtension);
  return out.AssignText(name.c_str());
}

int ReferenceListModule::FindItemFile(uint16_t type, int prompt) {
  return FindItemFile(type, AfxGetMainWnd(), prompt);
}

int ReferenceListModule::FindItemFile(uint16_t type, CWnd* owner, int prompt) {
  TextString name;
  if (BuildItemFileName(type, name) != kStatusOk) return 0;
  char drive[4] = "";
  StatusCode status = kStatusOk;
  // The constructor does the whole search and reports through status; the object itself is not
  // used afterwards.
  MediaFileLocator locate(drive, &status, name.Text(), kItemFilePrompt, owner, prompt);
  return status == kStatusOk ? 1 : 0;
}

int ReferenceListModule::FindItemFileByText(const char* text, CWnd* owner, int prompt) {
  const uint16_t type = ItemTypeTable::FindByText(text, TypeText);
  return type ? FindItemFile(type, owner, prompt) : 0;
}

int ReferenceListModule::TakeUse() { return ++uses_; }
void ReferenceListModule::ReleaseUse() {
  // Releases beyond the uses taken are ignored, so the count never goes below zero.
  if (uses_ > 0) --uses_;
}

// Each mode's page is the catalog entry the names string lists; without
// one, the field's text and note.
ItemContentProvider* ReferenceListModule::FindListedItem(uint16_t namesId, TextString* name) {
  if (name) name->AssignText(TypeText(namesId).c_str());
  FileCatalog* catalog = GetCatalog();
  const CatalogEntry* entry = catalog->FindListedItem(namesId);
  // The fallback is a member, so a caller gets a usable provider even when the catalog has no such
  // entry. The module owns whatever is returned.
  if (entry == nullptr) return &help_;
  // Pages are cached by entry, so repeated requests get the same provider and the list does not
  // grow. Each sits in its own allocation, which keeps its address fixed while the vector grows.
  for (const auto& page : pages_) {
    if (page->Entry() == entry) return page.get();
  }
  pages_.push_back(std::make_unique<CatalogHelpProvider>(catalog, entry));
  return pages_.back().get();
}

// Does nothing unless there is a window, a return and a current field, so callers may use it right
// after a failed attempt to make the window.
void ReferenceListModule::SendCurrentPlace() {
  FormDocument* forms = ActiveReturn();
  if (listWindow_ == nullptr || !::IsWindow(listWindow_->GetSafeHwnd()) || forms == nullptr) return;
  FormInstance* copy = nullptr;
  uint16_t field = 0, sub = 0;
  if (forms->GetCurrentPosition(&copy, &field, &sub) != kStatusOk || copy == nullptr ||
      copy->GetDefinition() == nullptr)
    return;
  // The return gives the position as an index, while the window expects the field's name.
  const FieldEntry* entry = copy->GetDefinition()->Entry(field);
  if (entry == nullptr) return;
  // The struct lives on the stack: SendMessage waits for the handler, but the pointer is dead once
  // this method returns.
  ItemListPlace place = {copy, entry->name};
  listWindow_->SendMessage(kMsgToolSetField, 0, reinterpret_cast<LPARAM>(&place));
}

// Finding no item is not an error: out is emptied first and each early exit returns kStatusOk, so
// callers must look at the text and not the status.
StatusCode ReferenceListModule::GetContextItemName(uint16_t type, FormInstance* copy, const NameKey& field,
                                                   TextString& out) {
  out.AssignText("");
  if (copy == nullptr || copy->GetDefinition() == nullptr) return kStatusOk;
  const std::string fieldName = FieldName(field);
  if (fieldName.empty()) return kStatusOk;
  // The copy's own document comes first, as it may differ from the active return.
  FormDocument* forms = copy->GetDocument() ? copy->GetDocument() : ActiveReturn();
  if (forms == nullptr) return kStatusOk;
  std::vector<std::string> rows;
  // Variants share the field map of their base type: 25763 reads the list titled with the text of
  // 25755.
  const std::string title = TypeText(ItemTypeTable::Normalize(type));
  if (ReadKeyedTextList(forms->GetFormLibrary(), title.c_str(), rows) != kStatusOk) return kStatusOk;
  const std::string form = FieldName(copy->GetDefinition()->FormName());
  return out.AssignText(FindFieldItem(rows, form.c_str(), fieldName.c_str()).c_str());
}

// An open window is brought to the front and moved to the current field; otherwise a new one is
// made. Callers cannot learn the outcome from this method, so they test listWindow_ afterwards.
void ReferenceListModule::OnOpenListWindow() {
  if (listWindow_ && ::IsWindow(listWindow_->GetSafeHwnd())) {
    CWnd* frame = listWindow_->GetParentFrame();
    if (frame) frame->BringWindowToTop();
    SendCurrentPlace();
    return;
  }
  listWindow_ = nullptr;
  if (document_ == nullptr || gMaker == nullptr) return;
  // Raises the wait cursor count; the call with -1 below must balance it, so no return may be
  // added in between.
  AfxGetApp()->DoWaitCursor(1);
  // The type table must match the return before the window is made, since the window reads it
  // through the module.
  Rebind();
  listWindow_ = gMaker(this, document_, ActiveReturn(), AfxGetMainWnd());
  SendCurrentPlace();
  AfxGetApp()->DoWaitCursor(-1);
}

int ReferenceListModule::HasFieldHelp(FormInstance* copy, const NameKey& field) {
  ItemContentProvider* provider = copy != nullptr ? FindListedItem(kHelpModeItems, nullptr) : nullptr;
  if (provider == nullptr) return 0;
  // The page is built into a throwaway text just to see whether it succeeds, so this costs as much
  // as showing it.
  FormattedText text;
  uint16_t position = 0;
  return provider->GetContent(copy, field, &text, &position) == kStatusOk ? 1 : 0;
}

StatusCode ReferenceListModule::ShowFieldHelp(FormInstance* copy, const NameKey& field) {
  // Opening sends the return's current place, so the requested field has to be sent after it or it
  // would be overwritten.
  OnOpenListWindow();
  if (listWindow_ == nullptr || !::IsWindow(listWindow_->GetSafeHwnd())) return 10250;
  ItemListPlace place = {copy, field};
  listWindow_->SendMessage(kMsgToolSetField, 0, reinterpret_cast<LPARAM>(&place));
  listWindow_->SendMessage(kMsgToolShow, kHelpMode, 0);
  return kStatusOk;
}

// The last argument is not used. A kStatusOk means that the request reached the window, not that
// the item was found.
StatusCode ReferenceListModule::AddToWindow(uint16_t type, const char* name, int) {
  if (type == 0) return 10250;
  OnOpenListWindow();
  if (listWindow_ == nullptr || !::IsWindow(listWindow_->GetSafeHwnd())) return 10250;
  listWindow_->SendMessage(kMsgOpenItemLater, type, reinterpret_cast<LPARAM>(name));
  return kStatusOk;
}

void ReferenceListModule::OnUpdateOpenListWindow(CCmdUI* ui) {
  ui->Enable(document_ != nullptr && gMaker != nullptr && ActiveReturn() != nullptr);
}

void ReferenceListModule::OnOpenItemType(UINT id) {
  // Menu ids count along the table: 25890 is entry 0, the highest offered id, and 25892 is entry
  // 2. Ids past the end give 0.
  const uint16_t type = GetTypeTable().GetEntry(static_cast<int>(id - kCmdItemTypeFirst));
  // The data file is located first, with prompting on, so the window does not open for a type
  // whose file cannot be found.
  if (type == 0 || !FindItemFile(type, AfxGetMainWnd(), 1)) return;
  OnOpenListWindow();
  if (listWindow_ && ::IsWindow(listWindow_->GetSafeHwnd()))
    listWindow_->SendMessage(kMsgToolShow, type, 0);
}

// Handles three cases: with types it fills the menu once and enables the entries; without types it
// disables a control that has no menu, or removes the placeholder from the menu.
void ReferenceListModule::OnUpdateItemTypes(CCmdUI* ui) {
  const ItemTypeTable& table = GetTypeTable();
  CMenu* menu = ui->m_pMenu;
  if (table.GetEntry(0) != 0) {
    if (menu) {
      char text[128] = "";
      menu->GetMenuString(kCmdItemTypeFirst, text, sizeof text, MF_BYCOMMAND);
      // A leading dot marks the placeholder. The first label replaces it, so later updates find
      // another text and do not insert the types again.
      if (text[0] == '.') {
        for (int i = 0; i < kItemTypeSlots && table.GetEntry(i) != 0; ++i) {
          // The label id is the base id plus 70: variant 25764 normalizes to 25755 and takes
          // string 25825.
          const std::string label = TypeText(static_cast<uint16_t>(
              ItemTypeTable::Normalize(table.GetEntry(i)) + kItemTypeMenuTextOffset));
          if (i == 0) {
            ui->SetText(label.c_str());
          } else {
            // Before the previous entry: the menu lists the types from the lowest id up.
            menu->InsertMenu(kCmdItemTypeFirst + i - 1, MF_BYCOMMAND | MF_STRING, kCmdItemTypeFirst + i, label.c_str());
          }
        }
        // The framework walks the menu up to this index, so it must follow the new item count.
        ui->m_nIndexMax = menu->GetMenuItemCount();
      }
      // The other ids have no update handler of their own, so they are enabled here; ids not in
      // the menu are unaffected.
      for (UINT id = kCmdItemTypeFirst + 1; id < kCmdItemTypeEnd; ++id)
        menu->EnableMenuItem(id, MF_BYCOMMAND | MF_ENABLED);
    }
    ui->Enable(!table.HasNoTypes());
    return;
  }
  if (menu == nullptr) {
    ui->Enable(FALSE);
    return;
  }
  const UINT count = menu->GetMenuItemCount();
  for (UINT pos = 0; pos < count; ++pos) {
    if (menu->GetMenuItemID(static_cast<int>(pos)) != kCmdItemTypeFirst) continue;
    // An item id of 0 is a separator. It is deleted before the placeholder, because deleting the
    // placeholder first would shift its position.
    if (pos + 1 < count && menu->GetMenuItemID(static_cast<int>(pos + 1)) == 0) menu->DeleteMenu(pos + 1, MF_BYPOSITION);
    menu->DeleteMenu(pos, MF_BYPOSITION);
    ui->m_nIndexMax = menu->GetMenuItemCount();
    break;
  }
}

StatusCode ReferenceListModule::MakeTextPanel(TextPanel** out) {
  return GetCatalog()->CreateTopicPanel(out, nullptr);
}

void ReferenceListModule::OnOpenTopics() {
  // Only one topic panel is kept per module; a second command fronts its frame instead of making
  // another.
  if (topicPanel_ != nullptr && topicPanel_->GetSafeHwnd() != nullptr) {
    ToolFrameHolder(topicPanel_)->BringWindowToTop();
    return;
  }
  if (ActiveReturn() == nullptr) return;
  if (MakeTextPanel(&topicPanel_) != kStatusOk || topicPanel_ == nullptr) return;
  PanelFrame* holder = topicPanel_->CreateFrame(1);
  auto* frame = dynamic_cast<CFrameWnd*>(holder);
  if (frame == nullptr) {
    delete holder;
    delete topicPanel_;
    return;
  }
  if (!holder->CreateFrameWindow("", AfxGetMainWnd())) {
    // The frame went with its window; the panel too when it was made.
    if (topicPanel_ != nullptr && topicPanel_->GetSafeHwnd() == nullptr) delete topicPanel_;
    // Leaves no panel behind, so the next command starts afresh.
    topicPanel_ = nullptr;
    return;
  }
  PlaceToolFrame(frame, 360, 400);
  frame->ShowWindow(SW_SHOW);
  if (CWnd* edit = topicPanel_ != nullptr ? topicPanel_->GetDlgItem(kTopicEdit) : nullptr) edit->SetFocus();
}

void ReferenceListModule::OnUpdateOpenTopics(CCmdUI* ui) {
  // The order matters: without an active return the catalog is not asked for, so its folder is not
  // read just to update a menu.
  ui->Enable(ActiveReturn() != nullptr && GetCatalog()->GetTopicMode());
}

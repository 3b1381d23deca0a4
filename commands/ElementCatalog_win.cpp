/*
 * Loads catalog entries from a folder and turns them into formatted text for an element of the
 * bound return. A request starts from the return's current position or from a form copy handed in,
 * is looked up by form and field name, and ends as markup parsed into runs, links and breaks. The
 * bound return is a plain pointer that is not deleted here, and changing it closes an element list
 * open on this catalog. Topic entries take a separate path, into a list, a print or a panel.
 */
#include "commands/ElementCatalog.h"

#include <algorithm>
#include <new>
#include <vector>

#include "commands/ElementListDialog.h"
#include "commands/TextPanel.h"
#include "document/FormDocument.h"
#include "document/FormInstance.h"
#include "document/ResourceForms.h"
#include "framework/App.h"
#include "resources/FormDefinition.h"

namespace {

// Makes plain field text fit for ParseMarkup. One pass over the source means an ampersand it adds
// is not escaped again: "A<B" becomes "A&lt;B".
std::string Escaped(const char* text) {
  std::string out;
  for (const char* p = text; *p != '\0'; ++p) {
    switch (*p) {
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '&': out += "&amp;"; break;
      default: out.push_back(*p);
    }
  }
  return out;
}

// Null for a null form copy, and also when its definition is not a DefinitionShape, so callers
// must test the result.
FormDefinition* DefinitionOf(FormInstance* instance) {
  auto* shape = instance != nullptr ? dynamic_cast<DefinitionShape*>(instance->GetDefinition()) : nullptr;
  return shape != nullptr ? shape->Definition() : nullptr;
}

}  // namespace

std::string FormNameOf(FormInstance* instance) {
  if (instance == nullptr || instance->GetDefinition() == nullptr) return std::string();
  return KeyText(instance->GetDefinition()->FormName());
}

std::string KeyText(const NameKey& key) {
  char text[NameKey::kSize + 1] = "";
  key.ToText(text);
  return text;
}

void ElementListCatalog::GetElementTitles(FormInstance* instance, const NameKey& field, std::string& form,
                                          std::string& text) {
  form.clear();
  text.clear();
  if (instance == nullptr || instance->GetDefinition() == nullptr) return;
  form = instance->GetDefinition()->Title();
  if (FormDefinition* definition = DefinitionOf(instance)) {
    TextString title;
    if (definition->GetFieldTextByName(field, title) == kStatusOk) text = title.Text();
  }
}

int FileCatalog::LoadFolder(const std::string& folder) {
  std::string base = folder;
  // An empty folder gets no separator, so the search then runs in the current directory.
  if (!base.empty() && base.back() != '\\' && base.back() != '/') base.push_back('\\');
  std::vector<std::string> files;
  WIN32_FIND_DATAA found;
  HANDLE find = ::FindFirstFileA((base + "*.cat").c_str(), &found);
  if (find != INVALID_HANDLE_VALUE) {
    do {
      if ((found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0) files.push_back(base + found.cFileName);
    } while (::FindNextFileA(find, &found));
    ::FindClose(find);
  }
  std::sort(files.begin(), files.end());  // the listing's order is the file system's
  return set_.LoadFiles(files);
}

void FileCatalog::SetReturn(FormDocument* forms) {
  if (forms == return_) return;
  ElementListDialog* open = ElementListDialog::Current();
  // Closed while return_ still holds the old return, since the dialog keeps pointers to form
  // copies.
  if (open != nullptr && open->GetCatalog() == this) ElementListDialog::CloseOpen();
  return_ = forms;
}

bool FileCatalog::GetCurrentField(FormInstance** instance, NameKey* field) const {
  *instance = nullptr;
  *field = NameKey();
  if (return_ == nullptr) return false;
  uint16_t number = 0, sub = 0;
  FormInstance* current = nullptr;
  if (return_->GetCurrentPosition(&current, &number, &sub) != kStatusOk || current == nullptr) return false;
  *instance = current;
  // With number 0 the field stays empty and the answer is still true: there is a form copy but no
  // field.
  if (number != 0) current->GetFieldNameByNumber(number, *field);
  return true;
}

StatusCode FileCatalog::ShowForCurrentField() {
  FormInstance* instance = nullptr;
  NameKey field;
  if (!GetCurrentField(&instance, &field)) return kStatusNoElementCatalog;
  return ElementListDialog::ShowValue(this, 1, instance, field);
}

int FileCatalog::TestLibraryFlag10000() {
  FormCatalog* library = return_ != nullptr ? return_->GetFormLibrary() : nullptr;
  return library != nullptr && (library->LibraryFlags() & 0x10000) != 0 ? 1 : 0;
}

int FileCatalog::CanOpen(const CatalogEntry& entry, FormInstance* instance, const NameKey& field) {
  if (entry.kind == kCatalogTopicEntry) return 1;
  if (entry.kind != kCatalogLineEntry && entry.kind != kCatalogFormEntry) return 0;
  FormattedText text;
  // Builds the whole text and drops it, so the answer agrees with what GetElementText would later
  // show.
  return GetElementText(entry, instance, field, &text) == kStatusOk ? 1 : 0;
}

const CatalogEntry* FileCatalog::FindListedItem(uint16_t namesId) {
  char names[256] = "";
  // LoadStringA gives 0 for a missing string, and cuts a longer one to 255 characters plus the
  // terminator.
  if (::LoadStringA(AfxGetResourceHandle(), namesId, names, sizeof names) <= 0) return nullptr;
  return set_.FindListed(names);
}

// Appends to out without clearing it. The markup is parsed into a local first, so a failed lookup
// or parse leaves out as it was.
StatusCode FileCatalog::GetElementText(const CatalogEntry& entry, FormInstance* instance, const NameKey& field,
                                       FormattedText* out) {
  if (instance == nullptr || out == nullptr) return kStatusTextFromMessage;
  const std::string form = FormNameOf(instance);
  const std::string* text = nullptr;
  std::string markup;
  if (entry.kind == kCatalogLineEntry) {
    // Only a null falls through to the note; a line found but empty ends in the message status
    // below.
    text = entry.FindLine(form, KeyText(field));
    if (text == nullptr) {
      // The field's own note, under its text.
      FormDefinition* definition = DefinitionOf(instance);
      TextString title, note;
      if (definition == nullptr || definition->GetFieldNoteByName(field, note) != kStatusOk || note.Length() == 0)
        return kStatusTextFromMessage;
      // The heading is optional, the note is not: title "Tax & fees" over note "Total" gives
      // "<b>Tax &amp; fees</b><p>Total".
      if (definition->GetFieldTextByName(field, title) == kStatusOk && title.Length() != 0)
        markup = "<b>" + Escaped(title.Text()) + "</b><p>";
      markup += Escaped(note.Text());
      text = &markup;
    }
  } else if (entry.kind == kCatalogFormEntry) {
    text = entry.FindForm(form);
  }
  if (text == nullptr || text->empty()) return kStatusTextFromMessage;
  FormattedText parsed;
  StatusCode status = ParseMarkup(text->c_str(), &parsed);
  if (status != kStatusOk) return status;
  for (const FormattedText::Piece& p : parsed.Pieces()) {
    if (p.paragraphBreak) {
      out->AddParagraphBreak();
    } else if (p.linkKind != kLinkNone) {
      // The link bit is masked out of the flags because the link's kind and target are passed on
      // their own.
      out->AddLink(p.text, p.linkKind, p.linkTarget, static_cast<uint8_t>(p.flags & ~kRunLink));
    } else {
      out->AddRun(p.text, p.flags);
    }
  }
  return kStatusOk;
}

StatusCode FileCatalog::FillTopics(TopicList& list) {
  list.Clear();
  for (const CatalogEntry* entry : set_.Topics()) list.Add(entry);
  return kStatusOk;
}

StatusCode FileCatalog::FillPrintContent(const char* text, FormattedText* out) {
  if (text == nullptr || out == nullptr) return 10250;
  return ParseMarkup(text, out);
}

TextPanel* FileCatalog::MakeTopicPanel(StatusCode* status, TextPanel** out, CWnd* parent) {
  return new (std::nothrow) TextPanel(status, out, this, parent, kTopicPanelTitle, kTopicPanelTemplate);
}

StatusCode FileCatalog::CreateTopicPanel(TextPanel** out, CWnd* parent) {
  // Succeeds without writing out, so a caller must set its pointer to null beforehand to tell this
  // case from a made panel.
  if (!topicMode_) return kStatusOk;
  *out = nullptr;
  StatusCode status = kStatusOk;
  TextPanel* panel = MakeTopicPanel(&status, out, parent);
  if (panel == nullptr) {
    *out = nullptr;
    return kStatusNoMemory;
  }
  // The constructor reports through status and out, so an out left null counts as failure even
  // with a good status, and is answered as no memory.
  if (status != kStatusOk || *out == nullptr) {
    delete panel;
    *out = nullptr;
    return status != kStatusOk ? status : StatusCode(kStatusNoMemory);
  }
  return kStatusOk;
}

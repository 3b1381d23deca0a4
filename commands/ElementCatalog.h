#pragma once
// Win32 only. What the element list needs of the document's catalog
// (ElementListCatalog), and FileCatalog: the catalog object over the *.cat
// files of a folder, bound to a return, answering element texts:
// - an entry of kind 1283 explains a field of a form: its own explanation
//   of the field, else the field's text as a heading over its note;
// - an entry of kind 1284 explains a form;
// - an entry of kind 1286 has a text of its own (shown, not asked for).
// An element it cannot explain answers 11312 (the page shows that message).
#include <windows.h>

#include <cstdint>
#include <string>

#include "foundation/NameKey.h"
#include "foundation/Status.h"
#include "render/FormattedText.h"
#include "uicore/CatalogFile.h"

class CWnd;
class FormDocument;
class FormInstance;
class TextPanel;
class TopicList;

class ElementListCatalog {
 public:
  virtual ~ElementListCatalog() = default;
  // Users of the catalog (the open element list) count themselves in and out.
  virtual void AddRef() = 0;
  virtual void Release() = 0;
  // The entry of the names in string `namesId`; null when none is found.
  virtual const CatalogEntry* FindListedItem(uint16_t namesId) = 0;
  // What an entry says about a field of a form copy (field empty: the form).
  virtual StatusCode GetElementText(const CatalogEntry& entry, FormInstance* instance, const NameKey& field,
                                    FormattedText* out) = 0;
  // 1: the element list shows all its pages, else only the fourth.
  virtual int GetWindowFlag() = 0;
  // The return's form library has flag 0x10000 (the second page's caption).
  virtual int TestLibraryFlag10000() { return 0; }
  // The form's short title and the field's text of an element.
  virtual void GetElementTitles(FormInstance* instance, const NameKey& field, std::string& form,
                                std::string& text);
  // Opens the catalog's own window (the element list's Catalog button, which
  // is enabled only for a catalog that has one).
  virtual int HasWindow() { return 0; }
  virtual void OpenWindow() {}
  // 1 while the catalog is bound to a return: the element list is then first
  // given the return's current form copy and field.
  virtual int UsesFormPosition() const { return 0; }
  // The bound return's current form copy and field name; false without one.
  virtual bool GetCurrentField(FormInstance** instance, NameKey* field) const {
    *instance = nullptr;
    *field = NameKey();
    return false;
  }
};

class FileCatalog : public ElementListCatalog {
 public:
  FileCatalog() = default;
  // Reads every *.cat file of the folder (a trailing separator is added);
  // the number of files read. A file that does not read is left out.
  int LoadFolder(const std::string& folder);
  CatalogSet& Entries() { return set_; }
  // Binds to a return (null: none); the open element list closes when the
  // return changes.
  void SetReturn(FormDocument* forms);
  FormDocument* GetReturn() const { return return_; }
  bool GetCurrentField(FormInstance** instance, NameKey* field) const override;
  int UsesFormPosition() const override { return return_ != nullptr ? 1 : 0; }
  int GetUseCount() const { return uses_; }
  void SetWindowFlag(int flag) { windowFlag_ = flag; }

  // 1 when the entry has something to show for the field of the form copy:
  // kinds 1283 and 1284 when they explain it, 1286 always, others never.
  int CanOpen(const CatalogEntry& entry, FormInstance* instance, const NameKey& field);

  // Opens the element list on the current field (25423 without a return or
  // a current field).
  StatusCode ShowForCurrentField();

  void AddRef() override { ++uses_; }
  void Release() override {
    if (uses_ > 0) --uses_;
  }
  const CatalogEntry* FindListedItem(uint16_t namesId) override;
  StatusCode GetElementText(const CatalogEntry& entry, FormInstance* instance, const NameKey& field,
                            FormattedText* out) override;
  int GetWindowFlag() override { return windowFlag_; }
  int TestLibraryFlag10000() override;

  // The topics (entries of kind 1286, in order) into the list.
  StatusCode FillTopics(TopicList& list);
  // A topic's marked-up text as the content of a print.
  StatusCode FillPrintContent(const char* text, FormattedText* out);
  // The topic panel works only in topic mode (1 at construction).
  int GetTopicMode() const { return topicMode_; }
  void SetTopicMode(int mode) { topicMode_ = mode; }
  // Makes the topic panel object (its window is made by the caller): out
  // null and status 0 outside topic mode (out untouched then); a panel that
  // cannot be made (3) or reports a status is deleted and out cleared.
  StatusCode CreateTopicPanel(TextPanel** out, CWnd* parent);

 protected:
  // The panel object of the catalog's kind; null without memory.
  virtual TextPanel* MakeTopicPanel(StatusCode* status, TextPanel** out, CWnd* parent);

 private:
  CatalogSet set_;
  FormDocument* return_ = nullptr;
  int uses_ = 0;
  int windowFlag_ = 1;
  int topicMode_ = 1;
};

// The name of a form copy's form, and a field name's text.
std::string FormNameOf(FormInstance* instance);
std::string KeyText(const NameKey& key);

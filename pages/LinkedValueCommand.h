#pragma once
// Win32 only. The statement command (10011) of an edit entry's line: it
// opens the statement or supporting form behind the line in the document's
// form dialog (a statement in its fixed dialog), the engine finding or
// making it first. It is enabled on lines whose rule has the statement
// flag. After the statement of an imported line was shown,
// BoundLinkedValueCommand offers to import the line's amounts again (20503).
#include <cstdint>

#include "app/NamedCommandTarget.h"
#include "document/ValueStore.h"
#include "foundation/Status.h"

class DocumentObject;
class EntryEditWindow;
class FormInstance;

enum : uint16_t { kStringLinkedStatement = 20503 };

class LinkedValueCommand : public NamedCommandTarget {
 public:
  explicit LinkedValueCommand(const char* name) : NamedCommandTarget(name) {}
  // The line the command works on: 1 when there is one.
  virtual int GetContext(DocumentObject** document, FormInstance** instance, uint16_t* field, uint16_t* sub) = 0;
  // The statement or supporting form of the line, found or made; null with
  // the status when there is none.
  virtual FormInstance* RequestDetail(StatusCode* status, FormInstance* instance, uint16_t field, uint16_t sub,
                                      uint16_t* targetField, uint16_t* targetSub);
  // The form in the document's form dialog, at the position.
  virtual void ShowFormGrid(StatusCode* status, DocumentObject* document, FormInstance* detail, uint16_t field,
                            uint16_t sub);
  // Shows the line's statement: 1 when it exists afterwards. flags: the
  // line's link word.
  virtual int ApplyToField(uint32_t flags, DocumentObject* document, FormInstance* instance, uint16_t field,
                           uint16_t sub);
  // 1 when the line's rule has the statement flag.
  int IsEnabled();

  BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) override;
};

class BoundLinkedValueCommand : public LinkedValueCommand {
 public:
  explicit BoundLinkedValueCommand(EntryEditWindow* window);
  int GetContext(DocumentObject** document, FormInstance** instance, uint16_t* field, uint16_t* sub) override;
  // The base's answer; an imported line's amounts are imported again when
  // the preparer says Yes (No answers 0).
  int ApplyToField(uint32_t flags, DocumentObject* document, FormInstance* instance, uint16_t field,
                   uint16_t sub) override;

 private:
  EntryEditWindow* window_;
};

#pragma once
// What the form windows ask the accounting-data link about the values it
// brought into a return. The link module (found in the document's handler
// list by its name) implements both; without one nothing is imported and
// every linked-form release may go on.
#include <cstdint>

class FormInstance;
class ReturnFileDocument;

class LinkedFormRelease {
public:
  virtual ~LinkedFormRelease() = default;
  // 1 when the instance's values came from the accounting data.
  virtual int IsLinkedForm(FormInstance* instance) = 0;
  // Lets the instance go from the link's record; nonzero: the delete may go on.
  virtual int ReleaseLinkedForm(FormInstance* instance, ReturnFileDocument* document) = 0;
};

class ImportedValueLink {
public:
  virtual ~ImportedValueLink() = default;
  // 1 when the place holds the value the last import wrote there (a value
  // carried from another return or year carries the import bit too, but
  // was never written by an import).
  virtual int IsImportedValue(FormInstance* instance, uint16_t field, uint16_t sub) = 0;
  // Imports the field's tax lines again from the other program: 1 when
  // they were brought up to date.
  virtual int RefreshFieldTransactions(FormInstance* instance, uint16_t field, uint16_t sub) = 0;
  // Shows the rows the import brought into the field: 1 when they were
  // shown; 0 (the default) when the link has none to show.
  virtual int ShowFieldTransactions(FormInstance*, uint16_t /*field*/, uint16_t /*sub*/) { return 0; }
};

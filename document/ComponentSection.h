#pragma once
// The stored form of a scope's components: u16 number of marks (2 per
// component), the marks as u32 offsets from the start of the block, then one
// record per component between its two marks: 0xCC, u8 name length (at most
// 100), the registered class name, for field-scope components u16 field
// number and u16 sub-position, then the body the component writes.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "document/ComponentList.h"
#include "document/DocumentBytes.h"
#include "document/DocumentComponent.h"

class DocumentFile;
class FormDocument;
class FormInstance;

// Where a block's components go when it is read.
struct ComponentTarget {
  DocumentFile* file = nullptr;          // file scope
  FormDocument* document = nullptr;      // return scope
  FormInstance* instance = nullptr;      // instance scope, or field scope with fields
  bool fields = false;                   // records carry a field position

  static ComponentTarget File(DocumentFile* f) { ComponentTarget t; t.file = f; return t; }
  static ComponentTarget Return(FormDocument* d) { ComponentTarget t; t.document = d; return t; }
  static ComponentTarget Instance(FormInstance* i) { ComponentTarget t; t.instance = i; return t; }
  static ComponentTarget Fields(FormInstance* i) { ComponentTarget t; t.instance = i; t.fields = true; return t; }
};

// Writes the list as one block; with fieldPositions each record carries its
// component's field number and sub-position. 510 for a class name longer
// than 100 or more than 32767 components; a component's write failure is
// returned as it is (the block is then incomplete and must not be stored).
StatusCode WriteComponentBlock(const ComponentList& list, ByteWriter& out, bool fieldPositions = false);

// Reads the records of a block into the target's list. Each record is read
// within its marks and the walk goes on at the next mark whatever the record
// held. Answers 0, or the first record's status: 522 an unknown class name
// (its record is kept unchanged, see RetainedComponent, and written back by
// the next save), 510 a bad record tag, name length or field position, 504 a
// body the component could not read (the component is dropped); 507 an odd
// number of marks and 503 marks outside the block (nothing read); 3 when
// memory runs out.
StatusCode ReadComponentBlock(const uint8_t* data, size_t size, bool reversed, const ComponentTarget& target);
// File scope with a file alone, return scope with a return.
StatusCode ReadComponentBlock(const uint8_t* data, size_t size, bool reversed, DocumentFile* file,
                              FormDocument* document);

// True for a status of ReadComponentBlock that means damaged data.
bool IsComponentDamage(StatusCode status);

// The record of a class this program does not know (written by a newer
// version): kept in its scope's list with its name and body bytes exactly as
// read, so that saving the file does not lose it. It answers key 0, which
// no class bears.
class RetainedComponent : public DocumentComponent {
public:
  RetainedComponent(const char* name, const uint8_t* body, size_t size);
  // Joins the target's list (field scope at the field position given).
  void Attach(StatusCode* status, const ComponentTarget& target, uint16_t field, uint16_t sub);
  const char* StoredName() const override { return name_.c_str(); }
  StatusCode Write(ByteWriter& out) const override;
  const ComponentClassInfo* GetClassInfo() const override;
  const std::vector<uint8_t>& Body() const { return body_; }

private:
  std::string name_;
  std::vector<uint8_t> body_;
};

#pragma once
// The stored form of a scope's components: u16 number of marks (2 per
// component), the marks as u32 offsets from the start of the block, then one
// record per component between its two marks: 0xCC, u8 name length (at most
// 100), the registered class name, the body the component writes.
#include <cstddef>
#include <cstdint>

#include "document/ComponentList.h"
#include "document/DocumentBytes.h"

class DocumentFile;
class FormDocument;

// 510 for a class name longer than 100; a component's write failure.
StatusCode WriteComponentBlock(const ComponentList& list, ByteWriter& out);

// Reads the records of a block into the file (file scope) or the return
// (return scope). Each record is read within its marks and the walk goes on
// at the next mark whatever the record held. Answers 0, or the first
// record's status: 522 an unknown class name (record skipped), 510 a bad
// record tag or name length, 504 a body the component could not read (the
// component is dropped); 507 an odd number of marks and 503 marks outside
// the block (nothing read); 3 when memory runs out.
StatusCode ReadComponentBlock(const uint8_t* data, size_t size, bool reversed, DocumentFile* file,
                              FormDocument* document);

// True for a status of ReadComponentBlock that means damaged data.
bool IsComponentDamage(StatusCode status);

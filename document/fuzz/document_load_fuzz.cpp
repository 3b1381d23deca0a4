// Feeds arbitrary bytes to the document-file reader (checksums not verified,
// so the fuzzer reaches the return sections, instance records and component
// records, the components of returns, instances and fields, and the item
// and name tables): no crash, every instance read is written again, and the
// components read, kept unknown records among them, are written back; an
// image written from what was read reads back without damage.
#include <cstdint>
#include <cstdlib>

#include "document/ComponentSection.h"
#include "document/DocumentFile.h"
#include "document/DocumentSet.h"
#include "document/FormDocument.h"
#include "document/SampleForms.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static MemoryCatalog* catalog = MakeSampleCatalog(0);
  StatusCode st = kStatusOk;
  DocumentSet set(&st, catalog, nullptr);
  DocumentFile* file = new DocumentFile(&st, &set);
  if (st) std::abort();
  if (file->ParseImage(data, size, false) == kStatusOk) {
    for (const ReturnIndexEntry& e : file->GetReturnIndex()) file->ReadReturn(&e);
    for (FormDocument* d : file->GetReturnList()) {
      ByteWriter out;
      if (DocumentFile::WriteReturnBody(*d, false, out) != kStatusOk) continue;
      // The count of written records is the return's instance count.
      if (out.Size() < 8 || ((out.Data()[6] << 8) | out.Data()[7]) != d->GetInstanceCount()) std::abort();
    }
  }
  ByteWriter again;
  if (file->BuildImage(file->GetReturnList(), nullptr, 0, again) == kStatusOk) {
    // What was written reads back: every section, component and return.
    DocumentFile* back = new DocumentFile(&st, &set);
    if (back->ParseImage(again.Data(), again.Size(), true) != kStatusOk) std::abort();
    if (IsComponentDamage(back->GetComponentStatus())) std::abort();
    for (const ReturnIndexEntry& e : back->GetReturnIndex()) {
      if (back->ReadReturn(&e) != kStatusOk) std::abort();
    }
    delete back;
  }
  delete file;
  return 0;
}

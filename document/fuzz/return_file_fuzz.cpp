// Feeds arbitrary bytes to the return-file reader as a document's own file
// (checksums tested; a return section that fails its checksum is still read,
// as far as it goes, into an incomplete return): no crash; a handle read
// whole writes its file again and that file reads back whole; a damaged one
// refuses to be written.
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "document/DocumentFile.h"
#include "document/DocumentSet.h"
#include "document/DocumentStatus.h"
#include "document/FormDocument.h"
#include "document/SampleForms.h"
#include "foundation/StreamBase.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static MemoryCatalog* catalog = MakeSampleCatalog(0);
  StatusCode st = kStatusOk;
  DocumentSet set(&st, catalog, nullptr);
  DocumentFile* file = new DocumentFile(&st, &set);
  if (st) std::abort();
  std::vector<uint8_t> bytes(data, data + size);
  StreamBase input(bytes.data(), static_cast<uint32_t>(bytes.size()), StreamBase::kBinary | StreamBase::kReadable);
  const StatusCode opened = file->OpenInput(input);
  if (opened == kStatusOk || opened == kStatusRecordSkipped) {
    const StatusCode read = file->ReadAllReturns();
    if (file->ReleaseInput() != kStatusOk) std::abort();
    ByteWriter again;
    const StatusCode built = file->BuildFileImage(again);
    if (file->IsReadOnly()) {
      if (built != kStatusIncompleteReturn) std::abort();  // a damaged file is never written
    } else if (read == kStatusOk && built == kStatusOk) {
      DocumentFile* back = new DocumentFile(&st, &set);
      StreamBase written(const_cast<uint8_t*>(again.Data()), static_cast<uint32_t>(again.Size()),
                         StreamBase::kBinary | StreamBase::kReadable);
      if (back->OpenInput(written) != kStatusOk || back->ReadAllReturns() != kStatusOk) std::abort();
      if (back->GetReturnCount() != file->GetReturnCount()) std::abort();
      delete back;
    }
  }
  delete file;
  return 0;
}

// Reads one stored form from a file, prints its fields and writes it back:
//   forms_probe KIND IN OUT   (KIND: item, entry, named, list, named_list, component)
// Prints "status N" and one line per reference.
#include <cstdio>
#include <string>
#include <vector>

#include "document/ReferenceComponent.h"
#include "reference/ReferenceList.h"

namespace {

// Reads a stored reference, list or component, prints its fields and writes it back from the
// objects that were read. The kind text chooses both the class that main builds and the casts that
// Dump makes, so the two have to agree. The fields of ReferenceItem come first, then the target
// except for item and list, then the name for the named kinds. A component is unwrapped to the
// bytes of its list, which then go through the same list reading and printing.
void Dump(const ReferenceItem& r, const char* kind) {
  std::printf("%u %u %d %d %d %u|%s|%s", r.position, r.itemHandle, r.offset, r.flag, r.itemIndex, r.sourceIndex,
              r.title.CStr(), r.locationName.CStr());
  std::string k(kind);
  // The casts below are unchecked, so they may be made only for kinds whose objects really are of
  // the derived class.
  if (k != "item" && k != "list") {
    const TopicTarget* t = static_cast<const ReferenceListEntry&>(r).GetTarget();
    if (!t) {
      std::printf("|-");
    } else {
      char key[9];
      t->GetField().ToText(key);
      std::printf("|%d:%d:%s:%s", t->GetKind(), t->IsNamedTopic() ? 1 : 0,
                  t->IsNamedTopic() ? t->GetTopic().CStr() : t->GetPath().GetText().CStr(),
                  t->IsNamedTopic() ? "" : key);
    }
  }
  if (k == "named" || k == "named_list" || k == "component")
    std::printf("|%s", static_cast<const NamedReference&>(r).name.CStr());
  std::printf("\n");
}

void DumpList(const ReferenceList& list, const char* kind) {
  StatusCode st;
  for (uint16_t i = 0; i < list.GetCount(); ++i) Dump(*list.GetAt(st, i), kind);
}

}  // namespace

// Exit code 2 means a wrong argument count, an unknown kind or a file that cannot be opened. A
// form that fails to read still ends with 0, and only the status line tells.
int main(int argc, char** argv) {
  if (argc != 4) return 2;
  std::string kind = argv[1];
  std::vector<uint8_t> in;
  if (FILE* f = std::fopen(argv[2], "rb")) {
    int c;
    while ((c = std::fgetc(f)) != EOF) in.push_back(static_cast<uint8_t>(c));
    std::fclose(f);
  } else {
    return 2;
  }
  ByteReader reader(in.data(), in.size());
  ByteWriter out;
  StatusCode st = kStatusOk;
  if (kind == "item" || kind == "entry" || kind == "named") {
    ReferenceItem* r = kind == "item" ? new ReferenceItem() : kind == "entry" ? new ReferenceListEntry() : new NamedReference();
    st = r->Read(reader);
    // Bytes left over after a good read count as an error, while a status from the read itself is
    // kept.
    if (!st && !reader.AtEnd()) st = 503;
    Dump(*r, kind.c_str());
    r->Write(out);
    delete r;
  } else if (kind == "list" || kind == "named_list") {
    ReferenceList plain;
    NamedReferenceList named;
    ReferenceList& list = kind == "list" ? plain : named;
    st = ReadListBytes(list, in.data(), in.size());
    DumpList(list, kind.c_str());
    list.Write(out);
  } else if (kind == "component") {
    ReferenceComponent c;
    int keep = 0;
    st = c.Read(reader, keep);
    NamedReferenceList list;
    const std::vector<uint8_t>& bytes = c.GetListBytes();
    if (!st && !bytes.empty()) st = ReadListBytes(list, bytes.data(), bytes.size());
    DumpList(list, kind.c_str());
    ByteWriter listBytes;
    list.Write(listBytes);
    // The output is built from the parsed list in a new component, so the bytes show what reading
    // and writing made of the list. Nothing else that c read is carried over.
    ReferenceComponent back;
    back.SetListBytes(listBytes.Data(), listBytes.Size());
    back.Write(out);
  } else {
    return 2;
  }
  std::printf("status %u\n", static_cast<unsigned>(st));
  FILE* f = std::fopen(argv[3], "wb");
  if (!f) return 2;
  std::fwrite(out.Data(), 1, out.Size(), f);
  std::fclose(f);
  return 0;
}

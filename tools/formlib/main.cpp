// formlib [--field-maps DIR] OUTDIR FOLDER...: compiles each library folder
// (FORMAT.md) into an indexed resource file in OUTDIR. Field links are
// resolved across all the folders given, and the reference collections'
// field maps are read from DIR. An output appears only when its every item
// was written.
#include <unistd.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "tools/formlib/FormLibSource.h"
#include "tools/formlib/PageSource.h"

namespace {
// A host path in the Windows form the foundation works on (host root Z:\).
std::string WindowsForm(const std::string& host) {
  std::string absolute = host;
  if (absolute.empty() || absolute[0] != '/') {
    std::vector<char> cwd(4096);
    if (!getcwd(cwd.data(), cwd.size())) return std::string();
    absolute = std::string(cwd.data()) + "/" + host;
  }
  std::string out = "Z:";
  for (char c : absolute) out.push_back(c == '/' ? '\\' : c);
  return out;
}
}  // namespace

// formlib --dump FORM FOLDER...: the compiled layout of FORM as .page source.
int Dump(int argc, char** argv) {
  std::vector<LibrarySource> libraries(static_cast<size_t>(argc - 3));
  std::string error;
  for (int i = 3; i < argc; ++i) {
    if (!ParseLibraryFolder(argv[i], &libraries[static_cast<size_t>(i - 3)], &error)) {
      std::fprintf(stderr, "%s\n", error.c_str());
      return 1;
    }
  }
  for (const LibrarySource& library : libraries) {
    const FormSource* form = library.FindForm(argv[2]);
    if (!form) continue;
    ResourceSource source;
    if (!BuildLibrary(library, libraries, &source, &error)) {
      std::fprintf(stderr, "%s\n", error.c_str());
      return 1;
    }
    std::map<uint16_t, std::vector<uint8_t>> items;
    for (const SourceItem& item : source.items)
      if (item.subId == form->subId && (item.type == 9106 || item.type == 9131 || item.type == 9140 || item.type == 9141 || item.type == 9107))
        items[item.type] = item.data;
    std::string text;
    if (!DumpPageLayout(*form, items, &text, &error)) {
      std::fprintf(stderr, "%s\n", error.c_str());
      return 1;
    }
    std::fputs(text.c_str(), stdout);
    return 0;
  }
  std::fprintf(stderr, "no form %s in the folders given\n", argv[2]);
  return 1;
}

int main(int argc, char** argv) {
  if (argc >= 3 && std::string(argv[1]) == "--field-maps") {
    SetFieldMapFolder(argv[2]);
    argv[2] = argv[0];
    argv += 2;
    argc -= 2;
  }
  if (argc >= 4 && std::string(argv[1]) == "--dump") return Dump(argc, argv);
  if (argc < 3) {
    std::fprintf(stderr,
                 "usage: formlib [--field-maps DIR] OUTDIR FOLDER...\n"
                 "       formlib [--field-maps DIR] --dump FORM FOLDER...\n");
    return 2;
  }
  std::string outDir = argv[1];
  std::vector<LibrarySource> libraries(static_cast<size_t>(argc - 2));
  for (int i = 2; i < argc; ++i) {
    std::string error;
    if (!ParseLibraryFolder(argv[i], &libraries[static_cast<size_t>(i - 2)], &error)) {
      std::fprintf(stderr, "%s\n", error.c_str());
      return 1;
    }
  }
  {
    std::string error;
    if (!CheckFieldMaps(libraries, &error)) {
      std::fprintf(stderr, "%s\n", error.c_str());
      return 1;
    }
  }
  for (const LibrarySource& library : libraries) {
    ResourceSource source;
    std::string error;
    if (!BuildLibrary(library, libraries, &source, &error)) {
      std::fprintf(stderr, "%s\n", error.c_str());
      return 1;
    }
    std::string output = outDir + "/" + library.fileName;
    std::string temp = output + ".tmp";
    std::remove(temp.c_str());
    uint16_t status = WriteResourceFile(source, WindowsForm(temp));
    if (status != 0) {
      std::remove(temp.c_str());
      std::fprintf(stderr, "%s: cannot write %s (status %u)\n", library.folder.c_str(),
                   output.c_str(), static_cast<unsigned>(status));
      return 1;
    }
    if (std::rename(temp.c_str(), output.c_str()) != 0) {
      std::remove(temp.c_str());
      std::fprintf(stderr, "%s: cannot replace %s\n", library.folder.c_str(), output.c_str());
      return 1;
    }
  }
  return 0;
}

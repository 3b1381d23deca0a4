// The engine's start-up: the main file, the check of the resource root, and
// the per-library calculations with their directory hashes; the message of a
// library whose calculations are off, shown once at its first activation.
#include <cstring>

#include "engine/FormEngine.h"
#include "engine/LibraryCalculations.h"
#include "foundation/FilePath.h"
#include "foundation/StdioFile.h"
#include "resources/FormLibrary.h"
#include "resources/ResourceRoot.h"

namespace {
constexpr size_t kMainFileSize = 8;

// Reads the main file whole; 580 unless it is a main file of this version.
StatusCode ReadMainFile(const FilePath& path, uint16_t* year) {
  StatusCode s = kStatusOk;
  StdioFile file(&s, path);
  if (s == kStatusOk) s = file.Open(StdioFile::kOpenRead, true);
  if (s != kStatusOk) return kStatusMainFile;
  uint8_t bytes[kMainFileSize + 1];
  uint32_t got = 0;
  file.Read(bytes, sizeof bytes, &got);  // a short read stops at the end: the size tells
  file.Close();
  if (got != kMainFileSize || std::memcmp(bytes, "XPRF", 4) != 0) return kStatusMainFile;
  const uint16_t version = static_cast<uint16_t>(bytes[4] << 8 | bytes[5]);
  if (version != kMainFileVersion) return kStatusMainFile;
  *year = static_cast<uint16_t>(bytes[6] << 8 | bytes[7]);
  return kStatusOk;
}
}  // namespace

FormEngine::FormEngine(StatusCode* status, const FilePath& mainFile, ResourceRoot* root) : host_(nullptr) {
  (void)root;
  stack_.resize(kCalcMaxStack + 1);
  if (*status != kStatusOk) return;
  *status = ReadMainFile(mainFile, &taxYear_);
}

StatusCode FormEngine::CheckResources(ResourceRoot* root, uint32_t stamp) {
  if (!root || stamp == 0 || root->GetStamp() != stamp) return kStatusGeneralFailure;
  stamp_ = stamp;
  return kStatusOk;
}

void FormEngine::PrepareFolder(StatusCode* status, const FilePath& folder, ResourceRoot* root) {
  (void)root;
  if (*status != kStatusOk) return;
  char text[260];
  folder_ = folder.ToBuffer(text, sizeof text);
}

void FormEngine::PrepareLibraries(StatusCode* status, uint32_t stamp, ResourceRoot* root) {
  (void)stamp;
  if (*status != kStatusOk) return;
  prepared_.clear();
  if (!root) return;
  PtrArray& sets = root->GetSetList();
  for (uint16_t i = 0; i < sets.Count(); ++i) {
    const ResourceSet* set = static_cast<const ResourceSet*>(sets.At(i));
    FormLibrary* library = set ? root->FindLibrary(set->NameText()) : nullptr;
    if (!library) continue;
    PreparedLibrary p{set->NameText(), kStatusOk, false, CalcLibrary()};
    p.status = ReadLibraryCalculations(*library, p.calc);
    if (p.status == kStatusOk) p.status = CheckLibraryHashes(*library, p.calc);
    if (p.status != kStatusOk) p.calc = CalcLibrary();
    prepared_.push_back(std::move(p));
  }
}

void FormEngine::PrepareTables(StatusCode* status, uint32_t, ResourceRoot*) { (void)status; }
// The field links of each library's linked library become rules of the
// library they point into. A linked library whose links cannot be read leaves
// the calculations without them; that does not end start-up.
void FormEngine::PrepareLinks(StatusCode* status, uint32_t, ResourceRoot* root) {
  if (*status != kStatusOk || !root) return;
  for (PreparedLibrary& p : prepared_) {
    FormLibrary* library = p.status == kStatusOk ? root->FindLibrary(p.name.c_str()) : nullptr;
    FormLibrary* linked = nullptr;
    if (!library || !library->HasLinkedLibrary() || library->GetLinkedLibrary(&linked) != kStatusOk || !linked) continue;
    if (AddFieldLinks(*linked, p.calc) == kStatusOk && !p.calc.linkedLibrary.empty()) p.linked = p.calc.linkedLibrary;
  }
}
void FormEngine::PrepareTransfers(StatusCode* status, uint32_t, ResourceRoot*) { (void)status; }

StatusCode FormEngine::FinalCleanup() { return kStatusOk; }

FormEngine::PreparedLibrary* FormEngine::Prepared(const char* name) {
  for (PreparedLibrary& p : prepared_)
    if (p.name == name) return &p;
  return nullptr;
}

StatusCode FormEngine::LibraryStatus(const char* name) const {
  for (const PreparedLibrary& p : prepared_)
    if (p.name == name) return p.status;
  return kStatusNoCalculations;
}

StatusCode FormEngine::ActivateLibrary(const char* name) {
  // A linked library's returns run on the calculations its links point into.
  for (const PreparedLibrary& q : prepared_)
    if (!q.linked.empty() && q.linked == name) return ActivateLibrary(q.name.c_str());
  PreparedLibrary* p = Prepared(name);
  if (!p) return kStatusNoCalculations;
  if (p->status != kStatusOk) {
    if (!p->shown && p->status != kStatusNoCalculations) {
      p->shown = true;
      if (showMessage_) {
        StatusCode s = kStatusOk;
        const uint16_t text = p->status == kStatusCalcDirectoryHash ? kTextCalculationsStale : kTextCalculationsDamaged;
        showMessage_(msgContext_, &s, text, p->name.c_str(), kTextCalculationsCaption, 0x30 /* OK, exclamation */, 1);
      }
    }
    return p->status;
  }
  if (loaded_) return loadedLibrary_ == p->name ? StatusCode(kStatusOk) : StatusCode(kStatusNoCalculations);
  const StatusCode s = UseLibrary(p->calc);
  if (s == kStatusOk) loadedLibrary_ = p->name;
  return s;
}

// return_file_fixture FILE: writes a return file of two returns through the
// document model's whole-file writer and prints, as JSON, what it put in it:
// each return's instances (form, copy, id, parent id), some values and the
// file-scope components. The
// independent reader (return_file_reader.py) reads the file and compares.
#include <cstdio>
#include <string>
#include <vector>

#include "document/DocumentFile.h"
#include "document/DocumentSet.h"
#include "document/FormDocument.h"
#include "document/FormInstance.h"
#include "document/SampleForms.h"
#include "document/SettingsComponent.h"
#include "document/value/ValueRecord.h"
#include "foundation/StreamBase.h"

namespace {

// Turns an absolute host path into one on drive Z: with backslashes, so /tmp/a.tdr becomes
// Z:\tmp\a.tdr. Relative paths, and a lone slash, are passed through unchanged.
std::string ProgramPath(const std::string& host) {
  if (host.size() > 1 && host[0] == '/') {
    std::string out = "Z:";
    for (char c : host) out.push_back(c == '/' ? '\\' : c);
    return out;
  }
  return host;
}

// One value as the reader should find it. The text flag decides which member counts: chars when it
// is set, units otherwise.
struct Value {
  std::string form;
  uint16_t copy, field, sub;
  bool text;
  long long units;
  std::string chars;
};

std::string FormName(const FormInstance* i) {
  // The zeroed buffer makes a null instance yield an empty name, which store relies on after a
  // failure.
  char text[9] = {};
  if (i) i->GetNameKey()->ToText(text);
  return text;
}

// Only quotes and backslashes are escaped, so the strings passed in must hold no control
// characters.
std::string Quoted(const std::string& s) {
  std::string out = "\"";
  for (char c : s) {
    if (c == '"' || c == '\\') out.push_back('\\');
    out.push_back(c);
  }
  return out + "\"";
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: return_file_fixture FILE\n");
    return 2;
  }
  MemoryCatalog* catalog = MakeSampleCatalog(0);
  StatusCode st = kStatusOk;
  DocumentSet* set = new DocumentSet(&st, catalog, nullptr);
  DocumentFile* file = new DocumentFile(&st, set);
  FormDocument* corp = st ? nullptr : new FormDocument(&st, file, "F1120");
  FormDocument* partnership = st ? nullptr : new FormDocument(&st, file, "F1065");
  std::vector<Value> values;
  // Stores a value and records it for the output. After the first failure it stores nothing more
  // and keeps that status; the entries still recorded then do no harm, because main returns before
  // printing.
  auto store = [&](FormInstance* i, uint16_t field, uint16_t sub, long long units) {
    if (!st && i) st = i->StoreValue(field, sub, units, false, StoreOrigin::User);
    values.push_back({FormName(i), i ? i->GetCopyNumber() : uint16_t(0), field, sub, false, units, ""});
  };
  FormInstance* main = nullptr;
  if (!st) main = corp->CreateInstance(&st, NameKey("MAIN"), 0, nullptr);
  if (!st) {
    // The quotes inside the text put the escaping in Quoted to use. The record is deleted after
    // the call, so it stays this function's own.
    ValueRecord* name = ValueRecord::Make(&st, 7, 0, "NORTHWIND \"TRADING\" CORP");
    if (!st) st = main->SetFieldValue(kName, 0, name, StoreOrigin::User);
    delete name;
    values.push_back({"MAIN", main->GetCopyNumber(), kName, 0, true, 0, "NORTHWIND \"TRADING\" CORP"});
  }
  store(main, kL1A, 0, 2450000);
  store(main, kRow11, 2, -4250);
  for (int k = 0; k < 3 && !st; ++k) {
    FormInstance* s = corp->CreateInstance(&st, NameKey("SCHED"), 0, nullptr);
    // Each amount names its place: schedule k, row r holds 1000 * k + r, so the third schedule's
    // row 12 holds 2012. Two rows or copies swapped in the file cannot go unnoticed.
    for (uint16_t r = 1; !st && r <= 12; ++r) store(s, kSchedAmount, r, 1000LL * k + r);
  }
  // The one instance made under a parent; its record gives the reader a parent id other than 0 to
  // check.
  FormInstance* child = st ? nullptr : corp->CreateInstance(&st, NameKey("CHILD"), 0, main);
  store(child, 1, 0, 700);
  if (!st) corp->CreateInstance(&st, NameKey("OUTSIDE"), 0, nullptr);
  FormInstance* pmain = st ? nullptr : partnership->CreateInstance(&st, NameKey("PMAIN"), 0, nullptr);
  store(pmain, 2, 0, -1);
  // A file-scope component: the component section holds one record.
  SettingsComponent10005* settings = st ? nullptr : SettingsComponent10005::GetOrCreate(st, file);
  if (!st) {
    FileOutputStream out(&st, ProgramPath(argv[1]).c_str(), StreamBase::kBinary | StreamBase::kWritable);
    if (!st) st = file->WriteFileImage(out);
    // Closing can fail too, so its status counts, but only when no earlier error is there to
    // report.
    const StatusCode closed = out.Close();
    if (!st) st = closed;
  }
  // Everything printed below needs all steps to have succeeded; settings, for one, is null after
  // an early failure. Output on stdout therefore always describes a file that was written.
  if (st) {
    std::fprintf(stderr, "return_file_fixture: status %d\n", static_cast<int>(st));
    return 1;
  }
  std::printf("{\"returns\": [");
  for (size_t r = 0; r < file->GetReturnList().size(); ++r) {
    const FormDocument* d = file->GetReturnList()[r];
    std::printf("%s{\"name\": %s, \"instances\": [", r ? ", " : "", Quoted(d->GetName().Text()).c_str());
    bool first = true;
    // A parent id of 0 in the output stands for an instance without a parent.
    for (const FormInstance* i : d->GetInstanceList()) {
      std::printf("%s[%s, %u, %u, %u]", first ? "" : ", ", Quoted(FormName(i)).c_str(),
                  static_cast<unsigned>(i->GetCopyNumber()), static_cast<unsigned>(i->GetInstanceId()),
                  static_cast<unsigned>(i->GetParent() ? i->GetParent()->GetInstanceId() : 0));
      first = false;
    }
    std::printf("], \"values\": [");
    first = true;
    for (const Value& v : values) {
      // Values do not record their return, but PMAIN is made only in the partnership. A SCHED
      // value thus gives false on the right and matches only the other return. A new form in the
      // partnership would need a change here.
      const bool mine = (d == partnership) == (v.form == "PMAIN");
      if (!mine) continue;
      std::printf("%s{\"form\": %s, \"copy\": %u, \"field\": %u, \"sub\": %u, ", first ? "" : ", ",
                  Quoted(v.form).c_str(), v.copy, v.field, v.sub);
      if (v.text) {
        std::printf("\"text\": %s}", Quoted(v.chars).c_str());
      } else {
        std::printf("\"units\": %lld}", v.units);
      }
      first = false;
    }
    std::printf("]}");
  }
  std::printf("], \"components\": [%s]}\n", Quoted(settings->StoredName()).c_str());
  // The set was built on the catalog, so it goes first.
  delete set;
  delete catalog;
  return 0;
}

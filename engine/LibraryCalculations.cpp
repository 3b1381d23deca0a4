#include "engine/LibraryCalculations.h"

#include "engine/FormEngine.h"
#include "resources/FormLibrary.h"
#include "resources/TypedResource.h"

StatusCode ReadFormDirectory(FormDefinition& form, CalcFormEntry& out) {
  out = CalcFormEntry();
  char text[9];
  NameKey name;
  form.CopyName(name).ToText(text);
  out.name = text;
  const StatusCode s = form.LockTables();
  if (s != kStatusOk) return s;
  const uint16_t count = form.GetFieldCount();
  for (uint16_t n = 1; n <= count; ++n) {
    const uint8_t* entry = form.GetFieldEntry(n);
    if (!entry) break;
    std::string field(reinterpret_cast<const char*>(entry), NameKey::kSize);
    const size_t end = field.find_last_not_of(" \0", std::string::npos, 2);
    field.erase(end == std::string::npos ? 0 : end + 1);
    CalcFieldEntry f{field, entry[8]};
    if (const uint8_t* group = form.GetRepeatGroup(form.FindRepeatGroup(n))) {
      const int16_t repeat = static_cast<int16_t>(group[12] | group[13] << 8);
      if (repeat > 1) f.rows = static_cast<uint16_t>(repeat);
    }
    out.fields.push_back(f);
  }
  form.UnlockTables();
  return kStatusOk;
}

StatusCode ReadLibraryCalculations(FormLibrary& library, CalcLibrary& out, std::string* why) {
  out = CalcLibrary();
  TypedResource image(&library, kTypeCalcPrograms);
  const StatusCode s = image.Open();
  if (s != kStatusOk) {
    if (why) *why = "the library carries no calculations";
    return kStatusNoCalculations;
  }
  StatusCode read = ReadCalcLibrary(image.GetData(), image.GetDataSize(), out, why);
  image.Close();
  for (uint16_t type : {kTypeCalcEntries, kTypeCalcTransfers, kTypeCalcReports}) {
    if (read != kStatusOk) break;
    TypedResource declarations(&library, type);
    if (declarations.Open() != kStatusOk) continue;  // the library declares none
    read = ReadCalcDeclarations(type, declarations.GetData(), declarations.GetDataSize(), out, why);
    declarations.Close();
  }
  if (read != kStatusOk) out = CalcLibrary();
  return read;
}

StatusCode CheckLibraryHashes(FormLibrary& library, const CalcLibrary& calc, std::string* why) {
  for (const CalcFormProgram& p : calc.forms) {
    FormDefinition* form = library.FindForm(p.name.c_str());
    CalcFormEntry dir;
    if (!form || ReadFormDirectory(*form, dir) != kStatusOk) {
      if (why) *why = "form " + p.name + " is not in the library";
      return kStatusCalcDirectoryHash;
    }
    if (CalcDirectoryHash(dir) != p.directoryHash) {
      if (why) *why = "form " + p.name + " changed since its calculations were compiled";
      return kStatusCalcDirectoryHash;
    }
  }
  return kStatusOk;
}

StatusCode LoadLibraryCalculations(FormEngine& engine, FormLibrary& library, std::string* why) {
  CalcLibrary calc;
  StatusCode s = ReadLibraryCalculations(library, calc, why);
  if (s == kStatusOk) s = CheckLibraryHashes(library, calc, why);
  if (s == kStatusOk) s = engine.UseLibrary(calc);
  return s;
}

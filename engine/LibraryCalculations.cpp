/*
 * Turns a form library's compiled calculations and field links into a CalcLibrary the engine can
 * run. ReadLibraryCalculations verifies the program image and then the optional declarations,
 * CheckLibraryHashes compares the programs with the forms now loaded, and LoadLibraryCalculations
 * chains both before the engine is touched. AddFieldLinks takes calculations already read and
 * appends programs for a second library's forms. Hashes are taken over what ReadFormDirectory
 * builds, so a change in how it trims names or counts rows can stop stored hashes from matching.
 */
#include "engine/LibraryCalculations.h"

#include <algorithm>

#include "engine/FormEngine.h"
#include "resources/FormLibrary.h"
#include "resources/FormRecords.h"
#include "resources/ResourceStatus.h"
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
  // Field numbers start at 1, so field n lands at out.fields[n - 1]. A null entry ends the
  // directory early and still answers success.
  for (uint16_t n = 1; n <= count; ++n) {
    const uint8_t* entry = form.GetFieldEntry(n);
    if (!entry) break;
    std::string field(reinterpret_cast<const char*>(entry), NameKey::kSize);
    // The explicit length 2 makes the NUL part of the set; without it only blanks would be
    // trimmed. A name of padding alone becomes empty.
    const size_t end = field.find_last_not_of(" \0", std::string::npos, 2);
    field.erase(end == std::string::npos ? 0 : end + 1);
    CalcFieldEntry f{field, entry[8]};
    if (const uint8_t* group = form.GetRepeatGroup(form.FindRepeatGroup(n))) {
      // The repeat count is stored low byte first and read as signed: bytes 3, 0 give 3 rows,
      // while zero, one and negative counts leave the entry's default.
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
  // Whatever status Open gave, a failure here is answered as 202.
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
  // A fault in a declaration also discards the program image read before it, so callers get all or
  // nothing.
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

StatusCode AddFieldLinks(FormLibrary& linked, CalcLibrary& calc, std::string* why) {
  // Additions go to a copy, and calc is replaced only after the whole result verifies, so an early
  // return leaves it untouched. Sources are looked up in calc, not in the copy, so linking forms
  // cannot read one another.
  CalcLibrary out = calc;
  uint32_t rank = 0;
  for (const CalcFormProgram& p : calc.forms)
    for (const CalcRule& r : p.rules) rank = std::max<uint32_t>(rank, r.rank);
  PtrArray& members = linked.GetMemberList();
  const uint16_t first = static_cast<uint16_t>(out.forms.size());
  for (uint16_t m = 0; m < members.Count(); ++m) {
    FormDefinition* form = static_cast<FormDefinition*>(members.At(m));
    if (!form) continue;
    FieldLinkResource links(form);
    StatusCode s = links.Open();
    if (s == kStatusResMissing) continue;  // a form without field links
    CalcFormEntry dir;
    if (s == kStatusOk) {
      s = ReadFormDirectory(*form, dir);
      if (s != kStatusOk) links.Close();
    }
    if (s != kStatusOk) {
      char name[NameKey::kSize + 1];
      NameKey key;
      form->CopyName(key).ToText(name);
      if (why) *why = std::string("the field links of form ") + name + " cannot be read";
      return s;
    }
    CalcFormProgram prog;
    prog.name = dir.name;
    prog.directoryHash = CalcDirectoryHash(dir);
    for (const CalcFieldEntry& f : dir.fields) {
      prog.fieldScale.push_back(CalcScaleOfCode(f.code));
      prog.fieldRows.push_back(f.rows);
    }
    for (uint16_t f = 1; f <= links.FieldCount() && f <= dir.fields.size(); ++f) {
      FieldLinkEntry link;
      LinkFormEntry named;
      if (links.GetFieldLink(f, link, named) != kStatusOk || link.FormIndex() == FieldLinkEntry::kNotLinked) continue;
      char name[NameKey::kSize + 1];
      named.Name().ToText(name);
      const uint16_t source = calc.FindForm(name);
      if (source == kCalcNone || prog.ScaleOf(f) == kCalcNotNumber) continue;
      const CalcFormProgram& src = calc.forms[source];
      const uint16_t field = link.TargetField();
      if (src.ScaleOf(field) == kCalcNotNumber) continue;  // not a number field, or outside the form
      // The counter is wider than the 16-bit rank, so the limit is seen before the cast could
      // wrap. With a highest library rank of 40 the first link rule gets 41; 65,534 is the last
      // rank accepted.
      if (++rank > 0xFFFE) {
        links.Close();
        if (why) *why = "more than 65,533 rules with the field links of " + std::string(linked.NameText());
        return kStatusCalcVerifier;
      }
      // A table line linked to a table line reads the same row; else row 1.
      const uint16_t row = src.RowsOf(field) > 1 && prog.RowsOf(f) > 1 ? kCalcSameRow : 0;
      const CalcRef ref{CalcRelation::Linked, src.ScaleOf(field), source, field, 0, 0, row};
      uint16_t index = 0;
      // Fields that read the same source field and row share one reference. The row is part of the
      // match because a table line and a single field can read the same source differently.
      while (index < prog.refs.size() && !(prog.refs[index].form == source && prog.refs[index].field == field &&
                                          prog.refs[index].row == row))
        ++index;
      if (index == prog.refs.size()) prog.refs.push_back(ref);
      // The rule records where its code and text will start, so it must be built before they are
      // appended: the third rule of a form gets code offset 8 and text index 2. Its four bytes
      // load the reference, index high byte first, and end; reference 258 is written as 1, 2.
      CalcRule rule{link.Flag(0) ? CalcRuleKind::Calc : CalcRuleKind::Default, 0, f, static_cast<uint16_t>(rank),
                    static_cast<uint16_t>(prog.code.size()), 4, static_cast<uint16_t>(prog.texts.size()), kCalcNone};
      prog.code.insert(prog.code.end(), {kOpLoad, static_cast<uint8_t>(index >> 8), static_cast<uint8_t>(index), kOpEnd});
      prog.texts.push_back(dir.fields[f - 1].name);
      prog.rules.push_back(rule);
    }
    links.Close();
    if (!prog.rules.empty()) out.forms.push_back(std::move(prog));
  }
  if (out.forms.size() == first) return kStatusOk;
  out.linkedLibrary = linked.NameText();
  out.linkedFirst = first;
  const StatusCode s = VerifyCalcLibrary(out, why);
  if (s != kStatusOk) return s;
  calc = std::move(out);
  return kStatusOk;
}

StatusCode LoadLibraryCalculations(FormEngine& engine, FormLibrary& library, std::string* why) {
  CalcLibrary calc;
  StatusCode s = ReadLibraryCalculations(library, calc, why);
  if (s == kStatusOk) s = CheckLibraryHashes(library, calc, why);
  if (s == kStatusOk) s = engine.UseLibrary(calc);
  return s;
}

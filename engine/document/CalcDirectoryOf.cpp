/*
 * Rebuilds the directory from nothing by walking the library's members, copying field names and
 * type codes while each form's tables are locked.
 */
#include "engine/document/CalcDirectoryOf.h"

void CalcDirectoryOf(FormCatalog& library, CalcDirectory& out) {
  out = CalcDirectory();
  char name[NameKey::kSize + 1];
  for (uint16_t m = 0; m < library.MemberCount(); ++m) {
    const FormShape* form = library.MemberAt(m);
    if (!form) continue;
    form->FormName().ToText(name);
    CalcFormEntry entry{name, {}};
    form->LockTables();
    for (uint16_t f = 1; f <= form->FieldCount(); ++f) {
      const FieldEntry* e = form->Entry(f);
      // A number without an entry still gets a blank record, so fields[n - 1] stays field n.
      if (e) e->name.ToText(name); else name[0] = 0;
      entry.fields.push_back(CalcFieldEntry{e ? name : "", e ? e->code : uint8_t(0)});
    }
    form->UnlockTables();
    out.forms.push_back(std::move(entry));
  }
}

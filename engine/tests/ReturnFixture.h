#pragma once
// A return of one compiled form library on the fixture host, with the
// library's calculations running: the main form made, values typed as the
// preparer types them (a calculated line through its override switch), rows
// of table lines, copies and statements, and the check findings.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "engine/tests/FixtureHost.h"
#include "engine/tests/LibraryFixture.h"

struct Typed { const char* form; const char* field; int64_t value; };

class LibraryReturn {
public:
  // file: the compiled library's file; library: its name; forms: the forms
  // made beside the main form before anything is typed.
  LibraryReturn(const char* file, const char* library, std::vector<const char*> forms = {})
      : loaded_(Load(file, library, lib_, dir_)), host_(lib_), engine_(&host_) {
    if (!loaded_) {
      ADD_FAILURE() << "library " << library << " carries no calculations";
      std::abort();
    }
    EXPECT_EQ(0, engine_.UseLibrary(lib_));
    host_.SetEngine(&engine_);
    ret_ = host_.AddReturn();
    main_ = host_.Add(ret_, lib_.mainForm);
    for (const char* form : forms) Instance(form);
    engine_.ActivateReturn(ret_);
  }

  uint16_t Form(const char* name) const { return lib_.FindForm(name); }
  uint16_t Field(const char* form, const char* name) const {
    const auto& fields = dir_.forms[Form(form)].fields;
    for (size_t i = 0; i < fields.size(); ++i)
      if (fields[i].name == name) return static_cast<uint16_t>(i + 1);
    ADD_FAILURE() << "no field " << form << "." << name;
    return 1;
  }
  // Copy `copy` (from 0) of a form, made (with the copies before it) when missing.
  InstanceId Instance(const char* form, size_t copy = 0) {
    const uint16_t f = Form(form);
    for (;;) {
      const InstanceSpan span = host_.InstancesOf(ret_, f);
      if (span.count > copy) return span.ids[copy];
      host_.Add(ret_, f, f == lib_.mainForm ? kNoInstance : main_);
    }
  }
  void Type(const Typed& t, size_t copy = 0) { TypeRow(t, 0, copy); }
  // Row `row` (from 0) of a table line.
  void TypeRow(const Typed& t, uint16_t row, size_t copy = 0) {
    const InstanceId id = Instance(t.form, copy);
    const uint16_t f = Field(t.form, t.field);
    if (row > 0) {
      host_.UserStoreRow(id, f, row, t.value);
      return;
    }
    if (engine_.IsCalculated(Form(t.form), f)) host_.SetSwitch(id, f, true);
    EXPECT_EQ(0, host_.UserStore(id, f, true, t.value)) << t.form << "." << t.field;
  }
  // A statement on a line of copy 0 of `form`, with its rows' amounts.
  InstanceId Statement(const char* form, const char* line, const char* statement, const char* amount,
                       std::vector<int64_t> rows) {
    const InstanceId s = host_.Add(ret_, Form(statement), Instance(form), Field(form, line));
    for (uint16_t row = 0; row < rows.size(); ++row) {
      if (row == 0) host_.UserStore(s, Field(statement, amount), true, rows[0]);
      else host_.UserStoreRow(s, Field(statement, amount), row, rows[row]);
    }
    return s;
  }
  HostValue Value(const char* form, const char* field, size_t copy = 0) {
    return host_.Value(Instance(form, copy), Field(form, field));
  }
  bool HasFinding(const char* id) {
    for (uint16_t f = 0; f < lib_.forms.size(); ++f) {
      const InstanceSpan span = host_.InstancesOf(ret_, f);
      for (size_t i = 0; i < span.count; ++i)
        for (const Finding& fd : engine_.FindingsOf(span.ids[i]))
          if (fd.id == id) return true;
    }
    return false;
  }
  FormEngine& Engine() { return engine_; }
  FixtureHost& Host() { return host_; }
  const CalcLibrary& Calc() const { return lib_; }

private:
  static bool Load(const char* file, const char* library, CalcLibrary& lib, CalcDirectory& dir) {
    LoadedLibrary loaded(std::string("return_") + library, {file});
    return loaded.Calculations(lib, dir, library);
  }

  CalcLibrary lib_;
  CalcDirectory dir_;
  bool loaded_;
  FixtureHost host_;
  FormEngine engine_;
  ReturnId ret_;
  InstanceId main_;
};

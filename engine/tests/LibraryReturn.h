#pragma once
// One return of a compiled form library (data/forms, built by the form-library
// compiler) worked by the engine over a FixtureHost: forms and fields by name,
// copies made on demand, values typed as the preparer types them (a calculated
// line through its override switch), rows of table lines, statements, and the
// findings the checks place.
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
      ADD_FAILURE() << "the " << library << " library carries no calculations";
      std::abort();
    }
    EXPECT_EQ(0, engine_.UseLibrary(lib_));
    host_.SetEngine(&engine_);
    ret_ = host_.AddReturn();
    main_ = host_.Add(ret_, lib_.mainForm);
    for (const char* form : forms) Instance(form);
    engine_.ActivateReturn(ret_);
  }

  uint16_t Form(const char* name) const {
    const uint16_t f = lib_.FindForm(name);
    EXPECT_NE(kCalcNone, f) << "no form " << name;
    return f;
  }
  uint16_t Field(const char* form, const char* name) const {
    const auto& fields = dir_.forms[Form(form)].fields;
    for (size_t i = 0; i < fields.size(); ++i)
      if (fields[i].name == name) return static_cast<uint16_t>(i + 1);
    ADD_FAILURE() << "no field " << form << "." << name;
    return 1;
  }
  // Copy n (from 0) of a form, made with the copies before it when missing:
  // Copy makes them free-standing, Instance under the main form.
  InstanceId Copy(const char* form, size_t n = 0) { return Made(form, n, kNoInstance); }
  InstanceId Instance(const char* form, size_t n = 0) {
    return Made(form, n, Form(form) == lib_.mainForm ? kNoInstance : main_);
  }
  InstanceId AddUnder(const char* form, InstanceId parent) { return host_.Add(ret_, Form(form), parent); }

  void Type(InstanceId id, const char* form, const char* field, int64_t units) {
    TypeRow(id, form, field, 0, units);
  }
  void Type(const char* form, const char* field, int64_t units) { Type(Copy(form), form, field, units); }
  void Type(const Typed& t, size_t copy = 0) { TypeRow(t, 0, copy); }
  // Row `row` (from 0) of a table line; row 0 is the line itself.
  void TypeRow(InstanceId id, const char* form, const char* field, uint16_t row, int64_t units) {
    const uint16_t f = Field(form, field);
    if (row > 0) {
      host_.UserStoreRow(id, f, row, units);
      return;
    }
    if (engine_.IsCalculated(Form(form), f)) host_.SetSwitch(id, f, true);
    EXPECT_EQ(0, host_.UserStore(id, f, true, units)) << form << "." << field;
  }
  void TypeRow(const Typed& t, uint16_t row, size_t copy = 0) {
    TypeRow(Instance(t.form, copy), t.form, t.field, row, t.value);
  }
  // A statement on a line of copy 0 of `form`, with its rows' amounts.
  InstanceId Statement(const char* form, const char* line, const char* statement, const char* amount,
                       std::vector<int64_t> rows) {
    const InstanceId s = host_.Add(ret_, Form(statement), Instance(form), Field(form, line));
    for (uint16_t row = 0; row < rows.size(); ++row) TypeRow(s, statement, amount, row, rows[row]);
    return s;
  }

  HostValue Value(InstanceId id, const char* form, const char* field) { return host_.Value(id, Field(form, field)); }
  HostValue Value(const char* form, const char* field, size_t copy = 0) {
    return Value(Instance(form, copy), form, field);
  }
  // Expects the line to hold `units` (set).
  void Expect(InstanceId id, const char* form, const char* field, int64_t units) {
    const HostValue v = Value(id, form, field);
    EXPECT_TRUE(v.IsSet()) << form << "." << field << " is blank";
    EXPECT_EQ(units, v.units) << form << "." << field;
  }
  void Expect(const char* form, const char* field, int64_t units) { Expect(Instance(form), form, field, units); }

  bool HasFinding(const char* id) {
    bool found = false;
    EachFinding([&](const Finding& fd) { found = found || fd.id == id; });
    return found;
  }
  // Every finding's id, for a failure's message.
  std::string Findings() {
    std::string all;
    EachFinding([&](const Finding& fd) { all += fd.id + " "; });
    return all;
  }

  StatusCode Run() { return engine_.RunAll(); }
  FixtureHost& Host() { return host_; }
  FormEngine& Engine() { return engine_; }
  const CalcLibrary& Calc() const { return lib_; }
  ReturnId Ret() const { return ret_; }
  InstanceId Main() const { return main_; }

private:
  static bool Load(const char* file, const char* library, CalcLibrary& lib, CalcDirectory& dir) {
    // A scratch folder of the running suite's own: test programs run side by side.
    const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
    LoadedLibrary loaded(std::string("return_") + library + "_" + (test ? test->test_suite_name() : "main"), {file});
    return loaded.Calculations(lib, dir, library);
  }
  InstanceId Made(const char* form, size_t n, InstanceId parent) {
    const uint16_t f = Form(form);
    while (host_.InstancesOf(ret_, f).count <= n) host_.Add(ret_, f, parent);
    return host_.InstancesOf(ret_, f).ids[n];
  }
  template <class Visit> void EachFinding(Visit visit) {
    for (uint16_t f = 0; f < lib_.forms.size(); ++f) {
      const InstanceSpan span = host_.InstancesOf(ret_, f);
      for (size_t i = 0; i < span.count; ++i)
        for (const Finding& fd : engine_.FindingsOf(span.ids[i])) visit(fd);
    }
  }

  CalcLibrary lib_;
  CalcDirectory dir_;
  bool loaded_;
  FixtureHost host_;
  FormEngine engine_;
  ReturnId ret_;
  InstanceId main_;
};

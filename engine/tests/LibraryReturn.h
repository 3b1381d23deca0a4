#pragma once
// One return of a compiled form library (data/forms, built by the form-library
// compiler) worked by the engine over a FixtureHost: forms and fields by name,
// copies made on demand, typed entries and the findings the checks place.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "engine/tests/FixtureHost.h"
#include "engine/tests/LibraryFixture.h"

class LibraryReturn {
public:
  LibraryReturn(const char* file, const char* library)
      : loaded_(Load(file, library, lib_, dir_)), host_(lib_), engine_(&host_) {
    if (!loaded_) {
      ADD_FAILURE() << "the " << library << " library carries no calculations";
      std::abort();
    }
    EXPECT_EQ(0, engine_.UseLibrary(lib_));
    host_.SetEngine(&engine_);
    ret_ = host_.AddReturn();
    main_ = host_.Add(ret_, lib_.mainForm);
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
  // Copy n (from 0) of a form, made with the copies before it when missing.
  InstanceId Copy(const char* form, size_t n = 0) {
    const uint16_t f = Form(form);
    while (host_.InstancesOf(ret_, f).count <= n) host_.Add(ret_, f);
    return host_.InstancesOf(ret_, f).ids[n];
  }
  InstanceId AddUnder(const char* form, InstanceId parent) { return host_.Add(ret_, Form(form), parent); }
  // The user's entry; a calculated line is typed over with its switch on.
  void Type(InstanceId id, const char* form, const char* field, int64_t units) {
    const uint16_t f = Field(form, field);
    if (engine_.IsCalculated(Form(form), f)) host_.SetSwitch(id, f, true);
    EXPECT_EQ(0, host_.UserStore(id, f, true, units)) << form << "." << field;
  }
  void Type(const char* form, const char* field, int64_t units) { Type(Copy(form), form, field, units); }
  void TypeRow(InstanceId id, const char* form, const char* field, uint16_t row, int64_t units) {
    if (row == 0) Type(id, form, field, units);
    else host_.UserStoreRow(id, Field(form, field), row, units);
  }
  HostValue Value(InstanceId id, const char* form, const char* field) { return host_.Value(id, Field(form, field)); }
  HostValue Value(const char* form, const char* field) { return Value(Copy(form), form, field); }
  // Expects the line to hold `units` (set).
  void Expect(InstanceId id, const char* form, const char* field, int64_t units) {
    const HostValue v = Value(id, form, field);
    EXPECT_TRUE(v.IsSet()) << form << "." << field << " is blank";
    EXPECT_EQ(units, v.units) << form << "." << field;
  }
  void Expect(const char* form, const char* field, int64_t units) { Expect(Copy(form), form, field, units); }
  bool HasFinding(const char* id) {
    for (uint16_t f = 0; f < lib_.forms.size(); ++f) {
      const InstanceSpan span = host_.InstancesOf(ret_, f);
      for (size_t i = 0; i < span.count; ++i)
        for (const Finding& fd : engine_.FindingsOf(span.ids[i]))
          if (fd.id == id) return true;
    }
    return false;
  }
  // Every finding's id, for a failure's message.
  std::string Findings() {
    std::string all;
    for (uint16_t f = 0; f < lib_.forms.size(); ++f) {
      const InstanceSpan span = host_.InstancesOf(ret_, f);
      for (size_t i = 0; i < span.count; ++i)
        for (const Finding& fd : engine_.FindingsOf(span.ids[i])) all += fd.id + " ";
    }
    return all;
  }
  StatusCode Run() { return engine_.RunAll(); }
  FixtureHost& Host() { return host_; }
  FormEngine& Engine() { return engine_; }
  InstanceId Main() const { return main_; }

private:
  static bool Load(const char* file, const char* library, CalcLibrary& lib, CalcDirectory& dir) {
    LoadedLibrary loaded(std::string("calc_") + library, {file});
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

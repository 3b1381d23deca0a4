#pragma once
// Compiles a test library from its directory text and .calc source; a
// diagnostic fails the calling test.
#include <gtest/gtest.h>

#include <string>

#include "engine/calc/CalcCompiler.h"

inline CalcLibrary CompileTestLibrary(const std::string& directory, const std::string& source) {
  CalcDirectory dir;
  std::vector<CalcDiagnostic> diags;
  CalcLibrary lib;
  if (ParseCalcDirectory(directory, dir, diags) == kStatusOk) CompileCalc(dir, source, lib, diags);
  for (const CalcDiagnostic& d : diags) ADD_FAILURE() << d.text;
  return lib;
}

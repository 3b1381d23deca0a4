#pragma once
// The field directory of a form library as the .calc compiler reads it: each
// member form by name, its fields in number order with their value-type codes.
#include "document/FormShape.h"
#include "engine/calc/CalcCompiler.h"

void CalcDirectoryOf(FormCatalog& library, CalcDirectory& out);

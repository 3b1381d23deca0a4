#pragma once
// Page layouts of the form library: a form's FORM.page source beside its
// form file (FORMAT.md, "Page layouts") compiled into its layout items
// (render/PageRecords.h); a form without one gets a generated worksheet.
#include <string>

#include "tools/formlib/FormLibSource.h"

// Adds the form's layout items (9106, 9131, 9140, 9141) to out. False with
// "FILE:LINE: message" for a fault in its .page source.
bool AddPageLayout(const FormSource& form, ResourceSource* out, std::string* error);
// Compiles a .page source text for a form; the four items by type.
bool CompilePageSource(const FormSource& form, const std::string& file, const std::string& text,
                       std::map<uint16_t, std::vector<uint8_t>>* items, std::string* error);
// The generated worksheet layout of a form without a .page source.
void WorksheetLayout(const FormSource& form, std::map<uint16_t, std::vector<uint8_t>>* items);
// The items of a compiled layout as .page source in primitive statements,
// which compiles back to the same bytes. False for items that do not decode.
bool DumpPageLayout(const FormSource& form, const std::map<uint16_t, std::vector<uint8_t>>& items,
                    std::string* out, std::string* error);

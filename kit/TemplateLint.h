#pragma once
// Checks the dialog templates of a compiled resource file (.res) against the
// rules every screen and panel template follows:
// - a check box is CHECKBOX or AUTOCHECKBOX and a radio button RADIOBUTTON:
//   AUTORADIOBUTTON (button type 9) is refused, since the screens read type
//   9 as a push button;
// - a named class is one of kit/classnames.h or a system control class;
// - every item lies inside the template's rectangle (an owner-drawn button
//   and a picture by their position only: their size fields hold bitmap and
//   tip ids).
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// One finding: "<resource name>: item <index> (id <id>): <problem>".
typedef std::vector<std::string> LintFindings;

// Every RT_DIALOG of a .res image; a malformed .res or template is a finding.
void LintResourceFile(const uint8_t* data, size_t size, LintFindings& out);
// One template's bytes, under the name shown in findings.
void LintTemplate(const std::string& name, const uint8_t* data, size_t size, LintFindings& out);

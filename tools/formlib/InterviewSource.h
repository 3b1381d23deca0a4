#pragma once
// The interview script compiler: interview.ivw of a library folder into
// typed resource 4600 (pages/interview/InterviewScript.h), checked against
// the library's forms as the same run parsed them.
//
// One statement a line, `#` comments, UTF-8 converted to Windows-1252:
//   interview LIB VERSION
//   variables FORM
//   choices NAME "text"...
//   topic KEY "title" [form F] [level N] [if COND]
//         [loop copies F [max N] name FIELD | loop rows GROUP [max N] name FIELD]
//   page KEY "band" [if COND]
//     picture N|none  clip "name"  mode 0|1|2  tab keep|form|list
//     ref TYPE "key" "title"  continue off  back off  uncounted  hub  confirm
//     focus N  intro "text"  (or intro << on its own line, lines, then >>)
//     guard COND "message"  on continue ACTION...
//     KIND [field NAME[#SUB] | var $NAME | loop] "label" [place same|right|
//          below|line|column] [width N] [lines N] [choices "a"... | choices
//          LIST] [required] [link] [if COND] [ACTION...]
//   KIND   button text edit check radio drop list
//   ACTION set T VALUE | clear T | create F [tell] | add | change | remove |
//          done | yes | no | finish      (T: F.FIELD[#SUB], .FIELD or $VAR)
//   COND   [not] TERM {and|or [not] TERM}; TERM: OPERAND =|<>|<|>|<=|>= VALUE,
//          OPERAND set, OPERAND empty, copies F OP N, ( COND )
// A `choices LIST` names a list of the script, else a choice list of the
// library or of the field's form (its values).
#include <cstdint>
#include <string>
#include <vector>

struct LibrarySource;

// Compiles the script text of `file`; false with one "FILE:LINE: message"
// a line for every fault found.
bool CompileInterview(const std::string& file, const std::string& text, const LibrarySource& library,
                      std::vector<uint8_t>* out, std::string* error);

// Feeds arbitrary bytes to the interview script loader: no crash; a script
// it accepts encodes to bytes that load again to the same encoding, and
// every condition in it passes the check the loader made.
#include <cstdint>
#include <cstdlib>

#include "pages/interview/InterviewScript.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  InterviewScript script;
  if (script.Decode(data, size) != 0) {
    if (!script.pages.empty() || !script.topics.empty() || !script.refs.empty()) std::abort();  // nothing kept
    return 0;
  }
  std::vector<uint8_t> again = script.Encode();
  InterviewScript back;
  if (back.Decode(again.data(), again.size()) != 0) std::abort();
  if (back.Encode() != again) std::abort();
  for (const ScriptPage& p : script.pages) {
    if (!VerifyCondition(script.code, p.condition, script.refs.size(), script.choices.size())) std::abort();
  }
  return 0;
}

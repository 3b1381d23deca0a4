#include "pages/interview/InterviewScript.h"

#include "pages/interview/InterviewEngine.h"

StatusCode InterviewScript::Decode(const uint8_t*, size_t) { return kStatusBadScript; }
std::vector<uint8_t> InterviewScript::Encode() const { return {}; }
StatusCode InterviewScript::Resolve(FormCatalog*) { return kStatusScriptMismatch; }
int InterviewScript::FindPage(const std::string& key) const {
  for (size_t i = 0; i < pages.size(); ++i) {
    if (pages[i].key == key) return static_cast<int>(i);
  }
  return -1;
}
int InterviewScript::FindTopic(const std::string& key) const {
  for (size_t i = 0; i < topics.size(); ++i) {
    if (topics[i].key == key) return static_cast<int>(i);
  }
  return -1;
}
bool VerifyCondition(const std::vector<uint16_t>&, ScriptCondition, size_t, size_t) { return false; }

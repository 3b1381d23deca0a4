// Feeds arbitrary bytes to the dialog-template reader: every input gives 0,
// 10250 or 3, never a read past the end; a parsed template's items keep their
// texts within the input's size.
#include <cstdint>
#include <cstdlib>

#include "kit/DialogTemplate.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  DialogTemplate tpl;
  StatusCode status = tpl.Parse(data, size);
  if (status != kStatusOk && status != kStatusTemplateBad && status != kStatusNoMemory) std::abort();
  if (status != kStatusOk) {
    if (tpl.Count() != 0) std::abort();
    return 0;
  }
  if (tpl.Count() > DialogTemplate::kMaxItems) std::abort();
  size_t texts = tpl.Caption().Length();
  for (uint16_t i = 0; i < tpl.Count(); ++i) {
    const TemplateItem& item = tpl.At(i);
    texts += item.text.Length() + item.className.Length();
    if (item.atom != 0 && item.className.Length() != 0) std::abort();
  }
  if (texts * 2 > size) std::abort();
  return 0;
}

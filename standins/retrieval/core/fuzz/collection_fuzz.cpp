// Collection reader: any bytes give an error or a fully checked collection.
#include <cstddef>
#include <cstdint>

#include "standins/retrieval/core/Collection.h"
#include "standins/retrieval/core/Evaluator.h"
#include "standins/retrieval/core/Query.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  ret::Collection c;
  if (c.Load(data, size) != ret::kErrNone) return 0;
  ret::ParsedQuery q = ret::ParseQuery("a* OR \"b c\" NEAR/2 d NOT e", 1);
  std::vector<ret::ScoredItem> out;
  ret::Evaluator ev(c);
  ev.Run(*q.root, nullptr, &out);
  std::vector<ret::HitRange> hits;
  if (!out.empty()) ev.Hits(*q.root, out[0].item, &hits);
  for (uint32_t i = 0; i < c.itemCount(); ++i) c.PartText(i, 1);
  return 0;
}

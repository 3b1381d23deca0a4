#include "foundation/TryStack.h"

#include <cstdio>
#include <cstdlib>

int16_t TryStack::depth_ = 0;
StatusCode TryStack::lastError_ = kStatusOk;

void TryStack::Fail(StatusCode status) {
  lastError_ = status;
  if (depth_ <= 0) {
    std::fprintf(stderr, "TryStack: status %u raised outside a guarded operation\n",
                 static_cast<unsigned>(status));
    std::abort();
  }
  --depth_;
  throw Failure{};
}

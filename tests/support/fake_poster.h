// The GUI thread's queue, as a double: posted calls wait until the test runs them, as the
// event loop would once the handler that posted them has returned.
#pragma once

#include "app/poster.h"
#include "tests/support/fake_queue.h"

namespace brelvia::test {

using TFakePoster = TFakeQueue<IPoster>;

}  // namespace brelvia::test

// A worker that runs nothing until the test says so: between a post and RunAll, the target has
// not answered yet.
#pragma once

#include "keyline/worker.h"
#include "tests/support/fake_queue.h"

namespace brelvia::test {

using TFakeWorker = TFakeQueue<IWorker>;

}  // namespace brelvia::test

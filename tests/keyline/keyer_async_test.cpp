// The rigctld keyer on a real worker thread: the calling thread only posts, the worker talks to
// the rig, the news of each finished job comes back, and the outcome is taken on the calling
// thread, failures raised there once.
#include "keyline/keyer_async.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>
#include <string>
#include <vector>

#include "keyline/comport.h"
#include "keyline/keyer_rigctld.h"
#include "tests/support/fake_netapi.h"

namespace brelvia {
namespace {

// Counts the jobs the worker says it has finished, and waits for a number of them.
class Finished {
public:
    void One() {
        const std::lock_guard<std::mutex> hold(FLock);
        ++FCount;
        FChanged.notify_all();
    }
    void WaitFor(int count) {
        std::unique_lock<std::mutex> hold(FLock);
        FChanged.wait(hold, [&] { return FCount >= count; });
    }

private:
    std::mutex FLock;
    std::condition_variable FChanged;
    int FCount = 0;
};

TKeyRequest Rig() {
    TKeyRequest r;
    r.target.kind = TTargetKind::Rigctld;
    r.target.host = "localhost";
    r.target.port = 4532;
    return r;
}

TEST(AsyncKeyerTest, KeysAndReleasesOnTheWorkerAndRaisesItsFailuresHereOnce) {
    test::TFakeNetApi net;
    TRigctldKeyer rigctld(net);
    Finished finished;
    TWorkerThread worker([&] { finished.One(); });
    TAsyncKeyer keyer(rigctld, worker);

    EXPECT_FALSE(keyer.Key(Rig()));  // posted
    finished.WaitFor(1);
    EXPECT_FALSE(keyer.Pending());
    EXPECT_NO_THROW(keyer.Settle());
    EXPECT_TRUE(keyer.Open());
    EXPECT_TRUE(keyer.Key(Rig()));  // keyed already: nothing posted

    net.answers = {"RPRT -1"};
    keyer.Release();
    finished.WaitFor(2);
    EXPECT_TRUE(keyer.Unconfirmed());
    EXPECT_THROW(keyer.Settle(), ERigctld);  // of its own kind, as the rig raised it
    EXPECT_NO_THROW(keyer.Settle());         // once

    net.answers = {"RPRT 0", "0"};
    keyer.Release();
    finished.WaitFor(3);
    EXPECT_NO_THROW(keyer.Settle());
    EXPECT_FALSE(keyer.Open());
    EXPECT_FALSE(keyer.Unconfirmed());
    EXPECT_EQ(net.Sent(), (std::vector<std::string>{"T 1", "T 0", "T 0", "t"}));
    keyer.Release();  // nothing left to release: nothing posted
    EXPECT_FALSE(keyer.Pending());
}

// Going away waits for what is still on the worker, which uses the keyer it wraps.
TEST(AsyncKeyerTest, GoingAwayWaitsForTheJobsUnderWay) {
    test::TFakeNetApi net;
    TRigctldKeyer rigctld(net);
    TWorkerThread worker(nullptr);
    {
        TAsyncKeyer keyer(rigctld, worker);
        keyer.Key(Rig());
        keyer.Release();
    }
    EXPECT_EQ(net.Sent(), (std::vector<std::string>{"T 1", "T 0"}));
    EXPECT_FALSE(rigctld.Open());
}

}  // namespace
}  // namespace brelvia

// A keyer that waits on the network (rigctld), run on a worker so that the GUI thread never
// waits on a peer: Key and Release are posted there and return at once; once both have ended
// (Pending false) the GUI thread takes their outcome with Settle. Only the GUI thread calls it.
#pragma once

#include <condition_variable>
#include <exception>
#include <functional>
#include <mutex>
#include <string>

#include "keyline/keyer.h"
#include "keyline/worker.h"

namespace brelvia {

class TAsyncKeyer : public IKeyer {
public:
    TAsyncKeyer(IKeyer& inner, IWorker& worker) : FInner(inner), FWorker(worker) {}
    // Waits for the operations still on the worker (each is bounded): they use the inner keyer.
    ~TAsyncKeyer() override;
    TAsyncKeyer(const TAsyncKeyer&) = delete;
    TAsyncKeyer& operator=(const TAsyncKeyer&) = delete;

    // True at once when keyed already; otherwise posts the keying and returns false.
    bool Key(const TKeyRequest& request) override;
    // Posts the release, unless nothing is open, unconfirmed or under way.
    void Release() override;
    // Asked only while nothing is under way; the check itself does not wait.
    void CheckPresent() override;
    bool Open() const override;
    bool Unconfirmed() const override;
    bool Pending() const override;
    void Settle() override;

protected:
    // Returns once nothing is left on the worker.
    void WaitIdle();

private:
    void Post(std::function<void()> operation);

    IKeyer& FInner;
    IWorker& FWorker;
    mutable std::mutex FLock;
    std::condition_variable FEnded;
    // Guarded by FLock: the operations posted and not yet ended, the state the last one left,
    // and the first failure not yet settled.
    int FUnderWay = 0;
    bool FOpen = false;
    bool FUnconfirmed = false;
    std::exception_ptr FFailure;
};

}  // namespace brelvia

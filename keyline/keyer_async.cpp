/*
 * Puts a blocking keyer behind a worker: Key and Release queue calls of the inner keyer, and each
 * one, when it ends, copies the resulting state into fields under FLock. Open and Unconfirmed read
 * those copies, so they never touch the inner keyer while an operation uses it. FUnderWay counts
 * operations queued or running; at zero Settle may hand over a failure.
 */
#include "keyline/keyer_async.h"

#include <exception>
#include <utility>

#include "keyline/comport.h"

namespace brelvia {

TAsyncKeyer::~TAsyncKeyer() {
    std::unique_lock<std::mutex> hold(FLock);
    FEnded.wait(hold, [this] { return FUnderWay == 0; });
}

bool TAsyncKeyer::Key(const TKeyRequest& request) {
    // While something is pending, Open may be out of date: a Release under way may be about to
    // close, so the keying is posted all the same.
    if (!Pending() && Open()) return true;
    Post([this, request] { FInner.Key(request); });
    return false;
}

void TAsyncKeyer::Release() {
    if (!Pending() && !Open() && !Unconfirmed()) return;
    Post([this] { FInner.Release(); });
}

void TAsyncKeyer::CheckPresent() {
    // Nothing on the worker touches the inner keyer now, and only this thread posts.
    if (!Pending()) FInner.CheckPresent();
}

bool TAsyncKeyer::Open() const {
    const std::lock_guard<std::mutex> hold(FLock);
    return FOpen;
}

bool TAsyncKeyer::Unconfirmed() const {
    const std::lock_guard<std::mutex> hold(FLock);
    return FUnconfirmed;
}

bool TAsyncKeyer::Pending() const {
    const std::lock_guard<std::mutex> hold(FLock);
    return FUnderWay > 0;
}

void TAsyncKeyer::Settle() {
    std::string failure;
    {
        const std::lock_guard<std::mutex> hold(FLock);
        if (FUnderWay > 0 || !FFailed) return;
        FFailed = false;
        failure = std::move(FFailure);
    }
    throw EComPort(failure);
}

void TAsyncKeyer::Post(std::function<void()> operation) {
    {
        const std::lock_guard<std::mutex> hold(FLock);
        // Counted before the posting, so Pending is already true when Key or Release returns.
        ++FUnderWay;
    }
    FWorker.Post([this, operation = std::move(operation)] {
        bool failed = false;
        std::string failure;
        try {
            operation();
        } catch (const std::exception& e) {
            failed = true;
            failure = e.what();
        }
        const std::lock_guard<std::mutex> hold(FLock);
        // A later failure does not replace one that Settle has yet to raise.
        if (failed && !FFailed) {
            FFailed = true;
            FFailure = std::move(failure);
        }
        FOpen = FInner.Open();
        FUnconfirmed = FInner.Unconfirmed();
        --FUnderWay;
        // Notified with the lock held, so the destructor cannot end its wait and destroy FEnded
        // during this call.
        FEnded.notify_all();
    });
}

}  // namespace brelvia

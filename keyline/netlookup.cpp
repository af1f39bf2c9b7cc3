#include "keyline/netlookup.h"

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace brelvia {

namespace {

// What the look-up thread and the waiting caller share; the last of the two frees it.
struct TLookUp {
    std::mutex lock;
    std::condition_variable ended;
    bool done = false;
    bool abandoned = false;
    addrinfo* found = nullptr;
};

}  // namespace

TAddresses LookUpHost(const std::string& host, int port, int timeoutMs) {
    auto shared = std::make_shared<TLookUp>();
    try {
        std::thread([shared, host, service = std::to_string(port)] {
            addrinfo hints{};
            hints.ai_family = AF_UNSPEC;
            hints.ai_socktype = SOCK_STREAM;
            addrinfo* found = nullptr;
            if (getaddrinfo(host.c_str(), service.c_str(), &hints, &found) != 0) found = nullptr;
            const std::lock_guard<std::mutex> hold(shared->lock);
            if (shared->abandoned && found) {
                freeaddrinfo(found);
                found = nullptr;
            }
            shared->found = found;
            shared->done = true;
            shared->ended.notify_all();
        }).detach();
    } catch (const std::system_error&) {
        return nullptr;  // no thread to be had: as a name that cannot be found
    }
    std::unique_lock<std::mutex> hold(shared->lock);
    if (!shared->ended.wait_for(hold, std::chrono::milliseconds(timeoutMs),
                                [&] { return shared->done; })) {
        shared->abandoned = true;
        return nullptr;
    }
    return TAddresses(shared->found);
}

}  // namespace brelvia

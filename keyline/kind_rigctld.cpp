#include "keyline/kind_rigctld.h"

#include "keyline/target.h"

namespace brelvia {

TRigctldKind::TRigctldKind(INetApi& net, IReleaseGuard& guard, IWorker* worker)
    : FNet(net), FGuard(guard), FWorker(worker), FKeyer(net, guard) {
    if (worker) FOnWorker = std::make_unique<TAsyncKeyer>(FKeyer, *worker);
}

bool TRigctldKind::Names(const std::string& name) const {
    return name.rfind(kRigctldPrefix, 0) == 0;
}

TTarget TRigctldKind::Parse(const std::string& name) const {
    return ParseTarget(name);
}

void TRigctldKind::List(const std::vector<std::string>& named, std::vector<std::string>& items) {
    for (const std::string& name : named)
        if (Names(name)) items.push_back(name);
}

namespace {

// A radio's own keyer, on the worker where there is one.
class TOwnRigctldKeyer : public TAsyncKeyer {
public:
    TOwnRigctldKeyer(INetApi& net, IReleaseGuard& guard, IWorker& worker)
        : TAsyncKeyer(FKeyer, worker), FKeyer(net, guard) {}
    // What is still posted uses the keyer below: it is waited for before that keyer goes.
    ~TOwnRigctldKeyer() override { WaitIdle(); }

private:
    TRigctldKeyer FKeyer;
};

}  // namespace

std::unique_ptr<IKeyer> TRigctldKind::NewKeyer() {
    if (FWorker) return std::make_unique<TOwnRigctldKeyer>(FNet, FGuard, *FWorker);
    return std::make_unique<TRigctldKeyer>(FNet, FGuard);
}

IKeyer& TRigctldKind::Keyer() {
    if (FOnWorker) return *FOnWorker;
    return FKeyer;
}

}  // namespace brelvia

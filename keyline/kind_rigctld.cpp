#include "keyline/kind_rigctld.h"

#include "keyline/target.h"

namespace brelvia {

TRigctldKind::TRigctldKind(INetApi& net, IReleaseGuard& guard, IWorker* worker)
    : FKeyer(net, guard) {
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

IKeyer& TRigctldKind::Keyer() {
    if (FOnWorker) return *FOnWorker;
    return FKeyer;
}

}  // namespace brelvia

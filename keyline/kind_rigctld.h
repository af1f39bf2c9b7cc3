// Radios keyed through rigctld, named "rigctld:host:port" in the port list: the ones the operator
// named. Talked to on the worker where there is one, so the window never waits on a peer.
#pragma once

#include <memory>

#include "keyline/keyer_async.h"
#include "keyline/keyer_rigctld.h"
#include "keyline/netapi.h"
#include "keyline/releaseguard.h"
#include "keyline/targetkind.h"
#include "keyline/worker.h"

namespace brelvia {

class TRigctldKind : public ITargetKind {
public:
    // Without a worker, on the calling thread. The worker must outlive this kind: what is still
    // posted there is waited for as it goes.
    TRigctldKind(INetApi& net, IReleaseGuard& guard, IWorker* worker = nullptr);
    bool Names(const std::string& name) const override;
    TTarget Parse(const std::string& name) const override;
    void List(const std::vector<std::string>& named, std::vector<std::string>& items) override;
    IKeyer& Keyer() override;
    std::unique_ptr<IKeyer> NewKeyer() override;

private:
    INetApi& FNet;
    IReleaseGuard& FGuard;
    IWorker* FWorker;
    TRigctldKeyer FKeyer;
    std::unique_ptr<TAsyncKeyer> FOnWorker;
};

}  // namespace brelvia

// USB sound interfaces whose GPIO pin keys the transmitter, named "gpio:hidraw0" in the port list.
#pragma once

#include "keyline/hidapi.h"
#include "keyline/keyer_gpio.h"
#include "keyline/releaseguard.h"
#include "keyline/targetkind.h"

namespace brelvia {

class TGpioKind : public ITargetKind {
public:
    TGpioKind(IHidApi& hid, IReleaseGuard& guard) : FHid(hid), FGuard(guard), FKeyer(hid, guard) {}
    bool Names(const std::string& name) const override;
    TTarget Parse(const std::string& name) const override;
    // The keying interfaces the system lists now, in the order of their numbers.
    void List(const std::vector<std::string>& named, std::vector<std::string>& items) override;
    IKeyer& Keyer() override { return FKeyer; }
    std::unique_ptr<IKeyer> NewKeyer() override {
        return std::make_unique<TGpioKeyer>(FHid, FGuard);
    }

private:
    IHidApi& FHid;
    IReleaseGuard& FGuard;
    TGpioKeyer FKeyer;
};

}  // namespace brelvia

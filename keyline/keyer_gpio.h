// A USB sound interface as a keyer: one output report keys its GPIO pin, one releases it (an
// active-high pin is keyed high, an active-low one low).
#pragma once

#include <string>

#include "core/exception.h"
#include "core/messages.h"
#include "keyline/guardkind_gpio.h"
#include "keyline/hidapi.h"
#include "keyline/keyer.h"
#include "keyline/releaseguard.h"

namespace brelvia {

class EGpio : public ETargetError {
public:
    using ETargetError::ETargetError;
};

// Opens `node` when it is a keying interface. kNoHid when it cannot be opened (`opened` false,
// `error` says why), or when it opened but is not one: another device has the node's name now
// (`error` None), or the device did not tell its ids (`error` says why). The keyer and the
// release guard both open an interface this way.
THidHandle OpenKeyingInterface(IHidApi& api, const std::string& node, THidError& error,
                               bool& opened);

class TGpioKeyer : public IKeyer {
public:
    explicit TGpioKeyer(IHidApi& api) : FApi(api), FGuard(FNoGuard) {}
    // The guard is told of each keying before the pin rises, and of each confirmed drop.
    TGpioKeyer(IHidApi& api, IReleaseGuard& guard) : FApi(api), FGuard(guard) {}
    // Drops the pin and closes; a failure here is swallowed: a destructor cannot raise.
    ~TGpioKeyer() override;
    TGpioKeyer(const TGpioKeyer&) = delete;
    TGpioKeyer& operator=(const TGpioKeyer&) = delete;

    bool Key(const TKeyRequest& request) override;
    // Drops the pin and closes. A drop the interface, still there, did not take leaves it open
    // and unconfirmed: the next Release writes the drop again.
    void Release() override;
    void CheckPresent() override;
    bool Open() const override { return FHandle != kNoHid; }
    bool Unconfirmed() const override { return FUnconfirmed; }

private:
    bool WriteReport(bool keyed, THidError& error);
    void CloseHandle();
    // The pin is down, or its interface has gone and the pin with it.
    void Dropped() { FGuard.Released(GpioGuardTarget(FGuardNode, FPin, FLow)); }

    IHidApi& FApi;
    TNoReleaseGuard FNoGuard;
    IReleaseGuard& FGuard;
    THidHandle FHandle = kNoHid;
    std::string FNode;
    // The name by which the guard opens the interface again (IHidApi::StableName).
    std::string FGuardNode;
    int FPin = kGpioPinDefault;
    bool FLow = false;  // the pin keys by going low
    bool FUnconfirmed = false;
};

}  // namespace brelvia

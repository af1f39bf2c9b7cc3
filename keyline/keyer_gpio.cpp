#include "keyline/keyer_gpio.h"

namespace brelvia {

namespace {

const char* OpenMessage(THidError error) {
    switch (error) {
        case THidError::NotFound:
        case THidError::Gone:
            return msg::kGpioNotFound;
        case THidError::Denied:
            return msg::kGpioDenied;
        default:
            return msg::kGpioWrite;
    }
}

}  // namespace

THidHandle OpenKeyingInterface(IHidApi& api, const std::string& node, THidError& error,
                               bool& opened) {
    const THidHandle h = api.Open(node, error);
    opened = h != kNoHid;
    if (!opened) return kNoHid;
    // The node's name may have passed to another device since the list was read.
    uint16_t vendor = 0, product = 0;
    error = THidError::None;
    if (api.GetIds(h, vendor, product, error) && IsKeyingInterface(vendor, product)) return h;
    api.Close(h);
    return kNoHid;
}

TGpioKeyer::~TGpioKeyer() {
    try {
        Release();
    } catch (...) {
        // Nothing can be reported from a destructor; the node is closed all the same (the
        // release guard goes on with a drop that was not taken).
    }
    if (Open()) CloseHandle();
}

bool TGpioKeyer::Key(const TKeyRequest& request) {
    if (Open()) return true;
    FNode = request.target.device;
    FPin = GpioPinOrDefault(request.gpioPin);
    FLow = request.gpioLow;
    THidError error = THidError::None;
    bool opened = false;
    FHandle = OpenKeyingInterface(FApi, FNode, error, opened);
    // Only a keying interface gets the report.
    if (FHandle == kNoHid)
        throw EGpio((opened ? msg::kGpioNotInterface : OpenMessage(error)) + FNode);
    FGuardNode = FApi.StableName(FHandle, FNode);
    // An active-low pin may sit low (keying) until it is first set: it is released at once,
    // before the guard is told, so nothing between the open and the keying transmits.
    if (FLow && !WriteReport(false, error)) {
        CloseHandle();
        throw EGpio((error == THidError::Gone ? msg::kGpioGone : msg::kGpioWrite) + FNode);
    }
    FGuard.Keying(WithTail(GpioGuardTarget(FGuardNode, FPin, FLow), request.tailMs));
    if (!WriteReport(true, error)) {
        // The pin may be up if the chip took the report and the answer got lost: drop it.
        THidError dropError = THidError::None;
        if (WriteReport(false, dropError) || dropError == THidError::Gone) Dropped();
        CloseHandle();
        throw EGpio(msg::kGpioWrite + FNode);
    }
    return true;
}

void TGpioKeyer::Release() {
    if (!Open()) return;
    THidError error = THidError::None;
    const bool dropped = WriteReport(false, error);
    FUnconfirmed = !dropped && error != THidError::Gone;
    if (FUnconfirmed) {
        // The interface is there and did not take the drop: the pin may still be up. The node
        // stays open, and the next Release writes the drop again.
        throw EGpio(msg::kGpioWrite + FNode);
    }
    CloseHandle();
    Dropped();
    if (!dropped) throw EGpio(msg::kGpioGone + FNode);
}

void TGpioKeyer::CheckPresent() {
    if (!Open()) return;
    uint16_t vendor = 0, product = 0;
    THidError error = THidError::None;
    if (!FApi.GetIds(FHandle, vendor, product, error)) throw EGpio(msg::kGpioGone + FNode);
}

bool TGpioKeyer::WriteReport(bool keyed, THidError& error) {
    const TGpioReport report = GpioReport(FPin, keyed, FLow);
    return FApi.Write(FHandle, report.data(), report.size(), error);
}

void TGpioKeyer::CloseHandle() {
    FApi.Close(FHandle);
    FHandle = kNoHid;
}

}  // namespace brelvia

// The modal box of an error report: the text, an error icon and an OK button, captioned with
// the application title. The front-end shows its toolkit's box; tests stand in for it.
#pragma once

#include <string>

namespace brelvia {

class IReportBox {
public:
    virtual ~IReportBox() = default;
    // Returns once the operator has closed the box. The box runs its own loop meanwhile, so
    // every other event (timer ticks, capture, the worker's news, posted calls) is handled.
    virtual void Show(const std::string& text) = 0;
};

}  // namespace brelvia

// Calls posted to the GUI thread on Qt: each a queued call, so it runs from an event of its
// own. Those still waiting when the poster goes are dropped with it.
#pragma once

#include <QObject>
#include <functional>
#include <utility>

#include "app/poster.h"

namespace brelvia {

class TPosterQt : public IPoster {
public:
    void Post(std::function<void()> call) override {
        QMetaObject::invokeMethod(&FContext, std::move(call), Qt::QueuedConnection);
    }

private:
    QObject FContext;
};

}  // namespace brelvia

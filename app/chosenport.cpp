#include "app/chosenport.h"

#include <utility>

#include "core/messages.h"
#include "keyline/comport.h"
#include "keyline/target.h"
#include "keyline/targetlist.h"

namespace brelvia {

void ShowListed(TView& view, std::vector<std::string> items, std::vector<std::string> ids) {
    const std::string selected = view.PortStoredName();
    view.ports = std::move(items);
    view.portIds = std::move(ids);
    view.portIndex = view.FindPort(selected);
    if (const int kept = view.FindPort(view.keptTarget); kept >= 0) {
        view.portIndex = kept;
        view.keptTarget.clear();
    } else if (view.portIndex < 0 && view.keptTarget.empty()) {
        view.keptTarget = selected;
    }
}

void FollowChosenPort(IPortSource& ports, const TTargetKinds& kinds, TView& view) {
    const bool selected = !view.PortName().empty();
    const std::string chosen = selected ? view.PortStoredName() : view.keptTarget;
    if (chosen.empty() || NamesAKind(chosen)) return;
    // Asked first on its own: the usual press finds its port where the list shows it, and
    // does not wait for every target to be listed again.
    const std::string now = ports.PortNow(chosen);
    if (selected ? now == view.PortName() : now.empty()) return;
    std::vector<std::string> items, ids;
    EnumTargets(ports, kinds, view.rigctldTargets, items, ids);
    ShowListed(view, std::move(items), std::move(ids));
    if (selected && view.PortName().empty()) throw EComPort(msg::kNoPort);
}

}  // namespace brelvia

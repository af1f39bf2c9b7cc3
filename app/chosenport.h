// The port the operator chose, followed by its lasting name. The list the drop-down shows was
// read when it last dropped down, and adapters pulled out and plugged in since may have taken
// each other's kernel names: a press looks the chosen one up again before it keys anything.
#pragma once

#include <string>
#include <vector>

#include "app/view.h"
#include "keyline/portlist.h"
#include "keyline/targetkind.h"

namespace brelvia {

// Shows the targets listed now (`items`, and `ids` their lasting names). The selection follows
// its port, found by its lasting name where it has one; a kept port that is back is the
// operator's choice again; a selected port that has gone leaves no selection (never another
// port in its place) and is kept for the save instead.
void ShowListed(TView& view, std::vector<std::string> items, std::vector<std::string> ids);

// Before a press keys the chosen serial port (the selected one, or the kept one when none is
// selected): where the system lists it now under another name than the selected item's, or no
// longer, the list is read again and shown as it is (ShowListed), so that the press keys the
// chosen adapter under its name of now. Raises EComPort "no such port" when the selected one has
// gone: the press must key nothing, least of all the adapter that took over its old name. Raises
// as the port listing does.
void FollowChosenPort(IPortSource& ports, const TTargetKinds& kinds, TView& view);

}  // namespace brelvia

// The further outputs the station keys before the window's own target, as ptt.ini lists them:
// which of them can be keyed, and what is said about the others.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "keyline/outputspec.h"
#include "settings/settings.h"

namespace brelvia {

struct TOutputEntry {
    std::string line;  // as ptt.ini has it: "Output2=ttyUSB1 RTS lead 25"
    TOutputSpec setup;
};

// Whether two names of the port list are one target (a port's lasting name and its name now).
using TSameTarget = std::function<bool(const std::string&, const std::string&)>;

// The outputs of `station` in number order, leaving out each that cannot be read, that names a
// target an output above it names already, or that names `own`, the window's target. Each one
// left out is said in `problems`, naming its line of ptt.ini.
std::vector<TOutputEntry> StationOutputs(const TStationSettings& station, const std::string& own,
                                         const TSameTarget& same,
                                         std::vector<std::string>& problems);

// What is said of a PttTail value that cannot be read; empty when there is none.
std::string PttTailProblem(const TStationSettings& station);

}  // namespace brelvia

/*
 * Turns the stored output keys into the list of outputs that can be keyed, adding one message to
 * `problems` for each key it has to refuse. Absent and empty keys are passed over in silence, and
 * messages already in `problems` stay.
 */
#include "app/stationoutputs.h"

#include "core/messages.h"

namespace brelvia {

std::vector<TOutputEntry> StationOutputs(const TStationSettings& station, const std::string& own,
                                         const TSameTarget& same,
                                         std::vector<std::string>& problems) {
    std::vector<TOutputEntry> entries;
    for (size_t i = 0; i < station.outputs.size(); ++i) {
        if (!station.outputs[i] || station.outputs[i]->empty()) continue;
        TOutputEntry entry;
        entry.line = kOutputKey + std::to_string(i + 1) + "=" + *station.outputs[i];
        if (!ParseOutputSpec(*station.outputs[i], entry.setup)) {
            problems.push_back(msg::kOutputUnread + entry.line);
            continue;
        }
        if (!own.empty() && same(entry.setup.target, own)) {
            problems.push_back(msg::kOutputIsTarget + entry.line);
            continue;
        }
        // Only entries accepted so far are compared: if Output1 and Output3 name one port, Output1
        // stays and Output3 is reported. A line that was left out blocks nothing below it.
        bool twice = false;
        for (const TOutputEntry& above : entries)
            twice = twice || same(entry.setup.target, above.setup.target);
        if (twice) {
            problems.push_back(msg::kOutputTwice + entry.line);
            continue;
        }
        entries.push_back(std::move(entry));
    }
    return entries;
}

std::string PttTailProblem(const TStationSettings& station) {
    if (station.pttTailUnread.empty()) return {};
    return msg::kOutputUnread + std::string(kPttTailKey) + "=" + station.pttTailUnread;
}

}  // namespace brelvia

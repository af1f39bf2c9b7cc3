// The route of the tray's messages: the notification server until one Notify fails or has no
// answer in time, then the tray for the rest of the run, with no message lost on the way.
#include "tray/messageroute.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace brelvia {
namespace {

TEST(MessageRoute, AMessageTheServerDoesNotTakeGoesToTheTrayAndSoDoEveryLaterOne) {
    // Each step: 'm' a new message, or the answer to the oldest Notify still unanswered:
    // 'y' delivered, 'n' failed or unanswered in time. What happens to each message, in order:
    // "server" (the server took it), "tray" (sent, then shown by the tray), "tray at once".
    struct TCase {
        const char* name;
        std::string steps;
        std::vector<std::string> fates;
    };
    const TCase cases[] = {
        {"the server takes every message", "mymy", {"server", "server"}},
        {"the first fails", "mnm", {"tray", "tray at once"}},
        {"a later one fails", "mymnmm", {"server", "tray", "tray at once", "tray at once"}},
        // Several in flight when the server fails: each one's own answer decides its message.
        {"two in flight, the first fails", "mmnym", {"tray", "server", "tray at once"}},
        {"two in flight, both fail", "mmnnm", {"tray", "tray", "tray at once"}},
        {"two in flight, the second fails", "mmynm", {"server", "tray", "tray at once"}},
        {"a failure, then deliveries", "mnmm", {"tray", "tray at once", "tray at once"}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.name);
        TMessageRoute route;
        std::vector<std::string> fates;
        std::vector<size_t> inFlight;  // indices into fates of the messages sent to the server
        for (const char step : c.steps) {
            if (step == 'm') {
                fates.push_back(route.ToServer() ? "sent" : "tray at once");
                if (route.ToServer()) inFlight.push_back(fates.size() - 1);
                continue;
            }
            ASSERT_FALSE(inFlight.empty());
            const size_t message = inFlight.front();
            inFlight.erase(inFlight.begin());
            fates[message] = route.Answered(step == 'y') ? "tray" : "server";
        }
        EXPECT_TRUE(inFlight.empty());
        EXPECT_EQ(fates, c.fates);
    }
}

}  // namespace
}  // namespace brelvia

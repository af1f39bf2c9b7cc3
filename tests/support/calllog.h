// What every double of tests/support records, and how a test makes one of its calls fail: one
// text per call ("Name" or "Name args"), in order, in the double's own `calls` or in a log it
// shares with other doubles (so their order shows); a call whose name or whole text is listed in
// `fail` fails, and the one named by `failOnce` fails once.
#pragma once

#include <algorithm>
#include <set>
#include <string>
#include <vector>

namespace brelvia::test {

using Trace = std::vector<std::string>;

class TCallLog {
public:
    Trace calls;
    std::set<std::string> fail;
    std::string failOnce;

    // Records into `log` from now on instead of `calls`.
    void ShareLog(Trace& log) { FShared = &log; }
    // How often a call of this name (or whole text) was recorded.
    int Count(const std::string& nameOrText) const {
        const Trace& log = FShared ? *FShared : calls;
        return static_cast<int>(std::count_if(log.begin(), log.end(), [&](const std::string& t) {
            return t == nameOrText || t.rfind(nameOrText + " ", 0) == 0;
        }));
    }

protected:
    // Records the call; false when the test made it fail.
    bool Record(const std::string& name, const std::string& args = "") {
        const std::string text = args.empty() ? name : name + " " + args;
        (FShared ? *FShared : calls).push_back(text);
        if (!failOnce.empty() && (failOnce == name || failOnce == text)) {
            failOnce.clear();
            return false;
        }
        return !fail.contains(name) && !fail.contains(text);
    }

private:
    Trace* FShared = nullptr;
};

}  // namespace brelvia::test

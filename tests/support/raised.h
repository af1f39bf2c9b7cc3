// What an action raised: the text of the exception, or "" when it raised nothing.
#pragma once

#include <exception>
#include <functional>
#include <string>

namespace brelvia::test {

inline std::string Raised(const std::function<void()>& action) {
    try {
        action();
    } catch (const std::exception& e) {
        return e.what();
    }
    return "";
}

}  // namespace brelvia::test

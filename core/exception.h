// Every failure of the program is raised as an exception that carries its fixed message text;
// the front-end's top-level handler shows it (see app/errorreport.h); the texts are in
// core/messages.h.
#pragma once

#include <stdexcept>
#include <string>

namespace brelvia {

class Exception : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

}  // namespace brelvia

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

// A keying target failed: the serial port (EComPort), a GPIO interface (EGpio), rigctld
// (ERigctld), or a target of a kind the program cannot key. Reported as every failure is; the
// watch and the keying state take any of them alike.
class ETargetError : public Exception {
public:
    using Exception::Exception;
};

}  // namespace brelvia

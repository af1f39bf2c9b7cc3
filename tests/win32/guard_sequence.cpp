// Stands in for the program keying a sequence of outputs under wine: two radios behind rigctld
// (ports given), keyed in order through the real keyer, the first with a tail, each told to the
// release guard, which is this executable started again with the guard's flag, as the program
// starts its own. Prints "keyed" once both are, then waits to be killed.
//   guard_sequence PORT_FIRST TAIL_MS PORT_SECOND
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "keyline/guardlink_win32.h"
#include "keyline/hidapi_win32.h"
#include "keyline/keyer_rigctld.h"
#include "keyline/netapi_win32.h"

#include <windows.h>  // after the project's headers

namespace {

brelvia::TKeyRequest Rig(const char* port, int tailMs) {
    brelvia::TKeyRequest r;
    r.target = brelvia::ParseTarget(std::string("rigctld:127.0.0.1:") + port);
    r.tailMs = tailMs;
    return r;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 2 && std::strcmp(argv[1], brelvia::kGuardFlag) == 0) {
        brelvia::THidApiWin32 hid;
        return brelvia::RunReleaseGuard(hid);
    }
    if (argc != 4) return 2;
    brelvia::TNetApiWin32 net;
    brelvia::TGuardLinkWin32 guard;
    brelvia::TRigctldKeyer first(net, guard), second(net, guard);
    if (!first.Key(Rig(argv[1], std::atoi(argv[2]))) || !second.Key(Rig(argv[3], 0))) return 1;
    std::printf("keyed\n");
    std::fflush(stdout);
    ::Sleep(INFINITE);
    return 0;
}

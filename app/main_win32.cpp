// BRELVIA.exe: the program keys the line through the system's comm API. mingw's start-up code
// calls main for a GUI-subsystem program as well.
#include "app/window_win32.h"
#include "keyline/commapi_win32.h"
#include "keyline/hidapi_win32.h"

int main() {
    brelvia::TCommApiWin32 comm;
    brelvia::THidApiWin32 hid;
    return brelvia::BrelviaMain(comm, comm, hid);
}

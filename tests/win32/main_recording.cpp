// The test build of the program: the real front-end and backends, keying a recording comm API
// and a recording HID API.
#include "app/window_win32.h"
#include "tests/win32/recording_comm.h"
#include "tests/win32/recording_hid.h"

int main() {
    brelvia::test::TRecordingComm comm;
    brelvia::test::TRecordingHid hid;
    return brelvia::BrelviaMain(comm, comm, hid);
}

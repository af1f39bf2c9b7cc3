// The test build of the program: the real front-end and backends, keying a recording comm API.
#include "app/window_win32.h"
#include "tests/win32/recording_comm.h"

int main() {
    brelvia::test::TRecordingComm comm;
    return brelvia::BrelviaMain(comm);
}

// Where the tray's passing messages go: to the desktop's notification server while it takes
// them, else to the tray's own message. A desktop may leave a server's bus name behind that
// cannot start (a service file of a desktop no longer used): a Notify that fails or has no
// answer within a second sends its message to the tray at once, and every later message goes
// there straight away, so that none is lost and none waits on that server again.
#pragma once

namespace brelvia {

class TMessageRoute {
public:
    // How long a Notify may go without an answer before its message goes to the tray.
    static constexpr int kAnswerMs = 1000;

    // True while a new message is to go to the notification server.
    bool ToServer() const { return !FFellBack; }

    // The answer to one Notify (`delivered`: the server took it; false for an error or no
    // answer in time). True when that message must now go to the tray.
    bool Answered(bool delivered) {
        if (delivered) return false;
        FFellBack = true;
        return true;
    }

private:
    bool FFellBack = false;
};

}  // namespace brelvia

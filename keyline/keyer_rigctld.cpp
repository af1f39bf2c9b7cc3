#include "keyline/keyer_rigctld.h"

#include <cstdlib>

namespace brelvia {

bool ParseRigctldReport(const std::string& line, int& code) {
    constexpr const char* kReport = "RPRT ";
    if (line.compare(0, 5, kReport) != 0 || line.size() == 5) return false;
    char* end = nullptr;
    const long v = std::strtol(line.c_str() + 5, &end, 10);
    if (end == nullptr || (*end != '\0' && *end != ' ')) return false;
    code = static_cast<int>(v);
    return true;
}

namespace {

TRigctldAnswer SetCommand(INetApi& net, TSocket socket, const char* command, int& code,
                          std::string& line) {
    if (socket == kNoSocket) return TRigctldAnswer::Lost;
    if (!net.Send(socket, std::string(command) + "\n") ||
        !net.ReadLine(socket, kRigctldAnswerMs, line))
        return TRigctldAnswer::Lost;
    if (!ParseRigctldReport(line, code)) return TRigctldAnswer::Bad;
    return code == 0 ? TRigctldAnswer::Ok : TRigctldAnswer::Refused;
}

// "t": Ok when the rig answers that it does not transmit.
TRigctldAnswer AskNotTransmitting(INetApi& net, TSocket socket, int& code, std::string& line) {
    if (!net.Send(socket, "t\n") || !net.ReadLine(socket, kRigctldAnswerMs, line))
        return TRigctldAnswer::Lost;
    if (line == "0") return TRigctldAnswer::Ok;
    // "1": still transmitting, which is a refusal of the release; an error is its report.
    if (line == "1") {
        code = 0;
        return TRigctldAnswer::Refused;
    }
    return ParseRigctldReport(line, code) && code != 0 ? TRigctldAnswer::Refused
                                                       : TRigctldAnswer::Bad;
}

}  // namespace

TRigctldAnswer ReleaseRigctld(INetApi& net, const std::string& host, int port, bool askRig,
                              int& code, std::string& line, bool& reached) {
    const TSocket socket = net.Connect(host, port, kRigctldConnectMs);
    reached = socket != kNoSocket;
    if (!reached) return TRigctldAnswer::Lost;
    TRigctldAnswer answer = SetCommand(net, socket, "T 0", code, line);
    if (answer == TRigctldAnswer::Ok && askRig)
        answer = AskNotTransmitting(net, socket, code, line);
    net.Close(socket);
    return answer;
}

TRigctldKeyer::~TRigctldKeyer() {
    try {
        // An unconfirmed release is not tried again here, at the program's end: the release
        // guard goes on trying it.
        if (Open()) Release();
    } catch (...) {
        // Nothing can be reported from a destructor; the connection is closed all the same.
    }
}

bool TRigctldKeyer::Key(const TKeyRequest& request) {
    if (Open()) return true;
    FHost = request.target.host;
    FPort = request.target.port;
    if (FPort <= 0) throw ERigctld(msg::kRigctldNoConnection + request.target.Label());
    FSocket = FNet.Connect(FHost, FPort, kRigctldConnectMs);
    if (FSocket == kNoSocket) throw ERigctld(msg::kRigctldNoConnection + request.target.Label());
    FGuard.Keying(WithTail(GuardTarget(), request.tailMs));
    int code = 0;
    const TAnswer answer = Command("T 1", code);
    if (answer == TAnswer::Lost) {
        // No answer in time, or the connection dropped: the rig may have keyed, and rigctld
        // holds PTT after its client has gone. It is released as an unconfirmed release is,
        // over a new connection that asks the rig itself; until that is confirmed, the rig may
        // transmit, and the watch tries again.
        CloseSocket();
        FUnconfirmed = true;
        int releaseCode = 0;
        if (ReleaseAgain(releaseCode, true) == TAnswer::Ok) {
            FUnconfirmed = false;
            FGuard.Released(GuardTarget());
        }
        Raise(answer, code);
    }
    if (answer != TAnswer::Ok) {
        // "T 0" follows on the same connection, which rigctld runs after "T 1" even when this
        // end has closed by then. Only a refusal says the rig did not key; after an answer that
        // is no report, the guard keeps it.
        FNet.Send(FSocket, "T 0\n");
        CloseSocket();
        if (answer == TAnswer::Refused) FGuard.Released(GuardTarget());
        Raise(answer, code);
    }
    return true;
}

void TRigctldKeyer::Release() {
    if (!Open() && !FUnconfirmed) return;
    int code = 0;
    TAnswer answer = TAnswer::Lost;
    if (Open()) {
        answer = Command("T 0", code);
        CloseSocket();
        // The connection has dropped (rigctld restarted, the network came back): a new
        // connection carries the release.
        if (answer == TAnswer::Lost) answer = ReleaseAgain(code, false);
    } else {
        answer = ReleaseAgain(code, true);
    }
    // rigctld holds PTT after its client has gone, so a rig that refused, did not answer or
    // cannot be reached may still transmit: the next Release tries again, and the guard keeps
    // it until then.
    FUnconfirmed = answer != TAnswer::Ok;
    if (answer != TAnswer::Ok) Raise(answer, code);
    FGuard.Released(GuardTarget());
}

TRigctldKeyer::TAnswer TRigctldKeyer::ReleaseAgain(int& code, bool askRig) {
    std::string line;
    bool reached = false;
    return ReleaseRigctld(FNet, FHost, FPort, askRig, code, line, reached);
}

void TRigctldKeyer::CheckPresent() {
    if (Open() && FNet.Lost(FSocket)) Raise(TAnswer::Lost, 0);
}

TRigctldKeyer::TAnswer TRigctldKeyer::Command(const char* command, int& code) {
    std::string line;
    return SetCommand(FNet, FSocket, command, code, line);
}

void TRigctldKeyer::Raise(TAnswer answer, int code) const {
    TTarget t;
    t.kind = TTargetKind::Rigctld;
    t.host = FHost;
    t.port = FPort;
    switch (answer) {
        case TAnswer::Refused:
            throw ERigctld(msg::kRigctldRefused + t.Label() + ", RPRT " + std::to_string(code));
        case TAnswer::Bad:
            throw ERigctld(msg::kRigctldBadAnswer + t.Label());
        default:
            throw ERigctld(msg::kRigctldLost + t.Label());
    }
}

void TRigctldKeyer::CloseSocket() {
    if (FSocket != kNoSocket) FNet.Close(FSocket);
    FSocket = kNoSocket;
}

}  // namespace brelvia

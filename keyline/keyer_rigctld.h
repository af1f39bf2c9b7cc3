// A radio keyed through rigctld: "T 1" keys and "T 0" releases over one kept TCP connection,
// and each "RPRT n" answer is checked. Every wait is bounded, since the GUI thread waits.
#pragma once

#include <string>

#include "core/exception.h"
#include "core/messages.h"
#include "keyline/guardkind_rigctld.h"
#include "keyline/keyer.h"
#include "keyline/netapi.h"
#include "keyline/releaseguard.h"

namespace brelvia {

class ERigctld : public ETargetError {
public:
    using ETargetError::ETargetError;
};

// How long a connection may take to be made, and an answer to come.
inline constexpr int kRigctldConnectMs = 1000;
inline constexpr int kRigctldAnswerMs = 1500;

// "RPRT <n>": true with the code; anything else is not an answer to a set command.
bool ParseRigctldReport(const std::string& line, int& code);

// What rigctld made of a command: done, refused (with the rig's code), an answer that is no
// report, or no answer at all (no connection, dropped, or not in time).
enum class TRigctldAnswer { Ok, Refused, Bad, Lost };

// A release over a connection of its own: "T 0" and, with `askRig`, "t", for the rig itself
// to say it stopped; closed again. `line` is the last line read, `reached` whether a connection
// was made. The keyer and the release guard both release this way.
TRigctldAnswer ReleaseRigctld(INetApi& net, const std::string& host, int port, bool askRig,
                              int& code, std::string& line, bool& reached);

class TRigctldKeyer : public IKeyer {
public:
    explicit TRigctldKeyer(INetApi& net) : FNet(net), FGuard(FNoGuard) {}
    // The guard is told of each keying before "T 1" and of each release rigctld confirmed.
    TRigctldKeyer(INetApi& net, IReleaseGuard& guard) : FNet(net), FGuard(guard) {}
    // Releases (sends "T 0") and closes; a failure here is swallowed.
    ~TRigctldKeyer() override;
    TRigctldKeyer(const TRigctldKeyer&) = delete;
    TRigctldKeyer& operator=(const TRigctldKeyer&) = delete;

    bool Key(const TKeyRequest& request) override;
    // Always tries "T 0", over a new connection once when the kept one has dropped; then
    // closes. A rig that refused it, did not answer or cannot be reached stays unconfirmed: the
    // next Release connects again, sends "T 0" and asks "t" until the rig says it no longer
    // transmits.
    void Release() override;
    void CheckPresent() override;
    bool Open() const override { return FSocket != kNoSocket; }
    bool Unconfirmed() const override { return FUnconfirmed; }

private:
    using TAnswer = TRigctldAnswer;
    TAnswer Command(const char* command, int& code);
    // Over a new connection, as ReleaseRigctld: with `askRig` after a release that was not
    // confirmed, or a keying whose answer did not come.
    TAnswer ReleaseAgain(int& code, bool askRig);
    [[noreturn]] void Raise(TAnswer answer, int code) const;
    void CloseSocket();
    TGuardTarget GuardTarget() const { return RigctldGuardTarget(FHost, FPort); }

    INetApi& FNet;
    TNoReleaseGuard FNoGuard;
    IReleaseGuard& FGuard;
    TSocket FSocket = kNoSocket;
    std::string FHost;
    int FPort = 0;
    bool FUnconfirmed = false;
};

}  // namespace brelvia

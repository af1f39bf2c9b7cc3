// A radio keyed through rigctld: "T 1" keys and "T 0" releases over one kept TCP connection,
// and each "RPRT n" answer is checked. Every wait is bounded, since the GUI thread waits.
#pragma once

#include <string>

#include "core/messages.h"
#include "keyline/keyer.h"
#include "keyline/netapi.h"

namespace brelvia {

// How long a connection may take to be made, and an answer to come.
inline constexpr int kRigctldConnectMs = 1000;
inline constexpr int kRigctldAnswerMs = 1500;

class TRigctldKeyer : public IKeyer {
public:
    explicit TRigctldKeyer(INetApi& net) : FNet(net) {}
    // Releases (sends "T 0") and closes; a failure here is swallowed.
    ~TRigctldKeyer() override;
    TRigctldKeyer(const TRigctldKeyer&) = delete;
    TRigctldKeyer& operator=(const TRigctldKeyer&) = delete;

    bool Key(const TKeyRequest& request) override;
    // Always tries "T 0", over a new connection once when the kept one has dropped; then
    // closes.
    void Release() override;
    void CheckPresent() override;
    bool Open() const override { return FSocket != kNoSocket; }

private:
    enum class TAnswer { Ok, Refused, Bad, Lost };
    TAnswer Command(const char* command, int& code);
    [[noreturn]] void Raise(TAnswer answer, int code) const;
    void CloseSocket();

    INetApi& FNet;
    TSocket FSocket = kNoSocket;
    std::string FHost;
    int FPort = 0;
};

}  // namespace brelvia

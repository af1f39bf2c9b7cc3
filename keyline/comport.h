// The serial port component that keys the transmitter: it opens a port, and raises or drops its
// RTS and DTR lines. It never reads or writes data.
#pragma once

#include <cstdint>
#include <string>

#include "core/exception.h"
#include "core/messages.h"
#include "keyline/commapi.h"

namespace brelvia {

class EComPort : public ETargetError {
public:
    using ETargetError::ETargetError;
};

enum TBaudRate : uint8_t {
    br110,
    br300,
    br600,
    br1200,
    br2400,
    br4800,
    br9600,
    br14400,
    br19200,
    br38400,
    br56000,
    br57600,
    br115200,
    br128000,
    br256000
};
enum TByteSize : uint8_t { bs5, bs6, bs7, bs8 };
enum TParity : uint8_t { paNone, paOdd, paEven, paMark, paSpace };
enum TStopBits : uint8_t { sb1, sb1_5, sb2 };
enum TSyncMethod : uint8_t { smThreadSync, smWindowSync, smNone };

// Bits per second of each TBaudRate.
uint32_t BaudRateValue(TBaudRate r);

class TBComPort;

class TComTimeouts {
public:
    explicit TComTimeouts(TBComPort* owner) : OwnerPort(owner) {}

    int32_t ReadInterval() const { return FReadInterval; }
    int32_t ReadTotalMultiplier() const { return FReadTotalMultiplier; }
    int32_t ReadTotalConstant() const { return FReadTotalConstant; }
    int32_t WriteTotalMultiplier() const { return FWriteTotalMultiplier; }
    int32_t WriteTotalConstant() const { return FWriteTotalConstant; }
    // Each setter stores a changed value and has the owner apply the time-outs.
    void SetReadInterval(int32_t v);
    void SetReadTotalMultiplier(int32_t v);
    void SetReadTotalConstant(int32_t v);
    void SetWriteTotalMultiplier(int32_t v);
    void SetWriteTotalConstant(int32_t v);
    // Copies the five values into `target` field by field; nothing is applied.
    void AssignTo(TComTimeouts& target) const;

private:
    void Changed(int32_t& field, int32_t v);

    TBComPort* OwnerPort;
    int32_t FReadInterval = -1;
    int32_t FReadTotalMultiplier = 0;
    int32_t FReadTotalConstant = 0;
    int32_t FWriteTotalMultiplier = 100;
    int32_t FWriteTotalConstant = 1000;
};

class TBComPort {
public:
    explicit TBComPort(ICommApi& api);
    // Closes the port; lines are dropped. A failure here is swallowed: a destructor cannot raise.
    ~TBComPort();
    TBComPort(const TBComPort&) = delete;
    TBComPort& operator=(const TBComPort&) = delete;

    // Opens and configures the device named by Port. Returns true or raises EComPort.
    bool Open();
    // Releases DTR, then RTS (drops an active-high line, raises an active-low one), aborts
    // pending transfers and closes the device. Every step is tried and the device is always
    // closed; only then does the first failure raise. True or raises.
    bool Close();
    // Asks an open device for its modem status, a cheap request that fails once the device has
    // gone (unplugged, hung up): raises "Ошибка функции GetCommModemStatus" then. Does nothing
    // while closed.
    void CheckPresent();
    // Keys (true) or releases the line: raises or drops an active-high line, the other way round
    // for an active-low one.
    void SetRTS(bool value);
    void SetDTR(bool value);

    void ApplyBuffers();
    void ApplyCommState();
    void ApplyTimeouts();

    bool Connected() const { return FConnected; }
    TCommHandle PortHandle() const { return FPortHandle; }

    TBaudRate BaudRate() const { return FBaudRate; }
    TByteSize ByteSize() const { return FByteSize; }
    TParity Parity() const { return FParity; }
    TStopBits StopBits() const { return FStopBits; }
    int32_t InBufSize() const { return FInBufSize; }
    int32_t OutBufSize() const { return FOutBufSize; }
    const std::string& Port() const { return FPort; }
    TSyncMethod SyncMethod() const { return FSyncMethod; }
    const TComTimeouts& Timeouts() const { return FTimeouts; }
    TComTimeouts& Timeouts() { return FTimeouts; }

    void SetBaudRate(TBaudRate v);
    void SetByteSize(TByteSize v);
    void SetParity(TParity v);
    void SetStopBits(TStopBits v);
    void SetInBufSize(int32_t v);
    void SetOutBufSize(int32_t v);
    void SetPort(const std::string& v);
    void SetSyncMethod(TSyncMethod v);
    void SetTimeouts(const TComTimeouts& v);
    // The lines the device control block asks for (enabled or disabled DTR and RTS control).
    // Set them before Open to the lines the caller is about to choose, so that applying the
    // block never raises a line that is to stay down, not even for a moment. Both are enabled
    // unless set otherwise.
    void SetLineControl(bool rts, bool dtr);
    bool RtsControl() const { return FRtsControl; }
    bool DtrControl() const { return FDtrControl; }
    // The lines that key by going low. Each is raised (released) as the block is applied, from
    // the open, whatever its line control says; with either, the device is opened to leave its
    // lines where they are at the close, so that neither the close nor the program's death
    // brings it low. Set them before Open; they take effect at the next open.
    void SetActiveLow(bool rts, bool dtr);
    bool RtsLow() const { return FRtsLow; }
    bool DtrLow() const { return FDtrLow; }

private:
    ICommApi& FApi;
    TBaudRate FBaudRate = br9600;
    TByteSize FByteSize = bs8;
    bool FConnected = false;
    TCommHandle FPortHandle = INVALID_HANDLE_VALUE;
    int32_t FInBufSize = 2048;
    int32_t FOutBufSize = 2048;
    TParity FParity = paNone;
    std::string FPort = "COM2";
    TStopBits FStopBits = sb1;
    TSyncMethod FSyncMethod = smThreadSync;
    TComTimeouts FTimeouts{this};
    bool FRtsControl = true;
    bool FDtrControl = true;
    bool FRtsLow = false;
    bool FDtrLow = false;
};

}  // namespace brelvia

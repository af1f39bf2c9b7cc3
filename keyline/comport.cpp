#include "keyline/comport.h"

#include <array>

namespace brelvia {

namespace {

constexpr std::array<uint32_t, 15> kBaudRates = {110,   300,   600,    1200,   2400,
                                                 4800,  9600,  14400,  19200,  38400,
                                                 56000, 57600, 115200, 128000, 256000};

// The device namespace prefix also reaches ports numbered above 9.
constexpr const char* kDevicePrefix = "\\\\.\\";

uint32_t TimeoutValue(int32_t v) {
    return v < 0 ? 0xFFFFFFFFu : static_cast<uint32_t>(v);
}

// The line code that keys (`keyed`) or releases a line: an active-low line is keyed low.
uint32_t LineCode(bool keyed, bool activeLow, uint32_t set, uint32_t clear) {
    return keyed != activeLow ? set : clear;
}

int32_t EvenBufSize(int32_t v) {
    return (v > 0 && v % 2 != 0) ? v - 1 : v;
}

}  // namespace

uint32_t BaudRateValue(TBaudRate r) {
    return kBaudRates.at(r);
}

// ---- TComTimeouts ----

void TComTimeouts::Changed(int32_t& field, int32_t v) {
    if (field == v) return;
    field = v;
    OwnerPort->ApplyTimeouts();
}

void TComTimeouts::SetReadInterval(int32_t v) {
    Changed(FReadInterval, v);
}
void TComTimeouts::SetReadTotalMultiplier(int32_t v) {
    Changed(FReadTotalMultiplier, v);
}
void TComTimeouts::SetReadTotalConstant(int32_t v) {
    Changed(FReadTotalConstant, v);
}
void TComTimeouts::SetWriteTotalMultiplier(int32_t v) {
    Changed(FWriteTotalMultiplier, v);
}
void TComTimeouts::SetWriteTotalConstant(int32_t v) {
    Changed(FWriteTotalConstant, v);
}

void TComTimeouts::AssignTo(TComTimeouts& target) const {
    target.FReadInterval = FReadInterval;
    target.FReadTotalMultiplier = FReadTotalMultiplier;
    target.FReadTotalConstant = FReadTotalConstant;
    target.FWriteTotalMultiplier = FWriteTotalMultiplier;
    target.FWriteTotalConstant = FWriteTotalConstant;
}

// ---- TBComPort: open and close ----

TBComPort::TBComPort(ICommApi& api) : FApi(api) {}

TBComPort::~TBComPort() {
    try {
        Close();
    } catch (...) {
        // Nothing can be reported from a destructor; the port is closed all the same.
    }
}

bool TBComPort::Open() {
    if (FConnected) return true;
    FPortHandle = FApi.CreateFile(kDevicePrefix + FPort, FRtsLow || FDtrLow);
    if (FPortHandle == INVALID_HANDLE_VALUE) {
        // Other errors fall through: SetupComm then fails on the invalid handle and says so.
        const uint32_t error = FApi.GetLastError();
        if (error == ERROR_FILE_NOT_FOUND) throw EComPort(msg::kNoPort);
        if (error == ERROR_ACCESS_DENIED) throw EComPort(msg::kPortBusy);
    }
    FConnected = true;
    try {
        ApplyBuffers();
        ApplyCommState();
        ApplyTimeouts();
    } catch (const EComPort&) {
        if (FPortHandle != INVALID_HANDLE_VALUE) FApi.CloseHandle(FPortHandle);
        FPortHandle = INVALID_HANDLE_VALUE;
        FConnected = false;
        throw;
    }
    return FConnected;
}

bool TBComPort::Close() {
    if (!FConnected) return true;
    // Every step is tried even after one fails, and the handle is always given back: a port
    // that stays open after a failed step (an adapter gone or without modem control) would
    // hold the lines and refuse every later keying. The first failure is reported afterwards.
    const char* failure = nullptr;
    const auto step = [&failure](bool ok, const char* message) {
        if (!ok && failure == nullptr) failure = message;
    };
    step(FApi.EscapeCommFunction(FPortHandle, LineCode(false, FDtrLow, SETDTR, CLRDTR)),
         msg::kEscapeCommFunction);
    step(FApi.EscapeCommFunction(FPortHandle, LineCode(false, FRtsLow, SETRTS, CLRRTS)),
         msg::kEscapeCommFunction);
    step(FApi.PurgeComm(FPortHandle, PURGE_TXABORT | PURGE_RXABORT), msg::kPurgeComm);
    // No monitor thread runs, but its last act still belongs here: discard both driver buffers.
    FApi.PurgeComm(FPortHandle, PURGE_TXCLEAR | PURGE_RXCLEAR);
    if (FPortHandle != INVALID_HANDLE_VALUE) FApi.CloseHandle(FPortHandle);
    // A closed descriptor's number is soon given to another file of the process: never let a
    // later line call reach it.
    FPortHandle = INVALID_HANDLE_VALUE;
    FConnected = false;
    if (failure != nullptr) throw EComPort(failure);
    return true;
}

void TBComPort::CheckPresent() {
    if (!FConnected) return;
    uint32_t status = 0;
    if (!FApi.GetCommModemStatus(FPortHandle, status)) throw EComPort(msg::kGetCommModemStatus);
}

void TBComPort::SetRTS(bool value) {
    if (!FApi.EscapeCommFunction(FPortHandle, LineCode(value, FRtsLow, SETRTS, CLRRTS)))
        throw EComPort(msg::kEscapeCommFunction);
}

void TBComPort::SetDTR(bool value) {
    if (!FApi.EscapeCommFunction(FPortHandle, LineCode(value, FDtrLow, SETDTR, CLRDTR)))
        throw EComPort(msg::kEscapeCommFunction);
}

// ---- TBComPort: pushing settings to the device ----

void TBComPort::ApplyBuffers() {
    if (!FConnected) return;
    if (!FApi.SetupComm(FPortHandle, FInBufSize, FOutBufSize)) throw EComPort(msg::kSetupComm);
}

void TBComPort::ApplyCommState() {
    if (!FConnected) return;
    TDCB dcb{};
    dcb.DCBlength = sizeof(TDCB);
    dcb.BaudRate = BaudRateValue(FBaudRate);
    // An enabled line control raises the line as the block is applied, a disabled one drops it.
    // An active-low line is raised: it is released from the open on.
    const uint32_t dtr =
        FDtrControl || FDtrLow ? dcb::DTR_CONTROL_ENABLE : dcb::DTR_CONTROL_DISABLE;
    const uint32_t rts =
        FRtsControl || FRtsLow ? dcb::RTS_CONTROL_ENABLE : dcb::RTS_CONTROL_DISABLE;
    dcb.Flags = dcb::fBinary | (dtr << dcb::kDtrControlShift) | (rts << dcb::kRtsControlShift);
    if (FParity != paNone) dcb.Flags |= dcb::fParity;
    dcb.ByteSize = static_cast<uint8_t>(FByteSize + 5);
    dcb.Parity = FParity;
    dcb.StopBits = FStopBits;
    dcb.XonChar = 0x11;
    dcb.XoffChar = 0x13;
    if (!FApi.SetCommState(FPortHandle, dcb)) throw EComPort(msg::kSetCommState);
}

void TBComPort::ApplyTimeouts() {
    if (!FConnected) return;
    const TCOMMTIMEOUTS t{
        TimeoutValue(FTimeouts.ReadInterval()), TimeoutValue(FTimeouts.ReadTotalMultiplier()),
        TimeoutValue(FTimeouts.ReadTotalConstant()), TimeoutValue(FTimeouts.WriteTotalMultiplier()),
        TimeoutValue(FTimeouts.WriteTotalConstant())};
    if (!FApi.SetCommTimeouts(FPortHandle, t)) throw EComPort(msg::kSetCommTimeouts);
}

// ---- TBComPort: property setters ----

void TBComPort::SetBaudRate(TBaudRate v) {
    if (v == FBaudRate) return;
    FBaudRate = v;
    ApplyCommState();
}

void TBComPort::SetByteSize(TByteSize v) {
    if (v == FByteSize) return;
    FByteSize = v;
    ApplyCommState();
}

void TBComPort::SetParity(TParity v) {
    if (v == FParity) return;
    FParity = v;
    ApplyCommState();
}

void TBComPort::SetStopBits(TStopBits v) {
    if (v == FStopBits) return;
    FStopBits = v;
    ApplyCommState();
}

void TBComPort::SetInBufSize(int32_t v) {
    if (v == FInBufSize) return;
    FInBufSize = EvenBufSize(v);
    ApplyBuffers();
}

void TBComPort::SetOutBufSize(int32_t v) {
    if (v == FOutBufSize) return;
    FOutBufSize = EvenBufSize(v);
    ApplyBuffers();
}

void TBComPort::SetPort(const std::string& v) {
    if (FConnected) throw EComPort(msg::kPortOpen);
    FPort = v;
}

void TBComPort::SetSyncMethod(TSyncMethod v) {
    if (v == FSyncMethod) return;
    if (FConnected) throw EComPort(msg::kPortOpen);
    FSyncMethod = v;
}

void TBComPort::SetLineControl(bool rts, bool dtr) {
    if (rts == FRtsControl && dtr == FDtrControl) return;
    FRtsControl = rts;
    FDtrControl = dtr;
    ApplyCommState();
}

void TBComPort::SetActiveLow(bool rts, bool dtr) {
    if (FConnected) throw EComPort(msg::kPortOpen);
    FRtsLow = rts;
    FDtrLow = dtr;
}

void TBComPort::SetTimeouts(const TComTimeouts& v) {
    v.AssignTo(FTimeouts);
    ApplyTimeouts();
}

}  // namespace brelvia

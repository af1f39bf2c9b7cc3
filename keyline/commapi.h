// The serial operations the key line port needs, shaped like the Windows comm API so the port
// component is written once. The Win32 backend passes each call through; the POSIX backend maps
// it onto termios and ioctl and answers with the same results and error codes.
#pragma once

#include <cstdint>
#include <string>

namespace brelvia {

using TCommHandle = intptr_t;
inline constexpr TCommHandle INVALID_HANDLE_VALUE = -1;

// System error codes the port component tells apart after a failed open.
inline constexpr uint32_t ERROR_FILE_NOT_FOUND = 2;
inline constexpr uint32_t ERROR_ACCESS_DENIED = 5;
inline constexpr uint32_t ERROR_GEN_FAILURE = 31;

// EscapeCommFunction line codes.
inline constexpr uint32_t SETRTS = 3, CLRRTS = 4, SETDTR = 5, CLRDTR = 6;
// GetCommModemStatus bits.
inline constexpr uint32_t MS_CTS_ON = 0x10, MS_DSR_ON = 0x20, MS_RING_ON = 0x40, MS_RLSD_ON = 0x80;
// PurgeComm flags.
inline constexpr uint32_t PURGE_TXABORT = 0x1, PURGE_RXABORT = 0x2, PURGE_TXCLEAR = 0x4,
                          PURGE_RXCLEAR = 0x8;

// Bits of TDCB::Flags, in the order of the Windows device control block's bit fields.
namespace dcb {
inline constexpr uint32_t fBinary = 1u << 0;
inline constexpr uint32_t fParity = 1u << 1;
inline constexpr uint32_t kDtrControlShift = 4;   // where the two bits of fDtrControl start
inline constexpr uint32_t kRtsControlShift = 12;  // where the two bits of fRtsControl start
inline constexpr uint32_t DTR_CONTROL_DISABLE = 0;
inline constexpr uint32_t DTR_CONTROL_ENABLE = 1;
inline constexpr uint32_t RTS_CONTROL_DISABLE = 0;
inline constexpr uint32_t RTS_CONTROL_ENABLE = 1;
inline constexpr uint32_t kLineControlMask = 3;
}  // namespace dcb

// The device control block, field for field as Windows lays it out (28 bytes).
struct TDCB {
    uint32_t DCBlength;
    uint32_t BaudRate;
    uint32_t Flags;
    uint16_t wReserved;
    uint16_t XonLim;
    uint16_t XoffLim;
    uint8_t ByteSize;
    uint8_t Parity;
    uint8_t StopBits;
    char XonChar;
    char XoffChar;
    char ErrorChar;
    char EofChar;
    char EvtChar;
    uint16_t wReserved1;
};
static_assert(sizeof(TDCB) == 28);

struct TCOMMTIMEOUTS {
    uint32_t ReadIntervalTimeout;
    uint32_t ReadTotalTimeoutMultiplier;
    uint32_t ReadTotalTimeoutConstant;
    uint32_t WriteTotalTimeoutMultiplier;
    uint32_t WriteTotalTimeoutConstant;
};

class ICommApi {
public:
    virtual ~ICommApi() = default;
    // Opens the device path ("\\.\" + port name) exclusively for reading and writing. Returns
    // INVALID_HANDLE_VALUE on failure, with the reason left for GetLastError. With `keepLines`
    // the device is asked, before anything else, to leave DTR and RTS where they are when its
    // last handle closes, also when the program dies: a port with a line that keys by going
    // low. Where the system has no such setting (Windows) it is not asked.
    virtual TCommHandle CreateFile(const std::string& path, bool keepLines) = 0;
    virtual uint32_t GetLastError() = 0;
    // The remaining calls return true on success.
    virtual bool SetupComm(TCommHandle h, int32_t inQueue, int32_t outQueue) = 0;
    virtual bool SetCommState(TCommHandle h, const TDCB& dcb) = 0;
    virtual bool SetCommTimeouts(TCommHandle h, const TCOMMTIMEOUTS& t) = 0;
    virtual bool EscapeCommFunction(TCommHandle h, uint32_t func) = 0;
    virtual bool PurgeComm(TCommHandle h, uint32_t flags) = 0;
    // Reads the modem status lines (MS_CTS_ON and the others) into `status`: a cheap request
    // that fails once the device has gone (unplugged, hung up).
    virtual bool GetCommModemStatus(TCommHandle h, uint32_t& status) = 0;
    virtual bool CloseHandle(TCommHandle h) = 0;
};

}  // namespace brelvia

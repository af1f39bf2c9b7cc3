// The serial port's API, as a double: one port whose modem lines follow the calls, a trace of
// every call with its arguments, calls failed on request and a scripted GetLastError. Like the
// real API, a call fails on any handle but the open one. Ports handed to a release guard are
// further handles (`ports`), each open until closed; a call on one records " @<handle>". The
// close drops both lines unless the port was opened to keep them (as the POSIX backend clears
// HUPCL); the levels outlive it.
#pragma once

#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "keyline/commapi.h"
#include "tests/support/calllog.h"

namespace brelvia::test {

class TFakeCommApi : public ICommApi, public TCallLog {
public:
    static constexpr TCommHandle kHandle = 7;

    uint32_t lastError = ERROR_FILE_NOT_FOUND;  // GetLastError's answer
    bool open = false;
    bool rts = false, dtr = false;
    bool rtsRaised = false, dtrRaised = false;  // the line was ever raised, if only for a moment
    bool gone = false;                          // unplugged: GetCommModemStatus fails
    bool keepLines = false;                     // the open asked to keep the lines at the close
    // Each line went low while the port was open, or was left low by its close.
    bool rtsLowered = false, dtrLowered = false;
    // The levels after each call that may change them ("R1D0": RTS high, DTR low).
    std::vector<std::string> levels;
    std::vector<TCommHandle> handles;  // the handle passed to each call after CreateFile
    std::set<TCommHandle> ports;       // further open ports, as a guard holds them
    TDCB dcb{};
    TCOMMTIMEOUTS timeouts{};

    // CreateFile fails and GetLastError answers `error`; 0 opens again.
    void FailOpen(uint32_t error) {
        if (error != 0) {
            fail.insert("CreateFile");
            lastError = error;
        } else {
            fail.erase("CreateFile");
        }
    }

    TCommHandle CreateFile(const std::string& path, bool keep) override {
        if (!Record("CreateFile", path + (keep ? " keep-lines" : ""))) return INVALID_HANDLE_VALUE;
        open = true;
        keepLines = keep;
        return kHandle;
    }
    uint32_t GetLastError() override { return lastError; }
    bool SetupComm(TCommHandle h, int32_t in, int32_t out) override {
        return Call(h, "SetupComm", std::to_string(in) + " " + std::to_string(out));
    }
    bool SetCommState(TCommHandle h, const TDCB& d) override {
        dcb = d;
        if (!Call(h, "SetCommState")) return false;
        // An enabled line control raises the line, a disabled one drops it.
        SetRts(((d.Flags >> dcb::kRtsControlShift) & 3) == dcb::RTS_CONTROL_ENABLE);
        SetDtr(((d.Flags >> dcb::kDtrControlShift) & 3) == dcb::DTR_CONTROL_ENABLE);
        NoteLevels();
        return true;
    }
    bool SetCommTimeouts(TCommHandle h, const TCOMMTIMEOUTS& t) override {
        timeouts = t;
        return Call(h, "SetCommTimeouts");
    }
    bool EscapeCommFunction(TCommHandle h, uint32_t f) override {
        static const char* const kNames[] = {"?", "?", "?", "SETRTS", "CLRRTS", "SETDTR", "CLRDTR"};
        if (!Call(h, "EscapeCommFunction", f < 7 ? kNames[f] : std::to_string(f))) return false;
        if (f == SETRTS || f == CLRRTS) SetRts(f == SETRTS);
        if (f == SETDTR || f == CLRDTR) SetDtr(f == SETDTR);
        NoteLevels();
        return true;
    }
    bool PurgeComm(TCommHandle h, uint32_t flags) override {
        return Call(h, "PurgeComm", std::to_string(flags));
    }
    bool GetCommModemStatus(TCommHandle h, uint32_t& status) override {
        status = MS_CTS_ON | MS_DSR_ON;
        return Call(h, "GetCommModemStatus") && !gone;
    }
    bool CloseHandle(TCommHandle h) override {
        if (ports.erase(h) != 0) return Call(h, "CloseHandle", "", true);
        if (!Call(h, "CloseHandle")) return false;
        open = false;
        if (!keepLines) {
            SetRts(false);
            SetDtr(false);
        }
        NoteLevels();
        return true;
    }

private:
    void NoteLevels() {
        levels.push_back(std::string("R") + (rts ? "1" : "0") + "D" + (dtr ? "1" : "0"));
    }
    void SetRts(bool on) { Set(rts, on, rtsRaised, rtsLowered); }
    void SetDtr(bool on) { Set(dtr, on, dtrRaised, dtrLowered); }
    static void Set(bool& line, bool on, bool& everRaised, bool& everLowered) {
        line = on;
        (on ? everRaised : everLowered) = true;
    }
    bool Call(TCommHandle h, const std::string& name, const std::string& args = "",
              bool closing = false) {
        handles.push_back(h);
        const bool other = closing || ports.contains(h);
        std::string text = args;
        if (other) text.append(text.empty() ? "@" : " @").append(std::to_string(h));
        const bool ok = Record(name, text);
        return ok && (other || (h == kHandle && open));
    }
};

}  // namespace brelvia::test

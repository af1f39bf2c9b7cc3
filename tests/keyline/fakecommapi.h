// A comm API double: records every call with its arguments, fails the calls a test names, and
// answers GetLastError with a scripted code. Like the real API, a call on an invalid handle fails.
#pragma once

#include <set>
#include <string>
#include <vector>

#include "keyline/commapi.h"

namespace brelvia::test {

class TFakeCommApi : public ICommApi {
public:
    static constexpr TCommHandle kHandle = 7;

    // Calls whose name ("SetupComm") or full trace text ("EscapeCommFunction CLRRTS") is listed
    // fail.
    std::set<std::string> Fail;
    uint32_t LastError = ERROR_FILE_NOT_FOUND;

    std::vector<std::string> Trace;
    std::vector<TCommHandle> Handles;  // the handle passed to each call after CreateFile
    TDCB Dcb{};
    TCOMMTIMEOUTS Timeouts{};

    TCommHandle CreateFile(const std::string& path) override {
        const bool ok = Record("CreateFile", "CreateFile " + path);
        return ok ? kHandle : INVALID_HANDLE_VALUE;
    }
    uint32_t GetLastError() override { return LastError; }
    bool SetupComm(TCommHandle h, int32_t in, int32_t out) override {
        return Call(h, "SetupComm", std::to_string(in) + " " + std::to_string(out));
    }
    bool SetCommState(TCommHandle h, const TDCB& dcb) override {
        Dcb = dcb;
        return Call(h, "SetCommState", "");
    }
    bool SetCommTimeouts(TCommHandle h, const TCOMMTIMEOUTS& t) override {
        Timeouts = t;
        return Call(h, "SetCommTimeouts", "");
    }
    bool EscapeCommFunction(TCommHandle h, uint32_t func) override {
        static const char* const kNames[] = {"?", "?", "?", "SETRTS", "CLRRTS", "SETDTR", "CLRDTR"};
        return Call(h, "EscapeCommFunction", func < 7 ? kNames[func] : std::to_string(func));
    }
    bool PurgeComm(TCommHandle h, uint32_t flags) override {
        return Call(h, "PurgeComm", std::to_string(flags));
    }
    bool GetCommModemStatus(TCommHandle h, uint32_t& status) override {
        status = MS_CTS_ON | MS_DSR_ON;
        return Call(h, "GetCommModemStatus", "");
    }
    bool CloseHandle(TCommHandle h) override { return Call(h, "CloseHandle", ""); }

private:
    bool Call(TCommHandle h, const std::string& name, const std::string& args) {
        Handles.push_back(h);
        const bool ok = Record(name, args.empty() ? name : name + " " + args);
        return ok && h != INVALID_HANDLE_VALUE;
    }
    bool Record(const std::string& name, const std::string& text) {
        Trace.push_back(text);
        return !Fail.contains(name) && !Fail.contains(text);
    }
};

}  // namespace brelvia::test

// Doubles of the main window's services: each records what happened and can be told to fail.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "app/frmmain.h"

namespace brelvia::test {

// Comm API that keeps the modem lines of one port and a trace of the calls.
class FakeComm : public ICommApi {
public:
    std::vector<std::string> calls;
    std::map<std::string, bool> fail;  // call name -> fail it
    std::string failOnce;              // call name that fails once, then works
    uint32_t openError = 0;           // non-zero: CreateFile fails with it
    bool rts = false, dtr = false, open = false;
    bool rtsRaised = false, dtrRaised = false;  // the line was ever raised, if only for a moment

    TCommHandle CreateFile(const std::string& path) override {
        calls.push_back("CreateFile " + path);
        if (openError) return INVALID_HANDLE_VALUE;
        open = true;
        return 7;
    }
    uint32_t GetLastError() override { return openError; }
    bool SetupComm(TCommHandle h, int32_t, int32_t) override { return Ok("SetupComm", h); }
    bool SetCommState(TCommHandle h, const TDCB& dcb) override {
        if (!Ok("SetCommState", h)) return false;
        // An enabled line control raises the line, a disabled one drops it.
        Set(rts, ((dcb.Flags >> dcb::fRtsControlShift) & 3) == dcb::RTS_CONTROL_ENABLE, rtsRaised);
        Set(dtr, ((dcb.Flags >> dcb::fDtrControlShift) & 3) == dcb::DTR_CONTROL_ENABLE, dtrRaised);
        return true;
    }
    bool SetCommTimeouts(TCommHandle h, const TCOMMTIMEOUTS&) override {
        return Ok("SetCommTimeouts", h);
    }
    bool EscapeCommFunction(TCommHandle h, uint32_t f) override {
        static const char* names[] = {"", "", "", "SETRTS", "CLRRTS", "SETDTR", "CLRDTR"};
        if (!Ok(names[f], h)) return false;
        if (f == SETRTS || f == CLRRTS) Set(rts, f == SETRTS, rtsRaised);
        if (f == SETDTR || f == CLRDTR) Set(dtr, f == SETDTR, dtrRaised);
        return true;
    }
    bool PurgeComm(TCommHandle h, uint32_t) override { return Ok("PurgeComm", h); }
    // Asked at every tick while keyed: counted apart from `calls`. Fails once `gone` is set.
    bool gone = false;
    int statusChecks = 0;
    bool GetCommModemStatus(TCommHandle h, uint32_t& status) override {
        ++statusChecks;
        status = 0;
        return h == 7 && open && !gone;
    }
    bool CloseHandle(TCommHandle h) override {
        if (!Ok("CloseHandle", h)) return false;
        open = rts = dtr = false;
        return true;
    }

private:
    static void Set(bool& line, bool on, bool& everRaised) {
        line = on;
        if (on) everRaised = true;
    }
    bool Ok(const std::string& name, TCommHandle h) {
        calls.push_back(name);
        if (name == failOnce) {
            failOnce.clear();
            return false;
        }
        return h == 7 && open && !fail[name];
    }
};

class FakePorts : public IPortSource {
public:
    std::vector<std::string> names{"ttyUSB0", "ttyUSB1"};
    std::map<std::string, std::string> stable;  // port -> its stable name
    bool failOpen = false;
    int32_t RegOpenKey() override { return failOpen ? 2 : 0; }
    int32_t RegEnumValue(uint32_t i, uint32_t, uint32_t, std::string& name,
                         std::string& data) override {
        if (i >= names.size()) return ERROR_NO_MORE_ITEMS;
        // Appended, not concatenated: mingw's GCC 12 warns falsely (-Wrestrict) on "v" + str.
        name = "v";
        name += std::to_string(i);
        data = names[i] + std::string(1, '\0');
        return 0;
    }
    void RegCloseKey() override {}
    std::string StableName(const std::string& port) override {
        const auto it = stable.find(port);
        return it == stable.end() ? std::string() : it->second;
    }
};

// Audio input whose buffer the test fills and hands back with Return().
class FakeWave : public IWaveIn {
public:
    unsigned devices = 1;
    std::map<std::string, uint32_t> fail;
    std::vector<std::string> calls;
    TWaveHdr* queued = nullptr;

    uint32_t GetNumDevs() override { return devices; }
    uint32_t Open(const TWaveFormat&) override { return Call("Open"); }
    uint32_t PrepareHeader(TWaveHdr& h) override {
        if (uint32_t r = Call("Prepare")) return r;
        h.dwFlags |= WHDR_PREPARED;
        return 0;
    }
    uint32_t Start() override { return Call("Start"); }
    uint32_t AddBuffer(TWaveHdr& h) override {
        if (uint32_t r = Call("Add")) return r;
        h.dwFlags &= ~WHDR_DONE;
        queued = &h;
        return 0;
    }
    uint32_t Reset() override { return Call("Reset"); }
    uint32_t UnprepareHeader(TWaveHdr& h) override {
        if (uint32_t r = Call("Unprepare")) return r;
        h.dwFlags &= ~WHDR_PREPARED;
        return 0;
    }
    uint32_t Close() override { return Call("Close"); }

    // The device fills the queued buffer with `peak` away from silence and hands it back.
    void Return(int peak) {
        TWaveHdr& h = *queued;
        queued = nullptr;
        for (uint32_t i = 0; i < h.dwBufferLength; ++i) h.lpData[i] = 128;
        h.lpData[0] = static_cast<uint8_t>(128 - peak);
        h.dwBytesRecorded = h.dwBufferLength;
        h.dwFlags |= WHDR_DONE;
    }

private:
    uint32_t Call(const std::string& name) {
        calls.push_back(name);
        auto it = fail.find(name);
        return it == fail.end() ? 0 : it->second;
    }
};

class FakeKeys : public IKeyState {
public:
    std::map<int, int16_t> state;
    std::vector<int> asked;
    int16_t GetAsyncKeyState(int vk) override {
        asked.push_back(vk);
        return state[vk];
    }
};

class FakeProfile : public IProfile {
public:
    bool exists = false;
    std::map<std::string, std::string> values;  // key -> value in the one section
    std::vector<std::string> writes;
    std::string failKey;
    std::string Path() const override { return "/cfg/ptt.ini"; }
    bool Exists() const override { return exists; }
    std::string GetString(const std::string&, const std::string& key, const std::string& def,
                          size_t) override {
        auto it = values.find(key);
        return it == values.end() ? def : it->second;
    }
    bool WriteString(const std::string&, const std::string& key,
                     const std::string& value) override {
        if (key == failKey) return false;
        writes.push_back(key);
        values[key] = value;
        return true;
    }
    bool Flush() override {
        writes.push_back("<flush>");
        return true;
    }
};

class FakeTimer : public ITimer {
public:
    bool running = true;  // created running, as the window's layout leaves it
    std::vector<unsigned> starts;
    void Start(unsigned ms) override {
        running = true;
        starts.push_back(ms);
    }
    void Stop() override { running = false; }
    bool Running() const override { return running; }
};

// The main window over doubles.
struct Rig {
    FakeComm comm;
    FakePorts ports;
    FakeWave wave;
    FakeKeys keys;
    FakeProfile profile;
    FakeTimer timer;
    TfrmMain frm{TServices{comm, ports, wave, keys, profile, timer}};
};

}  // namespace brelvia::test

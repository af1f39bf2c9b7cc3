// A private PulseAudio server for a test program, started by scripts/pulse-test-server.sh: a
// null sink "brelvia_null" whose sound is the default input. Stopped and removed on destruction.
#pragma once

#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>

namespace brelvia::test {

class PulseServer {
public:
    // Starts the server; Started() tells whether it runs (pulseaudio may be missing).
    explicit PulseServer(const std::string& script) : FScript(script) { Run(script); }
    ~PulseServer() {
        Kill();
        if (!dir.empty()) std::filesystem::remove_all(dir);
    }
    PulseServer(const PulseServer&) = delete;
    PulseServer& operator=(const PulseServer&) = delete;

    bool Started() const { return FPid > 0 && !server.empty(); }
    // Ends the server (it is no child of ours: wait until it is gone, a few seconds at most).
    void Kill() {
        if (FPid <= 0) return;
        ::kill(FPid, SIGTERM);
        ::kill(FPid, SIGCONT);  // a hung server ends only once it runs
        for (int i = 0; i < 100 && ::kill(FPid, 0) == 0; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        FPid = 0;
    }
    // The server hangs (stopped, its socket still there) until Resume.
    void Hang() const {
        if (FPid > 0) ::kill(FPid, SIGSTOP);
    }
    void Resume() const {
        if (FPid > 0) ::kill(FPid, SIGCONT);
    }
    // Starts a killed server again in its folder: the same address, a new server.
    bool Restart() {
        Kill();
        Run(FScript + " '" + dir + "'");
        return Started();
    }
    // Runs pactl against the server, e.g. to add a source.
    bool Pactl(const std::string& args) const {
        const std::string cmd = "PULSE_SERVER='" + server + "' pactl " + args + " >/dev/null 2>&1";
        return std::system(cmd.c_str()) == 0;
    }
    // Plays a file into the null sink, in the background.
    bool Play(const std::string& wav) const {
        const std::string cmd =
            "PULSE_SERVER='" + server + "' paplay -d brelvia_null '" + wav + "' >/dev/null 2>&1 &";
        return std::system(cmd.c_str()) == 0;
    }

    std::string server;  // the value for PULSE_SERVER
    std::string dir;

private:
    void Run(const std::string& command) {
        FILE* out = popen(command.c_str(), "r");
        if (out == nullptr) return;
        char line[512];
        while (std::fgets(line, sizeof line, out) != nullptr) {
            std::string s(line);
            if (!s.empty() && s.back() == '\n') s.pop_back();
            Take(s, "PULSE_SERVER=", server);
            Take(s, "PULSE_DIR=", dir);
            std::string pid;
            if (Take(s, "PULSE_PID=", pid)) FPid = std::stoi(pid);
        }
        if (pclose(out) != 0) FPid = 0;
    }
    static bool Take(const std::string& line, const std::string& key, std::string& value) {
        if (line.rfind(key, 0) != 0) return false;
        value = line.substr(key.size());
        return true;
    }
    std::string FScript;
    int FPid = 0;
};

}  // namespace brelvia::test

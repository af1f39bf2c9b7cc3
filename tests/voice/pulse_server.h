// A private sound server for a test program, started by scripts/pulse-test-server.sh (or
// pipewire-test-server.sh, PipeWire with its PulseAudio service): a null sink "brelvia_null" whose
// sound is the default input. Stopped and removed on destruction.
#pragma once

#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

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

    bool Started() const { return !FPids.empty() && !server.empty(); }
    // Ends the server's processes (no children of ours: wait until they are gone, a few seconds
    // at most).
    void Kill() {
        for (int pid : FPids) {
            ::kill(pid, SIGTERM);
            ::kill(pid, SIGCONT);  // a hung server ends only once it runs
        }
        for (int pid : FPids)
            for (int i = 0; i < 100 && ::kill(pid, 0) == 0; ++i)
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
        FPids.clear();
    }
    // The server hangs (stopped, its socket still there) until Resume.
    void Hang() const {
        for (int pid : FPids) ::kill(pid, SIGSTOP);
    }
    void Resume() const {
        for (int pid : FPids) ::kill(pid, SIGCONT);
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
            std::string pids;
            if (Take(s, "PULSE_PID=", pids)) {
                std::istringstream words(pids);
                for (int pid = 0; words >> pid;) FPids.push_back(pid);
            }
        }
        if (pclose(out) != 0) Kill();
    }
    static bool Take(const std::string& line, const std::string& key, std::string& value) {
        if (line.rfind(key, 0) != 0) return false;
        value = line.substr(key.size());
        return true;
    }
    std::string FScript;
    std::vector<int> FPids;  // every process of the server
};

}  // namespace brelvia::test

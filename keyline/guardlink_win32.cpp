#include "keyline/guardlink_win32.h"

#include <cstdio>
#include <string>

#include <windows.h>  // after the project's headers

namespace brelvia {

namespace {

std::wstring ExePath() {
    std::wstring buf(MAX_PATH, L'\0');
    for (;;) {
        const DWORD n = ::GetModuleFileNameW(nullptr, buf.data(), static_cast<DWORD>(buf.size()));
        if (n < buf.size()) return buf.substr(0, n);
        buf.resize(buf.size() * 2);
    }
}

}  // namespace

TGuardLinkWin32::TGuardLinkWin32() {
    std::lock_guard<std::mutex> lock(FMutex);
    Start();
}

TGuardLinkWin32::~TGuardLinkWin32() {
    std::lock_guard<std::mutex> lock(FMutex);
    if (FWrite) Send("BYE\n", -1);
    Drop();
}

bool TGuardLinkWin32::Start() {
    SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
    HANDLE read = nullptr, write = nullptr;
    if (!::CreatePipe(&read, &write, &inherit, 4096)) return false;
    // Only the guard's end is inherited: this end's close is the guard's end of the program.
    ::SetHandleInformation(write, HANDLE_FLAG_INHERIT, 0);
    STARTUPINFOW si{};
    si.cb = sizeof si;
    si.dwFlags = STARTF_USESTDHANDLES;
    si.hStdInput = read;
    si.hStdError = ::GetStdHandle(STD_ERROR_HANDLE);
    const std::wstring exe = ExePath();
    std::wstring command = L"\"" + exe + L"\" ";
    for (const char* c = kGuardFlag; *c; ++c) command += static_cast<wchar_t>(*c);
    PROCESS_INFORMATION pi{};
    // A process group of its own, without a console: Ctrl+C and Ctrl+Break never reach it. Out
    // of the program's job where the job allows, so a job that ends the program spares it.
    const DWORD flags = CREATE_NEW_PROCESS_GROUP | DETACHED_PROCESS;
    BOOL started = ::CreateProcessW(exe.c_str(), command.data(), nullptr, nullptr, TRUE,
                                    flags | CREATE_BREAKAWAY_FROM_JOB, nullptr, nullptr, &si, &pi);
    if (!started)
        started = ::CreateProcessW(exe.c_str(), command.data(), nullptr, nullptr, TRUE, flags,
                                   nullptr, nullptr, &si, &pi);
    const DWORD error = ::GetLastError();
    ::CloseHandle(read);
    if (!started) {
        ::CloseHandle(write);
        if (!FWarned)
            std::fprintf(stderr,
                         "brelvia: the release guard cannot start (error %lu): a rigctld target "
                         "keyed when the program dies stays keyed\n",
                         static_cast<unsigned long>(error));
        FWarned = true;
        return false;
    }
    ::CloseHandle(pi.hThread);
    FWrite = write;
    FProcess = pi.hProcess;
    return true;
}

bool TGuardLinkWin32::Send(const std::string& line, intptr_t handle) {
    if (!FWrite || line.empty()) return false;
    std::string text = line;
    // The port, duplicated into the guard's process: the guard's handle keeps it open, and the
    // line before the keying names it there. A port that cannot be handed is no dead guard:
    // dropped, the guard would release everything else it holds while the program keys it.
    // The keying goes without its port, and the guard says that the port is not guarded.
    HANDLE theirs = nullptr;
    if (handle != -1 &&
        ::DuplicateHandle(::GetCurrentProcess(), reinterpret_cast<HANDLE>(handle),
                          static_cast<HANDLE>(FProcess), &theirs, 0, FALSE, DUPLICATE_SAME_ACCESS))
        text = "HANDLE " + std::to_string(reinterpret_cast<uintptr_t>(theirs)) + "\n" + line;
    DWORD written = 0;
    return ::WriteFile(static_cast<HANDLE>(FWrite), text.data(), static_cast<DWORD>(text.size()),
                       &written, nullptr) &&
           written == text.size();
}

bool TGuardLinkWin32::Running() {
    return FProcess && ::WaitForSingleObject(static_cast<HANDLE>(FProcess), 0) == WAIT_TIMEOUT;
}

void TGuardLinkWin32::Drop() {
    if (FWrite) ::CloseHandle(static_cast<HANDLE>(FWrite));
    FWrite = nullptr;
    if (FProcess) {
        // The guard ends as soon as it has read the pipe's end, when it has nothing to release.
        ::WaitForSingleObject(static_cast<HANDLE>(FProcess), kGuardByeWaitMs);
        ::CloseHandle(static_cast<HANDLE>(FProcess));
    }
    FProcess = nullptr;
}

}  // namespace brelvia

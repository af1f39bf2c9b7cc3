// Captures the default input as the program does (8 kHz, 8-bit, mono, buffers announced to a
// window with MM_WIM_DATA) and prints the peak level of every returned buffer, "level N" with N
// in 0..128, until a buffer reaches the level given as the argument.
// Exit status: 0 that level was heard, 1 an error or the input ended, 77 no input device (the
// tests' skip code), 2 wrong use.
#include <windows.h>
#include <mmsystem.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

constexpr int kBuffers = 4;
constexpr DWORD kBufferBytes = 400;  // 50 ms at 8000 bytes a second

int Peak(const WAVEHDR& h) {
    int peak = 0;
    const auto* p = reinterpret_cast<const unsigned char*>(h.lpData);
    for (DWORD i = 0; i < h.dwBytesRecorded; ++i) peak = std::max(peak, std::abs(p[i] - 128));
    return peak;
}

int Fail(const char* what, MMRESULT r) {
    std::printf("%s failed: %u\n", what, r);
    return 1;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) return 2;
    const int wanted = std::atoi(argv[1]);
    std::setvbuf(stdout, nullptr, _IONBF, 0);
    if (::waveInGetNumDevs() == 0) {
        std::printf("no input device\n");
        return 77;
    }
    HWND window = ::CreateWindowExW(0, L"STATIC", L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                                    ::GetModuleHandleW(nullptr), nullptr);
    WAVEFORMATEX format{WAVE_FORMAT_PCM, 1, 8000, 8000, 1, 8, 0};
    HWAVEIN in = nullptr;
    MMRESULT r = ::waveInOpen(&in, WAVE_MAPPER, &format, reinterpret_cast<DWORD_PTR>(window), 0,
                              CALLBACK_WINDOW);
    if (r != MMSYSERR_NOERROR) return Fail("waveInOpen", r);
    std::vector<std::vector<char>> data(kBuffers, std::vector<char>(kBufferBytes));
    std::vector<WAVEHDR> headers(kBuffers);
    for (int i = 0; i < kBuffers; ++i) {
        headers[i].lpData = data[i].data();
        headers[i].dwBufferLength = kBufferBytes;
        if ((r = ::waveInPrepareHeader(in, &headers[i], sizeof(WAVEHDR))))
            return Fail("prepare", r);
        if ((r = ::waveInAddBuffer(in, &headers[i], sizeof(WAVEHDR)))) return Fail("add", r);
    }
    if ((r = ::waveInStart(in))) return Fail("waveInStart", r);

    int status = 1;
    MSG msg;
    while (::GetMessageW(&msg, nullptr, 0, 0) > 0) {
        if (msg.message != MM_WIM_DATA) {
            ::DispatchMessageW(&msg);
            continue;
        }
        auto* h = reinterpret_cast<WAVEHDR*>(msg.lParam);
        const int peak = Peak(*h);
        std::printf("level %d\n", peak);
        if (peak >= wanted) {
            status = 0;
            break;
        }
        if ((r = ::waveInAddBuffer(in, h, sizeof(WAVEHDR)))) {
            Fail("add", r);
            break;
        }
    }
    ::waveInReset(in);
    for (WAVEHDR& h : headers) ::waveInUnprepareHeader(in, &h, sizeof(WAVEHDR));
    ::waveInClose(in);
    return status;
}

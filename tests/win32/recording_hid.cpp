/*
 * Simulates one pluggable HID device, with the open trace file as the switch for listing and
 * opening it. Open hands out a fixed handle and keeps no open state, so GetIds and Write check
 * only that handle and Gone(). Gone() looks at the disk anew on each call, so a handle works again
 * once the file is removed.
 */
#include "tests/win32/recording_hid.h"

#include <cstdlib>

namespace brelvia::test {

namespace {

constexpr THidHandle kHandle = 0x71d;
constexpr uint16_t kCmedia = 0x0D8C, kCm108 = 0x000C;

std::string Env(const char* name) {
    const char* v = std::getenv(name);
    return v ? v : "";
}

}  // namespace

TRecordingHid::TRecordingHid() : FGoneFile(Env("BRELVIA_HID_GONE")) {
    const std::string trace = Env("BRELVIA_HID_TRACE");
    // Append mode keeps earlier runs' lines; if fopen fails, FTrace stays null and List returns
    // nothing.
    if (!trace.empty()) FTrace = std::fopen(trace.c_str(), "a");
}

TRecordingHid::~TRecordingHid() {
    if (FTrace) std::fclose(FTrace);
}

bool TRecordingHid::Gone() const {
    if (FGoneFile.empty()) return false;
    std::FILE* f = std::fopen(FGoneFile.c_str(), "r");
    if (f) std::fclose(f);
    return f != nullptr;
}

void TRecordingHid::Record(const std::string& line) {
    std::fprintf(FTrace, "%s\n", line.c_str());
    // Flushed per line, so a reader sees it at once and a killed process loses none.
    std::fflush(FTrace);
}

std::vector<THidNode> TRecordingHid::List() {
    if (!FTrace) return {};
    std::vector<THidNode> nodes{{"hid1", 0x046D, 0xC31C}};
    if (!Gone()) nodes.push_back({"hid0", kCmedia, kCm108});
    return nodes;
}

THidHandle TRecordingHid::Open(const std::string& node, THidError& error) {
    if (!FTrace || (node != "hid0" && node != kRecordingHidPath) || Gone()) {
        error = THidError::NotFound;
        return kNoHid;
    }
    Record("open " + node);
    error = THidError::None;
    return kHandle;
}

// On success `error` is left untouched, as in Write; Open sets it to None.
bool TRecordingHid::GetIds(THidHandle h, uint16_t& vendor, uint16_t& product, THidError& error) {
    if (h != kHandle || Gone()) {
        error = THidError::Gone;
        return false;
    }
    vendor = kCmedia;
    product = kCm108;
    return true;
}

bool TRecordingHid::Write(THidHandle h, const uint8_t* data, size_t size, THidError& error) {
    if (h != kHandle || Gone()) {
        error = THidError::Gone;
        return false;
    }
    std::string line = "write";
    for (size_t i = 0; i < size; ++i) {
        // Space, two hex digits and the terminator: bytes 0 and 10 give "write 00 0A".
        char byte[4];
        std::snprintf(byte, sizeof byte, " %02X", data[i]);
        line += byte;
    }
    Record(line);
    return true;
}

// Gone() is not asked, so closing an unplugged device is still recorded.
void TRecordingHid::Close(THidHandle h) {
    if (h == kHandle) Record("close");
}

std::string TRecordingHid::StableName(THidHandle h, const std::string& node) {
    return h == kHandle ? kRecordingHidPath : node;
}

}  // namespace brelvia::test

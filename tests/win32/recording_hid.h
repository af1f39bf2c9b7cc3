// A HID API that stands in for USB sound interfaces in the test build of the program, since wine
// has no USB devices here. With BRELVIA_HID_TRACE set, it lists "hid0", a C-Media interface, and
// "hid1", a keyboard, and records every open, write and close of "hid0", one line each, to that
// file; "hid0" opens by its device path (kRecordingHidPath) as well, as the release guard opens
// it, and such an open is recorded with the path. While the file named by BRELVIA_HID_GONE exists,
// the interface is unplugged: it is not listed, not found, and every call on an open handle fails.
// Without BRELVIA_HID_TRACE it lists nothing, as a machine without such interfaces.
#pragma once

#include <cstdio>
#include <string>

#include "keyline/hidapi.h"

namespace brelvia::test {

// The device path of "hid0", as SetupAPI would list a C-Media interface.
inline constexpr const char* kRecordingHidPath =
    "\\\\?\\hid#vid_0d8c&pid_000c&mi_03#7&2a1b3c4d&0&0000#{4d1e55b2-f16f-11cf-88cb-001111000030}";

class TRecordingHid : public IHidApi {
public:
    TRecordingHid();
    ~TRecordingHid() override;
    std::vector<THidNode> List() override;
    THidHandle Open(const std::string& node, THidError& error) override;
    bool GetIds(THidHandle h, uint16_t& vendor, uint16_t& product, THidError& error) override;
    bool Write(THidHandle h, const uint8_t* data, size_t size, THidError& error) override;
    void Close(THidHandle h) override;
    std::string StableName(THidHandle h, const std::string& node) override;

private:
    bool Gone() const;
    void Record(const std::string& line);

    std::FILE* FTrace = nullptr;
    std::string FGoneFile;
};

}  // namespace brelvia::test

// Serial ports as Windows lists them: the values of HKLM\HARDWARE\DEVICEMAP\SERIALCOMM.
#pragma once

#include <string>

#include "keyline/portlist.h"

namespace brelvia {

class TPortSourceWin32 : public IPortSource {
public:
    TPortSourceWin32() = default;
    ~TPortSourceWin32() override;
    TPortSourceWin32(const TPortSourceWin32&) = delete;
    TPortSourceWin32& operator=(const TPortSourceWin32&) = delete;

    int32_t RegOpenKey() override;
    int32_t RegEnumValue(uint32_t index, uint32_t nameSize, uint32_t dataSize, std::string& name,
                         std::string& data) override;
    void RegCloseKey() override;
    int CompareText(const std::string& a, const std::string& b) override;

private:
    void* FKey = nullptr;  // HKEY while open
};

// The order the port list is sorted in on Windows: the user's default locale, ignoring case,
// over the full length of both texts. Negative, zero or positive like strcmp.
int CompareTextIgnoreCase(const std::string& a, const std::string& b);

}  // namespace brelvia

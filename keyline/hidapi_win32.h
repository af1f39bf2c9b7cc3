// USB sound interfaces' GPIO on Windows: the HID class's device interfaces (SetupAPI), their USB
// ids (HidD_GetAttributes) and the output report written to an opened interface. A node is named
// "hid" and the interface's place in the system's list ("hid0"); the ids asked of the opened
// device say whether it is still the interface that was listed. Open also takes an interface's
// device path (hidpath.h), as the release guard opens again the interface the program keyed.
#pragma once

#include <cstddef>
#include <map>
#include <mutex>
#include <string>

#include "keyline/hidapi.h"

namespace brelvia {

class THidApiWin32 : public IHidApi {
public:
    std::vector<THidNode> List() override;
    THidHandle Open(const std::string& node, THidError& error) override;
    bool GetIds(THidHandle h, uint16_t& vendor, uint16_t& product, THidError& error) override;
    bool Write(THidHandle h, const uint8_t* data, size_t size, THidError& error) override;
    void Close(THidHandle h) override;
    // The device path each open handle was opened by.
    std::string StableName(THidHandle h, const std::string& node) override;

private:
    std::mutex FMutex;
    std::map<THidHandle, std::string> FPaths;
};

// The place in the list that `node` names: "hid" and a number without leading zeros; false for
// anything else.
bool HidNodeIndex(const std::string& node, size_t& index);

}  // namespace brelvia

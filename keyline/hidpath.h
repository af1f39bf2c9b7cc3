// The Windows name of a HID device interface, as SetupAPI lists it and as a second process (the
// release guard) opens the same interface again:
//   \\?\hid#vid_0d8c&pid_000c&mi_03#7&2a1b3c4d&0&0000#{4d1e55b2-f16f-11cf-88cb-001111000030}
// The check is what makes such a name safe to open from a line of the guard's channel: one
// component under \\?\ that starts with "hid#" and ends with the HID interface class, nothing
// that could name a folder, a drive, a pipe or another device.
#pragma once

#include <cstddef>
#include <string_view>

namespace brelvia {

// Longer than any interface path SetupAPI gives (about 130 for a Bluetooth one), short enough
// for a guard line with its pin, "low" and tail.
inline constexpr size_t kHidPathMax = 200;

// "\\?\hid#", a hardware id and an instance id each of letters, digits, '_', '&', '-', '{' and
// '}' and separated by '#', then "#{4d1e55b2-f16f-11cf-88cb-001111000030}"; the letters of the
// prefix and the class in either case; at most kHidPathMax characters.
bool IsHidInterfacePath(std::string_view path);

}  // namespace brelvia

// Fuzzes the settings file on disk: arbitrary file bytes are loaded the way the program loads
// them, then a key is written and must read back, with the other keys unchanged.
//
// Input: the whole file. The files live in a folder of their own under /dev/shm, so that the
// fsync of every write costs nothing.
#include <stdlib.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>

#include "settings/ini_encoding.h"
#include "settings/profile_file.h"
#include "settings/settings.h"

namespace {

const char* const kKeys[] = {
    "CommPort",        "RTS",        "DTR",       "HotKey", "MinimizeOnStart", "VOX_Sensitivity",
    "VOX_Delay_Level", "Position_X", "Position_Y"};

// The run's own folder, removed with the settings file when the fuzzer exits.
class TFolder {
public:
    TFolder() {
        char tmpl[] = "/dev/shm/brelvia-fuzz-XXXXXX";
        if (!mkdtemp(tmpl)) std::abort();
        FPath = tmpl;
    }
    ~TFolder() {
        unlink(file().c_str());
        unlink((file() + ".tmp").c_str());
        rmdir(FPath.c_str());
    }
    std::string file() const { return FPath + "/ptt.ini"; }

private:
    std::string FPath;
};

void Check(bool ok) {
    if (!ok) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const TFolder folder;
    const std::string path = folder.file();
    {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    brelvia::TProfileFile profile(path);
    Check(profile.Exists());

    std::string before[9];
    for (int i = 0; i < 9; ++i) {
        before[i] = profile.GetString("BRELVIA_SETUP", kKeys[i], "", 2048);
        Check(before[i].size() <= 2047 && before[i].find('\0') == std::string::npos);
    }
    brelvia::TSettings settings;
    brelvia::LoadSettings(profile, settings);
    Check(settings.sensitivity >= 1 && settings.sensitivity <= 80);
    Check(settings.delayLevel >= 100 && settings.delayLevel <= 3000);
    Check(settings.hotKey >= -1 && settings.hotKey <= 69);

    const int target = static_cast<int>(size % 9);
    const std::string value = "v" + std::to_string(size);
    // UTF-16 that does not decode is never rewritten; anything else takes the write.
    const bool decodes =
        brelvia::ini::Decode(std::string(reinterpret_cast<const char*>(data), size)).has_value();
    Check(profile.WriteString("BRELVIA_SETUP", kKeys[target], value) == decodes);
    if (!decodes) return 0;
    Check(profile.Flush());
    for (int i = 0; i < 9; ++i) {
        const std::string now = profile.GetString("BRELVIA_SETUP", kKeys[i], "", 2048);
        Check(now == (i == target ? value : before[i]));
    }
    return 0;
}

/*
 * Builds the radio items from the device list and the chosen name, using a device's name where its
 * description is empty.
 */
#include "tray/micmenu.h"

#include "core/language.h"
#include "core/messages.h"

namespace brelvia {

std::vector<TMicItem> MicrophoneMenu(const TWaveInDevices& devices, const std::string& chosen) {
    const TWaveInDevice* standard = devices.Find(devices.defaultName);
    std::string first = msg::kDefaultInput;
    if (standard)
        first = Fill(msg::kDefaultInputNamed,
                     {standard->description.empty() ? standard->name : standard->description});
    std::vector<TMicItem> items{{first, "", chosen.empty()}};
    for (const TWaveInDevice& d : devices.inputs)
        items.push_back({d.description.empty() ? d.name : d.description, d.name, d.name == chosen});
    // The list gives no description for an absent input, so its caption is made from the stored
    // name, which choosing it passes on unchanged.
    if (!chosen.empty() && !devices.Find(chosen))
        items.push_back({Fill(msg::kInputAbsentItem, {chosen}), chosen, true});
    return items;
}

}  // namespace brelvia

#pragma once
// The owner settings given on the command line of "settings send" (--pilot, --glider-type,
// --glider-id, --interval, --power-down, --lcd), checked as the settings dialog's controls
// check what is typed into them, and stored as the dialog stores them.
#include <string>
#include <vector>

#include "cli/Options.h"
#include "logger/SettingsTransfer.h"
#include "settings/OwnerSettingsStore.h"

namespace qr {
class SettingsStore;
}

namespace qr::cli {

// The value options.
const std::vector<OptionSpec>& ownerSettingOptions();

struct OwnerSettingsToSend {
    OwnerSettings settings;   // what goes to the logger
    OwnerSettingTexts texts;  // what the store keeps, the texts as given
    bool given = false;       // an option was given: the values are to be stored
};

// The stored settings (as the dialog shows them) with the options' values put in. A text
// must have at most 16 characters (the edits' typing limit, the logger's field) and only
// characters the logger's 8-bit texts hold (Latin-1); --interval is 1 to 60 (seconds) and
// --power-down 1 to 255 (steps of 30 s), whole numbers as the spin edits take them; --lcd is
// "on" or "off". Throws RefusedError naming the option.
OwnerSettingsToSend ownerSettingsWithOptions(const SettingsStore& store, OwnerSettings stored,
                                             const CommandArgs& args);

}  // namespace qr::cli

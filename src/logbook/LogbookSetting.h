#pragma once
// Which book a front end opens: the one the settings name ("Datei" in the group "Flugbuch"),
// else the default one beside the download archive. Qt Core, for the settings store.
#include <string>

namespace qr {
class SettingsStore;
}

namespace qr::logbook {

// A path in the file system's bytes. Throws ESettingsError like the store.
std::string logbookPathOf(const SettingsStore& settings);

}  // namespace qr::logbook

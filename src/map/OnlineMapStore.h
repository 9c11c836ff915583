#pragma once
// The online map's setting in the settings store (Qt Core).
#include "map/OnlineMapSettings.h"

namespace qr {
class SettingsStore;
}

namespace qr::map {

// Missing values give their defaults; the switch is on only for "TRUE" (any case), and an
// empty address template gives the default one. Throws ESettingsError like the store.
OnlineMapSettings readOnlineMapSettings(const SettingsStore& store);
void writeOnlineMapSettings(SettingsStore& store, const OnlineMapSettings& settings);

}  // namespace qr::map

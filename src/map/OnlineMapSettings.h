#pragma once
// The setting "Online-Karte (OpenStreetMap)": whether the flight map fetches raster tiles,
// and from which address. Off unless the pilot switches it on. Each value's name and default
// once, for the settings store (group "Karte"; "TRUE"/"FALSE" like the other switches).
#include <string>

namespace qr::map {

inline constexpr const char* kOnlineMapLabel = "Online-Karte (OpenStreetMap)";
inline constexpr const char* kTileAttribution = "© OpenStreetMap contributors";

struct SettingValue {
    const char* name;
    const char* defaultText;
};

inline constexpr const char* kMapSubkey = "Karte";
inline constexpr SettingValue kOnlineTiles{"Online", "FALSE"};
inline constexpr SettingValue kTileTemplate{"Kachel-URL",
                                            "https://tile.openstreetmap.org/{z}/{x}/{y}.png"};

struct OnlineMapSettings {
    bool enabled = false;
    std::string urlTemplate = kTileTemplate.defaultText;
};

}  // namespace qr::map

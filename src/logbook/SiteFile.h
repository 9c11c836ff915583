#pragma once
// Reading a file of launch sites as open site databases publish them: GeoJSON (a
// FeatureCollection or a single Feature; Point geometries with a "name" property), read with
// SQLite's JSON functions, or KML (Placemarks with a name and a Point), read by a small
// tolerant scanner. No site data comes with the program.
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "logbook/Sqlite.h"

namespace qr::logbook {

class SiteFileError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct SiteInFile {
    std::string name;
    double latitude = 0;
    double longitude = 0;
};

struct SiteFileContent {
    std::vector<SiteInFile> sites;
    int notRead = 0;  // features or placemarks without a name or a valid point
};

// Throws SiteFileError for bytes that are neither GeoJSON nor KML. `database` lends its
// JSON functions; nothing is written.
SiteFileContent readSiteFile(Database& database, std::string_view bytes);

// The KML scanner alone.
SiteFileContent readKmlSites(std::string_view kml);

}  // namespace qr::logbook

#include "logbook/Schema.h"

#include "logbook/SecondRecorders.h"

namespace qr::logbook::schema {

namespace {

constexpr const char* kVersion1 = R"sql(
CREATE TABLE igc (
    id INTEGER PRIMARY KEY,
    sha256 TEXT NOT NULL UNIQUE,
    bytes BLOB NOT NULL
) STRICT;
CREATE TABLE glider (
    id INTEGER PRIMARY KEY,
    name TEXT NOT NULL UNIQUE
) STRICT;
CREATE TABLE glider_spelling (
    spelling TEXT PRIMARY KEY,
    glider_id INTEGER NOT NULL REFERENCES glider(id)
) STRICT, WITHOUT ROWID;
CREATE TABLE site (
    id INTEGER PRIMARY KEY,
    name TEXT NOT NULL,
    latitude REAL NOT NULL,
    longitude REAL NOT NULL,
    origin TEXT NOT NULL CHECK (origin IN ('pilot', 'file', 'suggestion'))
) STRICT;
CREATE TABLE flight (
    id INTEGER PRIMARY KEY,
    first_b TEXT NOT NULL,
    last_b TEXT NOT NULL,
    b_count INTEGER NOT NULL,
    igc_id INTEGER NOT NULL REFERENCES igc(id),
    igc_origin TEXT NOT NULL CHECK (igc_origin IN ('download', 'save', 'import')),
    takeoff_utc INTEGER NOT NULL,
    landing_utc INTEGER NOT NULL,
    utc_offset_min INTEGER,
    duration_s INTEGER NOT NULL,
    takeoff_lat REAL,
    takeoff_lon REAL,
    takeoff_alt INTEGER,
    landing_lat REAL,
    landing_lon REAL,
    landing_alt INTEGER,
    max_alt INTEGER,
    alt_gain INTEGER NOT NULL,
    best_climb REAL,
    max_distance_m REAL,
    track_length_m REAL NOT NULL,
    header_glider TEXT NOT NULL DEFAULT '',
    header_site TEXT NOT NULL DEFAULT '',
    glider_id INTEGER REFERENCES glider(id),
    glider_by_pilot INTEGER NOT NULL DEFAULT 0,
    site_id INTEGER REFERENCES site(id),
    site_by_pilot INTEGER NOT NULL DEFAULT 0,
    comment TEXT NOT NULL DEFAULT '',
    xc_type TEXT,
    xc_km REAL,
    xc_points REAL,
    xc_optimal INTEGER,
    ffvl_type TEXT,
    ffvl_km REAL,
    ffvl_points REAL,
    ffvl_optimal INTEGER,
    added_utc INTEGER NOT NULL,
    UNIQUE (first_b, last_b, b_count)
) STRICT;
CREATE INDEX flight_takeoff ON flight(takeoff_utc);
CREATE INDEX flight_site ON flight(site_id);
CREATE INDEX flight_glider ON flight(glider_id);
CREATE TABLE flight_source (
    flight_id INTEGER NOT NULL REFERENCES flight(id),
    kind TEXT NOT NULL CHECK (kind IN ('download', 'save', 'import')),
    path TEXT NOT NULL,
    seen_utc INTEGER NOT NULL,
    PRIMARY KEY (flight_id, kind, path)
) STRICT, WITHOUT ROWID;
)sql";

constexpr const char* kVersion2 = R"sql(
ALTER TABLE flight ADD COLUMN same_as INTEGER REFERENCES flight(id);
CREATE INDEX flight_same_as ON flight(same_as);
ALTER TABLE flight ADD COLUMN local_date TEXT NOT NULL DEFAULT '';
UPDATE flight SET local_date = date(takeoff_utc + coalesce(utc_offset_min, 0) * 60, 'unixepoch');
CREATE VIRTUAL TABLE site_area USING rtree(id, south, north, west, east);
INSERT INTO site_area SELECT id, latitude, latitude, longitude, longitude FROM site;
CREATE TRIGGER site_area_insert AFTER INSERT ON site BEGIN
    INSERT INTO site_area VALUES (new.id, new.latitude, new.latitude, new.longitude, new.longitude);
END;
CREATE TRIGGER site_area_update AFTER UPDATE OF latitude, longitude ON site BEGIN
    UPDATE site_area SET south = new.latitude, north = new.latitude, west = new.longitude,
        east = new.longitude WHERE id = new.id;
END;
CREATE TRIGGER site_area_delete AFTER DELETE ON site BEGIN
    DELETE FROM site_area WHERE id = old.id;
END;
)sql";

void notABook(Database& database, const std::string& why) {
    throw LogbookError(LogbookError::Kind::NotABook,
                       "Die Datei " + database.path() + " ist kein Flugbuch (" + why + ")");
}

}  // namespace

int versionOf(Database& database) {
    return static_cast<int>(database.integerOf("PRAGMA user_version"));
}

void requireBook(Database& database) {
    const int applicationId = static_cast<int>(database.integerOf("PRAGMA application_id"));
    const int version = versionOf(database);
    if (version == 0 && database.integerOf("SELECT count(*) FROM sqlite_schema") != 0)
        notABook(database, "eine Datenbank eines anderen Programms");
    if (version != 0 && applicationId != kApplicationId)
        notABook(database, "eine Datenbank eines anderen Programms");
    if (version > kCurrentVersion)
        notABook(database, "Version " + std::to_string(version) +
                               " einer neueren Programmversion; diese kennt bis Version " +
                               std::to_string(kCurrentVersion));
}

void migrate(Database& database, int target) {
    requireBook(database);
    int version = versionOf(database);
    while (version < target) {
        Transaction transaction(database);
        // Read again inside the transaction: another program may have taken the step.
        version = versionOf(database);
        if (version >= target) break;
        switch (version + 1) {
            case 1:
                database.exec(kVersion1);
                database.exec("PRAGMA application_id = " + std::to_string(kApplicationId));
                break;
            case 2:
                database.exec(kVersion2);
                linkAllSecondRecorders(database);
                break;
        }
        database.exec("PRAGMA user_version = " + std::to_string(version + 1));
        transaction.commit();
        ++version;
    }
}

}  // namespace qr::logbook::schema

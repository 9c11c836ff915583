-- A flight book as the first version of the program wrote it (schema version 1): two logs
-- of one flight from two recorders (the second must become a second recorder's log when the
-- book is brought to version 2), one flight of another day, a site named by the pilot.
PRAGMA application_id = 1364346434;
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

INSERT INTO igc (id, sha256, bytes) VALUES
    (1, 'a1', CAST('AXVN1' || char(13, 10) || 'HFDTE120624' || char(13, 10) || 'B1102054716929N01131644EA0167401652' || char(13, 10) AS BLOB)),
    (2, 'a2', CAST('AXVN2' || char(13, 10) || 'HFDTE120624' || char(13, 10) || 'B1102404716930N01131644EA0167401652' || char(13, 10) AS BLOB)),
    (3, 'a3', CAST('AXVN3' || char(13, 10) || 'HFDTE130624' || char(13, 10) || 'B1202054716929N01131644EA0167401652' || char(13, 10) AS BLOB));
INSERT INTO glider (id, name) VALUES (1, 'Skyfox Alto 3');
INSERT INTO glider_spelling (spelling, glider_id) VALUES ('Skyfox Alto 3', 1);
INSERT INTO site (id, name, latitude, longitude, origin) VALUES (1, 'Hochalm', 47.2822, 11.5274, 'pilot');
INSERT INTO flight (id, first_b, last_b, b_count, igc_id, igc_origin, takeoff_utc, landing_utc,
    duration_s, takeoff_lat, takeoff_lon, takeoff_alt, alt_gain, track_length_m, glider_id,
    site_id, comment, xc_type, xc_km, xc_points, xc_optimal, added_utc) VALUES
    (1, 'B1102054716929N01131644EA0167401652', 'B1102054716929N01131644EA0167401652', 1, 1,
     'download', 1718190125, 1718193725, 3600, 47.28215, 11.52740, 1674, 800, 36000.0, 1, 1,
     'erster Logger', 'Freie Strecke', 30.5, 30.5, 1, 1718200000),
    (2, 'B1102404716930N01131644EA0167401652', 'B1102404716930N01131644EA0167401652', 1, 2,
     'import', 1718190160, 1718193760, 3600, 47.28217, 11.52740, 1674, 800, 36000.0, 1, 1,
     'zweiter Logger', 'Freie Strecke', 30.4, 30.4, 1, 1718200001),
    (3, 'B1202054716929N01131644EA0167401652', 'B1202054716929N01131644EA0167401652', 1, 3,
     'import', 1718280125, 1718283725, 3600, 47.28215, 11.52740, 1674, 800, 36000.0, 1, 1,
     '', NULL, NULL, NULL, NULL, 1718300000);
INSERT INTO flight_source (flight_id, kind, path, seen_utc) VALUES
    (1, 'download', '/home/pilot/.local/share/QuendarixReader/downloads/2024-06-12_180000.qvd', 1718200000),
    (2, 'import', '/home/pilot/Flüge/vario.igc', 1718200001),
    (3, 'import', '/home/pilot/Flüge/46DHaMu1.igc', 1718300000);
PRAGMA user_version = 1;

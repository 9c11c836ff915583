#include "logbook/Logbook.h"

#include <cerrno>
#include <ctime>
#include <filesystem>
#include <system_error>

#include "common/Errors.h"
#include "common/FileErrors.h"
#include "common/WholeFile.h"
#include "logbook/Connection.h"
#include "logbook/DownloadFlights.h"
#include "logbook/Gliders.h"
#include "logbook/ImportPipeline.h"
#include "logbook/ImportWalk.h"
#include "logbook/Schema.h"
#include "logbook/SecondRecorders.h"
#include "logbook/Sha256.h"
#include "logbook/Sites.h"
#include "logger/DownloadArchive.h"

namespace qr::logbook {

namespace {

std::string absolutePath(const std::string& path) {
    std::error_code error;
    const std::filesystem::path absolute = std::filesystem::absolute(path, error);
    return error ? path : absolute.lexically_normal().string();
}

AddResult notRead(std::string reason) {
    AddResult result;
    result.outcome = AddResult::Outcome::NotRead;
    result.reason = std::move(reason);
    return result;
}

}  // namespace

Origin originOf(std::string_view text) {
    if (text == "download") return Origin::Download;
    if (text == "save") return Origin::Save;
    return Origin::Import;
}

std::string_view originText(Origin origin) {
    switch (origin) {
        case Origin::Download:
            return "download";
        case Origin::Save:
            return "save";
        case Origin::Import:
            break;
    }
    return "import";
}

void ImportTotals::count(const AddResult& result) {
    switch (result.outcome) {
        case AddResult::Outcome::New:
            ++added;
            break;
        case AddResult::Outcome::AlreadyThere:
            ++alreadyThere;
            break;
        case AddResult::Outcome::NotRead:
            ++notRead;
            break;
    }
}

std::string Logbook::defaultPath() {
    // The archive's folder ends in "downloads/"; the book lives beside it.
    std::string folder = archive::defaultFolder();
    folder.pop_back();
    return folder.substr(0, folder.rfind('/') + 1) + "flugbuch.sqlite";
}

Logbook::Logbook(const std::string& path, Open open) {
    if (path != ":memory:") {
        std::error_code error;
        if (open == Open::Existing && !std::filesystem::exists(path, error))
            throw LogbookError(LogbookError::Kind::Access,
                               "Flugbuch " + path + " gibt es nicht: " + fileErrorText(ENOENT));
        const std::filesystem::path folder = std::filesystem::path(path).parent_path();
        if (open == Open::CreateIfMissing && !folder.empty() &&
            !std::filesystem::create_directories(folder, error) && error)
            throw LogbookError(LogbookError::Kind::Access,
                               "Flugbuch " + path + ": der Ordner kann nicht angelegt werden: " +
                                   fileErrorText(error.value()));
    }
    database_ = openConnection(path, open == Open::CreateIfMissing ? Database::Mode::ReadWriteCreate
                                                                   : Database::Mode::ReadWrite);
    schema::migrate(*database_);
}

Logbook::~Logbook() = default;

std::optional<std::int64_t> Logbook::flightOf(const flight::BRecordSummary& fingerprint) {
    const auto query =
        database_->cached("SELECT id FROM flight WHERE first_b = ? AND last_b = ? AND b_count = ?");
    query->bind(1, fingerprint.first).bind(2, fingerprint.last).bind(3, fingerprint.count);
    if (!query->step()) return std::nullopt;
    return query->integer(0);
}

std::int64_t Logbook::storeIgc(std::string_view igc, const std::string& sha256) {
    {
        const auto known = database_->cached("SELECT id FROM igc WHERE sha256 = ?");
        known->bind(1, sha256);
        if (known->step()) return known->integer(0);
    }
    database_->cached("INSERT INTO igc (sha256, bytes) VALUES (?, ?)")
        ->bind(1, sha256)
        .bind(2, Blob{igc})
        .run();
    return database_->lastInsertId();
}

void Logbook::addSource(std::int64_t flight, Origin origin, const std::string& where) {
    database_
        ->cached(
            "INSERT INTO flight_source (flight_id, kind, path, seen_utc) VALUES (?, ?, ?, ?)"
            " ON CONFLICT DO UPDATE SET seen_utc = excluded.seen_utc")
        ->bind(1, flight)
        .bind(2, originText(origin))
        .bind(3, where)
        .bind(4, static_cast<std::int64_t>(std::time(nullptr)))
        .run();
}

std::int64_t Logbook::insertFlight(const PreparedIgc& prepared, Origin origin) {
    const DerivedFlight& derived = *prepared.derived;
    const std::int64_t igcId = storeIgc(prepared.bytes, prepared.sha256);
    database_
        ->cached(
            "INSERT INTO flight (first_b, last_b, b_count, igc_id, igc_origin, takeoff_utc,"
            " landing_utc, duration_s, alt_gain, track_length_m, added_utc)"
            " VALUES (?, ?, ?, ?, ?, 0, 0, 0, 0, 0, ?)")
        ->bind(1, derived.fingerprint.first)
        .bind(2, derived.fingerprint.last)
        .bind(3, derived.fingerprint.count)
        .bind(4, igcId)
        .bind(5, originText(origin))
        .bind(6, static_cast<std::int64_t>(std::time(nullptr)))
        .run();
    const std::int64_t id = database_->lastInsertId();
    storeDerived(id, derived);
    linkSecondRecorder(*database_, id);
    return id;
}

void Logbook::storeDerived(std::int64_t id, const DerivedFlight& derived) {
    bool gliderByPilot = false, siteByPilot = false;
    {
        const auto pins =
            database_->cached("SELECT glider_by_pilot, site_by_pilot FROM flight WHERE id = ?");
        pins->bind(1, id);
        if (pins->step()) {
            gliderByPilot = pins->integer(0) != 0;
            siteByPilot = pins->integer(1) != 0;
        }
    }
    std::optional<std::int64_t> glider, site;
    if (!gliderByPilot) glider = gliderOfSpelling(*database_, derived.glider);
    if (!siteByPilot && derived.takeOff)
        site = siteForTakeOff(*database_, derived.takeOff->latitude, derived.takeOff->longitude,
                              derived.site);
    auto latitude = [](const std::optional<Position>& p) {
        return p ? std::optional<double>(p->latitude) : std::nullopt;
    };
    auto longitude = [](const std::optional<Position>& p) {
        return p ? std::optional<double>(p->longitude) : std::nullopt;
    };
    auto altitude = [](const std::optional<Position>& p) { return p ? p->altitude : std::nullopt; };
    database_
        ->cached(
            "UPDATE flight SET takeoff_utc = ?1, landing_utc = ?2, utc_offset_min = ?3,"
            " local_date = date(?1 + coalesce(?3, 0) * 60, 'unixepoch'),"
            " duration_s = ?4, takeoff_lat = ?5, takeoff_lon = ?6, takeoff_alt = ?7,"
            " landing_lat = ?8, landing_lon = ?9, landing_alt = ?10, max_alt = ?11,"
            " alt_gain = ?12, best_climb = ?13, max_distance_m = ?14, track_length_m = ?15,"
            " header_glider = ?16, header_site = ?17,"
            " glider_id = CASE WHEN glider_by_pilot THEN glider_id ELSE ?18 END,"
            " site_id = CASE WHEN site_by_pilot THEN site_id ELSE ?19 END"
            " WHERE id = ?20")
        ->bind(1, derived.takeOffUtc)
        .bind(2, derived.landingUtc)
        .bind(3, derived.utcOffsetMinutes)
        .bind(4, derived.durationSeconds)
        .bind(5, latitude(derived.takeOff))
        .bind(6, longitude(derived.takeOff))
        .bind(7, altitude(derived.takeOff))
        .bind(8, latitude(derived.landing))
        .bind(9, longitude(derived.landing))
        .bind(10, altitude(derived.landing))
        .bind(11, derived.highestAltitude)
        .bind(12, derived.altitudeGain)
        .bind(13, derived.bestClimb)
        .bind(14, derived.largestDistance)
        .bind(15, derived.trackLength)
        .bind(16, derived.glider)
        .bind(17, derived.site)
        .bind(18, glider)
        .bind(19, site)
        .bind(20, id)
        .run();
}

void Logbook::replaceIgc(std::int64_t flight, std::string_view igc, Origin origin) {
    const DerivedFlight derived = deriveFlight(igc);
    std::int64_t old = 0;
    {
        const auto current = database_->cached("SELECT igc_id FROM flight WHERE id = ?");
        current->bind(1, flight);
        if (current->step()) old = current->integer(0);
    }
    database_->cached("UPDATE flight SET igc_id = ?, igc_origin = ? WHERE id = ?")
        ->bind(1, storeIgc(igc, hexDigest(sha256(igc))))
        .bind(2, originText(origin))
        .bind(3, flight)
        .run();
    database_
        ->cached(
            "DELETE FROM igc WHERE id = ?1 AND NOT EXISTS"
            " (SELECT 1 FROM flight WHERE igc_id = ?1)")
        ->bind(1, old)
        .run();
    storeDerived(flight, derived);
}

AddResult Logbook::addIgc(std::string_view igc, Origin origin, const std::string& where) {
    PreparedIgc prepared = prepareIgc(std::string(igc), [this](const flight::BRecordSummary& f) {
        return flightOf(f).has_value();
    });
    return addPrepared(prepared, origin, where);
}

AddResult Logbook::addPrepared(PreparedIgc& prepared, Origin origin, const std::string& where) {
    if (!prepared.unreadable.empty()) return notRead(prepared.unreadable);
    AddResult result;
    Transaction transaction(*database_);
    if (const auto known = flightOf(prepared.fingerprint)) {
        addSource(*known, origin, where);
        if (origin == Origin::Save) {
            const auto kept = database_->cached("SELECT igc_origin FROM flight WHERE id = ?");
            kept->bind(1, *known);
            if (kept->step() && originOf(kept->text(0)) == Origin::Download) {
                try {
                    replaceIgc(*known, prepared.bytes, origin);
                } catch (const UnreadableFlight&) {
                    // The logger's text stays.
                }
            }
        }
        transaction.commit();
        result.outcome = AddResult::Outcome::AlreadyThere;
        result.flight = *known;
        return result;
    }
    // Known when it was prepared, gone since (another program's change): prepared now.
    if (!prepared.derived) {
        prepared = prepareIgc(std::move(prepared.bytes));
        if (!prepared.unreadable.empty()) return notRead(prepared.unreadable);
    }
    const std::int64_t id = insertFlight(prepared, origin);
    addSource(id, origin, where);
    {
        const auto sameAs = database_->cached("SELECT same_as FROM flight WHERE id = ?");
        sameAs->bind(1, id);
        if (sameAs->step()) result.sameAs = sameAs->optionalInteger(0);
    }
    transaction.commit();
    result.outcome = AddResult::Outcome::New;
    result.flight = id;
    return result;
}

std::vector<FileReport> Logbook::addDownload(std::string_view rawAnswer,
                                             const std::string& archivePath) {
    std::vector<FileReport> reports;
    const std::string where = absolutePath(archivePath);
    for (const LoggerFlight& flight : flightsOfDownload(rawAnswer)) {
        FileReport report;
        static_cast<AddResult&>(report) = addIgc(flight.igc, Origin::Download, where);
        report.path = archivePath;
        report.track = flight.track;
        reports.push_back(std::move(report));
    }
    return reports;
}

FileReport Logbook::recordSavedFile(const std::string& path) {
    FileReport report;
    try {
        static_cast<AddResult&>(report) =
            addIgc(readWholeFile(path), Origin::Save, absolutePath(path));
    } catch (const EInOutError& e) {
        static_cast<AddResult&>(report) = notRead(e.what());
    }
    report.path = path;
    return report;
}

ImportTotals Logbook::importPaths(const std::vector<std::string>& paths,
                                  const std::function<void(const FileReport&)>& each) {
    return importFiles(findIgcFiles(paths), each);
}

ImportTotals Logbook::importFiles(std::vector<FoundFile> found,
                                  const std::function<void(const FileReport&)>& each,
                                  std::stop_token stop) {
    ImportTotals totals;
    ImportPipeline files(std::move(found), path());
    for (std::size_t i = 0; i < files.size() && !stop.stop_requested(); ++i) {
        PreparedFile file = files.next();
        FileReport report;
        static_cast<AddResult&>(report) =
            addPrepared(file.igc, Origin::Import, absolutePath(file.file.path));
        report.path = file.file.path;
        totals.count(report);
        if (each) each(report);
    }
    return totals;
}

void Logbook::requireFlight(std::int64_t id) {
    const auto query = database_->cached("SELECT 1 FROM flight WHERE id = ?");
    query->bind(1, id);
    if (!query->step())
        throw LogbookError(LogbookError::Kind::Other,
                           "Flug " + std::to_string(id) + " gibt es im Flugbuch nicht");
}

}  // namespace qr::logbook

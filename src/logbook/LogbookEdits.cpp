// What the pilot enters: comments, gliders, sites and site files. Rebuild keeps all of it.
#include <cstdlib>

#include "flight/GreatCircle.h"
#include "logbook/Gliders.h"
#include "logbook/Logbook.h"
#include "logbook/SiteFile.h"
#include "logbook/Sites.h"

namespace qr::logbook {

namespace {

// A site of a file is already known when one of that name that is no suggestion lies this
// close: importing a file again adds nothing.
constexpr double kSameSiteMetres = 50;

[[noreturn]] void unknown(const std::string& what) {
    throw LogbookError(LogbookError::Kind::Other, what + " gibt es im Flugbuch nicht");
}

// A number, or a name: the glider of that name or spelling.
std::int64_t gliderOf(Database& database, const std::string& numberOrName) {
    const auto query = database.cached(
        "SELECT id FROM glider WHERE CAST(id AS TEXT) = ?1 UNION ALL"
        " SELECT id FROM glider WHERE name = ?1 COLLATE NOCASE UNION ALL"
        " SELECT glider_id FROM glider_spelling WHERE spelling = ?1 COLLATE NOCASE LIMIT 1");
    query->bind(1, numberOrName);
    if (!query->step()) unknown("Das Fluggerät '" + numberOrName + "'");
    return query->integer(0);
}

}  // namespace

void Logbook::setComment(std::int64_t flight, const std::string& comment) {
    Transaction transaction(*database_);
    requireFlight(flight);
    database_->cached("UPDATE flight SET comment = ? WHERE id = ?")
        ->bind(1, comment)
        .bind(2, flight)
        .run();
    transaction.commit();
}

void Logbook::setGlider(std::int64_t flight, const std::string& name) {
    Transaction transaction(*database_);
    requireFlight(flight);
    database_->cached("UPDATE flight SET glider_id = ?, glider_by_pilot = 1 WHERE id = ?")
        ->bind(1, gliderNamed(*database_, name))
        .bind(2, flight)
        .run();
    transaction.commit();
}

void Logbook::setSite(std::int64_t flight, const std::string& name) {
    Transaction transaction(*database_);
    requireFlight(flight);
    std::optional<std::int64_t> site;
    {
        const auto named =
            database_->cached("SELECT id FROM site WHERE name = ? COLLATE NOCASE ORDER BY id");
        named->bind(1, name);
        if (named->step()) site = named->integer(0);
    }
    if (site) {
        // Choosing a suggestion confirms it.
        database_->cached("UPDATE site SET origin = 'pilot' WHERE id = ? AND origin = 'suggestion'")
            ->bind(1, *site)
            .run();
        database_->cached("UPDATE flight SET site_id = ?, site_by_pilot = 1 WHERE id = ?")
            ->bind(1, *site)
            .bind(2, flight)
            .run();
    } else {
        std::optional<std::pair<double, double>> position;
        {
            const auto takeOff =
                database_->cached("SELECT takeoff_lat, takeoff_lon FROM flight WHERE id = ?");
            takeOff->bind(1, flight);
            if (takeOff->step() && !takeOff->isNull(0))
                position = std::make_pair(takeOff->real(0), takeOff->real(1));
        }
        if (!position)
            throw LogbookError(LogbookError::Kind::Other,
                               "Flug " + std::to_string(flight) +
                                   " hat keinen Startort; ein neuer Startplatz braucht einen");
        addSite(*database_, name, position->first, position->second, SiteOrigin::Pilot);
        assignSites(*database_);
    }
    transaction.commit();
}

void Logbook::joinGliders(const std::string& kept, const std::string& joined) {
    Transaction transaction(*database_);
    logbook::joinGliders(*database_, gliderOf(*database_, kept), gliderOf(*database_, joined));
    transaction.commit();
}

void Logbook::renameSite(std::int64_t site, const std::string& name) {
    Transaction transaction(*database_);
    database_->cached("UPDATE site SET name = ?, origin = 'pilot' WHERE id = ?")
        ->bind(1, name)
        .bind(2, site)
        .run();
    if (database_->changes() == 0) unknown("Startplatz " + std::to_string(site));
    transaction.commit();
}

SiteFileReport Logbook::importSites(std::string_view fileBytes) {
    SiteFileContent content;
    try {
        content = readSiteFile(*database_, fileBytes);
    } catch (const SiteFileError& e) {
        throw LogbookError(LogbookError::Kind::Other, e.what());
    }
    SiteFileReport report;
    report.notRead = content.notRead;
    Transaction transaction(*database_);
    for (const SiteInFile& site : content.sites) {
        bool known = false;
        const auto same = database_->cached(
            "SELECT latitude, longitude FROM site WHERE name = ? AND origin != 'suggestion'");
        same->bind(1, site.name);
        while (!known && same->step())
            known = flight::greatCircleMetres(site.latitude, site.longitude, same->real(0),
                                              same->real(1)) <= kSameSiteMetres;
        if (known) {
            ++report.alreadyThere;
            continue;
        }
        addSite(*database_, site.name, site.latitude, site.longitude, SiteOrigin::File);
        ++report.added;
    }
    if (report.added) assignSites(*database_);
    transaction.commit();
    return report;
}

}  // namespace qr::logbook

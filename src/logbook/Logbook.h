#pragma once
// The flight book: every flight the pilot has flown, kept once, with its facts, scores,
// glider, launch site and comment, and the IGC bytes it came with. One SQLite file
// ($XDG_DATA_HOME/QuendarixReader/flugbuch.sqlite unless told otherwise) in WAL mode with
// foreign keys on and a busy timeout, so that the window and the command line can use it
// at the same time. Every change is one short transaction: a flight is in the book whole or
// not at all.
//
// Nothing on the main road needs the book: every failure leaves as a LogbookError, which the
// download and the save catch and report; the download archive keeps what the book missed
// and rebuild() adds it later.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <stop_token>
#include <string>
#include <string_view>
#include <vector>

#include "logbook/IgcFlight.h"
#include "logbook/ImportWalk.h"
#include "logbook/LogbookError.h"
#include "logbook/LogbookRows.h"
#include "logbook/Sqlite.h"

namespace qr::logbook {

class Logbook {
public:
    // Where the book lives unless told otherwise: beside the download archive,
    // "$XDG_DATA_HOME/QuendarixReader/flugbuch.sqlite".
    static std::string defaultPath();

    enum class Open {
        CreateIfMissing,  // a missing file becomes a new book (its folder too)
        Existing,         // a missing file is a LogbookError (Access)
    };
    // Opens the book and brings it to the current version. Throws LogbookError: Damaged for
    // a file that is no database or a damaged one, NotABook for another program's database
    // or a newer version's book; the file is left as it is.
    explicit Logbook(const std::string& path, Open open = Open::CreateIfMissing);
    ~Logbook();
    Logbook(const Logbook&) = delete;
    Logbook& operator=(const Logbook&) = delete;

    const std::string& path() const { return database_->path(); }
    Database& database() { return *database_; }

    // --- Filling. Each flight is one transaction.

    // One IGC text seen at `where` (a file path; for a download its archive file).
    AddResult addIgc(std::string_view igc, Origin origin, const std::string& where);
    // Every flight of an evaluated download: the raw answer bytes and the archive file that
    // keeps them. One report per flight of the download.
    std::vector<FileReport> addDownload(std::string_view rawAnswer, const std::string& archivePath);
    // A file that save has just written. A flight the book has from a download takes the
    // file's bytes (its completed header and G record) in place of the logger's text.
    FileReport recordSavedFile(const std::string& path);
    // Files and folders (walked recursively for *.igc, hidden ones left out); every file is
    // reported, in order, and a bad one never stops the import.
    ImportTotals importPaths(const std::vector<std::string>& paths,
                             const std::function<void(const FileReport&)>& each);
    // The same for files found already (findIgcFiles); a stop asked for ends the import
    // between two files, every flight before it kept.
    ImportTotals importFiles(std::vector<FoundFile> files,
                             const std::function<void(const FileReport&)>& each,
                             std::stop_token stop = {});

    // --- What the pilot enters. Each throws LogbookError (Other) for an unknown number.

    void setComment(std::int64_t flight, const std::string& comment);
    // The flight is flown on the glider of that name (made when there is none).
    void setGlider(std::int64_t flight, const std::string& name);
    // The flight took off at the site of that name; without one, a site of that name is made
    // at its take-off, and every flight from within its radius is named by it.
    void setSite(std::int64_t flight, const std::string& name);
    // Joins glider `joined` into `kept` (numbers or names; LogbookError for an unknown one).
    void joinGliders(const std::string& kept, const std::string& joined);
    // Names a site (a suggestion is confirmed by it); every flight from there has the name.
    void renameSite(std::int64_t site, const std::string& name);
    // GeoJSON Point features with a "name", or KML Placemarks with a Point.
    SiteFileReport importSites(std::string_view fileBytes);

    // --- Reading.

    // Flights (not the logs of second recorders) in the order they were flown.
    std::vector<FlightRow> flights(const ListFilter& filter = {});
    [[nodiscard]] std::optional<FlightDetails> flight(std::int64_t id);
    // The IGC bytes kept for the flight, unchanged; none for an unknown number.
    [[nodiscard]] std::optional<std::string> igcBytes(std::int64_t id);
    // Rows in key order and, last, the totals (key "Summe").
    std::vector<StatsRow> statistics(GroupBy by);
    std::vector<GliderRow> gliders();
    std::vector<SiteRow> sites();
    // Flights that have no score yet.
    int unscoredFlights();
    // The flights kept in an IGC file: one that save wrote or an import read.
    std::set<std::int64_t> flightsWithFile();

    // --- Rebuild: every computed column afresh from the kept bytes (facts, gliders of the
    // spellings, sites, second recorders; scores are cleared for the score worker), then
    // every flight of the complete downloads in archiveFolder and of the paths that the book
    // lacks. What the pilot entered stays.
    ImportTotals rebuild(const std::string& archiveFolder, const std::vector<std::string>& paths,
                         const std::function<void(const FileReport&)>& each);

private:
    AddResult addPrepared(PreparedIgc& prepared, Origin origin, const std::string& where);
    std::int64_t insertFlight(const PreparedIgc& prepared, Origin origin);
    void storeDerived(std::int64_t id, const DerivedFlight& derived);
    std::int64_t storeIgc(std::string_view igc, const std::string& sha256);
    void addSource(std::int64_t flight, Origin origin, const std::string& where);
    [[nodiscard]] std::optional<std::int64_t> flightOf(const flight::BRecordSummary& fingerprint);
    void replaceIgc(std::int64_t flight, std::string_view igc, Origin origin);
    void requireFlight(std::int64_t id);

    std::unique_ptr<Database> database_;
};

}  // namespace qr::logbook

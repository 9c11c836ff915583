// Rebuilding the book: the computed columns afresh from the kept bytes, then whatever the
// download archive and the given folders hold that the book lacks.
#include <algorithm>

#include "common/Errors.h"
#include "common/WholeFile.h"
#include "logbook/Logbook.h"
#include "logbook/SecondRecorders.h"
#include "logbook/Sites.h"
#include "logger/DownloadArchive.h"

namespace qr::logbook {

namespace {

// The complete downloads of the archive folder, oldest first; none without the folder.
std::vector<std::string> completeDownloads(const std::string& folder) {
    std::vector<std::string> paths = archive::completeNewestFirst(folder);
    std::reverse(paths.begin(), paths.end());
    return paths;
}

}  // namespace

ImportTotals Logbook::rebuild(const std::string& archiveFolder,
                              const std::vector<std::string>& paths,
                              const std::function<void(const FileReport&)>& each) {
    std::vector<std::int64_t> ids;
    {
        Statement all(*database_, "SELECT id FROM flight ORDER BY id");
        while (all.step()) ids.push_back(all.integer(0));
    }
    for (const std::int64_t id : ids) {
        Transaction transaction(*database_);
        const std::optional<std::string> bytes = igcBytes(id);
        try {
            if (bytes) storeDerived(id, deriveFlight(*bytes));
        } catch (const UnreadableFlight&) {
            // Kept bytes that the rules of today cannot read keep the columns they have.
        }
        transaction.commit();
    }
    {
        Transaction transaction(*database_);
        linkAllSecondRecorders(*database_);
        assignSites(*database_);
        database_->exec(
            "UPDATE flight SET xc_type = NULL, xc_km = NULL, xc_points = NULL,"
            " xc_optimal = NULL, ffvl_type = NULL, ffvl_km = NULL, ffvl_points = NULL,"
            " ffvl_optimal = NULL");
        transaction.commit();
    }

    ImportTotals totals;
    for (const std::string& path : completeDownloads(archiveFolder)) {
        std::string bytes;
        try {
            bytes = readWholeFile(path);
        } catch (const EInOutError& e) {
            FileReport report;
            report.reason = e.what();
            report.path = path;
            totals.count(report);
            if (each) each(report);
            continue;
        }
        for (const FileReport& report : addDownload(bytes, path)) {
            totals.count(report);
            if (each) each(report);
        }
    }
    const ImportTotals files = importPaths(paths, each);
    totals.added += files.added;
    totals.alreadyThere += files.alreadyThere;
    totals.notRead += files.notRead;
    return totals;
}

}  // namespace qr::logbook

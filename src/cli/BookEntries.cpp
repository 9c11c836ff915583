#include "cli/BookEntries.h"

#include <exception>

#include "cli/LogCommand.h"
#include "logbook/Logbook.h"

namespace qr::cli {

namespace {

const char* const kDownloadRemedy =
    "der Download ist im Archiv; 'quendarix-cli log rebuild' trägt ihn nach";
const char* const kSaveRemedy =
    "die Datei ist geschrieben; 'quendarix-cli log import ORDNER' trägt sie nach";

}  // namespace

BookEntries::BookEntries(CliContext& context) : context_(context) {}

BookEntries::~BookEntries() = default;

void BookEntries::addDownload(const std::string& rawAnswer, const std::string& archivePath) {
    logbook::Logbook* const opened = book(kDownloadRemedy);
    if (!opened) return;
    try {
        opened->addDownload(rawAnswer, archivePath);
    } catch (const std::exception& e) {
        warn(e.what(), kDownloadRemedy);
    }
}

void BookEntries::recordSavedFile(const std::string& path) {
    logbook::Logbook* const opened = book(kSaveRemedy);
    if (!opened) return;
    try {
        // A file the book cannot read back comes as a report, not as an exception.
        const logbook::FileReport report = opened->recordSavedFile(path);
        if (report.outcome == logbook::AddResult::Outcome::NotRead)
            warn(report.reason, kSaveRemedy);
    } catch (const std::exception& e) {
        warn(e.what(), kSaveRemedy);
    }
}

logbook::Logbook* BookEntries::book(const std::string& remedy) {
    if (book_ || failed_) return book_.get();
    try {
        book_ = openLogbook(context_, true);
    } catch (const std::exception& e) {
        failed_ = true;
        warn(e.what(), remedy);
    }
    return book_.get();
}

void BookEntries::warn(const std::string& error, const std::string& remedy) {
    context_.warn("Flugbuch: " + error + " (" + remedy + ")");
}

}  // namespace qr::cli

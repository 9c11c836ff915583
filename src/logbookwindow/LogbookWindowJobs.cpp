// The flight book window's work in the background: importing a folder, writing the new
// flights of the newest download, exporting the selected flights; the progress row.
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>

#include "common/Errors.h"
#include "common/NewFile.h"
#include "dialogs/TFormIGCKonfig.h"
#include "igc/uGRecDSA.h"
#include "logbook/BookFlight.h"
#include "logbook/FlightText.h"
#include "logbook/ImportWalk.h"
#include "logbookwindow/LogbookWindow.h"
#include "logger/DownloadArchive.h"
#include "logger/RegionalFormats.h"
#include "logger/SaveNewFlights.h"
#include "session/BookKeeper.h"
#include "windowkit/AppContext.h"

namespace qr::logbookwindow {

namespace {

QString shown(const std::string& path) {
    return QFile::decodeName(path.c_str());
}

std::optional<QString> askSaveFile(QWidget* parent, const QString& suggested) {
    const QString path = QFileDialog::getSaveFileName(
        parent, QStringLiteral("Flüge exportieren"), suggested,
        QStringLiteral("KML für Google Earth (*.kml);;GPX 1.1 (*.gpx)"));
    if (path.isEmpty()) return std::nullopt;
    return path;
}

}  // namespace

bool LogbookWindow::jobRunning() const {
    return job_ && !job_->isFinished();
}

void LogbookWindow::startJob(BackgroundJob::Work work) {
    for (QWidget* button :
         {static_cast<QWidget*>(importButton_), static_cast<QWidget*>(saveAllButton_),
          static_cast<QWidget*>(exportButton_)})
        button->setEnabled(false);
    jobSummary_.clear();
    progressBar_->setRange(0, 0);  // busy until the count is known
    progressText_->clear();
    cancelButton_->setEnabled(true);
    progressBar_->parentWidget()->show();
    job_ = std::make_unique<BackgroundJob>(std::move(work));
    connect(job_.get(), &BackgroundJob::failed, this, [this](const QString& why) {
        jobSummary_ = why;
        context_.reportError(why, this);
    });
    connect(job_.get(), &BackgroundJob::finished, this, guarded(context_, [this] { jobEnded(); }));
}

void LogbookWindow::progress(int done, int total, const QString& unit) {
    progressBar_->setRange(0, std::max(total, 1));
    progressBar_->setValue(done);
    progressText_->setText(QStringLiteral("%1 / %2 %3").arg(done).arg(total).arg(unit));
}

void LogbookWindow::cancelJob() {
    if (!jobRunning()) return;
    job_->requestStop();
    cancelButton_->setEnabled(false);
    progressText_->setText(progressText_->text() + QStringLiteral(" – wird abgebrochen …"));
}

void LogbookWindow::jobEnded() {
    progressBar_->parentWidget()->hide();
    importButton_->setEnabled(true);
    saveAllButton_->setEnabled(true);
    setStatus(jobSummary_);
    refresh();
    keeper_.scoreInBackground();
}

void LogbookWindow::importFolder() {
    if (jobRunning()) return;
    const std::optional<QString> folder =
        context_.prompts().chooseDirectory(this, QDir::homePath());
    if (!folder) return;
    const std::string book = keeper_.path();
    const std::string path = QFile::encodeName(*folder).toStdString();
    report_->clear();
    report_->show();
    startJob([this, book, path](std::stop_token stop, const BackgroundJob::Post& post) {
        std::vector<logbook::FoundFile> files = logbook::findIgcFiles({path});
        const int total = static_cast<int>(files.size());
        post([this, total] { progress(0, total, QStringLiteral("Dateien")); });
        logbook::Logbook target(book);
        int done = 0;
        const logbook::ImportTotals totals = target.importFiles(
            std::move(files),
            [&](const logbook::FileReport& report) {
                ++done;
                QString line;
                if (report.outcome == logbook::AddResult::Outcome::NotRead)
                    line = QString::fromStdString(
                               logbook::text::importReportText(report, std::nullopt) + "\n")
                               .trimmed();
                post([this, done, total, line] {
                    progress(done, total, QStringLiteral("Dateien"));
                    if (!line.isEmpty()) report_->appendPlainText(line);
                });
            },
            stop);
        const QString summary =
            QStringLiteral("Import aus ") + shown(path) + ": " +
            QString::fromStdString(logbook::text::importTotalsText(totals)) +
            (stop.stop_requested() && done < total
                 ? QStringLiteral(" (abgebrochen nach %1 von %2 Dateien)").arg(done).arg(total)
                 : QString());
        post([this, summary] { jobSummary_ = summary; });
    });
}

void LogbookWindow::saveNewFlights() {
    if (jobRunning()) return;
    const std::string archive = archive::defaultFolder();
    std::optional<archive::Download> newest = archive::newestDownload(archive, {});
    if (!newest)
        throw EInOutError(0, "Kein gespeicherter Download in " + archive +
                                 ": erst im Hauptfenster die Tracks des Loggers lesen");
    // The header dialog once for every flight: its stored values, its plausibility rule.
    SharedState& state = context_.state();
    state.namesFromLogger = true;
    state.headerConfirmed = false;
    {
        TFormIGCKonfig dialog(context_, this);
        context_.prompts().execModal(dialog);
    }
    if (!state.headerConfirmed) return;

    IgcWriteRequest request;
    request.namesFromLogger = true;
    request.header = state.igcHeader;
    request.header.saveDirectory =
        QFile::encodeName(QString::fromStdString(state.igcHeader.saveDirectory)).toStdString();
    request.applicationTitle = context_.title();
    useRegionalDateLine(request);
    request.signer = [](const std::string& path) {
        SignerSeams seams;
        seams.pause = [](int) {};  // the window answers meanwhile: nothing to give time to
        SignIgcFile(path, seams);
    };
    const auto download = std::make_shared<const archive::Download>(std::move(*newest));
    const int total = archive::flightsWithFixes(*download);
    report_->clear();
    report_->show();
    startJob([this, download, request, total](std::stop_token stop,
                                              const BackgroundJob::Post& post) {
        post([this, total] { progress(0, total, QStringLiteral("Flüge")); });
        int done = 0, written = 0, already = 0;
        const auto each = [&](const archive::SavedFlight& flight) {
            if (flight.outcome == archive::SavedFlight::Outcome::Empty) return;
            ++done;
            const bool isNew = flight.outcome == archive::SavedFlight::Outcome::Written;
            (isNew ? written : already) += 1;
            const QString line =
                (isNew ? QStringLiteral("geschrieben: ") : QStringLiteral("schon gespeichert: ")) +
                QStringLiteral("Track %1 → ").arg(flight.track) + shown(flight.path);
            post([this, done, total, line, isNew, path = flight.path] {
                progress(done, total, QStringLiteral("Flüge"));
                report_->appendPlainText(line);
                if (isNew) keeper_.recordSavedFile(path);
            });
        };
        const auto waiting = [&] {
            post([this] {
                progressText_->setText(
                    QStringLiteral("Warte, bis ein anderes Speichern in den Ordner fertig ist …"));
            });
        };
        try {
            archive::saveNewFlights(*download, request, each, waiting, stop);
        } catch (...) {
            post([this, written] {
                jobSummary_ =
                    QStringLiteral("%1 neue Flüge gespeichert, dann ein Fehler").arg(written);
            });
            throw;
        }
        const QString summary =
            QStringLiteral("Download %1: %2 neu gespeichert, %3 schon gespeichert")
                .arg(shown(download->path))
                .arg(written)
                .arg(already) +
            (stop.stop_requested() && done < total ? QStringLiteral(" (abgebrochen)") : QString());
        post([this, summary] { jobSummary_ = summary; });
    });
}

void LogbookWindow::exportSelected() {
    if (jobRunning()) return;
    const std::vector<std::int64_t> flights = selectedFlights();
    if (flights.empty()) return;
    const SaveFileChooser choose = chooseSaveFile_ ? chooseSaveFile_ : askSaveFile;
    const std::optional<QString> chosen =
        choose(this, QDir::home().filePath(QStringLiteral("Flüge.kml")));
    if (!chosen) return;
    QString path = *chosen;
    const bool gpx = path.endsWith(QStringLiteral(".gpx"), Qt::CaseInsensitive);
    if (!gpx && !path.endsWith(QStringLiteral(".kml"), Qt::CaseInsensitive))
        path += QStringLiteral(".kml");
    const std::string book = keeper_.path();
    const std::string file = QFile::encodeName(path).toStdString();
    report_->hide();
    startJob([this, book, file, flights, gpx](std::stop_token stop,
                                              const BackgroundJob::Post& post) {
        const int total = static_cast<int>(flights.size());
        post([this, total] { progress(0, total, QStringLiteral("Flüge")); });
        logbook::Logbook source(book);
        std::vector<logbook::BookFlight> chosen;
        for (const std::int64_t id : flights) {
            if (stop.stop_requested()) {
                post([this] { jobSummary_ = QStringLiteral("Export abgebrochen"); });
                return;
            }
            chosen.push_back(logbook::bookFlight(source, id, true));
            post([this, done = static_cast<int>(chosen.size()), total] {
                progress(done, total, QStringLiteral("Flüge"));
            });
        }
        writeNewFile(file,
                     logbook::exportDocument(
                         gpx ? logbook::ExportFormat::Gpx : logbook::ExportFormat::Kml, chosen));
        const QString summary = QStringLiteral("%1 Flüge exportiert: ").arg(total) + shown(file);
        post([this, summary] { jobSummary_ = summary; });
    });
}

}  // namespace qr::logbookwindow

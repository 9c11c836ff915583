// Scenes of the flight book window, filled by the main window's own road: the simulator's
// memory downloaded, its flights added to a book of the scene's own and scored.
#include <QDir>
#include <QFile>
#include <QTabWidget>
#include <QTableView>
#include <QTimer>
#include <memory>

#include "app/Program.h"
#include "logbookwindow/FlightDetailsPane.h"
#include "logbookwindow/FlightTableModel.h"
#include "logbookwindow/LogbookWindow.h"
#include "mainwindow/TZelmor.h"
#include "screenshot/Scenes.h"
#include "session/BookKeeper.h"
#include "settings/SettingsStore.h"
#include "windowkit/AppContext.h"

namespace qr::screenshot {

namespace {

// Calls `then` once `ready` holds, asking every 50 ms.
void whenReady(QObject& owner, std::function<bool()> ready, std::function<void()> then) {
    auto* poll = new QTimer(&owner);
    QObject::connect(poll, &QTimer::timeout, &owner, [poll, ready, then] {
        if (!ready()) return;
        poll->stop();
        poll->deleteLater();
        then();
    });
    poll->start(50);
}

// The book of the download, scored, in the flight book window with the first flight (the
// sample memory's FAI triangle) selected; `page` 0 is the flights, 1 the statistics.
Scene logbookScene(int page) {
    return [page](Program& program, AppContext& context, Done done) {
        // A book of the scene's own, never the user's.
        const QString book = QDir::tempPath() + "/quendarix-screenshot-flugbuch.sqlite";
        for (const char* end : {"", "-wal", "-shm"}) QFile::remove(book + end);
        context.settings().writeString("Flugbuch", "Datei", book);
        Program* shell = &program;
        afterDownload([shell, page](TZelmor& window, AppContext&, Done done) {
            BookKeeper* keeper = &window.bookKeeper();
            const auto idle = [keeper] { return !keeper->busy(); };
            whenReady(window, idle, [shell, keeper, idle, page, done, main = &window] {
                keeper->scoreInBackground();
                whenReady(*main, idle, [shell, page, done] {
                    shell->showLogbook();
                    logbookwindow::LogbookWindow* book = &shell->logbookWindow();
                    book->resize(1180, 800);
                    book->refresh();
                    if (book->model().rowCount() > 0)
                        book->selectFlights({book->model().flightAt(0)});
                    book->tabs().setCurrentIndex(page);
                    whenReady(
                        *book, [book] { return !book->details().solutionPending(); },
                        [book, done] {
                            QTimer::singleShot(300, book, [book, done] { done(book); });
                        });
                });
            });
        })(program, context, done);
    };
}

const SceneRegistration logbook("logbook", logbookScene(0));
const SceneRegistration statistics("logbook-statistics", logbookScene(1));

}  // namespace

}  // namespace qr::screenshot

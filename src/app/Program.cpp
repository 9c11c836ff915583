#include "app/Program.h"

#include <QApplication>
#include <QStringList>

#include "dialogs/TFormIGCKonfig.h"
#include "dialogs/TSetQVD.h"
#include "logbookwindow/LogbookWindow.h"
#include "mainwindow/TZelmor.h"
#include "windowkit/AppContext.h"

namespace qr {

Program::Program(AppContext& context) : context_(context) {
    mainWindow_ = std::make_unique<TZelmor>(context);
    creationOrder_.push_back(mainWindow_.get());
    headerDialog_ = std::make_unique<TFormIGCKonfig>(context);
    creationOrder_.push_back(headerDialog_.get());
    context.setPermanentHeaderDialog(headerDialog_.get());
    settingsDialog_ = std::make_unique<TSetQVD>(context);
    creationOrder_.push_back(settingsDialog_.get());
    QObject::connect(mainWindow_.get(), &TZelmor::logbookRequested, mainWindow_.get(),
                     [this] { showLogbook(); });
}

Program::~Program() = default;

logbookwindow::LogbookWindow& Program::logbookWindow() {
    if (!logbookWindow_)
        logbookWindow_ =
            std::make_unique<logbookwindow::LogbookWindow>(context_, mainWindow_->bookKeeper());
    return *logbookWindow_;
}

void Program::showLogbook() {
    logbookwindow::LogbookWindow& window = logbookWindow();
    window.show();
    window.raise();
    window.activateWindow();
}

Program::Start Program::startOf(const QStringList& arguments) {
    return arguments.contains(QStringLiteral("--flugbuch")) ? Start::Logbook : Start::MainWindow;
}

int Program::run(Start start) {
    if (start == Start::MainWindow) {
        mainWindow_->show();
        return QApplication::exec();
    }
    // The main window stays hidden: the program ends when the flight book is closed.
    QObject::connect(&logbookWindow(), &logbookwindow::LogbookWindow::closed, qApp,
                     &QApplication::quit, Qt::QueuedConnection);
    showLogbook();
    return QApplication::exec();
}

}  // namespace qr

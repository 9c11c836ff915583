#include "app/Program.h"

#include <QApplication>
#include <QStringList>

#include "app/AppContext.h"
#include "dialogs/TFormIGCKonfig.h"
#include "dialogs/TSetQVD.h"
#include "logbookwindow/LogbookWindow.h"
#include "logger/TZelmor.h"

namespace qr {

Program::Program(AppContext& context) {
    mainWindow_ = std::make_unique<TZelmor>(context);
    creationOrder_.push_back(mainWindow_.get());
    headerDialog_ = std::make_unique<TFormIGCKonfig>(context);
    creationOrder_.push_back(headerDialog_.get());
    context.setPermanentHeaderDialog(headerDialog_.get());
    settingsDialog_ = std::make_unique<TSetQVD>(context);
    creationOrder_.push_back(settingsDialog_.get());
}

Program::~Program() = default;

Program::Start Program::startOf(const QStringList& arguments) {
    return arguments.contains(QStringLiteral("--flugbuch")) ? Start::Logbook : Start::MainWindow;
}

int Program::run(Start start) {
    if (start == Start::MainWindow) {
        mainWindow_->show();
        return QApplication::exec();
    }
    // The flight book's window belongs to the main window, which stays hidden: the program
    // ends when the flight book is closed.
    logbookwindow::LogbookWindow& logbook = mainWindow_->logbookWindow();
    QObject::connect(&logbook, &logbookwindow::LogbookWindow::closed, qApp, &QApplication::quit,
                     Qt::QueuedConnection);
    mainWindow_->ButtonFlugbuchClick();
    return QApplication::exec();
}

}  // namespace qr

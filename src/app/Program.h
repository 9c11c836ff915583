#pragma once
// The program's windows, created in a fixed order: the main window, then the permanent
// header dialog and the permanent settings dialog, both hidden and never shown. The flight
// book window is made when it is first asked for (the main window's button, --flugbuch).
#include <QStringList>
#include <memory>
#include <vector>

class QWidget;

namespace qr {

class AppContext;
class TZelmor;
class TFormIGCKonfig;
class TSetQVD;

namespace logbookwindow {
class LogbookWindow;
}

class Program {
public:
    explicit Program(AppContext& context);
    ~Program();

    TZelmor& mainWindow() { return *mainWindow_; }
    TFormIGCKonfig& permanentHeaderDialog() { return *headerDialog_; }
    TSetQVD& permanentSettingsDialog() { return *settingsDialog_; }
    // The flight book window, made on first use; showLogbook shows it and brings it forward.
    logbookwindow::LogbookWindow& logbookWindow();
    void showLogbook();
    // The windows in the order they were created.
    const std::vector<QWidget*>& creationOrder() const { return creationOrder_; }

    // What the program shows first: the main window, or the flight book window alone
    // ("quendarix-reader --flugbuch", the desktop entry "Quendarix Flugbuch").
    enum class Start { MainWindow, Logbook };
    // Shows the window and runs the event loop until it closes.
    int run(Start start = Start::MainWindow);
    // The start the command line asks for: --flugbuch, else the main window.
    static Start startOf(const QStringList& arguments);

private:
    AppContext& context_;
    std::unique_ptr<TZelmor> mainWindow_;
    std::unique_ptr<TFormIGCKonfig> headerDialog_;
    std::unique_ptr<TSetQVD> settingsDialog_;
    std::vector<QWidget*> creationOrder_;
    // Destroyed before the main window, whose keeper of the book it reads through.
    std::unique_ptr<logbookwindow::LogbookWindow> logbookWindow_;
};

}  // namespace qr

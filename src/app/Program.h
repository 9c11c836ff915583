#pragma once
// The program's windows, created in a fixed order: the main window, then the permanent
// header dialog and the permanent settings dialog, both hidden and never shown.
#include <QStringList>
#include <memory>
#include <vector>

class QWidget;

namespace qr {

class AppContext;
class TZelmor;
class TFormIGCKonfig;
class TSetQVD;

class Program {
public:
    explicit Program(AppContext& context);
    ~Program();

    TZelmor& mainWindow() { return *mainWindow_; }
    TFormIGCKonfig& permanentHeaderDialog() { return *headerDialog_; }
    TSetQVD& permanentSettingsDialog() { return *settingsDialog_; }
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
    std::unique_ptr<TZelmor> mainWindow_;
    std::unique_ptr<TFormIGCKonfig> headerDialog_;
    std::unique_ptr<TSetQVD> settingsDialog_;
    std::vector<QWidget*> creationOrder_;
};

}  // namespace qr

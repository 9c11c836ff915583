#pragma once
// The flight book window ("Flugbuch"): the table of the flights, filtered by year, glider,
// site and a search text, with the totals of what it shows; the selected flight's facts,
// score, barogram and map, and its editor; the statistics page; importing a folder with
// progress and a cancel button; writing every new flight of the newest download as a signed
// IGC file; exporting the selected flights as KML or GPX; the switch of the online map; and,
// after a download, the flights from a launch without a name with the question of its name.
// Long work runs in the background: the window answers meanwhile.
#include <QWidget>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "logbookwindow/BackgroundJob.h"

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QTabWidget;
class QTableView;

namespace qr {
class AppContext;
class BookKeeper;
}  // namespace qr

namespace qr::map {
class OnlineTiles;
}

namespace qr::logbookwindow {

class FlightDetailsPane;
class FlightTableModel;
class StatisticsPage;

class LogbookWindow : public QWidget {
    Q_OBJECT

public:
    // Asks where a KML or GPX file goes (the suggested name given); none when cancelled.
    using SaveFileChooser =
        std::function<std::optional<QString>(QWidget* parent, const QString& suggested)>;

    LogbookWindow(AppContext& context, BookKeeper& keeper, QWidget* parent = nullptr);
    ~LogbookWindow() override;

    // Reads the book again: the filters' choices, the list, the selected flight, the sums.
    void refresh();

    // The handlers of the window's buttons.
    void importFolder();
    void saveNewFlights();
    void exportSelected();
    void setOnlineMap(bool on);
    void nameLaunch();
    void cancelJob();

    // Tests and the screenshot tool: the export's file chooser, and the parts of the window.
    void setSaveFileChooser(SaveFileChooser chooser) { chooseSaveFile_ = std::move(chooser); }
    FlightTableModel& model() { return *model_; }
    QTableView& table() { return *table_; }
    FlightDetailsPane& details() { return *details_; }
    StatisticsPage& statistics() { return *statistics_; }
    QTabWidget& tabs() { return *tabs_; }
    // Work in the background is under way (an import, a save, an export).
    bool jobRunning() const;
    map::OnlineTiles* onlineTiles() const { return tiles_.get(); }
    // Selects the flights of the numbers in the table (those shown), the first one current.
    void selectFlights(const std::vector<std::int64_t>& flights);
    std::vector<std::int64_t> selectedFlights() const;

signals:
    void closed();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void createControls();
    void connectControls();
    void fillFilters();
    void loadFlights();
    void showTotals();
    void selectionChanged();
    void showUnnamedLaunches();
    void setStatus(const QString& text);
    void useOnlineMapSetting();
    // Starts background work with the progress row and its cancel button; the buttons that
    // start work wait until it has ended.
    void startJob(BackgroundJob::Work work);
    // The progress row: done of total (total 0: not known yet), "Dateien", "Flüge".
    void progress(int done, int total, const QString& unit);
    void jobEnded();

    AppContext& context_;
    BookKeeper& keeper_;
    SaveFileChooser chooseSaveFile_;
    std::unique_ptr<map::OnlineTiles> tiles_;
    std::unique_ptr<BackgroundJob> job_;
    QString jobSummary_;

    QPushButton* importButton_ = nullptr;
    QPushButton* saveAllButton_ = nullptr;
    QPushButton* exportButton_ = nullptr;
    QCheckBox* onlineMap_ = nullptr;
    QProgressBar* progressBar_ = nullptr;
    QLabel* progressText_ = nullptr;
    QPushButton* cancelButton_ = nullptr;
    QPlainTextEdit* report_ = nullptr;
    QGroupBox* unnamedBox_ = nullptr;
    QListWidget* unnamedList_ = nullptr;
    QLineEdit* launchName_ = nullptr;
    QPushButton* nameButton_ = nullptr;
    QTabWidget* tabs_ = nullptr;
    QComboBox* yearFilter_ = nullptr;
    QComboBox* gliderFilter_ = nullptr;
    QComboBox* siteFilter_ = nullptr;
    QLineEdit* search_ = nullptr;
    QTableView* table_ = nullptr;
    FlightTableModel* model_ = nullptr;
    QLabel* totals_ = nullptr;
    FlightDetailsPane* details_ = nullptr;
    StatisticsPage* statistics_ = nullptr;
    QLabel* status_ = nullptr;
};

}  // namespace qr::logbookwindow

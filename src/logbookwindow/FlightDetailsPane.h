#pragma once
// The selected flight in the flight book window: its facts (the book's fields), its XContest
// score with the tick "nachgewiesen" when the search proved it best, its barogram and its map
// with one cursor between them (the mouse over either marks the moment on both), and the
// editor of its comment, glider and launch site. The map's solution is worked out again in
// the background (the book keeps the score, not its figure).
#include <QWidget>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "flight/Fix.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;

namespace qr {
class AppContext;
class BookKeeper;
}  // namespace qr

namespace qr::map {
class OnlineTiles;
}

namespace qr::logbookwindow {

class BackgroundJob;
class BarogramView;
class FlightMapView;

class FlightDetailsPane : public QWidget {
    Q_OBJECT

public:
    FlightDetailsPane(AppContext& context, BookKeeper& keeper, QWidget* parent = nullptr);
    ~FlightDetailsPane() override;

    // Shows the flight (reads it from the book); none: an empty pane.
    void showFlight(std::optional<std::int64_t> flight);
    std::optional<std::int64_t> flight() const { return flight_; }
    // Reads the shown flight again (after the book changed); the map stays as it is.
    void refresh();
    void setTiles(map::OnlineTiles* tiles);

    BarogramView& barogram() { return *barogram_; }
    FlightMapView& map() { return *map_; }
    // The solution of the shown flight is being worked out.
    bool solutionPending() const;

signals:
    // The pilot changed the flight's comment, glider or site.
    void edited();

private:
    void showFacts();
    void startSolution(std::vector<flight::Fix> fixes);
    void apply();

    AppContext& context_;
    BookKeeper& keeper_;
    std::optional<std::int64_t> flight_;
    int generation_ = 0;  // of the flight shown; a solution of an earlier one is dropped
    // Solutions of flights shown before finish in the background; the newest is last.
    std::vector<std::unique_ptr<BackgroundJob>> solutions_;

    QLabel* title_ = nullptr;
    QTableWidget* facts_ = nullptr;
    QLabel* score_ = nullptr;
    QCheckBox* proven_ = nullptr;
    BarogramView* barogram_ = nullptr;
    FlightMapView* map_ = nullptr;
    QLineEdit* comment_ = nullptr;
    QComboBox* glider_ = nullptr;
    QComboBox* site_ = nullptr;
    QPushButton* apply_ = nullptr;
};

}  // namespace qr::logbookwindow

#pragma once
// The selected flight's map in the flight book window: flight::FlightMap drawn at the widget's
// size and the screen's pixel ratio (a picture: it takes no focus), with the cursor's mark.
// The mouse over the track says which moment of the flight lies there (hovered). On a tile
// source (the online map, when the pilot switched it on) the map asks for the tiles it shows
// and draws again as they arrive; without one it fetches nothing.
#include <QImage>
#include <QPointer>
#include <QWidget>
#include <memory>
#include <optional>
#include <vector>

#include "flight/FlightMap.h"
#include "xc/Score.h"

namespace qr::map {
class OnlineTiles;
}

namespace qr::logbookwindow {

class FlightMapView : public QWidget {
    Q_OBJECT

public:
    explicit FlightMapView(QWidget* parent = nullptr);
    ~FlightMapView() override;

    // The flight's fixes (kept); its solution when it is known (it may follow later).
    void setFlight(std::vector<flight::Fix> fixes);
    void setSolution(std::optional<xc::ScoreResult> solution);
    // The tiles behind the track; none: a plain background.
    void setTiles(map::OnlineTiles* tiles);

    void setCursorTime(std::optional<double> time);
    std::optional<double> cursorTime() const { return cursor_; }
    // The map as drawn now (for tests and the screenshot); none without fixes.
    const flight::FlightMap* map() const { return map_.get(); }
    bool hasSolution() const { return solution_.has_value(); }

    QSize sizeHint() const override { return flight::kFlightMapSize; }

signals:
    // The moment (Fix::time) of the fix under the mouse; none when none is near.
    void hovered(std::optional<double> time);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    void rebuild();

    std::vector<flight::Fix> fixes_;
    std::optional<xc::ScoreResult> solution_;
    QPointer<map::OnlineTiles> tiles_;
    std::unique_ptr<flight::FlightMap> map_;
    QImage picture_;
    std::optional<double> cursor_;
    QMetaObject::Connection tileArrived_;
};

}  // namespace qr::logbookwindow

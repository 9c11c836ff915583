#pragma once
// The selected flight's barogram in the flight book window: a picture (no control: it takes
// no focus), drawn at the widget's size and the screen's pixel ratio, with a cursor line. The
// mouse over the plot says which moment it points at (hovered); the words of the flight's
// facts are its accessible description.
#include <QImage>
#include <QWidget>
#include <optional>
#include <span>
#include <vector>

#include "flight/Barogram.h"
#include "flight/FlightFacts.h"

namespace qr::logbookwindow {

class BarogramView : public QWidget {
    Q_OBJECT

public:
    explicit BarogramView(QWidget* parent = nullptr);

    // The flight's fixes (kept) and facts; no fixes: an empty picture.
    void setFlight(std::vector<flight::Fix> fixes);
    // A line at the moment (Fix::time); none hides it.
    void setCursorTime(std::optional<double> time);
    std::optional<double> cursorTime() const { return cursor_; }
    // Where the moment lies in the widget, none without a flight.
    std::optional<qreal> xOfTime(double time) const;

    QSize sizeHint() const override { return flight::kBarogramSize; }

signals:
    // The moment under the mouse; none when it left the plot.
    void hovered(std::optional<double> time);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    std::vector<flight::Fix> fixes_;
    flight::FlightFacts facts_;
    QImage picture_;  // of the size it was drawn for
    std::optional<double> cursor_;
};

}  // namespace qr::logbookwindow

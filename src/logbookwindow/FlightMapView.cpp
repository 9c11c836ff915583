#include "logbookwindow/FlightMapView.h"

#include <QMouseEvent>
#include <QPainter>

#include "map/OnlineTiles.h"

namespace qr::logbookwindow {

FlightMapView::FlightMapView(QWidget* parent) : QWidget(parent) {
    setObjectName("Karte");
    setAccessibleName(QStringLiteral("Karte des Flugs"));
    setMouseTracking(true);
    setMinimumSize(240, 180);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
}

FlightMapView::~FlightMapView() = default;

void FlightMapView::setFlight(std::vector<flight::Fix> fixes) {
    fixes_ = std::move(fixes);
    solution_.reset();
    cursor_.reset();
    rebuild();
}

void FlightMapView::setSolution(std::optional<xc::ScoreResult> solution) {
    solution_ = std::move(solution);
    rebuild();
}

void FlightMapView::setTiles(map::OnlineTiles* tiles) {
    if (tiles == tiles_) return;
    disconnect(tileArrived_);
    tiles_ = tiles;
    if (tiles_)
        tileArrived_ = connect(tiles_, &map::OnlineTiles::tileArrived, this, [this] {
            picture_ = {};
            update();
        });
    rebuild();
}

void FlightMapView::rebuild() {
    map_.reset();
    picture_ = {};
    if (!fixes_.empty() && width() > 0 && height() > 0) {
        map_ = std::make_unique<flight::FlightMap>(
            fixes_, flight::flightFacts(fixes_), solution_ ? &*solution_ : nullptr, size(),
            tiles_ ? flight::MapBackground::Tiles : flight::MapBackground::Plain);
        if (tiles_) {
            std::vector<map::TileId> wanted;
            for (const map::TilePlacement& placement : map_->tiles())
                wanted.push_back(placement.tile);
            tiles_->fetch(wanted);
        }
    }
    update();
}

void FlightMapView::setCursorTime(std::optional<double> time) {
    if (time == cursor_) return;
    cursor_ = time;
    update();
}

void FlightMapView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), palette().base());
    if (!map_) return;
    const qreal ratio = devicePixelRatioF();
    if (picture_.isNull() || picture_.devicePixelRatio() != ratio)
        picture_ = map_->draw(ratio, tiles_.data());
    painter.drawImage(QPointF(0, 0), picture_);
    if (cursor_)
        if (const auto point = map_->pointAtTime(*cursor_))
            flight::FlightMap::drawCursor(painter, *point);
}

void FlightMapView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    rebuild();
}

void FlightMapView::mouseMoveEvent(QMouseEvent* event) {
    if (!map_) return;
    const auto fix = map_->fixNear(event->position());
    emit hovered(fix ? std::optional<double>(fixes_[*fix].time) : std::nullopt);
}

void FlightMapView::leaveEvent(QEvent* event) {
    emit hovered(std::nullopt);
    QWidget::leaveEvent(event);
}

}  // namespace qr::logbookwindow

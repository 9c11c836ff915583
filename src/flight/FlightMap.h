#pragma once
// The flight's map: the track in Web Mercator fitted to the picture and coloured by climb
// (with a legend), take-off and landing marked, the cross-country solution's turnpoints,
// legs and closing, a scale bar; on a plain background, or on raster tiles when a tile
// source is given. And the cursor that ties the map to the barogram: the place of a fix or
// a moment, and the fix nearest to a place. Needs a QGuiApplication (for its fonts), no
// window.
#include <QColor>
#include <QImage>
#include <QPointF>
#include <QSize>
#include <QString>
#include <cstddef>
#include <optional>
#include <span>
#include <vector>

#include "flight/FlightFacts.h"
#include "map/MapFrame.h"
#include "map/SolutionFigure.h"
#include "map/TileGrid.h"
#include "map/TrackPath.h"

class QPainter;

namespace qr::xc {
struct ScoreResult;
struct ScoredFix;
}  // namespace qr::xc

namespace qr::flight {

inline constexpr QSize kFlightMapSize(640, 480);  // device-independent pixels

// Raster tiles behind the track.
class MapTiles {
public:
    virtual ~MapTiles() = default;
    // The tile's picture, or a null image while the source does not have it.
    virtual QImage tile(const map::TileId& tile) = 0;
    // What the source asks to be shown with its tiles.
    virtual QString attribution() const = 0;
};

enum class MapBackground {
    Plain,  // paper, nothing fetched; the track fills the picture
    Tiles,  // the scale is one of whole tiles
};

class FlightMap {
public:
    // The map of the fixes (whose facts are given) with the solution, if any, drawn on it.
    // Keeps what it draws; fixes and solution may go after construction.
    FlightMap(std::span<const Fix> fixes, const FlightFacts& facts,
              const xc::ScoreResult* solution = nullptr, QSize size = kFlightMapSize,
              MapBackground background = MapBackground::Plain);

    QSize size() const { return size_; }
    const map::MapFrame& frame() const { return frame_; }
    // The tiles behind the track; none on a plain background.
    std::vector<map::TilePlacement> tiles() const;

    // The picture at size × ratio pixels, carrying ratio as its device pixel ratio. Tiles
    // come from the source where it has them (only on a MapBackground::Tiles map); the
    // source's attribution is shown when at least one tile is.
    QImage draw(qreal ratio, MapTiles* tiles = nullptr) const;

    // The cursor, in logical pixels of the picture. The place of a fix (an index into the
    // fixes; a fix that does not place the flight is shown at the last one that does), of a
    // moment (Fix::time), and the fix nearest to a place within radius. None without a
    // placed fix, or nothing within the radius.
    std::optional<QPointF> pointOfFix(std::size_t fixIndex) const;
    std::optional<QPointF> pointAtTime(double time) const;
    std::optional<std::size_t> fixNear(QPointF point, qreal radius = 12) const;
    // The cursor's mark at a point, painted over the map's picture.
    static void drawCursor(QPainter& painter, QPointF point);

private:
    QPointF toPicture(map::WorldPoint point) const;
    void drawTrack(QPainter& painter, qreal ratio, bool cased) const;
    std::size_t classOfPoint(std::size_t point) const;
    QColor colourOfPoint(std::size_t point) const;
    QPointF solutionPoint(const xc::ScoredFix& fix) const;
    void drawSolutionLines(QPainter& painter) const;
    void drawSolutionPoints(QPainter& painter) const;
    // Take-off and landing: their discs, or their words.
    void drawMarks(QPainter& painter, bool words) const;
    void drawLegend(QPainter& painter) const;
    void drawScaleBar(QPainter& painter) const;

    QSize size_;
    MapBackground background_;
    map::TrackPath path_;
    std::vector<unsigned char> classes_;  // of each point's climb; empty without altitudes
    map::SolutionFigure figure_;
    std::optional<map::WorldPoint> takeOff_, landing_;
    map::MapFrame frame_;
};

}  // namespace qr::flight

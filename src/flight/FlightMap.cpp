#include "flight/FlightMap.h"

#include <QFont>
#include <QFontMetricsF>
#include <QPainter>
#include <array>
#include <cmath>
#include <span>

#include "flight/Picture.h"
#include "map/ScaleBar.h"
#include "map/Simplify.h"
#include "map/TrackColours.h"
#include "xc/Score.h"

namespace qr::flight {
namespace {

// Beside the colours of the button pictures.
const QColor kText(60, 64, 72);
const QColor kNoTile(232, 234, 237);  // where a tile is missing
const QColor kBox(255, 255, 255, 215);
const QColor kCasing(255, 255, 255, 200);

constexpr int kFontPixels = 11;
constexpr qreal kTrackWidth = 2.2;
constexpr qreal kCasingWidth = 4.6;
// What a picture cannot show: points this close to the line through their neighbours.
constexpr double kSimplifyPixels = 0.35;  // device pixels
constexpr int kEdge = 8;                  // between the picture's edge and the boxes on it

// The legend: a column of the classes' colours, the bounds between them beside it.
constexpr int kSwatchWidth = 12;
constexpr int kSwatchHeight = 14;
constexpr int kLegendTitle = 18;
constexpr int kLegendWidth = 84;
constexpr int kLegendHeight = kLegendTitle + kSwatchHeight * int(map::kColourClasses) + 10;

constexpr qreal kScaleBarMost = 120;

QColor colourOf(const map::Rgb& rgb) {
    return QColor(rgb.red, rgb.green, rgb.blue);
}

QPen roundPen(const QColor& colour, qreal width) {
    return QPen(colour, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
}

QPen linePen(const QColor& colour, qreal width) {
    return QPen(colour, width, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin);
}

// Text in a box of its own, placed on the side of anchor that side names.
void drawLabel(QPainter& p, QPointF anchor, const QString& text, Qt::Alignment side) {
    const QFontMetricsF metrics(p.font());
    const QSizeF size(metrics.horizontalAdvance(text) + 8, metrics.height() + 2);
    QPointF corner(anchor.x() - size.width() / 2, anchor.y() - size.height() / 2);
    if (side & Qt::AlignRight) corner.setX(anchor.x());
    if (side & Qt::AlignLeft) corner.setX(anchor.x() - size.width());
    if (side & Qt::AlignTop) corner.setY(anchor.y() - size.height());
    if (side & Qt::AlignBottom) corner.setY(anchor.y());
    const QRectF box(corner, size);
    p.setPen(Qt::NoPen);
    p.setBrush(kBox);
    p.drawRoundedRect(box, 3, 3);
    p.setBrush(Qt::NoBrush);
    p.setPen(kText);
    p.drawText(box, Qt::AlignCenter, text);
}

void drawDisc(QPainter& p, QPointF at, qreal radius, const QColor& fill) {
    p.setPen(roundPen(kOutline, 1.2));
    p.setBrush(fill);
    p.drawEllipse(at, radius, radius);
    p.setBrush(Qt::NoBrush);
}

map::Margins marginsFor(bool legend) {
    return {legend ? kEdge + kLegendWidth + 12 : 24, 24, 24, 40};
}

}  // namespace

FlightMap::FlightMap(std::span<const Fix> fixes, const FlightFacts& facts,
                     const xc::ScoreResult* solution, QSize size, MapBackground background)
    : size_(size), background_(background), path_(fixes) {
    if (facts.source != AltitudeSource::None && !path_.empty()) {
        const auto rates = map::climbRates(fixes, path_.fixIndices(), facts.source);
        classes_.reserve(rates.size());
        for (const double rate : rates)
            classes_.push_back(static_cast<unsigned char>(map::climbClass(rate)));
    }
    if (solution) figure_ = map::solutionFigure(*solution);
    takeOff_ = path_.placeAt(facts.takeOffTime);
    landing_ = path_.placeAt(facts.landingTime);
    frame_ = map::fitFrame(
        path_.bounds(), size.width(), size.height(), marginsFor(!classes_.empty()),
        background == MapBackground::Tiles ? map::Framing::TileZoom : map::Framing::Free);
}

std::vector<map::TilePlacement> FlightMap::tiles() const {
    if (background_ != MapBackground::Tiles) return {};
    return map::tilesCovering(frame_);
}

QPointF FlightMap::toPicture(map::WorldPoint point) const {
    const map::PicturePoint p = frame_.toPicture(point);
    return {p.x, p.y};
}

QImage FlightMap::draw(qreal ratio, MapTiles* tiles) const {
    QImage image = pictureOf(size_, ratio);
    QPainter p(&image);
    paintSmoothly(p, kFontPixels);

    bool tilesShown = false;
    if (background_ == MapBackground::Tiles && tiles) {
        image.fill(kNoTile);
        // At a whole ratio each tile pixel becomes a square of whole pixels, as sharp as the
        // tile is and much cheaper than filtering; other ratios need the filter.
        p.setRenderHint(QPainter::SmoothPixmapTransform, ratio != std::round(ratio));
        for (const map::TilePlacement& placement : this->tiles()) {
            const QImage tile = tiles->tile(placement.tile);
            if (tile.isNull()) continue;
            p.drawImage(QRectF(placement.x, placement.y, map::kTileSize, map::kTileSize), tile);
            tilesShown = true;
        }
    } else {
        image.fill(kPaper);
    }

    if (path_.empty()) {
        p.setPen(kText);
        p.drawText(QRectF(QPointF(0, 0), QSizeF(size_)), Qt::AlignCenter,
                   QStringLiteral("keine Position aufgezeichnet"));
    } else {
        // The solution's numbered points over take-off and landing, which lie near them more
        // often than not; the words on top of all.
        drawTrack(p, ratio, tilesShown);
        drawSolutionLines(p);
        drawMarks(p, false);
        drawSolutionPoints(p);
        drawMarks(p, true);
        drawLegend(p);
    }
    drawScaleBar(p);
    if (tilesShown)
        drawLabel(p, QPointF(size_.width() - 2, size_.height() - 2), tiles->attribution(),
                  Qt::AlignLeft | Qt::AlignTop);
    return image;
}

void FlightMap::drawTrack(QPainter& p, qreal ratio, bool cased) const {
    const auto& world = path_.points();
    std::vector<map::PicturePoint> points;
    points.reserve(world.size());
    for (const map::WorldPoint& w : world) points.push_back(frame_.toPicture(w));
    if (points.size() == 1) {
        p.setPen(Qt::NoPen);
        p.setBrush(colourOfPoint(0));
        p.drawEllipse(QPointF(points[0].x, points[0].y), kTrackWidth, kTrackWidth);
        p.setBrush(Qt::NoBrush);
        return;
    }
    // The lines of each colour (the segment that ends at a point has the point's colour),
    // of each run of one colour what the picture can show: a long flight costs little more
    // than a short one. Runs are simplified in pieces of a bounded length, so that no shape
    // of track makes that slow. Separate lines with square caps, not a path with round
    // joins: the raster engine draws those directly, several times faster.
    constexpr std::size_t kPiece = 256;
    const double tolerance = kSimplifyPixels / ratio;
    std::array<std::vector<QLineF>, map::kColourClasses> runs;
    std::vector<QLineF> whole;
    auto addPiece = [&](std::size_t from, std::size_t to, std::size_t cls) {
        const auto piece = std::span(points).subspan(from, to - from + 1);
        const auto kept = map::simplifiedLine(piece, tolerance);
        for (std::size_t k = 1; k < kept.size(); ++k) {
            const map::PicturePoint a = piece[kept[k - 1]], b = piece[kept[k]];
            runs[cls].emplace_back(a.x, a.y, b.x, b.y);
        }
        if (cased) whole.insert(whole.end(), runs[cls].end() - (kept.size() - 1), runs[cls].end());
    };
    std::size_t start = 0;
    for (std::size_t i = 1; i < points.size(); ++i) {
        const std::size_t cls = classOfPoint(i);
        const bool last = i + 1 == points.size();
        if (!last && classOfPoint(i + 1) == cls && i - start < kPiece) continue;
        addPiece(start, i, cls);
        start = i;
    }
    if (cased) {
        p.setPen(linePen(kCasing, kCasingWidth));
        p.drawLines(whole.data(), static_cast<int>(whole.size()));
    }
    for (std::size_t c = 0; c < runs.size(); ++c) {
        if (runs[c].empty()) continue;
        p.setPen(linePen(classes_.empty() ? kBody : colourOf(map::kClassColours[c]), kTrackWidth));
        p.drawLines(runs[c].data(), static_cast<int>(runs[c].size()));
    }
}

std::size_t FlightMap::classOfPoint(std::size_t i) const {
    return classes_.empty() ? 0 : classes_[i];
}

QColor FlightMap::colourOfPoint(std::size_t i) const {
    return classes_.empty() ? kBody : colourOf(map::kClassColours[classes_[i]]);
}

QPointF FlightMap::solutionPoint(const xc::ScoredFix& fix) const {
    // On the same side of 180° as the track.
    map::WorldPoint point = map::project(fix.latitude, fix.longitude);
    point.x += std::round(path_.bounds().centre().x - point.x);
    return toPicture(point);
}

void FlightMap::drawSolutionLines(QPainter& p) const {
    for (const map::FigureLine& line : figure_.lines) {
        const bool leg = line.kind == map::FigureLineKind::Leg;
        QPen pen = roundPen(leg ? kOutline : kStop, 1.6);
        if (!leg) pen.setStyle(Qt::DashLine);
        p.setPen(pen);
        p.drawLine(solutionPoint(line.from), solutionPoint(line.to));
    }
}

void FlightMap::drawSolutionPoints(QPainter& p) const {
    // The closing points first: one of them may lie on a turnpoint.
    for (const map::FigurePoint& point : figure_.points)
        if (point.label.empty()) drawDisc(p, solutionPoint(point.fix), 3.5, kStop);
    QFont bold = p.font();
    bold.setBold(true);
    bold.setPixelSize(kFontPixels - 1);
    const QFont plain = p.font();
    p.setFont(bold);
    for (const map::FigurePoint& point : figure_.points) {
        if (point.label.empty()) continue;
        const QPointF centre = solutionPoint(point.fix);
        drawDisc(p, centre, 8, Qt::white);
        p.setPen(kOutline);
        p.drawText(QRectF(centre.x() - 8, centre.y() - 8, 16, 16), Qt::AlignCenter,
                   QString::fromStdString(point.label));
    }
    p.setFont(plain);
}

void FlightMap::drawMarks(QPainter& p, bool words) const {
    const struct {
        const std::optional<map::WorldPoint>& place;
        QColor colour;
        QString word;
        qreal below;
    } marks[] = {{takeOff_, kGo, QStringLiteral("Start"), -6},
                 {landing_, kStop, QStringLiteral("Landung"), 6}};
    for (const auto& mark : marks) {
        if (!mark.place) continue;
        const QPointF at = toPicture(*mark.place);
        if (words)
            drawLabel(p, at + QPointF(10, mark.below), mark.word, Qt::AlignRight);
        else
            drawDisc(p, at, 5.5, mark.colour);
    }
}

void FlightMap::drawLegend(QPainter& p) const {
    if (classes_.empty()) return;
    const QRectF box(kEdge, kEdge, kLegendWidth, kLegendHeight);
    p.setPen(Qt::NoPen);
    p.setBrush(kBox);
    p.drawRoundedRect(box, 3, 3);
    p.setBrush(Qt::NoBrush);
    p.setPen(kText);
    p.drawText(QRectF(box.left(), box.top() + 2, box.width(), kLegendTitle - 2), Qt::AlignCenter,
               QStringLiteral("Steigen m/s"));
    // Climbing fastest on top.
    const qreal left = box.left() + 10;
    const qreal top = box.top() + kLegendTitle;
    for (std::size_t row = 0; row < map::kColourClasses; ++row) {
        const std::size_t c = map::kColourClasses - 1 - row;
        p.fillRect(QRectF(left, top + row * kSwatchHeight, kSwatchWidth, kSwatchHeight),
                   colourOf(map::kClassColours[c]));
        if (c == 0) continue;
        const qreal bound = top + (row + 1) * kSwatchHeight;
        p.drawText(QRectF(left + kSwatchWidth + 6, bound - 7, kLegendWidth, 14),
                   Qt::AlignLeft | Qt::AlignVCenter,
                   QString::fromStdString(map::climbBoundText(map::kClimbBounds[c - 1])));
    }
}

void FlightMap::drawScaleBar(QPainter& p) const {
    const map::ScaleBar bar = map::scaleBar(frame_.metresPerPixel(), kScaleBarMost);
    const qreal left = kEdge + 6;
    const qreal y = std::floor(size_.height() - kEdge - 6) + 0.5;
    const QRectF box(kEdge, y - 24, bar.pixels + 12, 30);
    p.setPen(Qt::NoPen);
    p.setBrush(kBox);
    p.drawRoundedRect(box, 3, 3);
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(kOutline, 1.5, Qt::SolidLine, Qt::FlatCap));
    p.drawLine(QPointF(left, y), QPointF(left + bar.pixels, y));
    p.drawLine(QPointF(left, y - 4), QPointF(left, y));
    p.drawLine(QPointF(left + bar.pixels, y - 4), QPointF(left + bar.pixels, y));
    p.setPen(kText);
    p.drawText(QRectF(left, y - 22, std::max<qreal>(bar.pixels, 60), 16),
               Qt::AlignLeft | Qt::AlignVCenter, QString::fromStdString(bar.text));
}

std::optional<QPointF> FlightMap::pointOfFix(std::size_t fixIndex) const {
    const auto point = path_.pointOfFix(fixIndex);
    if (!point) return std::nullopt;
    return toPicture(path_.points()[*point]);
}

std::optional<QPointF> FlightMap::pointAtTime(double time) const {
    const auto place = path_.placeAt(time);
    if (!place) return std::nullopt;
    return toPicture(*place);
}

std::optional<std::size_t> FlightMap::fixNear(QPointF point, qreal radius) const {
    const auto nearest =
        path_.nearestPoint(frame_.toWorld({point.x(), point.y()}), radius / frame_.scale);
    if (!nearest) return std::nullopt;
    return path_.fixIndices()[*nearest];
}

void FlightMap::drawCursor(QPainter& p, QPointF point) {
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(roundPen(Qt::white, 4));
    p.drawEllipse(point, 7, 7);
    p.setPen(roundPen(kOutline, 2));
    p.drawEllipse(point, 7, 7);
    p.drawLine(point - QPointF(3, 0), point + QPointF(3, 0));
    p.drawLine(point - QPointF(0, 3), point + QPointF(0, 3));
    p.restore();
}

}  // namespace qr::flight

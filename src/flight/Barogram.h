#pragma once
// The barogram: a flight's altitude over time, with an axis of hours (UTC) and one of
// metres, take-off and landing marked; drawn in the colours and strokes of the program's
// button pictures. Needs a QGuiApplication (for its fonts), no window.
#include <QImage>
#include <QSize>
#include <span>

#include "flight/FlightFacts.h"

namespace qr::flight {

inline constexpr QSize kBarogramSize(400, 200);  // device-independent pixels

// The barogram of fixes (whose facts are given) at size, in an image of size × ratio pixels
// that carries ratio as its device pixel ratio, so it is sharp on screens of that ratio.
// A track without altitudes gets the axes and a note; a null image for no fixes at all.
QImage drawBarogram(std::span<const Fix> fixes, const FlightFacts& facts, qreal ratio,
                    QSize size = kBarogramSize);

// The time axis of the barogram of these facts in a picture of that size: where it puts a
// moment (Fix::time) and which moment lies at a place, for a cursor over the picture.
struct BarogramAxis {
    qreal left = 0, width = 1;  // of the plot, in device-independent pixels
    int from = 0, span = 1;     // the moments at its left edge, and how many seconds it shows
    qreal x(double time) const { return left + (time - from) * width / span; }
    double time(qreal x) const { return from + (x - left) * span / width; }
    bool covers(qreal x) const { return x >= left && x <= left + width; }
};
BarogramAxis barogramAxis(const FlightFacts& facts, QSize size = kBarogramSize);

// The barogram with a line of title above it (a picture of its own, where no tooltip says
// which flight it shows); the barogram as it is for an empty title.
QImage withTitle(const QImage& barogram, const QString& title);

}  // namespace qr::flight

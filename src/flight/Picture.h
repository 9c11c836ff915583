#pragma once
// What the barogram and the map share: the colours of the program's button pictures (one
// take-off green and one landing red wherever a flight is shown) and how a picture is made.
#include <QColor>
#include <QFont>
#include <QImage>
#include <QPainter>
#include <QSize>

namespace qr::flight {

inline const QColor kOutline(40, 40, 40);
inline const QColor kBody(70, 110, 170);
inline const QColor kGo(40, 150, 60);
inline const QColor kStop(200, 50, 40);
inline const QColor kPaper(250, 250, 250);

// A picture of size × ratio pixels that carries ratio as its device pixel ratio, so that it
// is sharp on screens of that ratio.
inline QImage pictureOf(QSize size, qreal ratio) {
    QImage image(size * ratio, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(ratio);
    return image;
}

// Smooth lines and text, in the painter's font at that pixel size.
inline void paintSmoothly(QPainter& painter, int fontPixels) {
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    QFont font = painter.font();
    font.setPixelSize(fontPixels);
    painter.setFont(font);
}

}  // namespace qr::flight

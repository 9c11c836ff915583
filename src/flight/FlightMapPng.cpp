#include "flight/FlightMapPng.h"

#include <QBuffer>
#include <QImage>
#include <stdexcept>

#include "common/NewFile.h"
#include "flight/FlightMap.h"
#include "flight/GuiForDrawing.h"

namespace qr::flight {

std::string pngBytes(const QImage& image) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes.toStdString();
}

void writeFlightMapPng(const FlightMap& map, const std::string& path, int ratio, MapTiles* tiles) {
    const GuiForDrawing gui;
    if (!gui.ready()) throw std::runtime_error("Die Karte braucht eine QGuiApplication.");
    writeNewFile(path, pngBytes(map.draw(ratio, tiles)));
}

}  // namespace qr::flight

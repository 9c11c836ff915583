#pragma once
// gpsbabel's own GPX (what it made of a file of ours), read with Qt's XML reader: the points of
// each track by the track's name, and the names of the waypoints. Tests only.
#include <QFile>
#include <QString>
#include <QXmlStreamReader>
#include <map>
#include <string>
#include <vector>

namespace qr::test {

struct Point {
    double latitude = 0, longitude = 0, elevation = 0;
    QString time;
};

struct Gpx {
    std::map<QString, std::vector<Point>> tracks;  // by name
    std::vector<QString> waypoints;
    QString error;
};

// gpsbabel's own GPX, read with Qt's XML reader.
inline Gpx readGpx(const std::string& path) {
    Gpx gpx;
    QFile file(QString::fromStdString(path));
    file.open(QIODevice::ReadOnly);
    QXmlStreamReader xml(&file);
    QString track;
    std::vector<Point>* points = nullptr;
    bool inWaypoint = false;
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isEndElement() && xml.name() == QStringLiteral("wpt")) inWaypoint = false;
        if (!xml.isStartElement()) continue;
        const auto name = xml.name();
        if (name == QStringLiteral("trk")) {
            track.clear();
            points = nullptr;
        } else if (name == QStringLiteral("wpt")) {
            inWaypoint = true;
        } else if (name == QStringLiteral("name") && inWaypoint) {
            gpx.waypoints.push_back(xml.readElementText());
        } else if (name == QStringLiteral("name") && !points) {
            track = xml.readElementText();
            points = &gpx.tracks[track];
        } else if (name == QStringLiteral("trkpt") && points) {
            points->push_back({xml.attributes().value("lat").toDouble(),
                               xml.attributes().value("lon").toDouble(),
                               0,
                               {}});
        } else if (name == QStringLiteral("ele") && points && !points->empty()) {
            points->back().elevation = xml.readElementText().toDouble();
        } else if (name == QStringLiteral("time") && points && !points->empty()) {
            points->back().time = xml.readElementText();
        }
    }
    if (xml.hasError()) gpx.error = xml.errorString();
    return gpx;
}

}  // namespace qr::test

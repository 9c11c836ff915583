#include "export/Gpx.h"

#include <stdexcept>

#include "common/NewFile.h"
#include "export/XmlText.h"
#include "map/TrackPath.h"

namespace qr::exports {

std::string gpxDocument(std::span<const ExportFlight> flights) {
    std::string out =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<gpx version=\"1.1\" creator=\"QuendarixReader\" "
        "xmlns=\"http://www.topografix.com/GPX/1/1\" "
        "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" "
        "xsi:schemaLocation=\"http://www.topografix.com/GPX/1/1 "
        "http://www.topografix.com/GPX/1/1/gpx.xsd\">\n";
    for (const ExportFlight& flight : flights) {
        out += "<trk>\n<name>";
        appendXmlText(out, flight.name);
        out += "</name>\n<trkseg>\n";
        for (const std::size_t i : map::placedFixes(flight.fixes)) {
            const flight::Fix& fix = flight.fixes[i];
            out += "<trkpt lat=\"";
            appendDecimal(out, fix.latitude, 7);
            out += "\" lon=\"";
            appendDecimal(out, fix.longitude, 7);
            out += "\"><ele>";
            out += std::to_string(fix.gnssAltitude);
            out += "</ele><time>";
            appendUtcTime(out, flight.date, fix.time);
            out += "</time></trkpt>\n";
        }
        out += "</trkseg>\n</trk>\n";
    }
    out += "</gpx>\n";
    return out;
}

void writeGpxFile(const std::string& path, std::span<const ExportFlight> flights) {
    if (!anyPlacedFix(flights)) throw std::invalid_argument(kNothingToExportText);
    writeNewFile(path, gpxDocument(flights));
}

}  // namespace qr::exports

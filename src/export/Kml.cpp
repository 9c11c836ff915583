#include "export/Kml.h"

#include <algorithm>
#include <cstdio>
#include <stdexcept>
#include <vector>

#include "common/NewFile.h"
#include "export/XmlText.h"
#include "flight/FactsText.h"
#include "flight/FlightFacts.h"
#include "map/SolutionFigure.h"
#include "map/TrackColours.h"
#include "map/TrackPath.h"
#include "xc/Score.h"

namespace qr::exports {
namespace {

// KML colours are aabbggrr.
std::string kmlColour(const map::Rgb& rgb, unsigned alpha) {
    char text[9];
    std::snprintf(text, sizeof text, "%02x%02x%02x%02x", alpha, rgb.blue, rgb.green, rgb.red);
    return text;
}

void element(std::string& out, const char* name, std::string_view text) {
    out += '<';
    out += name;
    out += '>';
    appendXmlText(out, text);
    out += "</";
    out += name;
    out += ">\n";
}

void coordinates(std::string& out, double latitude, double longitude, int altitude, char between) {
    appendDecimal(out, longitude, 7);
    out += between;
    appendDecimal(out, latitude, 7);
    out += between;
    out += std::to_string(altitude);
}

void styles(std::string& out) {
    out +=
        "<Style id=\"track\"><LineStyle><color>ccffffff</color><width>1</width></LineStyle>"
        "</Style>\n";
    for (std::size_t c = 0; c < map::kColourClasses; ++c) {
        out += "<Style id=\"class" + std::to_string(c) + "\"><LineStyle><color>" +
               kmlColour(map::kClassColours[c], 0xff) +
               "</color><width>3</width></LineStyle><PolyStyle><color>" +
               kmlColour(map::kClassColours[c], 0x66) + "</color></PolyStyle></Style>\n";
    }
    out +=
        "<Style id=\"takeoff\"><IconStyle><color>ff3c9628</color></IconStyle></Style>\n"
        "<Style id=\"landing\"><IconStyle><color>ff2832c8</color></IconStyle></Style>\n"
        "<Style id=\"turnpoint\"><IconStyle><color>ffffffff</color></IconStyle></Style>\n"
        "<Style id=\"leg\"><LineStyle><color>ff282828</color><width>2</width></LineStyle>"
        "</Style>\n"
        "<Style id=\"closing\"><LineStyle><color>ff2832c8</color><width>2</width></LineStyle>"
        "</Style>\n";
}

class FlightWriter {
public:
    FlightWriter(std::string& out, const ExportFlight& flight)
        : out_(out),
          flight_(flight),
          placed_(map::placedFixes(flight.fixes)),
          facts_(flight::flightFacts(flight.fixes)) {}

    void write(KmlColouring colouring) {
        out_ += "<Folder>\n";
        element(out_, "name", flight_.name);
        if (flight_.solution && !flight_.solution->type.empty())
            element(out_, "description", xc::tooltipLine(*flight_.solution));
        timedTrack();
        colouredTrack(colouring);
        if (flight_.solution) solution(*flight_.solution);
        marks();
        out_ += "</Folder>\n";
    }

private:
    const flight::Fix& fix(std::size_t i) const { return flight_.fixes[placed_[i]]; }

    void timedTrack() {
        if (placed_.empty()) return;
        out_ += "<Placemark>\n";
        element(out_, "name", flight_.name);
        out_ += "<styleUrl>#track</styleUrl>\n<gx:Track>\n<altitudeMode>absolute</altitudeMode>\n";
        for (std::size_t i = 0; i < placed_.size(); ++i) {
            out_ += "<when>";
            appendUtcTime(out_, flight_.date, fix(i).time);
            out_ += "</when>\n";
        }
        for (std::size_t i = 0; i < placed_.size(); ++i) {
            out_ += "<gx:coord>";
            coordinates(out_, fix(i).latitude, fix(i).longitude, fix(i).gnssAltitude, ' ');
            out_ += "</gx:coord>\n";
        }
        out_ += "</gx:Track>\n</Placemark>\n";
    }

    std::vector<std::size_t> classes(KmlColouring colouring) const {
        std::vector<std::size_t> result;
        result.reserve(placed_.size());
        if (colouring == KmlColouring::Climb) {
            for (const double rate : map::climbRates(flight_.fixes, placed_, facts_.source))
                result.push_back(map::climbClass(rate));
        } else {
            const auto range = facts_.gnssAltitude.value_or(flight::AltitudeRange{});
            for (std::size_t i = 0; i < placed_.size(); ++i)
                result.push_back(
                    map::altitudeClass(fix(i).gnssAltitude, range.lowest, range.highest));
        }
        return result;
    }

    // One extruded line per run of fixes of one class; neighbouring runs share a fix.
    void colouredTrack(KmlColouring colouring) {
        if (placed_.size() < 2) return;
        const auto cls = classes(colouring);
        out_ += "<Folder>\n";
        element(out_, "name", colouring == KmlColouring::Climb ? "Steigen" : "Höhe");
        std::size_t from = 0;
        for (std::size_t i = 1; i < placed_.size(); ++i) {
            if (i + 1 < placed_.size() && cls[i + 1] == cls[from + 1]) continue;
            out_ += "<Placemark><styleUrl>#class" + std::to_string(cls[i]) +
                    "</styleUrl><LineString><extrude>1</extrude>"
                    "<altitudeMode>absolute</altitudeMode><coordinates>";
            for (std::size_t j = from; j <= i; ++j) {
                if (j > from) out_ += ' ';
                coordinates(out_, fix(j).latitude, fix(j).longitude, fix(j).gnssAltitude, ',');
            }
            out_ += "</coordinates></LineString></Placemark>\n";
            from = i;
        }
        out_ += "</Folder>\n";
    }

    void point(const std::string& name, const char* style, double latitude, double longitude,
               std::optional<int> altitude) {
        out_ += "<Placemark>\n";
        element(out_, "name", name);
        out_ += "<styleUrl>#";
        out_ += style;
        out_ += "</styleUrl><Point>";
        out_ += altitude ? "<altitudeMode>absolute</altitudeMode>"
                         : "<altitudeMode>clampToGround</altitudeMode>";
        out_ += "<coordinates>";
        coordinates(out_, latitude, longitude, altitude.value_or(0), ',');
        out_ += "</coordinates></Point>\n</Placemark>\n";
    }

    void solution(const xc::ScoreResult& result) {
        const map::SolutionFigure figure = map::solutionFigure(result);
        if (figure.empty()) return;
        out_ += "<Folder>\n";
        element(out_, "name",
                "Streckenwertung: " + result.germanType + ", " +
                    flight::germanNumber(result.distanceKm, 2) + " km, " +
                    flight::germanNumber(result.points, 2) + " Punkte");
        for (const map::FigurePoint& p : figure.points)
            point(p.name, "turnpoint", p.fix.latitude, p.fix.longitude, std::nullopt);
        for (const map::FigureLine& line : figure.lines) {
            out_ += "<Placemark>\n";
            element(out_, "name", line.name);
            out_ += line.kind == map::FigureLineKind::Leg ? "<styleUrl>#leg</styleUrl>"
                                                          : "<styleUrl>#closing</styleUrl>";
            out_ +=
                "<LineString><tessellate>1</tessellate>"
                "<altitudeMode>clampToGround</altitudeMode><coordinates>";
            coordinates(out_, line.from.latitude, line.from.longitude, 0, ',');
            out_ += ' ';
            coordinates(out_, line.to.latitude, line.to.longitude, 0, ',');
            out_ += "</coordinates></LineString>\n</Placemark>\n";
        }
        out_ += "</Folder>\n";
    }

    // The placed fix at a time: the first at or after it (the last one when none is).
    std::size_t placedAt(int time) const {
        std::size_t i = 0;
        while (i + 1 < placed_.size() && fix(i).time < time) ++i;
        return i;
    }

    void marks() {
        if (placed_.empty()) return;
        const flight::Fix& takeOff = fix(placedAt(facts_.takeOffTime));
        const flight::Fix& landing = fix(placedAt(facts_.landingTime));
        point("Start", "takeoff", takeOff.latitude, takeOff.longitude, takeOff.gnssAltitude);
        point("Landung", "landing", landing.latitude, landing.longitude, landing.gnssAltitude);
    }

    std::string& out_;
    const ExportFlight& flight_;
    std::vector<std::size_t> placed_;
    flight::FlightFacts facts_;
};

}  // namespace

std::string kmlDocument(std::span<const ExportFlight> flights, KmlColouring colouring) {
    std::string out =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<kml xmlns=\"http://www.opengis.net/kml/2.2\" "
        "xmlns:gx=\"http://www.google.com/kml/ext/2.2\">\n<Document>\n";
    element(out, "name",
            flights.size() == 1 ? flights.front().name
                                : "QuendarixReader: " + std::to_string(flights.size()) + " Flüge");
    out += "<open>1</open>\n";
    styles(out);
    for (const ExportFlight& flight : flights) FlightWriter(out, flight).write(colouring);
    out += "</Document>\n</kml>\n";
    return out;
}

void writeKmlFile(const std::string& path, std::span<const ExportFlight> flights,
                  KmlColouring colouring) {
    if (!anyPlacedFix(flights)) throw std::invalid_argument(kNothingToExportText);
    writeNewFile(path, kmlDocument(flights, colouring));
}

}  // namespace qr::exports

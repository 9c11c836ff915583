#include "logbook/SiteFile.h"

#include <cmath>
#include <cstdlib>
#include <optional>

#include "common/Text.h"

namespace qr::logbook {

namespace {

bool validPoint(double latitude, double longitude) {
    return std::isfinite(latitude) && std::isfinite(longitude) && std::abs(latitude) <= 90 &&
           std::abs(longitude) <= 180;
}

std::string trimmed(std::string_view text) {
    const std::size_t first = text.find_first_not_of(" \t\r\n");
    if (first == std::string_view::npos) return {};
    const std::size_t last = text.find_last_not_of(" \t\r\n");
    return std::string(text.substr(first, last - first + 1));
}

SiteFileContent readGeoJson(Database& database, std::string_view json) {
    {
        Statement valid(database, "SELECT json_valid(?1)");
        valid.bind(1, json);
        if (!valid.step() || valid.integer(0) == 0)
            throw SiteFileError("keine gültige GeoJSON-Datei");
    }
    Statement features(
        database,
        "SELECT json_extract(value, '$.properties.name'),"
        " json_extract(value, '$.geometry.type'),"
        " json_type(value, '$.geometry.coordinates[0]'),"
        " json_type(value, '$.geometry.coordinates[1]'),"
        " json_extract(value, '$.geometry.coordinates[0]'),"
        " json_extract(value, '$.geometry.coordinates[1]')"
        " FROM json_each(CASE json_extract(?1, '$.type') WHEN 'Feature' THEN json_array(json(?1))"
        " ELSE json_extract(?1, '$.features') END)");
    features.bind(1, json);
    SiteFileContent content;
    auto number = [](const std::string& type) { return type == "real" || type == "integer"; };
    while (features.step()) {
        const std::string name = validUtf8(trimmed(features.text(0)));
        const bool point =
            features.text(1) == "Point" && number(features.text(2)) && number(features.text(3));
        const double longitude = features.real(4), latitude = features.real(5);
        if (name.empty() || !point || !validPoint(latitude, longitude)) {
            ++content.notRead;
            continue;
        }
        content.sites.push_back({name, latitude, longitude});
    }
    return content;
}

// The content of the next element of that local name (any namespace prefix) from pos on,
// and the position after it; none when there is no further one.
struct Element {
    std::string_view content;
    std::size_t end = 0;
};

std::optional<Element> nextElement(std::string_view xml, std::string_view name, std::size_t pos) {
    while ((pos = xml.find('<', pos)) != std::string_view::npos) {
        std::size_t nameStart = pos + 1;
        const std::size_t nameEnd = xml.find_first_of(" \t\r\n/>", nameStart);
        if (nameEnd == std::string_view::npos) return std::nullopt;
        std::string_view tag = xml.substr(nameStart, nameEnd - nameStart);
        if (const std::size_t colon = tag.find(':'); colon != std::string_view::npos)
            tag.remove_prefix(colon + 1);
        const std::size_t close = xml.find('>', nameEnd);
        if (close == std::string_view::npos) return std::nullopt;
        if (tag != name) {
            pos = pos + 1;
            continue;
        }
        if (xml[close - 1] == '/') return Element{{}, close + 1};  // <name/>
        // The first closing tag of the same local name.
        std::size_t search = close + 1;
        while ((search = xml.find("</", search)) != std::string_view::npos) {
            const std::size_t closeEnd = xml.find('>', search);
            if (closeEnd == std::string_view::npos) return std::nullopt;
            std::string_view closing = xml.substr(search + 2, closeEnd - search - 2);
            if (const std::size_t colon = closing.find(':'); colon != std::string_view::npos)
                closing.remove_prefix(colon + 1);
            if (trimmed(closing) == name)
                return Element{xml.substr(close + 1, search - close - 1), closeEnd + 1};
            search = closeEnd;
        }
        return std::nullopt;
    }
    return std::nullopt;
}

// Character data: CDATA sections as they stand, the five named entities and numeric ones.
std::string xmlText(std::string_view raw) {
    std::string text;
    for (std::size_t i = 0; i < raw.size();) {
        if (raw.substr(i, 9) == "<![CDATA[") {
            const std::size_t end = raw.find("]]>", i + 9);
            const std::size_t stop = end == std::string_view::npos ? raw.size() : end;
            text += raw.substr(i + 9, stop - i - 9);
            i = end == std::string_view::npos ? raw.size() : end + 3;
        } else if (raw[i] == '&') {
            const std::size_t semicolon = raw.find(';', i);
            const std::string_view entity =
                semicolon == std::string_view::npos ? "" : raw.substr(i + 1, semicolon - i - 1);
            static constexpr std::pair<std::string_view, char> kNamed[] = {
                {"amp", '&'}, {"lt", '<'}, {"gt", '>'}, {"quot", '"'}, {"apos", '\''}};
            bool done = false;
            for (const auto& [name, c] : kNamed)
                if (entity == name) {
                    text += c;
                    done = true;
                }
            if (!done && entity.size() > 1 && entity.size() < 10 && entity[0] == '#') {
                const bool hex = entity[1] == 'x' || entity[1] == 'X';
                const std::string digits(entity.substr(hex ? 2 : 1));
                char* end = nullptr;
                const unsigned long code = std::strtoul(digits.c_str(), &end, hex ? 16 : 10);
                if (!digits.empty() && end && *end == '\0' && code > 0 && code <= 0x10FFFF) {
                    appendUtf8(text, static_cast<char32_t>(code));
                    done = true;
                }
            }
            if (done) {
                i = semicolon + 1;
            } else {
                text += '&';
                ++i;
            }
        } else {
            text += raw[i++];
        }
    }
    return validUtf8(text);
}

// "lon,lat[,alt]" with blanks anywhere.
std::optional<std::pair<double, double>> coordinates(std::string_view text) {
    const std::string value = trimmed(text);
    const char* p = value.c_str();
    char* end = nullptr;
    const double longitude = std::strtod(p, &end);
    if (end == p) return std::nullopt;
    p = end;
    while (*p == ' ' || *p == '\t') ++p;
    if (*p != ',') return std::nullopt;
    ++p;
    const double latitude = std::strtod(p, &end);
    if (end == p) return std::nullopt;
    return std::make_pair(latitude, longitude);
}

}  // namespace

SiteFileContent readKmlSites(std::string_view kml) {
    SiteFileContent content;
    std::size_t pos = 0;
    while (const auto placemark = nextElement(kml, "Placemark", pos)) {
        pos = placemark->end;
        const auto name = nextElement(placemark->content, "name", 0);
        const std::string text = name ? trimmed(xmlText(name->content)) : std::string();
        SiteInFile site{text, 0, 0};
        bool placed = false;
        if (const auto point = nextElement(placemark->content, "Point", 0))
            if (const auto coords = nextElement(point->content, "coordinates", 0))
                if (const auto position = coordinates(coords->content)) {
                    site.latitude = position->first;
                    site.longitude = position->second;
                    placed = validPoint(site.latitude, site.longitude);
                }
        if (text.empty() || !placed) {
            ++content.notRead;
            continue;
        }
        content.sites.push_back(std::move(site));
    }
    return content;
}

SiteFileContent readSiteFile(Database& database, std::string_view bytes) {
    if (bytes.starts_with("\xEF\xBB\xBF")) bytes.remove_prefix(3);
    const std::size_t first = bytes.find_first_not_of(" \t\r\n");
    if (first != std::string_view::npos && bytes[first] == '{') return readGeoJson(database, bytes);
    if (first != std::string_view::npos && bytes[first] == '<') {
        if (bytes.find("Placemark") == std::string_view::npos)
            throw SiteFileError("keine Placemarks in der KML-Datei");
        return readKmlSites(bytes);
    }
    throw SiteFileError("weder GeoJSON noch KML");
}

}  // namespace qr::logbook

#pragma once
// Small IGC texts for the flight book's tests: a pilot waits on the ground, flies east at a
// steady speed while climbing and sinking, lands and waits again. Every value the tests
// check follows from the numbers given here.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

namespace qr::logbook::test {

struct FlightSpec {
    std::string date = "120624";  // DDMMYY of the first fix
    int firstFix = 11 * 3600;     // UTC seconds of the day
    double latitude = 47.25;      // where the logger lies before take-off
    double longitude = 11.5;
    int groundBefore = 120;  // seconds still before take-off
    int flying = 1800;       // seconds in the air
    int groundAfter = 120;   // seconds still after landing
    double speed = 10;       // metres per second, eastward, while flying
    int altitude = 1600;     // metres on the ground at the start
    std::string glider = "Skyfox Alto 3";
    std::string site = "Hochalm";
    std::string timeZone;  // the HFTZN value; none when empty
    std::string lineEnd = "\r\n";
    bool gRecord = false;
    std::string extraHeader;  // whole lines, each ended by lineEnd
};

inline constexpr double kMetresPerDegree = 6371000.0 * 3.14159265358979323846 / 180;

inline std::string bRecord(int time, double latitude, double longitude, int altitude) {
    const int t = ((time % 86400) + 86400) % 86400;
    const double absLatitude = std::abs(latitude), absLongitude = std::abs(longitude);
    const int latDegrees = static_cast<int>(absLatitude);
    const int latMilliMinutes = static_cast<int>(std::lround((absLatitude - latDegrees) * 60000));
    const int lonDegrees = static_cast<int>(absLongitude);
    const int lonMilliMinutes = static_cast<int>(std::lround((absLongitude - lonDegrees) * 60000));
    char line[64];
    std::snprintf(line, sizeof line, "B%02d%02d%02d%02d%05d%c%03d%05d%cA%05d%05d", t / 3600,
                  t / 60 % 60, t % 60, latDegrees, latMilliMinutes, latitude < 0 ? 'S' : 'N',
                  lonDegrees, lonMilliMinutes, longitude < 0 ? 'W' : 'E', altitude, altitude + 50);
    return line;
}

inline std::string makeIgc(const FlightSpec& spec) {
    const std::string& end = spec.lineEnd;
    std::string igc = "AXVNQVD0471FLIGHT:1" + end + "HFDTE" + spec.date + end;
    if (!spec.glider.empty()) igc += "HFGTYGLIDERTYPE:" + spec.glider + end;
    if (!spec.site.empty()) igc += "HFSITSITE:" + spec.site + end;
    if (!spec.timeZone.empty()) igc += "HFTZNTIMEZONE:" + spec.timeZone + end;
    igc += spec.extraHeader;
    const double metresPerDegreeEast =
        kMetresPerDegree * std::cos(spec.latitude * 3.14159265358979323846 / 180);
    double longitude = spec.longitude;
    int altitude = spec.altitude;
    const int total = spec.groundBefore + spec.flying + spec.groundAfter;
    for (int s = 0; s <= total; ++s) {
        const bool flying = s > spec.groundBefore && s <= spec.groundBefore + spec.flying;
        if (flying) {
            longitude += spec.speed / metresPerDegreeEast;
            // Climbs 2 m/s for a minute, sinks 1 m/s for the next.
            altitude += (s - spec.groundBefore) / 60 % 2 == 0 ? 2 : -1;
        }
        igc += bRecord(spec.firstFix + s, spec.latitude, longitude, altitude) + end;
    }
    igc += "LXVNQUENDARIX" + end;
    if (spec.gRecord) igc += "G0123456789ABCDEF0123456789ABCDEF" + end;
    return igc;
}

// 00:00 UTC of a DDMMYY date in seconds since 1970.
inline long long dayStart(const std::string& ddmmyy) {
    const int day = std::stoi(ddmmyy.substr(0, 2)), month = std::stoi(ddmmyy.substr(2, 2));
    const int year = 2000 + std::stoi(ddmmyy.substr(4, 2));
    // Days from civil (proleptic Gregorian), independent of the program's own calendar.
    const int y = year - (month <= 2);
    const int era = (y >= 0 ? y : y - 399) / 400;
    const int yoe = y - era * 400;
    const int doy = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
    const int doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return (static_cast<long long>(era) * 146097 + doe - 719468) * 86400;
}

inline void writeFile(const std::filesystem::path& path, std::string_view bytes) {
    std::filesystem::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

inline std::string readFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// A fresh folder below /tmp for one test, removed afterwards.
class TempFolder {
public:
    TempFolder() {
        char pattern[] = "/tmp/qr-logbook-XXXXXX";
        path_ = ::mkdtemp(pattern);
    }
    ~TempFolder() { std::filesystem::remove_all(path_); }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;
    const std::filesystem::path& path() const { return path_; }
    std::string operator/(const std::string& name) const { return (path_ / name).string(); }

private:
    std::filesystem::path path_;
};

}  // namespace qr::logbook::test

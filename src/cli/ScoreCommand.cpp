// score [--rules XContest|FFVL] [--max-time S] [--geojson FILE] [--kml FILE] [--gpx FILE]
// [--map FILE.png] [--whole-log] FILE.igc...: the cross-country score of IGC files, one
// tab-separated row per file.
#include <cerrno>
#include <cstdlib>
#include <ostream>

#include "cli/CliErrors.h"
#include "cli/Commands.h"
#include "cli/ScoreExports.h"
#include "cli/ScoreTable.h"
#include "cli/TextTable.h"
#include "common/CompleteFile.h"
#include "common/Errors.h"
#include "common/NewFile.h"
#include "common/WholeFile.h"
#include "flight/Fix.h"
#include "logger/TrackSplit.h"
#include "xc/Score.h"

namespace qr::cli {

namespace {

double maxTimeOption(const std::string& text) {
    char* end = nullptr;
    const double seconds = std::strtod(text.c_str(), &end);
    if (text.empty() || *end != '\0' || !(seconds > 0))
        throw UsageError("Ungültige Zeitgrenze für 'score': " + text);
    return seconds;
}

// The UTC date of the first fix: the file's first "HFDTE" record; none when it has none or
// it holds no date.
std::optional<CivilDate> firstFixDay(std::string_view text) {
    for (std::size_t start = 0; start < text.size();) {
        std::size_t end = text.find_first_of("\r\n", start);
        if (end == std::string_view::npos) end = text.size();
        const std::string_view line = text.substr(start, end - start);
        if (line.starts_with("HFDTE")) {
            try {
                return DecodeDate(hfdteDate(line));
            } catch (const EConvertError&) {
                return std::nullopt;
            }
        }
        start = end + 1;
    }
    return std::nullopt;
}

// The solution as GeoJSON, complete or absent, never in place of an existing file.
void writeGeoJson(const std::string& path, const std::string& text) {
    try {
        writeNewFile(path, text);
    } catch (const EInOutError& e) {
        if (e.code() == EEXIST) throw;  // its text names the file
        throw EInOutError(e.code(), path + ": " + e.what());
    }
}

// Why a file gives nothing to score, or "" when it has fixes to score.
std::string nothingToScore(const std::vector<flight::Fix>& fixes) {
    if (fixes.empty()) return "keine Fixes (kein lesbarer B-Record)";
    for (const flight::Fix& fix : fixes)
        if (fix.valid) return {};
    return "keine Fixes mit 3D-Position (alle B-Records mit \"V\")";
}

int runScore(CliContext& context, const CommandArgs& parsed) {
    if (parsed.positional.empty()) throw UsageError("'score' braucht mindestens eine IGC-Datei");
    const xc::Rules* rules = &xc::xcontestRules();
    if (const auto name = parsed.value("--rules")) {
        rules = xc::rulesNamed(*name);
        if (!rules) throw UsageError("Unbekannte Wertung: " + *name + " (XContest oder FFVL)");
    }
    xc::ScoreOptions options;
    if (const auto seconds = parsed.value("--max-time"))
        options.maxTimeSeconds = maxTimeOption(*seconds);
    options.detectFlight = !parsed.has("--whole-log");
    const auto geojson = parsed.value("--geojson");
    if (geojson && geojson->empty()) throw UsageError("'--geojson' braucht einen Dateinamen");
    if (geojson && parsed.positional.size() != 1)
        throw UsageError("'--geojson' gilt für genau eine IGC-Datei");
    if (wantsScoreExports(parsed) && parsed.positional.size() != 1)
        throw UsageError("'--kml', '--gpx' und '--map' gelten für genau eine IGC-Datei");

    // A program gets each row as it is scored; a person the table aligned at the end.
    const bool terminal = context.outIsTerminal();
    TableRows table{scoreTableHeader(terminal)};
    if (!terminal) context.out() << formatTable(table, false) << std::flush;
    int status = kDone;
    for (const std::string& path : parsed.positional) {
        std::string text;
        try {
            text = readWholeFile(path, kIgcFileLimit);
        } catch (const EInOutError& e) {
            context.warn(path + ": " + e.what());
            status = kFileFailed;
            continue;
        }
        const std::vector<flight::Fix> fixes = flight::fixesOfIgcText(text);
        if (const std::string reason = nothingToScore(fixes); !reason.empty()) {
            context.warn(path + ": " + reason);
            status = kFileFailed;
            continue;
        }
        const xc::ScoreResult result = xc::score(fixes, *rules, options);
        if (result.fixesLeftOut > 0)
            context.note(path + ": " + xc::leftOutText(result.fixesLeftOut));
        if (terminal)
            table.push_back(scoreTableRow(path, result, true));
        else
            context.out() << formatTable({scoreTableRow(path, result, false)}, false) << std::flush;
        if (geojson) writeGeoJson(*geojson, xc::geoJson(result, fixes, firstFixDay(text)));
        writeScoreExports(context, parsed, path, text, fixes, result);
    }
    if (terminal) context.out() << formatTable(table, true);
    return status;
}

}  // namespace

Command scoreCommand() {
    return {"score",
            "score [--rules XContest|FFVL] [--max-time S] [--geojson DATEI] [--kml DATEI] "
            "[--gpx DATEI] [--map DATEI.png] [--whole-log] DATEI.igc...",
            "die Streckenwertung von IGC-Dateien berechnen",
            "Berechnet für jede IGC-DATEI die beste Wertung nach den Regeln der Liga und gibt\n"
            "nach einer Kopfzeile je Datei eine Zeile aus: Datei, Wertung, Art des Flugs,\n"
            "Strecke, Punkte, ob das Ergebnis bewiesen optimal ist, Rechenzeit. Gewertet wird\n"
            "der erkannte Flug (ohne Bodenlauf, Aufstieg zu Fuß oder Autofahrt davor).\n"
            "\n"
            "Ist die Ausgabe kein Terminal, sind die Felder durch Tabulatoren getrennt und für\n"
            "Programme lesbar: Strecke (km) und Punkte als Zahlen mit Dezimalpunkt, bewiesen\n"
            "yes oder no, Rechenzeit (ms) in ganzen Millisekunden, die Art des Flugs als\n"
            "Kennung (leer, wenn nichts gewertet wurde):\n" +
                flightTypeIdList() +
                "\n"
                "  --rules R       XContest (Voreinstellung) oder FFVL\n"
                "  --max-time S    nach S Sekunden die beste bis dahin gefundene Wertung\n"
                "  --geojson DATEI die Lösung (Wendepunkte, Schenkel, Schließpunkte), den Track\n"
                "                  als Linie und die Zeiten nach ISO 8601 als GeoJSON\n"
                "  --kml DATEI     der Flug mit der Lösung als KML für Google Earth\n"
                "  --gpx DATEI     der Flug als GPX 1.1\n"
                "  --map DATEI.png die Karte des Flugs mit der Lösung als PNG (mit Kacheln, wenn\n"
                "                  die Online-Karte eingeschaltet ist)\n"
                "  --whole-log     die ganze Aufzeichnung werten, ohne den Flug zu erkennen\n",
            {{"--rules", "R", "XContest oder FFVL"},
             {"--max-time", "S", "längste Rechenzeit in Sekunden"},
             {"--geojson", "DATEI", "die Lösung als GeoJSON", Completion::File},
             {"--kml", "DATEI", "der Flug mit der Lösung als KML", Completion::File},
             {"--gpx", "DATEI", "der Flug als GPX", Completion::File},
             {"--map", "DATEI.png", "die Karte des Flugs als PNG", Completion::File},
             {"--whole-log", "", "die ganze Aufzeichnung werten"}},
            runScore,
            Completion::File};
}

}  // namespace qr::cli

// quendarix-cli run as a program: flights, save, verify, ports and the usage rules, on the
// sample memory kept as a download.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "CliRunner.h"
#include "logger/DownloadArchive.h"

namespace qr {
namespace {

using test::CliResult;
using test::CliRunner;

std::string sampleMemory() {
    return CliRunner::read(QR_SAMPLE_MEMORY);
}

// The list with each flight's facts and XContest points (both worked out by their own tested
// cores; here the columns are checked in place), as a program reads it: plain numbers, the
// units in the header, durations in seconds, empty fields where a track has no fact.
const char* const kFlightsHeader =
    "Nr\tDatum\tErster Fix (UTC)\tLetzter Fix (UTC)\tFixes\tDauer (s)\tmax. Höhe (m)\t"
    "Höhengewinn (m)\tmax. Entfernung (km)\tXContest-Punkte\tXContest bewiesen\n";
const std::string kSampleFlights =
    std::string(kFlightsHeader) +
    "1\t2024-06-12\t11:02:05\t11:52:04\t3000\t2913\t2933\t1906\t4.00\t12.12\tyes\n"
    "2\t2024-06-14\t13:30:00\t14:14:55\t540\t2610\t2938\t1881\t4.15\t9.49\tyes\n"
    "3\t\t\t\t0\t\t\t\t\t\t\n"
    "4\t2024-06-15\t09:45:30\t09:55:29\t600\t515\t1657\t0\t2.30\t2.33\tyes\n";

// The width and height of a PNG, from its header.
std::pair<int, int> pngSize(const std::string& bytes) {
    auto number = [&](std::size_t at) {
        int n = 0;
        for (std::size_t i = at; i < at + 4; ++i)
            n = n * 256 + static_cast<unsigned char>(bytes[i]);
        return n;
    };
    return bytes.size() < 24 ? std::pair{0, 0} : std::pair{number(16), number(20)};
}

class CliCommands : public ::testing::Test {
protected:
    void SetUp() override {
        kept = archive::keep(cli.archive(), sampleMemory(), {2026, 12, 10, 14, 30, 12},
                             archive::Kind::Complete);
        std::filesystem::create_directories(std::filesystem::path(cli.config()).parent_path());
        std::ofstream(cli.config())
            << "[IGC]\nSITE=Hochalm\nCOMPID=HaMu\nPFAD=" << cli.out() << "\n";
    }

    CliRunner cli;
    std::string kept;  // the sample memory in the archive
};

TEST_F(CliCommands, FlightsOfTheNewestKeptDownload) {
    // A newer download cut off or failed and a temporary file do not count.
    archive::keep(cli.archive(), "AQVD1\r\n", {2026, 12, 11, 8, 0, 0}, archive::Kind::Cut);
    archive::keep(cli.archive(), "\x93\x81", {2026, 12, 11, 8, 0, 0}, archive::Kind::Failed);
    std::ofstream(cli.archive() + ".2026-12-12_080000.qvd.abcdef") << "x";
    const CliResult r = cli.run({"flights"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, kSampleFlights);

    // A newer complete download is taken from then on.
    std::string one;
    for (const char* line :
         {"AQVD0471FLIGHT:9", "HFDTE010125", "B1000004716929N01131644EA0167401652"})
        one += std::string(line) + "\r\n";
    archive::keep(cli.archive(), one, {2026, 12, 11, 9, 0, 0}, archive::Kind::Complete);
    EXPECT_EQ(cli.run({"flights"}).out,
              std::string(kFlightsHeader) +
                  "1\t2025-01-01\t10:00:00\t10:00:00\t1\t0\t1674\t0\t0.00\t0.00\tyes\n");
}

TEST_F(CliCommands, FlightsFromAFile) {
    const CliResult r = cli.run({"flights", "--from", QR_SAMPLE_MEMORY});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, kSampleFlights);
    const CliResult missing = cli.run({"flights", "--from", cli.root() + "/none.qvd"});
    EXPECT_EQ(missing.status, 3);
    EXPECT_NE(missing.err.find("none.qvd: Datei nicht gefunden"), std::string::npos) << missing.err;
}

TEST_F(CliCommands, AFileWithoutATrackHoldsNoDownload) {
    for (const std::string& bytes :
         {std::string(), std::string("\x00\x01\xfe\xff\x93", 5), std::string("just text\r\n")}) {
        const std::string path = cli.root() + "/not-a-download.qvd";
        std::ofstream(path, std::ios::binary) << bytes;
        for (const std::vector<std::string>& args :
             {std::vector<std::string>{"flights", "--from", path},
              std::vector<std::string>{"save", "--all", "--from", path}}) {
            const CliResult r = cli.run(args);
            EXPECT_EQ(r.status, 3) << args[0];
            EXPECT_EQ(r.out, "") << args[0];
            EXPECT_NE(r.err.find(path + ": kein Download darin (keine Tracks)"), std::string::npos)
                << r.err;
        }
    }
    // In the archive such a file is passed over, and said to be.
    const std::string empty =
        archive::keep(cli.archive(), "", {2026, 12, 11, 8, 0, 0}, archive::Kind::Complete);
    const CliResult r = cli.run({"flights"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, kSampleFlights);
    EXPECT_EQ(r.err, "Ohne Tracks, übergangen: " + empty + "\nDownload: " + kept + "\n");
}

// A flight that cannot be written ends save there: which track, which file, and how many of
// the chosen flights were written. (A limit on the file size stands in for a full disk.)
TEST_F(CliCommands, SaveStopsAtTheFirstFlightThatCannotBeWritten) {
    const CliResult r = cli.wait(cli.start({"save", "2", "1", "4"}, 50000));
    EXPECT_EQ(r.status, 3) << r.err;
    EXPECT_EQ(r.out, cli.out() + "46EHaMu1.igc\n");
    EXPECT_NE(r.err.find("Track 1 nicht gespeichert (" + cli.out() +
                         "46CHaMu1.igc): Zu wenig Speicherplatz. Geschrieben: 1 von 3 Flügen."),
              std::string::npos)
        << r.err;
    EXPECT_EQ(cli.igcFiles(), std::vector<std::string>{"46EHaMu1.igc"});  // nothing half
}

TEST_F(CliCommands, NoKeptDownloadIsAFileError) {
    std::filesystem::remove_all(cli.archive());
    const CliResult r = cli.run({"flights"});
    EXPECT_EQ(r.status, 3);
    EXPECT_NE(r.err.find("Kein gespeicherter Download in " + cli.archive()), std::string::npos)
        << r.err;
}

TEST_F(CliCommands, SaveAllTwiceWritesOnlyOnce) {
    const CliResult first = cli.run({"save", "--all"});
    EXPECT_EQ(first.status, 0) << first.err;
    EXPECT_EQ(first.out, cli.out() + "46CHaMu1.igc\n" + cli.out() + "46EHaMu1.igc\n" + cli.out() +
                             "46FHaMu1.igc\n");
    EXPECT_EQ(first.err, "Download: " + kept + "\nTrack 3: leerer Track, abspeichern sinnlos!\n");
    const std::string before = CliRunner::read(cli.out() + "46CHaMu1.igc");

    const CliResult second = cli.run({"save", "--all"});
    EXPECT_EQ(second.status, 0) << second.err;
    EXPECT_EQ(second.out, "");
    EXPECT_EQ(second.err, "Download: " + kept + "\n" +
                              "Track 1 ist schon gespeichert: " + cli.out() + "46CHaMu1.igc\n" +
                              "Track 2 ist schon gespeichert: " + cli.out() + "46EHaMu1.igc\n" +
                              "Track 3: leerer Track, abspeichern sinnlos!\n" +
                              "Track 4 ist schon gespeichert: " + cli.out() + "46FHaMu1.igc\n");
    EXPECT_EQ(cli.igcFiles(),
              (std::vector<std::string>{"46CHaMu1.igc", "46EHaMu1.igc", "46FHaMu1.igc"}));
    EXPECT_EQ(CliRunner::read(cli.out() + "46CHaMu1.igc"), before);

    // The signed ones check; the second flight keeps the logger's own G record.
    const CliResult verify =
        cli.run({"verify", cli.out() + "46CHaMu1.igc", cli.out() + "46FHaMu1.igc"});
    EXPECT_EQ(verify.status, 0) << verify.out;
    EXPECT_EQ(verify.out,
              cli.out() + "46CHaMu1.igc: Validation check passed, data indicated as correct\n" +
                  cli.out() + "46FHaMu1.igc: Validation check passed, data indicated as correct\n");
    EXPECT_EQ(verify.err,
              "2 Dateien: 2 bestanden, 0 mit dem G-Record des Loggers, 0 nicht bestanden\n");
}

TEST_F(CliCommands, VerifyTellsTheLoggersGRecordFromAFailure) {
    ASSERT_EQ(cli.run({"save", "--all"}).status, 0);
    const std::string signed_ = cli.out() + "46CHaMu1.igc";
    const std::string loggers = cli.out() + "46EHaMu1.igc";  // the logger's G record, as saved
    std::string bytes = CliRunner::read(signed_);
    bytes[bytes.find("B1102")] = 'X';
    const std::string changed = cli.out() + "changed.igc";
    std::ofstream(changed, std::ios::binary) << bytes;
    std::string unsigned_ = CliRunner::read(signed_);
    unsigned_.erase(unsigned_.find("GValdorine"));
    const std::string none = cli.out() + "unsigned.igc";  // no G record at all
    std::ofstream(none, std::ios::binary) << unsigned_;

    const std::string passed = ": Validation check passed, data indicated as correct\n";
    const std::string logger =
        ": G-Record des Loggers, mit dem Schlüssel dieses Programms nicht prüfbar\n";
    const struct {
        std::vector<std::string> files;
        int status;
        std::string out;  // "" for files that fail: checked for their start only
        std::string summary;
    } cases[] = {
        {{loggers}, 0, loggers + logger, "1 Datei: 0 bestanden, 1 mit dem G-Record des Loggers"},
        {{signed_, loggers},
         0,
         signed_ + passed + loggers + logger,
         "2 Dateien: 1 bestanden, 1 mit dem G-Record des Loggers, 0 nicht bestanden"},
        {{loggers, changed}, 2, "", "2 Dateien: 0 bestanden, 1 mit dem G-Record des Loggers, 1 "},
        {{none}, 2, "", "1 Datei: 0 bestanden, 0 mit dem G-Record des Loggers, 1 nicht"},
        {{loggers, cli.out() + "missing.igc"},
         3,
         "",
         "0 bestanden, 1 mit dem G-Record des Loggers, 1"},
    };
    for (const auto& c : cases) {
        std::vector<std::string> args{"verify"};
        args.insert(args.end(), c.files.begin(), c.files.end());
        const CliResult r = cli.run(args);
        EXPECT_EQ(r.status, c.status) << c.files.back() << "\n" << r.out;
        if (!c.out.empty()) {
            EXPECT_EQ(r.out, c.out);
        }
        EXPECT_NE(r.err.find(c.summary), std::string::npos) << r.err;
        EXPECT_EQ(std::count(r.out.begin(), r.out.end(), '\n'),
                  static_cast<std::ptrdiff_t>(c.files.size()));
    }
    const CliResult failed = cli.run({"verify", none});
    EXPECT_EQ(failed.out, none +
                              ": Validation check failed: no G record (no line begins with "
                              "\"GValdorine\")\n");
}

TEST_F(CliCommands, SaveChosenFlightsWithOverridesAndOtherFolder) {
    const std::string other = cli.root() + "/elsewhere";
    std::filesystem::create_directory(other);
    const CliResult r = cli.run({"save", "4", "1", "--out", other, "--pilot-id", "XyZw9",
                                 "--competition-id", "Liga-2026", "--class", "Paraglider sport"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, other + "/46FXyZw1.igc\n" + other + "/46CXyZw1.igc\n");
    const std::string file = CliRunner::read(other + "/46CXyZw1.igc");
    // The logger's own competition records stay; the title is the window's.
    EXPECT_NE(file.find("HFCIDCOMPETITIONID:EM1\r\n"), std::string::npos);
    EXPECT_NE(file.find("quendarix-reader"), std::string::npos);  // the window's title
    EXPECT_TRUE(cli.igcFiles().empty());
}

TEST_F(CliCommands, ImplausibleHeaderIsRefusedAndNothingIsWritten) {
    struct Case {
        std::vector<std::string> args;
        std::string named;
    };
    const Case cases[] = {
        {{"save", "--all", "--pilot-id", "Ha1"}, "Pilot ID (--pilot-id)"},
        {{"save", "--all", "--site", "Alp"}, "Site (Fluggelände) (--site)"},
        {{"save", "--all", "--out", "/nonexistent/qr"},
         "Den Ordner /nonexistent/qr gibt es nicht (--out); --mkdir legt ihn an"},
        {{"save", "--all", "--out", cli.config()}, cli.config() + " ist kein Ordner (--out)"},
        {{"save", "--all", "--names-from-settings"},
         "Pilot (--pilot), Glider Typ (--glider-type), "
         "Glider ID (Serien-Nr.) (--glider-id)"},
        {{"save", "1", "--class", "Hang glider"}, "Unbekannte Klasse 'Hang glider'"},
    };
    for (const Case& c : cases) {
        const CliResult r = cli.run(c.args);
        EXPECT_EQ(r.status, 2) << c.named;
        EXPECT_NE(r.err.find(c.named), std::string::npos) << r.err;
        EXPECT_EQ(r.out, "");
    }
    EXPECT_TRUE(cli.igcFiles().empty());
    // With the names given, settings names pass.
    const CliResult names = cli.run({"save", "1", "--names-from-settings", "--pilot", "Hans Muster",
                                     "--glider-type", "Alpha 5", "--glider-id", "D-1234"});
    EXPECT_EQ(names.status, 0) << names.err;
    EXPECT_NE(CliRunner::read(cli.out() + "46CHaMu1.igc").find("Hans Muster"), std::string::npos);
}

TEST_F(CliCommands, SaveCreatesAMissingFolderWhenAskedTo) {
    const std::string folder = cli.root() + "/new/deeper";
    const CliResult r = cli.run({"save", "1", "--out", folder, "--mkdir"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, folder + "/46CHaMu1.igc\n");
    EXPECT_TRUE(std::filesystem::is_regular_file(folder + "/46CHaMu1.igc"));
}

TEST_F(CliCommands, UsageErrors) {
    // A wrong command line points to the help of its command, or to the program's.
    const struct {
        std::vector<std::string> args;
        std::string help;
    } cases[] = {
        {{}, "quendarix-cli --help"},
        {{"bogus"}, "quendarix-cli --help"},
        {{"--bogus", "flights"}, "quendarix-cli --help"},
        {{"flights", "--bogus"}, "quendarix-cli flights --help"},
        {{"save"}, "quendarix-cli save --help"},
        {{"save", "--all", "2"}, "quendarix-cli save --help"},
        {{"save", "x1"}, "quendarix-cli save --help"},
        {{"save", "9"}, ""},  // a value refused, not a wrong command line
        {{"verify"}, "quendarix-cli verify --help"},
        {{"ports", "--assign", "COM30", "/dev/ttyUSB0"}, "quendarix-cli ports --help"},
        {{"ports", "--assign", "COM3", "ttyUSB0"}, "quendarix-cli ports --help"},
        {{"ports", "--print"}, "quendarix-cli ports --help"},
        {{"ports", "--install-rule"}, "quendarix-cli ports --help"},
        {{"ports", "--install-rule", "--assign", "COM3", "/dev/ttyUSB0"},
         "quendarix-cli ports --help"},
        {{"ports", "--install-rule", "--print", "/dev/qr-no-such-tty"}, ""},
        {{"--speed", "14400", "flights"}, "quendarix-cli --help"},
        {{"-q", "settings", "send", "--bogus"}, "quendarix-cli settings --help"},
    };
    for (const auto& c : cases) {
        const CliResult r = cli.run(c.args);
        const std::string name = c.args.empty() ? "" : c.args[0];
        EXPECT_EQ(r.status, 2) << name << " " << r.err;
        EXPECT_EQ(r.out, "");
        EXPECT_NE(r.err.find("quendarix-cli: "), std::string::npos);
        if (c.help.empty()) {
            EXPECT_EQ(r.err.find("Hilfe:"), std::string::npos) << r.err;
        } else {
            EXPECT_TRUE(r.err.ends_with("Hilfe: " + c.help + "\n")) << name << " " << r.err;
        }
    }
}

TEST_F(CliCommands, SettingsSendRefusesWhatTheDialogWouldNotTake) {
    // Refused before any port is opened: nothing stored, nothing sent.
    const struct {
        std::vector<std::string> args;
        std::string said;
    } cases[] = {
        {{"--pilot", "Siebzehn Zeichen!"}, "--pilot: höchstens 16 Zeichen, nicht 17"},
        {{"--glider-type", "Wing ✈"}, "--glider-type: nur Zeichen, die der Quendarix"},
        {{"--glider-id", "D-1234567890123456"}, "--glider-id: höchstens 16 Zeichen"},
        {{"--interval", "0"}, "--interval: 1 bis 60 (Sekunden), nicht '0'"},
        {{"--interval", "61"}, "--interval: 1 bis 60"},
        {{"--interval", "5s"}, "--interval: 1 bis 60"},
        {{"--interval", "-5"}, "--interval: 1 bis 60"},
        {{"--interval", "$10"}, "--interval: 1 bis 60"},
        {{"--power-down", "256"}, "--power-down: 1 bis 255 (Schritte von 30 s)"},
        {{"--power-down", ""}, "--power-down: 1 bis 255"},
        {{"--lcd", "yes"}, "--lcd: on oder off, nicht 'yes'"},
        {{"--lcd", "on"}, "LCD an: senden nur mit --yes"},
    };
    for (const auto& c : cases) {
        std::vector<std::string> args{"--port", "/dev/qr-no-such-tty", "settings", "send"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        const CliResult r = cli.run(args);
        EXPECT_EQ(r.status, 2) << c.args[0] << " " << r.err;
        EXPECT_NE(r.err.find(c.said), std::string::npos) << r.err;
    }
    EXPECT_EQ(CliRunner::read(cli.config()).find("Zelmor"), std::string::npos);
}

TEST_F(CliCommands, TheSimulatorExplainsItself) {
    const CliResult help = cli.runProgram(QR_QVDSIM, {"--help"});
    EXPECT_EQ(help.status, 0);
    EXPECT_EQ(help.err, "");
    for (const char* part : {"usage: qvdsim", "--memory FILE", "--fault F", "hang-up", "--help"})
        EXPECT_NE(help.out.find(part), std::string::npos) << part;
    const CliResult wrong = cli.runProgram(QR_QVDSIM, {"--bogus"});
    EXPECT_EQ(wrong.status, 2);
    EXPECT_NE(wrong.err.find("unknown argument --bogus"), std::string::npos) << wrong.err;
}

TEST_F(CliCommands, HelpForTheProgramAndEachCommand) {
    const CliResult program = cli.run({"--help"});
    EXPECT_EQ(program.status, 0);
    for (const char* command : {"ports", "flights", "save", "score", "verify"}) {
        EXPECT_NE(program.out.find(std::string("\n  ") + command), std::string::npos) << command;
        for (const std::vector<std::string>& args : {std::vector<std::string>{command, "--help"},
                                                     std::vector<std::string>{"--help", command}}) {
            const CliResult r = cli.run(args);
            EXPECT_EQ(r.status, 0) << command;
            EXPECT_EQ(r.out.rfind(std::string("Aufruf: quendarix-cli [OPTIONEN] ") + command, 0),
                      0u)
                << r.out;
        }
    }
    EXPECT_EQ(cli.run({"--version"}).out, "quendarix-cli 1.1\n");
}

TEST_F(CliCommands, VerifyNamesEachFile) {
    ASSERT_EQ(cli.run({"save", "1"}).status, 0);
    std::string bytes = CliRunner::read(cli.out() + "46CHaMu1.igc");
    bytes[bytes.find("B1102")] = 'X';  // a changed record
    std::ofstream(cli.out() + "changed.igc", std::ios::binary) << bytes;
    const CliResult r = cli.run({"verify", cli.out() + "changed.igc", cli.out() + "46CHaMu1.igc"});
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.out.rfind(cli.out() + "changed.igc: Validation check failed: ", 0), 0u) << r.out;
    EXPECT_NE(r.out.find("46CHaMu1.igc: Validation check passed"), std::string::npos);
    EXPECT_EQ(r.err, "2 Dateien: 1 bestanden, 0 mit dem G-Record des Loggers, 1 nicht bestanden\n");
    const CliResult missing = cli.run({"verify", cli.out() + "none.igc"});
    EXPECT_EQ(missing.status, 3);
}

TEST_F(CliCommands, BarogramOfOneFlightAsPng) {
    // Drawing starts Qt Gui, whose warnings (no XDG_RUNTIME_DIR here) are not the program's.
    ::unsetenv("XDG_RUNTIME_DIR");
    const std::string png = cli.root() + "/flight1.png";
    const CliResult r = cli.run({"flights", "--barogram", "1", "--out", png});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, png + "\n");
    // Standard error holds only the program's own line naming the download it read.
    EXPECT_EQ(r.err.rfind("Download: " + cli.archive(), 0), 0u) << r.err;
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
    const std::string bytes = CliRunner::read(png);
    ASSERT_GT(bytes.size(), 1000u);
    EXPECT_EQ(bytes.substr(0, 8), "\x89PNG\r\n\x1a\n");
    // The barogram (800 × 400) with its title line above it.
    const auto [width, height] = pngSize(bytes);
    EXPECT_EQ(width, 800);
    EXPECT_GT(height, 400);
    EXPECT_LT(height, 500);
    // An existing file stays as it is; an empty track has nothing to draw (a value refused,
    // not a file error); --out is needed.
    EXPECT_EQ(cli.run({"flights", "--barogram", "2", "--out", png}).status, 3);
    EXPECT_EQ(CliRunner::read(png), bytes);
    const CliResult empty = cli.run({"flights", "--barogram", "3", "--out", cli.root() + "/e.png"});
    EXPECT_EQ(empty.status, 2);
    EXPECT_NE(empty.err.find("Track 3: Dieser Track hat keine Fixes."), std::string::npos)
        << empty.err;
    EXPECT_FALSE(std::filesystem::exists(cli.root() + "/e.png"));
    EXPECT_EQ(cli.run({"flights", "--barogram", "1"}).status, 2);
    EXPECT_EQ(cli.run({"flights", "--barogram", "9", "--out", png}).status, 2);
}

TEST_F(CliCommands, ScoreOfSavedFlights) {
    ASSERT_EQ(cli.run({"save", "1", "4"}).status, 0);
    const std::string one = cli.out() + "46CHaMu1.igc", four = cli.out() + "46FHaMu1.igc";
    const std::string geojson = cli.root() + "/one.geojson";
    const CliResult r = cli.run({"score", "--geojson", geojson, one});
    EXPECT_EQ(r.status, 0) << r.err;
    // A header, then file, rules, type, km, points (as the flight list shows them), proven, ms
    const std::string header =
        "Datei\tWertung\tArt\tStrecke (km)\tPunkte\tbewiesen\tRechenzeit (ms)\n";
    ASSERT_EQ(r.out.rfind(header + one + "\tXContest\t", 0), 0u) << r.out;
    EXPECT_NE(r.out.find("\t12.12\tyes\t"), std::string::npos) << r.out;
    EXPECT_EQ(std::count(r.out.begin(), r.out.end(), '\t'), 12) << r.out;
    // The flight type is one of the identifiers the help lists.
    std::istringstream row(r.out.substr(header.size()));
    std::string type;
    for (int field = 0; field < 3; ++field) std::getline(row, type, '\t');
    EXPECT_FALSE(type.empty());
    EXPECT_NE(cli.run({"score", "--help"}).out.find("\n  " + type + " "), std::string::npos)
        << type;
    const std::string json = CliRunner::read(geojson);
    EXPECT_EQ(json.rfind("{\"type\":\"FeatureCollection\"", 0), 0u) << json.substr(0, 80);
    // The track as a line, and times a map reads.
    EXPECT_NE(json.find("\"id\":\"track\""), std::string::npos);
    EXPECT_NE(json.find("\"coordTimes\":[\"2024-06-12T11:02:05Z\","), std::string::npos);
    EXPECT_NE(json.find("\"time\":\"2024-06-12T"), std::string::npos);

    const CliResult both = cli.run({"score", "--rules", "FFVL", one, four});
    EXPECT_EQ(both.status, 0) << both.err;
    EXPECT_EQ(std::count(both.out.begin(), both.out.end(), '\n'), 3) << both.out;
    EXPECT_NE(both.out.find(four + "\tFFVL\t"), std::string::npos) << both.out;

    EXPECT_EQ(cli.run({"score", "--rules", "Nirgendwo", one}).status, 2);
    EXPECT_EQ(cli.run({"score", "--max-time", "0", one}).status, 2);
    EXPECT_EQ(cli.run({"score", "--geojson", geojson, one, four}).status, 2);
    EXPECT_EQ(cli.run({"score", "--geojson", geojson, one}).status, 3);  // not replaced
    EXPECT_EQ(cli.run({"score", cli.out() + "none.igc"}).status, 3);
}

TEST_F(CliCommands, ScoreWritesTheFlightAsKmlAndGpxAndItsMap) {
    ASSERT_EQ(cli.run({"save", "1", "4"}).status, 0);
    const std::string one = cli.out() + "46CHaMu1.igc", four = cli.out() + "46FHaMu1.igc";
    const std::string kml = cli.root() + "/one.kml", gpx = cli.root() + "/one.gpx",
                      png = cli.root() + "/one.png";
    const CliResult r = cli.run({"score", "--kml", kml, "--gpx", gpx, "--map", png, one});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("\n" + one + "\tXContest\t"), std::string::npos) << r.out;
    // The files' contents are checked where they are made; here: each is there, whole.
    const std::string kmlText = CliRunner::read(kml);
    EXPECT_NE(kmlText.find("<name>46CHaMu1</name>"), std::string::npos);
    EXPECT_NE(kmlText.find("<gx:Track>"), std::string::npos);
    EXPECT_NE(kmlText.find("Streckenwertung: "), std::string::npos);
    EXPECT_EQ(kmlText.substr(kmlText.size() - 7), "</kml>\n");
    const std::string gpxText = CliRunner::read(gpx);
    EXPECT_NE(gpxText.find("<time>2024-06-12T11:02:05Z</time>"), std::string::npos);
    EXPECT_EQ(gpxText.substr(gpxText.size() - 7), "</gpx>\n");
    EXPECT_EQ(CliRunner::read(png).substr(0, 8), "\x89PNG\r\n\x1a\n");
    // Offline by default: nothing was kept in the tile cache.
    EXPECT_FALSE(std::filesystem::exists(cli.tileCache()));

    // For one file only; an existing file stays as it is; a file without fixes has nothing to
    // score and nothing to export.
    EXPECT_EQ(cli.run({"score", "--kml", cli.root() + "/two.kml", one, four}).status, 2);
    EXPECT_FALSE(std::filesystem::exists(cli.root() + "/two.kml"));
    EXPECT_EQ(cli.run({"score", "--gpx", kml, one}).status, 3);
    EXPECT_EQ(CliRunner::read(kml), kmlText);
    std::ofstream(cli.out() + "nofix.igc") << "AXVN001\r\nHFDTE120624\r\n";
    const CliResult nothing =
        cli.run({"score", "--gpx", cli.root() + "/n.gpx", cli.out() + "nofix.igc"});
    EXPECT_EQ(nothing.status, 3);
    EXPECT_NE(nothing.err.find("keine Fixes"), std::string::npos) << nothing.err;
    EXPECT_FALSE(std::filesystem::exists(cli.root() + "/n.gpx"));
}

TEST_F(CliCommands, PortsAssignKeepsTheEntryForTheWindow) {
    const CliResult r =
        cli.run({"--config", cli.config(), "ports", "--assign", "com4", "/dev/qr-no-such-tty"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "COM4=/dev/qr-no-such-tty\n");
    EXPECT_NE(r.err.find("nicht angeschlossen"), std::string::npos);
    EXPECT_NE(CliRunner::read(cli.config()).find("COM4=/dev/qr-no-such-tty"), std::string::npos);
    const CliResult list = cli.run({"ports"});
    EXPECT_EQ(list.status, 0) << list.err;
    EXPECT_NE(list.out.find("/dev/qr-no-such-tty\t\t\tkein Gerät\t\tCOM4\n"), std::string::npos)
        << list.out;
}

}  // namespace
}  // namespace qr

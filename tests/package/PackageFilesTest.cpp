// The files the package puts beside the programs, each against the others and the program:
// the MIME type of IGC files as a desktop reads it, the entry that opens such a file with the
// G-record check, the AppStream data against the package's homepage, version, screenshots,
// udev rule and MIME type.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/wait.h>

#include <QMimeDatabase>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>

#include "support/TempFolder.h"

namespace qr {
namespace {

using test::TempFolder;
using ::testing::HasSubstr;

const std::string kSource = QR_SOURCE_DIR;
const std::string kIgcType = "application/vnd.fai.igc";

std::string read(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

void write(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

std::vector<std::string> matches(const std::string& text, const std::string& pattern) {
    const std::regex re(pattern);
    std::vector<std::string> found;
    for (auto it = std::sregex_iterator(text.begin(), text.end(), re); it != std::sregex_iterator();
         ++it)
        found.push_back((*it)[1]);
    return found;
}

std::string only(const std::string& text, const std::string& pattern) {
    const std::vector<std::string> found = matches(text, pattern);
    EXPECT_EQ(found.size(), 1u) << pattern;
    return found.empty() ? std::string() : found.front();
}

// The keys of a desktop entry's [Desktop Entry] group.
std::map<std::string, std::string> desktopEntry(const std::string& path) {
    std::map<std::string, std::string> keys;
    std::istringstream lines(read(path));
    std::string line;
    while (std::getline(lines, line)) {
        const std::size_t eq = line.find('=');
        if (eq != std::string::npos) keys[line.substr(0, eq)] = line.substr(eq + 1);
    }
    return keys;
}

struct ShellRun {
    int status = -1;
    std::string output;
};

ShellRun runShell(const std::string& command) {
    FILE* pipe = ::popen(command.c_str(), "r");
    if (!pipe) return {};
    ShellRun run;
    char chunk[256];
    while (std::fgets(chunk, sizeof chunk, pipe)) run.output += chunk;
    const int raw = ::pclose(pipe);
    run.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    return run;
}

TEST(PackageFiles, IgcFilesOfAnyCaseAreTheirOwnTextType) {
    // A data folder with nothing but the package's MIME file ahead of the system's.
    TempFolder data;
    std::filesystem::create_directories(data.path() + "/mime/packages");
    std::filesystem::copy_file(kSource + "/resources/quendarix-reader-mime.xml",
                               data.path() + "/mime/packages/quendarix-reader.xml");
    const char* old = ::getenv("XDG_DATA_DIRS");
    ::setenv("XDG_DATA_DIRS",
             (data.path() + ":" + (old ? old : "/usr/local/share:/usr/share")).c_str(), 1);
    const QMimeDatabase mime;
    for (const char* name : {"46CHaMu1.igc", "46CHAMU1.IGC", "Flug.Igc"}) {
        const QMimeType type =
            mime.mimeTypeForFile(QString::fromUtf8(name), QMimeDatabase::MatchExtension);
        EXPECT_EQ(type.name().toStdString(), kIgcType) << name;
        EXPECT_TRUE(type.inherits(QStringLiteral("text/plain"))) << name;
    }
    EXPECT_NE(mime.mimeTypeForFile(QStringLiteral("flight.igc.txt"), QMimeDatabase::MatchExtension)
                  .name()
                  .toStdString(),
              kIgcType);
}

TEST(PackageFiles, DesktopEntries) {
    const auto reader = desktopEntry(kSource + "/resources/quendarix-reader.desktop");
    EXPECT_EQ(reader.at("Exec"), "quendarix-reader");
    EXPECT_TRUE(std::filesystem::exists(kSource + "/resources/" + reader.at("Icon") + ".svg"));
    EXPECT_THAT(reader.at("Keywords"), HasSubstr("IGC;"));
    EXPECT_THAT(reader.at("Keywords[de]"), HasSubstr("Gleitschirm;"));

    // The flight book's own entry opens the same program at its flight book; the check below
    // stays the one entry that opens IGC files.
    const auto book = desktopEntry(kSource + "/resources/quendarix-reader-flugbuch.desktop");
    EXPECT_EQ(book.at("Name"), "Quendarix Flugbuch");
    EXPECT_EQ(book.at("Exec"), "quendarix-reader --flugbuch");
    EXPECT_EQ(book.at("Icon"), reader.at("Icon"));
    EXPECT_THAT(book.at("Keywords[de]"), HasSubstr("Flugbuch;"));
    EXPECT_EQ(book.count("MimeType"), 0u);
    EXPECT_EQ(reader.count("MimeType"), 0u);

    // The hidden entry that opens an IGC file with the check, as configured for installing.
    const auto check =
        desktopEntry(std::string(QR_BINARY_DIR) + "/resources/quendarix-reader-igc-check.desktop");
    EXPECT_EQ(check.at("NoDisplay"), "true");
    EXPECT_EQ(check.at("Terminal"), "true");
    EXPECT_EQ(check.at("MimeType"), kIgcType + ";");
    EXPECT_EQ(check.at("Exec"),
              "sh " + std::string(QR_INSTALL_PREFIX) + "/share/quendarix-reader/igc-check.sh %F");
}

TEST(PackageFiles, TheCheckFromTheFileManagerNamesEachFileAndWaits) {
    TempFolder folder;
    std::filesystem::copy_file(QR_QVD_VALI, folder.path() + "/qvd-vali");
    const std::string unsignedFile = read(kSource + "/tests/igc/data/grecord-kat-unsigned.igc");
    write(folder.path() + "/good.igc",
          unsignedFile +
              "GValdorine B8EA50B33FE58DB9B96DE3768C806C575EA207B4\r\n"
              "GValdorine C7618B251C24555D33CED49588D71B21ECFE0C8F\r\n");
    write(folder.path() + "/bad.igc",
          unsignedFile +
              "GValdorine 08EA50B33FE58DB9B96DE3768C806C575EA207B4\r\n"
              "GValdorine C7618B251C24555D33CED49588D71B21ECFE0C8F\r\n");
    const std::string check = "cd " + folder.path() + " && PATH=" + folder.path() + ":$PATH sh " +
                              kSource + "/resources/igc-check.sh ";

    const ShellRun good = runShell(check + "good.igc </dev/null");
    EXPECT_EQ(good.status, 0);
    EXPECT_EQ(good.output,
              "good.igc\nValidation check passed, data indicated as correct\n\n"
              "Eingabetaste schließt das Fenster. ");

    const ShellRun both = runShell(check + "good.igc bad.igc </dev/null");
    EXPECT_EQ(both.status, 1);
    EXPECT_THAT(both.output, HasSubstr("good.igc\nValidation check passed"));
    EXPECT_THAT(both.output, HasSubstr("bad.igc\nValidation check failed"));
}

TEST(PackageFiles, AppStreamDataAgreesWithThePackage) {
    const std::string metainfo =
        read(kSource + "/resources/org.example.quendarix_reader.metainfo.xml");
    const std::string control = read(kSource + "/debian/control");
    const std::string changelog = read(kSource + "/debian/changelog");

    EXPECT_EQ(only(metainfo, "<id>([^<]+)</id>") + ".metainfo.xml",
              "org.example.quendarix_reader.metainfo.xml");
    // The main window's entry first, the flight book's second; each ships.
    const std::vector<std::string> launchables =
        matches(metainfo, "<launchable type=\"desktop-id\">([^<]+)<");
    EXPECT_EQ(launchables, (std::vector<std::string>{"quendarix-reader.desktop",
                                                     "quendarix-reader-flugbuch.desktop"}));
    for (const std::string& launchable : launchables)
        EXPECT_TRUE(std::filesystem::exists(kSource + "/resources/" + launchable)) << launchable;

    // One homepage; every screenshot is a picture of docs/screenshots published below it.
    const std::string homepage = only(metainfo, "<url type=\"homepage\">([^<]+)<");
    EXPECT_EQ(only(control, "\nHomepage: (\\S+)"), homepage);
    EXPECT_EQ(only(read(kSource + "/debian/copyright"), "\nSource: (\\S+)"), homepage);
    const std::vector<std::string> images = matches(metainfo, "<image>([^<]+)</image>");
    EXPECT_GE(images.size(), 3u);
    for (const std::string& image : images) {
        ASSERT_TRUE(image.starts_with(homepage + "screenshots/")) << image;
        EXPECT_TRUE(std::filesystem::exists(kSource + "/docs/screenshots/" +
                                            image.substr(homepage.size() + 12)))
            << image;
    }

    // The newest release is the program's version and the package's, of the same day.
    const std::vector<std::string> releases =
        matches(metainfo, "<release version=\"([^\"]+)\" date=\"[^\"]+\"");
    ASSERT_FALSE(releases.empty());
    EXPECT_EQ(releases.front(), QR_VERSION);
    EXPECT_EQ(only(changelog.substr(0, changelog.find('\n')), "\\(([^)]+)\\)"), QR_VERSION);
    const std::string date =
        matches(metainfo, "<release version=\"[^\"]+\" date=\"([^\"]+)\"").front();
    const std::map<std::string, std::string> months{
        {"Jan", "01"}, {"Feb", "02"}, {"Mar", "03"}, {"Apr", "04"}, {"May", "05"}, {"Jun", "06"},
        {"Jul", "07"}, {"Aug", "08"}, {"Sep", "09"}, {"Oct", "10"}, {"Nov", "11"}, {"Dec", "12"}};
    const std::smatch stamp = [&] {
        std::smatch m;
        std::regex_search(changelog, m, std::regex(" -- .*  \\w+, (\\d+) (\\w+) (\\d+) "));
        return m;
    }();
    ASSERT_EQ(stamp.size(), 4u);
    EXPECT_EQ(date, stamp[3].str() + "-" + months.at(stamp[2].str()) + "-" +
                        (stamp[1].length() == 1 ? "0" : "") + stamp[1].str());

    // What it provides: the MIME type of the package's file, the adapters of its udev rule.
    EXPECT_EQ(only(metainfo, "<mediatype>([^<]+)<"), kIgcType);
    EXPECT_EQ(only(read(kSource + "/resources/quendarix-reader-mime.xml"),
                   "<mime-type type=\"([^\"]+)\""),
              kIgcType);
    std::set<std::string> modaliases, ruleAdapters;
    for (const std::string& m : matches(metainfo, "<modalias>usb:v([0-9A-F]{4}p[0-9A-F]{4})d\\*<"))
        modaliases.insert(m);
    const std::string rule = read(kSource + "/debian/quendarix-reader.udev");
    for (const std::string& line : matches(rule, "\n(SUBSYSTEM[^\n]*)")) {
        EXPECT_THAT(line, HasSubstr("ENV{ID_MM_DEVICE_IGNORE}=\"1\""));
        EXPECT_THAT(line, ::testing::Not(HasSubstr("uaccess")));  // no access for a whole kind
        std::string pair = only(line, "idVendor\\}==\"([0-9a-f]{4})\"") + "p" +
                           only(line, "idProduct\\}==\"([0-9a-f]{4})\"");
        for (char& c : pair)
            if (c != 'p') c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        ruleAdapters.insert(pair);
    }
    EXPECT_FALSE(ruleAdapters.empty());
    EXPECT_EQ(modaliases, ruleAdapters);
}

// The user service of watch: it runs the installed command line, is enabled only by the user
// (the package's udev rule asks systemd to start it on every logger adapter, and the
// condition keeps it off until the user's "enable" made its link) and never by udev's RUN.
TEST(PackageFiles, TheWatchServiceIsShippedNotEnabledAndStartedByTheRule) {
    const std::string name = "quendarix-watch.service";
    const std::string unit = read(std::string(QR_BINARY_DIR) + "/resources/" + name);
    EXPECT_EQ(only(unit, "\nExecStart=([^\n]*)"),
              std::string(QR_INSTALL_PREFIX) + "/bin/quendarix-cli watch");
    EXPECT_EQ(only(unit, "\nWantedBy=([^\n]*)"), "default.target");
    EXPECT_EQ(only(unit, "\nConditionPathExists=([^\n]*)"),
              "%E/systemd/user/default.target.wants/" + name);
    EXPECT_THAT(read(kSource + "/resources/CMakeLists.txt"),
                HasSubstr(name + " DESTINATION lib/systemd/user)"));
    EXPECT_THAT(read(kSource + "/debian/rules"), HasSubstr("dh_installsystemduser --no-enable"));

    const std::string rule = read(kSource + "/debian/quendarix-reader.udev");
    const std::vector<std::string> lines = matches(rule, "\n(SUBSYSTEM[^\n]*)");
    EXPECT_FALSE(lines.empty());
    for (const std::string& line : lines) {
        EXPECT_THAT(line, HasSubstr("TAG+=\"systemd\""));
        EXPECT_THAT(line, HasSubstr("ENV{SYSTEMD_USER_WANTS}+=\"" + name + "\""));
        EXPECT_THAT(line, ::testing::Not(HasSubstr("RUN")));
    }

    // systemd's own reading of the unit, with the command line of this build.
    if (runShell("command -v systemd-analyze >/dev/null").status != 0)
        GTEST_SKIP() << "systemd-analyze is not installed";
    const TempFolder folder;
    std::string local = unit;
    local.replace(local.find(QR_INSTALL_PREFIX),
                  std::string(QR_INSTALL_PREFIX).size() + std::string("/bin/quendarix-cli").size(),
                  QR_CLI);
    write(folder.path() + "/" + name, local);
    const ShellRun verify =
        runShell("systemd-analyze verify --man=no '" + folder.path() + "/" + name + "' 2>&1");
    EXPECT_EQ(verify.status, 0) << verify.output;
    EXPECT_EQ(verify.output, "");
}

}  // namespace
}  // namespace qr

// "save" writes the file the window writes for the same flight and header values: every byte
// but the time in the L date line (the moment of writing) and the signature. The test runs
// under several locales: both front ends write the date line in the user's regional formats.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QDate>
#include <QDir>
#include <QLocale>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTime>
#include <sstream>

#include "CliRunner.h"
#include "logger/RegionalFormats.h"
#include "settings/SettingsStore.h"
#include "support/WindowDriver.h"

namespace qr {
namespace {

// Today in the user's regional short date format, as the date line has it.
std::string regionalToday() {
    return QLocale::system().toString(QDate::currentDate(), QLocale::ShortFormat).toStdString();
}

// The bytes with what may differ taken out: the program's own signature, and the time of the
// L date lines, which must be a time in the regional long format. The date lines' weekday and
// date stay, and must be today's regional date.
std::string comparable(const std::string& bytes) {
    const QLocale locale = QLocale::system();
    const QString timeFormat = withoutTimeZone(locale.timeFormat(QLocale::LongFormat));
    std::string kept;
    std::istringstream lines(bytes);
    for (std::string line; std::getline(lines, line);) {
        if (line.starts_with("GValdorine")) continue;
        if (line.starts_with("LXVN") && line != "LXVN   quendarix-reader\r") {
            const std::size_t gap = line.rfind("  ");
            EXPECT_NE(gap, std::string::npos) << line;
            if (gap == std::string::npos) continue;
            const std::string head = line.substr(0, gap);
            const std::string time = line.substr(gap + 2, line.size() - gap - 3);
            EXPECT_TRUE(locale.toTime(QString::fromLatin1(time), timeFormat).isValid())
                << line << " (" << timeFormat.toStdString() << ")";
            EXPECT_TRUE(head.ends_with(" " + regionalToday())) << line;
            kept += head + "  <time>\n";
            continue;
        }
        kept += line + "\n";
    }
    return kept;
}

TEST(WindowEqualityLocale, TheRegionalShortDateIsNotTheFixedOne) {
    // Else a command line that wrote its own fixed format would pass unseen.
    EXPECT_NE(QLocale::system().dateFormat(QLocale::ShortFormat), QStringLiteral("dd.MM.yyyy"));
}

struct Case {
    int track;
    bool namesFromLogger;
};

class WindowEquality : public ::testing::TestWithParam<Case> {};

TEST_P(WindowEquality, SaveWritesTheWindowsBytes) {
    const Case c = GetParam();
    test::MainWindowDriver window("quendarix-reader");
    QTemporaryDir windowFolder, cliFolder;
    {
        SettingsStore store;
        for (const auto& [name, value] : {std::pair<const char*, QString>{"PILOT", "Hans Müller"},
                                          {"GLIDERTYPE", "Alpha 5"},
                                          {"GLIDERID", "D-1234"},
                                          {"CLASS", "Paraglider sport"},
                                          {"SITE", "Hoher Hang"},
                                          {"COMPETITIONID", "DHV-OLC-2009"},
                                          {"COMPID", "HaMu"},
                                          {"PFAD", windowFolder.path() + "/"}})
            store.writeString("IGC", name, value);
    }

    const QDate dayBefore = QDate::currentDate();
    window.showWithoutLogger().setSigner([](const std::string& path) {
        test::appendTestSignature(path, "GValdorine 00\r\nGValdorine 11\r\n");
    });
    ASSERT_TRUE(window.openTrackList(test::CliRunner::read(QR_SAMPLE_MEMORY)));
    window.chooseTrack(c.track - 1);
    window.get<QCheckBox>("CheckBoxNamen")->setChecked(c.namesFromLogger);
    window.answerHeaderDialog({});  // the stored values
    window.button("ButtonFertig")->click();
    ASSERT_TRUE(window.prompts.errors.isEmpty()) << window.prompts.errors.join("\n").toStdString();
    const QStringList written = QDir(windowFolder.path()).entryList(QDir::Files | QDir::Hidden);
    ASSERT_EQ(written.size(), 1);

    test::CliRunner cli;
    cli.inheritLocale = true;  // the window's locale
    std::vector<std::string> args{"--config", window.config.iniPath().toStdString(),
                                  "save",     std::to_string(c.track),
                                  "--from",   QR_SAMPLE_MEMORY,
                                  "--out",    cliFolder.path().toStdString()};
    if (!c.namesFromLogger) args.push_back("--names-from-settings");
    const test::CliResult r = cli.run(args);
    ASSERT_EQ(r.status, 0) << r.err;
    const std::string cliPath = cliFolder.path().toStdString() + "/" + written[0].toStdString();
    EXPECT_EQ(r.out, cliPath + "\n");

    const std::string windowBytes =
        test::CliRunner::read(windowFolder.path().toStdString() + "/" + written[0].toStdString());
    const std::string cliBytes = test::CliRunner::read(cliPath);
    if (QDate::currentDate() != dayBefore) GTEST_SKIP() << "written on both sides of midnight";
    EXPECT_EQ(comparable(cliBytes), comparable(windowBytes));
    EXPECT_GT(comparable(cliBytes).size(), 1000u);
    // Both signed, or neither: the flight with the logger's own G record is left as it is.
    EXPECT_EQ(cliBytes.find("GValdorine") != std::string::npos,
              windowBytes.find("GValdorine") != std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(SampleFlights, WindowEquality,
                         ::testing::Values(Case{1, true}, Case{2, true}, Case{4, true},
                                           Case{1, false}, Case{2, false}, Case{4, false}),
                         [](const auto& info) {
                             return "Track" + std::to_string(info.param.track) +
                                    (info.param.namesFromLogger ? "LoggerNames" : "SettingsNames");
                         });

}  // namespace
}  // namespace qr

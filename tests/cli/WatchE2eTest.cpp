// download, save and watch against the logger simulator on a pseudo-terminal: the flights
// reach the flight book once, a book that fails changes nothing, and watch saves each
// flight once however often the logger is plugged in. The device "appears" as a link to the
// simulator's pseudo-terminal that the test makes and removes; watch sees it through the
// folder (QR_WATCH_EVENTS=folder), as no device manager reports a pseudo-terminal.
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVirtualObject>
#include <cstdio>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <map>
#include <thread>

#include "CliRunner.h"
#include "logbook/Logbook.h"
#include "qvdsim/LoggerSimulator.h"
#include "serial/ComDevice.h"
#include "serial/TComPort.h"
#include "settings/SettingsStore.h"
#include "support/SmallMemory.h"

namespace qr {
namespace {

using namespace std::chrono_literals;
using test::CliResult;
using test::CliRunner;

const std::string kMemory = test::smallMemory();

std::size_t count(const std::string& text, const std::string& part) {
    std::size_t n = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++n;
    return n;
}

class WatchE2e : public ::testing::Test {
protected:
    void SetUp() override {
        ::setenv("QR_WATCH_EVENTS", "folder", 1);
        // No notification of a test on the desktop of the one who runs it.
        ::setenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/bus", 1);
        ::setenv("XDG_RUNTIME_DIR", (cli.root() + "/run").c_str(), 1);
        std::filesystem::create_directories(cli.root() + "/dev");
        std::filesystem::create_directories(cli.root() + "/run");
        sim::SimulatorConfig config;
        config.memory = kMemory;
        config.pacing = paced();
        simulator = std::make_unique<sim::LoggerSimulator>(config);
        simulator->start();
        SettingsStore store(QString::fromStdString(cli.config()));
        for (const auto& [group, name, value] :
             std::vector<std::tuple<const char*, const char*, std::string>>{
                 {"Zelmor", "COM Speed", "5"},
                 {"IGC", "SITE", "Hochalm"},
                 {"IGC", "COMPID", "ZoQu"},
                 {"IGC", "PFAD", cli.out()}})
            store.writeString(group, name, QString::fromStdString(value));
        simulator->registerAs(cli.config(), 1);
    }
    void TearDown() override {
        ::unsetenv("QR_WATCH_EVENTS");
        ::unsetenv("XDG_RUNTIME_DIR");
        ::unsetenv("DBUS_SESSION_BUS_ADDRESS");
    }

    virtual bool paced() const { return false; }

    std::string link() const { return cli.root() + "/dev/logger"; }
    std::string book() const { return cli.root() + "/data/QuendarixReader/flugbuch.sqlite"; }

    void plugIn() {
        if (!simulator->running()) simulator->replug();
        std::filesystem::create_symlink(simulator->devicePath(), link());
    }
    void plugOut() {
        std::filesystem::remove(link());
        simulator->unplug();
    }

    // Waits until watch has reported its n-th round; its standard error so far.
    std::string waitForRounds(std::size_t n, std::chrono::seconds limit = 30s) const {
        const auto deadline = std::chrono::steady_clock::now() + limit;
        std::string err;
        while ((err = cli.errSoFar(), count(err, "\nwatch: ") < n) &&
               std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(10ms);
        EXPECT_GE(count(err, "\nwatch: "), n) << err;
        return err;
    }
    std::string waitForText(const std::string& text, std::chrono::seconds limit = 30s) const {
        const auto deadline = std::chrono::steady_clock::now() + limit;
        std::string err;
        while ((err = cli.errSoFar()).find(text) == std::string::npos &&
               std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(5ms);
        EXPECT_NE(err.find(text), std::string::npos) << err;
        return err;
    }

    std::vector<std::string> kept() const { return cli.archiveFiles(); }

    // Every flight of the book with the files it was seen in, by origin.
    std::vector<std::multimap<logbook::Origin, std::string>> bookSources() const {
        logbook::Logbook opened(book(), logbook::Logbook::Open::Existing);
        std::vector<std::multimap<logbook::Origin, std::string>> flights;
        for (const logbook::FlightRow& row : opened.flights()) {
            auto& sources = flights.emplace_back();
            const std::optional<logbook::FlightDetails> details = opened.flight(row.id);
            for (const logbook::SourceRow& s : details->sources) sources.emplace(s.origin, s.path);
        }
        return flights;
    }

    // Each file of the output folder is the saved source of exactly one flight of the book,
    // and each flight has exactly one.
    void expectEachSavedFileInTheBookOnce() const {
        const auto flights = bookSources();
        ASSERT_EQ(flights.size(), cli.igcFiles().size());
        std::vector<std::string> recorded;
        for (const auto& sources : flights) {
            EXPECT_EQ(sources.count(logbook::Origin::Save), 1u);
            EXPECT_GE(sources.count(logbook::Origin::Download), 1u);
            const auto [from, to] = sources.equal_range(logbook::Origin::Save);
            for (auto it = from; it != to; ++it)
                recorded.push_back(std::filesystem::path(it->second).filename().string());
        }
        std::sort(recorded.begin(), recorded.end());
        EXPECT_EQ(recorded, cli.igcFiles());
    }

    CliRunner cli;
    std::unique_ptr<sim::LoggerSimulator> simulator;
};

TEST_F(WatchE2e, DownloadAndSaveFillTheBookOnce) {
    for (int pass = 0; pass < 2; ++pass) {
        const CliResult download = cli.run({"download"});
        ASSERT_EQ(download.status, 0) << download.err;
        const CliResult save = cli.run({"save", "--all"});
        ASSERT_EQ(save.status, 0) << save.err;
        EXPECT_EQ(save.err.find("Warnung"), std::string::npos) << save.err;
    }
    EXPECT_EQ(cli.igcFiles().size(), 3u);
    expectEachSavedFileInTheBookOnce();
    // Both downloads are named as sources of each flight.
    for (const auto& sources : bookSources())
        EXPECT_EQ(sources.count(logbook::Origin::Download), 2u);
}

// A folder where the book belongs: download and save warn and do what they always did.
TEST_F(WatchE2e, ABookThatCannotBeOpenedIsAWarningOnly) {
    const std::string other = cli.root() + "/elsewhere.sqlite";
    for (const std::vector<std::string>& before :
         {std::vector<std::string>{}, std::vector<std::string>{"--logbook", other}}) {
        SCOPED_TRACE(before.empty() ? "default book" : "--logbook");
        std::filesystem::remove_all(cli.out());
        std::filesystem::create_directories(cli.out());
        std::filesystem::create_directories(before.empty() ? book() : other);
        auto with = [&](std::vector<std::string> args) {
            args.insert(args.begin(), before.begin(), before.end());
            return cli.run(args);
        };
        const CliResult download = with({"download"});
        EXPECT_EQ(download.status, 0) << download.err;
        EXPECT_EQ(count(download.out, "\n"), 4u) << download.out;  // header and three flights
        EXPECT_NE(download.err.find("Warnung: Flugbuch: "), std::string::npos) << download.err;
        EXPECT_NE(download.err.find("'quendarix-cli log rebuild' trägt ihn nach"),
                  std::string::npos)
            << download.err;
        const CliResult save = with({"save", "--all"});
        EXPECT_EQ(save.status, 0) << save.err;
        EXPECT_EQ(count(save.out, "\n"), 3u) << save.out;
        EXPECT_EQ(count(save.err, "Warnung: Flugbuch: "), 1u) << save.err;
        EXPECT_EQ(cli.igcFiles().size(), 3u);
        EXPECT_TRUE(std::filesystem::is_directory(before.empty() ? book() : other));
    }
}

TEST_F(WatchE2e, TenPlugCyclesSaveEachFlightOnce) {
    plugIn();
    const pid_t watch = cli.start({"watch", "--port", link()});
    std::string err = waitForRounds(1);
    EXPECT_NE(err.find("\nwatch: 3 neue Flüge gespeichert, 0 schon vorhanden\n"), std::string::npos)
        << err;
    for (std::size_t cycle = 1; cycle <= 10; ++cycle) {
        plugOut();
        std::this_thread::sleep_for(50ms);
        plugIn();
        err = waitForRounds(cycle + 1);
    }
    ::kill(watch, SIGTERM);
    const CliResult r = cli.wait(watch);
    EXPECT_EQ(count(r.err, "\nwatch: 0 neue Flüge gespeichert, 3 schon vorhanden\n"), 10u) << r.err;
    EXPECT_EQ(count(r.out, ".igc\n"), 3u) << r.out;
    EXPECT_EQ(cli.igcFiles().size(), 3u);
    EXPECT_EQ(kept().size(), 11u);
    expectEachSavedFileInTheBookOnce();
    EXPECT_EQ(simulator->memory(), kMemory);  // never deleted
}

TEST_F(WatchE2e, OnceWaitsForTheDeviceAndEndsWithTheRoundsStatus) {
    const pid_t watch = cli.start({"watch", "--port", link(), "--once"});
    waitForText("Warte auf den Quendarix an " + link());
    plugIn();
    const CliResult r = cli.wait(watch);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.err.find("\nwatch: 3 neue Flüge gespeichert, 0 schon vorhanden\n"),
              std::string::npos)
        << r.err;
    EXPECT_EQ(cli.igcFiles().size(), 3u);

    // A logger that does not answer gets the on sentence once, and the round fails.
    simulator->setFault(sim::Fault::NoAnswer);
    const CliResult silent = cli.run({"watch", "--port", link(), "--once"});
    EXPECT_EQ(silent.status, 1) << silent.err;
    EXPECT_EQ(count(simulator->received(), "$PQVD,ON\r\n"), 1u) << simulator->received();
    EXPECT_NE(silent.err.find("\nwatch: Keine Flüge gespeichert: Quendarix antwortet nicht!!!"),
              std::string::npos)
        << silent.err;
}

// Switched off: silent until the on sentence; then the round goes on as ever.
TEST_F(WatchE2e, ASwitchedOffLoggerIsSwitchedOnOnce) {
    plugIn();
    simulator->setFault(sim::Fault::NoAnswer);
    std::thread wake([&] {
        const auto deadline = std::chrono::steady_clock::now() + 20s;
        while (simulator->sentencesReceived("STA") == 0 &&
               std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(1ms);
        simulator->setFault(sim::Fault::None);
    });
    const CliResult r = cli.run({"watch", "--port", link(), "--once"});
    wake.join();
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(count(simulator->received(), "$PQVD,ON\r\n"), 1u);
    EXPECT_NE(r.err.find("Keine Antwort: schalte den Quendarix ein"), std::string::npos) << r.err;
    EXPECT_EQ(cli.igcFiles().size(), 3u);
}

// The port held by another program (the window): watch waits and says so.
TEST_F(WatchE2e, APortHeldElsewhereIsWaitedFor) {
    plugIn();
    auto holder = std::make_unique<serial::ComDevice>(link(), link());
    const pid_t watch = cli.start({"watch", "--port", link(), "--once"});
    waitForText("Der Port " + link() + " ist belegt");
    holder.reset();
    const CliResult r = cli.wait(watch);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(cli.igcFiles().size(), 3u);
}

// At 4800 bps the small memory takes about five seconds: time to pull the plug or to try
// the port.
class SlowWatchE2e : public WatchE2e {
protected:
    bool paced() const override { return true; }
};

TEST_F(SlowWatchE2e, AHangUpMidRoundSavesNothingAndTheNextPlugInDoesAFullRound) {
    plugIn();
    const pid_t watch = cli.start({"watch", "--port", link(), "--speed", "4800"});
    waitForText(" % (");
    plugOut();
    std::string err = waitForRounds(1);
    EXPECT_NE(err.find("\nwatch: Keine Flüge gespeichert: "), std::string::npos) << err;
    EXPECT_TRUE(cli.igcFiles().empty());
    ASSERT_EQ(kept().size(), 1u);
    EXPECT_TRUE(kept()[0].ends_with(".cut.qvd")) << kept()[0];

    plugIn();
    err = waitForRounds(2);
    ::kill(watch, SIGTERM);
    cli.wait(watch);
    EXPECT_NE(err.find("\nwatch: 3 neue Flüge gespeichert, 0 schon vorhanden\n"), std::string::npos)
        << err;
    EXPECT_EQ(cli.igcFiles().size(), 3u);
    expectEachSavedFileInTheBookOnce();
}

// The window opened while watch downloads: the port's busy message names the watcher, for
// the window's own port and for the command line alike.
TEST_F(SlowWatchE2e, APortOpenedDuringARoundNamesTheWatcher) {
    plugIn();
    const pid_t watch = cli.start({"watch", "--port", link(), "--speed", "4800", "--once"});
    waitForText(" % (");
    try {
        serial::ComDevice device(link(), "COM1");
        ADD_FAILURE() << "the port opened while watch held it";
    } catch (const EComPortError& e) {
        EXPECT_EQ(e.openErrno(), EBUSY) << e.what();
        EXPECT_NE(std::string(e.what()).find("quendarix-cli watch lädt gerade die Flüge herunter"),
                  std::string::npos)
            << e.what();
    }
    CliRunner other;
    const CliResult status = other.run({"--port", link(), "status"});
    EXPECT_EQ(status.status, 1);
    EXPECT_NE(status.err.find("ist belegt: ein anderes Programm benutzt ihn (quendarix-cli "
                              "watch lädt gerade die Flüge herunter"),
              std::string::npos)
        << status.err;
    EXPECT_EQ(cli.wait(watch).status, 0);
}

// A session bus of the test's own (dbus-daemon) with a notification service played by the
// test: the round's summary arrives there.
class SessionBus {
public:
    SessionBus() {
        FILE* daemon = ::popen(
            "dbus-daemon --session --fork --print-address=1 --print-pid=1 2>/dev/null", "r");
        if (!daemon) return;
        char line[512];
        if (std::fgets(line, sizeof line, daemon)) address_ = line;
        if (std::fgets(line, sizeof line, daemon)) pid_ = std::atoi(line);
        ::pclose(daemon);
        while (!address_.empty() && address_.back() == '\n') address_.pop_back();
    }
    ~SessionBus() {
        if (pid_ > 0) ::kill(pid_, SIGTERM);
    }
    const std::string& address() const { return address_; }

private:
    std::string address_;
    pid_t pid_ = 0;
};

class FakeNotifications : public QDBusVirtualObject {
public:
    QString introspect(const QString&) const override { return {}; }
    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override {
        if (message.member() != QStringLiteral("Notify")) return false;
        const QList<QVariant> args = message.arguments();
        if (args.size() == 8) {
            summary = args[3].toString().toStdString();
            body = args[4].toString().toStdString();
        }
        connection.send(message.createReply(QVariant::fromValue(uint(1))));
        return true;
    }
    std::string summary, body;
};

TEST_F(WatchE2e, TheRoundIsNotifiedOnTheDesktop) {
    const SessionBus bus;
    if (bus.address().empty()) GTEST_SKIP() << "no dbus-daemon to start a session bus";
    int argc = 1;
    char name[] = "test";
    char* argv[] = {name, nullptr};
    QCoreApplication application(argc, argv);
    QDBusConnection connection =
        QDBusConnection::connectToBus(QString::fromStdString(bus.address()), "notices");
    ASSERT_TRUE(connection.isConnected());
    FakeNotifications service;
    ASSERT_TRUE(connection.registerVirtualObject("/org/freedesktop/Notifications", &service));
    ASSERT_TRUE(connection.registerService("org.freedesktop.Notifications"));
    ::setenv("DBUS_SESSION_BUS_ADDRESS", bus.address().c_str(), 1);

    plugIn();
    const pid_t watch = cli.start({"watch", "--port", link(), "--once"});
    const auto deadline = std::chrono::steady_clock::now() + 30s;
    while (service.body.empty() && std::chrono::steady_clock::now() < deadline)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    const CliResult r = cli.wait(watch);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(service.summary, "Quendarix");
    EXPECT_EQ(service.body, "3 neue Flüge gespeichert, 0 schon vorhanden");
    EXPECT_NE(r.err.find("\nwatch: 3 neue Flüge gespeichert, 0 schon vorhanden\n"),
              std::string::npos)
        << r.err;
    QDBusConnection::disconnectFromBus("notices");
}

}  // namespace
}  // namespace qr

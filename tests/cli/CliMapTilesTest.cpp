// "score --map" with the online map switched on or off in the settings file, against a tile
// server on 127.0.0.1: off, not one connection; on, the tiles fetched as the window would
// and kept, so that the next run asks for none.
#include <gtest/gtest.h>

#include <QImage>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <future>

#include "CliRunner.h"
#include "support/EventPump.h"
#include "support/TileServer.h"

namespace qr {
namespace {

using namespace std::chrono_literals;
using test::CliResult;
using test::CliRunner;
using test::TileServer;

// Half an hour climbing north from the Hochalm, a fix every 10 s.
std::string shortFlight() {
    std::string text = "AXVN001\r\nHFDTE120624\r\n";
    for (int i = 0; i <= 180; ++i) {
        const int t = 11 * 3600 + i * 10;
        char line[64];
        std::snprintf(line, sizeof line, "B%02d%02d%02d47%05dN01100000EA%05d%05d\r\n", t / 3600,
                      t / 60 % 60, t % 60, 5000 + i * 100, 1000 + i * 5, 1040 + i * 5);
        text += line;
    }
    return text;
}

class CliMapTiles : public ::testing::Test {
protected:
    CliMapTiles() {
        std::filesystem::create_directories(std::filesystem::path(cli.config()).parent_path());
        std::ofstream(igc(), std::ios::binary) << shortFlight();
    }

    std::string igc() const { return cli.out() + "flight.igc"; }

    void onlineMap(bool on) const {
        std::ofstream(cli.config()) << "[Karte]\nOnline=" << (on ? "TRUE" : "FALSE")
                                    << "\nKachel-URL=" << server.urlTemplate() << "\n";
    }

    // The command line runs while this thread serves the tiles.
    CliResult runServing(const std::vector<std::string>& args) {
        auto done = std::async(std::launch::async, [&] { return cli.run(args); });
        test::pumpUntil([&] { return done.wait_for(0ms) == std::future_status::ready; }, 60s);
        return done.get();
    }

    int tilePixels(const std::string& png) const {
        const QImage image(QString::fromStdString(png));
        int count = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                count += image.pixelColor(x, y) == TileServer::tileColour();
        return count;
    }

    CliRunner cli;
    TileServer server;
};

TEST_F(CliMapTiles, OffNotOneConnection) {
    onlineMap(false);
    const CliResult r = runServing({"score", "--map", cli.root() + "/off.png", igc()});
    EXPECT_EQ(r.status, 0) << r.err;
    test::pumpFor(200ms);
    EXPECT_EQ(server.connections(), 0);
    EXPECT_EQ(tilePixels(cli.root() + "/off.png"), 0);
}

TEST_F(CliMapTiles, OnTheTilesAreFetchedOnceAndKept) {
    onlineMap(true);
    const CliResult first = runServing({"score", "--map", cli.root() + "/first.png", igc()});
    EXPECT_EQ(first.status, 0) << first.err;
    EXPECT_GT(server.requests(), 2);
    EXPECT_LE(server.mostRequestsAtOnce(), 2);
    EXPECT_LE(server.mostConnectionsAtOnce(), 2);
    for (const std::string& agent : server.userAgents())
        EXPECT_EQ(agent, "QuendarixReader/" QR_VERSION);
    EXPECT_GT(tilePixels(cli.root() + "/first.png"), 10000);
    EXPECT_TRUE(std::filesystem::exists(cli.tileCache()));

    const int requests = server.requests();
    const CliResult second = runServing({"score", "--map", cli.root() + "/second.png", igc()});
    EXPECT_EQ(second.status, 0) << second.err;
    test::pumpFor(200ms);
    EXPECT_EQ(server.requests(), requests);
    EXPECT_EQ(CliRunner::read(cli.root() + "/second.png"),
              CliRunner::read(cli.root() + "/first.png"));
}

}  // namespace
}  // namespace qr

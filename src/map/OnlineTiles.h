#pragma once
// Raster tiles from a tile server, for the flight map when the pilot has switched the online
// map on. Polite to the server: a fixed User-Agent naming the program and its version, at
// most two requests (so two connections) at once, only the tiles a map shows, every tile
// kept in the disk cache and not asked for again while it is fresh (see map/TileCache.h).
// A tile that failed is not asked for again by the same object. Runs on the thread of its
// event loop (Qt Network, Qt Gui for the pictures).
#include <QNetworkAccessManager>
#include <QObject>
#include <chrono>
#include <deque>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "flight/FlightMap.h"
#include "map/OnlineMapSettings.h"
#include "map/TileGrid.h"

class QNetworkReply;

namespace qr::map {

inline constexpr int kMostRequestsAtOnce = 2;

// "QuendarixReader/<version>".
QByteArray tileUserAgent();

class OnlineTiles : public QObject, public flight::MapTiles {
    Q_OBJECT

public:
    // Tiles from the address template, kept below cacheFolder (ending in '/'; empty: none).
    OnlineTiles(std::string urlTemplate, std::string cacheFolder, QObject* parent = nullptr);
    ~OnlineTiles() override;

    // Whether the template is one tiles can be fetched from (see isTileTemplate).
    bool usable() const { return usable_; }

    // The tile as far as it is at hand (a stale one too), from memory or the disk cache; a
    // null image when it is not. A tile that is missing or stale is fetched.
    QImage tile(const TileId& tile) override;
    QString attribution() const override;

    // Fetches those of the tiles that the cache does not hold fresh.
    void fetch(const std::vector<TileId>& tiles);
    // Nothing waiting or on its way.
    bool idle() const { return queue_.empty() && running_.empty(); }
    // Lets the event loop run until idle or the time is up; true when idle.
    [[nodiscard]] bool waitUntilIdle(std::chrono::milliseconds most);

signals:
    // A tile arrived: a map that shows it wants drawing again.
    void tileArrived();
    void becameIdle();

private:
    void want(const TileId& tile);
    void startNext();
    void arrived(QNetworkReply* reply, TileId tile);
    void keep(const TileId& tile, const QImage& image);
    void store(const TileId& tile, const QByteArray& bytes);
    std::string fileOf(const TileId& tile) const;

    QNetworkAccessManager network_;  // first: it goes last
    std::string template_;
    std::string cacheFolder_;
    bool usable_;
    std::deque<TileId> queue_;
    std::map<QNetworkReply*, TileId> running_;
    std::set<TileId> asked_;  // queued, running, arrived or failed
    std::map<TileId, QImage> memory_;
    std::deque<TileId> memoryOrder_;
};

// The tiles the settings ask for: none while the online map is off, so nothing is fetched.
std::unique_ptr<OnlineTiles> onlineTilesFor(const OnlineMapSettings& settings,
                                            const std::string& cacheFolder);

}  // namespace qr::map

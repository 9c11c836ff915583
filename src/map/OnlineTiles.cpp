#include "map/OnlineTiles.h"

#include <QEventLoop>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>
#include <QUrl>
#include <filesystem>
#include <system_error>

#include "common/Errors.h"
#include "common/NewFile.h"
#include "map/TileCache.h"

#ifndef QR_VERSION
#define QR_VERSION "?"
#endif

namespace qr::map {
namespace {

constexpr qint64 kMostTileBytes = 1 << 20;  // a tile is some ten kilobytes
constexpr int kTransferTimeoutMs = 20000;
constexpr std::size_t kTilesInMemory = 160;  // about 40 MB of pictures

std::optional<std::filesystem::file_time_type> writtenAt(const std::string& path) {
    std::error_code error;
    const auto time = std::filesystem::last_write_time(path, error);
    if (error) return std::nullopt;
    return time;
}

bool fresh(const std::string& path) {
    const auto written = writtenAt(path);
    if (!written) return false;
    return isFresh(std::chrono::file_clock::to_sys(*written), std::chrono::system_clock::now());
}

}  // namespace

QByteArray tileUserAgent() {
    return QByteArrayLiteral("QuendarixReader/" QR_VERSION);
}

OnlineTiles::OnlineTiles(std::string urlTemplate, std::string cacheFolder, QObject* parent)
    : QObject(parent),
      template_(std::move(urlTemplate)),
      cacheFolder_(std::move(cacheFolder)),
      usable_(isTileTemplate(template_)) {}

OnlineTiles::~OnlineTiles() {
    // Replies that are still on their way end without calling back into a half-gone object.
    for (auto& [reply, tile] : running_) {
        reply->disconnect(this);
        reply->abort();
    }
}

QString OnlineTiles::attribution() const {
    return QString::fromUtf8(kTileAttribution);
}

std::string OnlineTiles::fileOf(const TileId& tile) const {
    return cacheFolder_.empty() ? std::string() : tileFilePath(cacheFolder_, template_, tile);
}

QImage OnlineTiles::tile(const TileId& tile) {
    if (const auto known = memory_.find(tile); known != memory_.end()) return known->second;
    const std::string path = fileOf(tile);
    QImage image;
    if (!path.empty() && writtenAt(path)) image.load(QString::fromStdString(path));
    if (image.isNull() || !fresh(path)) want(tile);
    if (!image.isNull()) keep(tile, image);
    return image;
}

void OnlineTiles::fetch(const std::vector<TileId>& tiles) {
    for (const TileId& tile : tiles) {
        const std::string path = fileOf(tile);
        if (path.empty() || !fresh(path)) want(tile);
    }
}

void OnlineTiles::want(const TileId& tile) {
    if (!usable_ || !asked_.insert(tile).second) return;
    queue_.push_back(tile);
    startNext();
}

void OnlineTiles::startNext() {
    while (running_.size() < kMostRequestsAtOnce && !queue_.empty()) {
        const TileId tile = queue_.front();
        queue_.pop_front();
        QNetworkRequest request(QUrl(QString::fromStdString(*tileUrl(template_, tile))));
        request.setHeader(QNetworkRequest::UserAgentHeader, tileUserAgent());
        request.setTransferTimeout(kTransferTimeoutMs);
        QNetworkReply* reply = network_.get(request);
        running_.emplace(reply, tile);
        connect(reply, &QNetworkReply::downloadProgress, reply, [reply](qint64 received, qint64) {
            if (received > kMostTileBytes) reply->abort();
        });
        connect(reply, &QNetworkReply::finished, this,
                [this, reply, tile] { arrived(reply, tile); });
    }
}

void OnlineTiles::arrived(QNetworkReply* reply, TileId tile) {
    running_.erase(reply);
    reply->deleteLater();
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (reply->error() == QNetworkReply::NoError && status == 200) {
        const QByteArray bytes = reply->readAll();
        QImage image;
        // Only a picture is kept: an error page served as 200 would stay for a week.
        if (bytes.size() <= kMostTileBytes && image.loadFromData(bytes)) {
            store(tile, bytes);
            keep(tile, image);
            emit tileArrived();
        }
    }
    startNext();
    if (idle()) emit becameIdle();
}

void OnlineTiles::keep(const TileId& tile, const QImage& image) {
    // In a form the map's picture takes without converting it every time; an opaque tile
    // (most are) without an alpha channel, so that it is copied, not blended.
    const QImage ready = image.convertToFormat(
        image.hasAlphaChannel() ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32);
    if (memory_.insert_or_assign(tile, ready).second) memoryOrder_.push_back(tile);
    while (memory_.size() > kTilesInMemory) {
        memory_.erase(memoryOrder_.front());
        memoryOrder_.pop_front();
    }
}

void OnlineTiles::store(const TileId& tile, const QByteArray& bytes) {
    const std::string path = fileOf(tile);
    if (path.empty()) return;
    // The cache is a help, not a duty: a tile that cannot be kept is still shown.
    std::error_code ignored;
    std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ignored);
    std::filesystem::remove(path, ignored);  // a stale one; absent for a moment is fine
    try {
        writeNewFile(path, std::string_view(bytes.constData(), bytes.size()));
    } catch (const EInOutError&) {
    }
}

bool OnlineTiles::waitUntilIdle(std::chrono::milliseconds most) {
    if (idle()) return true;
    QEventLoop loop;
    QTimer::singleShot(most, &loop, &QEventLoop::quit);
    connect(this, &OnlineTiles::becameIdle, &loop, &QEventLoop::quit);
    loop.exec();
    return idle();
}

std::unique_ptr<OnlineTiles> onlineTilesFor(const OnlineMapSettings& settings,
                                            const std::string& cacheFolder) {
    if (!settings.enabled) return nullptr;
    return std::make_unique<OnlineTiles>(settings.urlTemplate, cacheFolder);
}

}  // namespace qr::map

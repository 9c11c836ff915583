#include "support/TileServer.h"

#include <QBuffer>
#include <QHostAddress>
#include <QImage>
#include <QPointer>
#include <QTcpSocket>
#include <QTimer>
#include <algorithm>

namespace qr::test {

const QColor& TileServer::tileColour() {
    static const QColor colour(205, 120, 215);
    return colour;
}

TileServer::TileServer(std::chrono::milliseconds delay) : delay_(delay) {
    QImage tile(256, 256, QImage::Format_RGB32);
    tile.fill(tileColour());
    QBuffer buffer(&tile_);
    buffer.open(QIODevice::WriteOnly);
    tile.save(&buffer, "PNG");
    connect(&server_, &QTcpServer::newConnection, this, &TileServer::accept);
    server_.listen(QHostAddress::LocalHost, 0);
}

TileServer::~TileServer() {
    // The connections go with the server (their parent); they must not call back into the
    // half-gone counters.
    for (QTcpSocket* socket : server_.findChildren<QTcpSocket*>()) socket->disconnect(this);
}

std::string TileServer::urlTemplate() const {
    return "http://127.0.0.1:" + std::to_string(port()) + "/{z}/{x}/{y}.png";
}

void TileServer::answer(const std::string& path, int status, QByteArray body) {
    answers_[path] = {status, std::move(body)};
}

void TileServer::accept() {
    while (QTcpSocket* socket = server_.nextPendingConnection()) {
        ++connections_;
        mostOpen_ = std::max(mostOpen_, ++open_);
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] { read(socket); });
        connect(socket, &QTcpSocket::disconnected, this, [this, socket] {
            --open_;
            buffers_.erase(socket);
            socket->deleteLater();
        });
    }
}

void TileServer::read(QTcpSocket* socket) {
    QByteArray& buffer = buffers_[socket];
    buffer += socket->readAll();
    // Requests without a body, one after the other.
    for (qsizetype end; (end = buffer.indexOf("\r\n\r\n")) >= 0;) {
        const QByteArray head = buffer.left(end);
        buffer.remove(0, end + 4);
        const QList<QByteArray> lines = head.split('\n');
        const QList<QByteArray> request = lines.value(0).trimmed().split(' ');
        const std::string path = request.value(1).toStdString();
        std::string agent;
        for (const QByteArray& line : lines)
            if (line.toLower().startsWith("user-agent:"))
                agent = line.mid(line.indexOf(':') + 1).trimmed().toStdString();
        paths_.push_back(path);
        userAgents_.push_back(agent);
        mostInFlight_ = std::max(mostInFlight_, ++inFlight_);
        QTimer::singleShot(delay_, this, [this, socket = QPointer<QTcpSocket>(socket), path] {
            --inFlight_;
            if (socket) respond(socket, path);
        });
    }
}

void TileServer::respond(QTcpSocket* socket, const std::string& path) {
    const auto special = answers_.find(path);
    const Answer answer = special != answers_.end() ? special->second : Answer{200, tile_};
    QByteArray response =
        "HTTP/1.1 " + QByteArray::number(answer.status) +
        (answer.status == 200 ? " OK" : " Error") + "\r\nContent-Type: " +
        (answer.status == 200 && special == answers_.end() ? "image/png" : "text/html") +
        "\r\nContent-Length: " + QByteArray::number(answer.body.size()) +
        "\r\nConnection: keep-alive\r\n\r\n" + answer.body;
    socket->write(response);
}

}  // namespace qr::test

#pragma once
// A tiny HTTP tile server on 127.0.0.1 for the tests of the online map: it answers every
// GET with a tile of one colour after a delay (so that requests overlap when a client sends
// them at once) and records what the client did: requests, their paths and User-Agents,
// the most connections and requests it had open at once.
#include <QByteArray>
#include <QColor>
#include <QObject>
#include <QString>
#include <QTcpServer>
#include <chrono>
#include <map>
#include <string>
#include <vector>

class QTcpSocket;

namespace qr::test {

class TileServer : public QObject {
    Q_OBJECT

public:
    explicit TileServer(std::chrono::milliseconds delay = std::chrono::milliseconds(60));
    ~TileServer() override;

    quint16 port() const { return server_.serverPort(); }
    // "http://127.0.0.1:<port>/{z}/{x}/{y}.png"
    std::string urlTemplate() const;

    // What a path ("/12/2179/1420.png") gets instead of the tile: a status and a body.
    void answer(const std::string& path, int status, QByteArray body);

    static const QColor& tileColour();  // of every tile served

    int requests() const { return static_cast<int>(paths_.size()); }
    int connections() const { return connections_; }  // accepted, ever
    int mostConnectionsAtOnce() const { return mostOpen_; }
    int mostRequestsAtOnce() const { return mostInFlight_; }
    const std::vector<std::string>& paths() const { return paths_; }
    const std::vector<std::string>& userAgents() const { return userAgents_; }

private:
    struct Answer {
        int status = 200;
        QByteArray body;
    };

    void accept();
    void read(QTcpSocket* socket);
    void respond(QTcpSocket* socket, const std::string& path);

    QTcpServer server_;
    std::chrono::milliseconds delay_;
    QByteArray tile_;
    std::map<std::string, Answer> answers_;
    std::map<QTcpSocket*, QByteArray> buffers_;
    int connections_ = 0;
    int open_ = 0;
    int mostOpen_ = 0;
    int inFlight_ = 0;
    int mostInFlight_ = 0;
    std::vector<std::string> paths_;
    std::vector<std::string> userAgents_;
};

}  // namespace qr::test

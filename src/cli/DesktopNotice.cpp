#include "cli/DesktopNotice.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusInterface>
#include <QDBusReply>
#include <QStringList>
#include <QVariantMap>

namespace qr::cli {

namespace {

const char* const kService = "org.freedesktop.Notifications";
constexpr int kCallTimeoutMs = 3000;

}  // namespace

bool notifyDesktop(const std::string& title, const std::string& text) {
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected() || !bus.interface() ||
        !bus.interface()->isServiceRegistered(QString::fromLatin1(kService)).value())
        return false;
    QDBusInterface notifications(QString::fromLatin1(kService),
                                 QStringLiteral("/org/freedesktop/Notifications"),
                                 QString::fromLatin1(kService), bus);
    notifications.setTimeout(kCallTimeoutMs);
    const QDBusReply<uint> reply =
        notifications.call(QStringLiteral("Notify"), QStringLiteral("QuendarixReader"), uint(0),
                           QStringLiteral("quendarix-reader"), QString::fromStdString(title),
                           QString::fromStdString(text), QStringList(), QVariantMap(), int(-1));
    return reply.isValid();
}

}  // namespace qr::cli

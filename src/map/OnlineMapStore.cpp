#include "map/OnlineMapStore.h"

#include "settings/SettingsStore.h"

namespace qr::map {
namespace {

QString text(const char* utf8) {
    return QString::fromUtf8(utf8);
}

}  // namespace

OnlineMapSettings readOnlineMapSettings(const SettingsStore& store) {
    OnlineMapSettings settings;
    const QString subkey = text(kMapSubkey);
    settings.enabled =
        store.readString(subkey, text(kOnlineTiles.name), text(kOnlineTiles.defaultText))
            .compare(QStringLiteral("TRUE"), Qt::CaseInsensitive) == 0;
    const QString url =
        store.readString(subkey, text(kTileTemplate.name), text(kTileTemplate.defaultText))
            .trimmed();
    if (!url.isEmpty()) settings.urlTemplate = url.toStdString();
    return settings;
}

void writeOnlineMapSettings(SettingsStore& store, const OnlineMapSettings& settings) {
    const QString subkey = text(kMapSubkey);
    store.writeString(subkey, text(kOnlineTiles.name),
                      settings.enabled ? QStringLiteral("TRUE") : QStringLiteral("FALSE"));
    store.writeString(subkey, text(kTileTemplate.name),
                      QString::fromStdString(settings.urlTemplate));
}

}  // namespace qr::map

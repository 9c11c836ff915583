#include "logbook/LogbookSetting.h"

#include <QFile>

#include "logbook/Logbook.h"
#include "settings/SettingsStore.h"

namespace qr::logbook {

std::string logbookPathOf(const SettingsStore& settings) {
    const QString configured = settings.readString("Flugbuch", "Datei", QString());
    if (!configured.isEmpty()) return QFile::encodeName(configured).toStdString();
    return Logbook::defaultPath();
}

}  // namespace qr::logbook

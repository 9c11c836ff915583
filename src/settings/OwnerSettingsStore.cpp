#include "settings/OwnerSettingsStore.h"

#include "settings/SettingsSchema.h"
#include "settings/SettingsStore.h"

namespace qr {

void storeOwnerSettings(SettingsStore& store, const OwnerSettingTexts& values) {
    const QString group = QString::fromLatin1(schema::kZelmorGroup);
    store.writeString(group, zelmor::kPilot.name, values.pilot);
    store.writeString(group, zelmor::kGliderType.name, values.gliderType);
    store.writeString(group, zelmor::kGliderId.name, values.gliderId);
    store.writeString(group, zelmor::kReserve.name, values.reserve);
    store.writeInteger(group, zelmor::kMinInterval.name, values.minInterval);
    store.writeInteger(group, zelmor::kPowerDown.name, values.powerDown);
    store.writeString(group, zelmor::kLcd.name,
                      values.lcd ? QStringLiteral("TRUE") : QStringLiteral("FALSE"));
}

}  // namespace qr

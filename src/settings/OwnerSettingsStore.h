#pragma once
// The owner settings as the logger settings dialog keeps them in [Zelmor]: the texts as
// typed, the two numbers as decimal text, the LCD switch as "TRUE" or "FALSE". The dialog
// and the command line store them through here.
#include <QString>

namespace qr {

class SettingsStore;

struct OwnerSettingTexts {
    QString pilot;
    QString gliderType;
    QString gliderId;
    QString reserve;
    int minInterval = 5;
    int powerDown = 33;
    bool lcd = false;
};

// Writes all seven values, in the dialog's order. Throws ESettingsError when the file cannot
// be written.
void storeOwnerSettings(SettingsStore& store, const OwnerSettingTexts& values);

}  // namespace qr

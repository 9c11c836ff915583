#include "cli/SettingsOptions.h"

#include <algorithm>

#include "cli/CliErrors.h"
#include "common/NumberConversion.h"
#include "settings/SettingsSchema.h"
#include "settings/SettingsStore.h"

namespace qr::cli {

namespace {

struct TextOption {
    const char* option;
    const zelmor::Value& stored;
    std::string OwnerSettings::*bytes;
    QString OwnerSettingTexts::*text;
};

const TextOption kTextOptions[] = {
    {"--pilot", zelmor::kPilot, &OwnerSettings::pilot, &OwnerSettingTexts::pilot},
    {"--glider-type", zelmor::kGliderType, &OwnerSettings::gliderType,
     &OwnerSettingTexts::gliderType},
    {"--glider-id", zelmor::kGliderId, &OwnerSettings::gliderId, &OwnerSettingTexts::gliderId},
};

struct NumberOption {
    const char* option;
    const zelmor::Value& range;
    int OwnerSettings::*value;
    const char* unit;
};

const NumberOption kNumberOptions[] = {
    {"--interval", zelmor::kMinInterval, &OwnerSettings::minInterval, "Sekunden"},
    {"--power-down", zelmor::kPowerDown, &OwnerSettings::powerDown, "Schritte von 30 s"},
};

// A command-line argument is in the locale's encoding.
QString checkedText(const char* option, const std::string& argument) {
    const QString text = QString::fromLocal8Bit(argument);
    if (text.size() > static_cast<qsizetype>(kSettingsTextLength))
        throw RefusedError(std::string(option) + ": höchstens " +
                           std::to_string(kSettingsTextLength) + " Zeichen, nicht " +
                           std::to_string(text.size()));
    if (QString::fromLatin1(text.toLatin1()) != text)
        throw RefusedError(std::string(option) +
                           ": nur Zeichen, die der Quendarix speichern kann (Latin-1)");
    return text;
}

int checkedNumber(const NumberOption& o, const std::string& argument) {
    const bool digits =
        !argument.empty() && argument.size() <= 9 &&
        std::all_of(argument.begin(), argument.end(), [](char c) { return c >= '0' && c <= '9'; });
    const auto value = digits ? tryStrToInt(argument) : std::nullopt;
    if (!value || *value < o.range.minimum || *value > o.range.maximum)
        throw RefusedError(std::string(o.option) + ": " + std::to_string(o.range.minimum) +
                           " bis " + std::to_string(o.range.maximum) + " (" + o.unit +
                           "), nicht '" + argument + "'");
    return *value;
}

}  // namespace

const std::vector<OptionSpec>& ownerSettingOptions() {
    static const std::vector<OptionSpec> options = {
        {"--pilot", "TEXT", "Pilot"},
        {"--glider-type", "TEXT", "Glider-Typ"},
        {"--glider-id", "TEXT", "Glider-ID"},
        {"--interval", "S", "kleinstes Aufzeichnungsintervall in Sekunden"},
        {"--power-down", "N", "Abschalten nach N × 30 s ohne Daten"},
        {"--lcd", "on|off", "das LCD-Display ein- oder ausschalten"},
    };
    return options;
}

OwnerSettingsToSend ownerSettingsWithOptions(const SettingsStore& store, OwnerSettings stored,
                                             const CommandArgs& args) {
    OwnerSettingsToSend result;
    result.settings = std::move(stored);
    OwnerSettingTexts& texts = result.texts;
    const QString group = QString::fromLatin1(schema::kZelmorGroup);
    auto storedText = [&](const zelmor::Value& value) {
        return store.readString(group, value.name, QString::fromLatin1(value.defaultText));
    };
    for (const TextOption& o : kTextOptions) {
        texts.*o.text = storedText(o.stored);
        if (const auto given = args.value(o.option)) {
            texts.*o.text = checkedText(o.option, *given);
            result.settings.*o.bytes = (texts.*o.text).toLatin1().toStdString();
            result.given = true;
        }
    }
    texts.reserve = storedText(zelmor::kReserve);
    for (const NumberOption& o : kNumberOptions) {
        if (const auto given = args.value(o.option)) {
            result.settings.*o.value = checkedNumber(o, *given);
            result.given = true;
        }
    }
    if (const auto lcd = args.value("--lcd")) {
        if (*lcd != "on" && *lcd != "off")
            throw RefusedError("--lcd: on oder off, nicht '" + *lcd + "'");
        result.settings.lcd = *lcd == "on";
        result.given = true;
    }
    texts.minInterval = result.settings.minInterval;
    texts.powerDown = result.settings.powerDown;
    texts.lcd = result.settings.lcd;
    return result;
}

}  // namespace qr::cli

// settings send: the owner settings of [Zelmor] into the logger, paced as the settings
// dialog paces them, then the on sentence as the main window sends it afterwards.
#include <QString>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ostream>
#include <vector>

#include "cli/CliErrors.h"
#include "cli/CliPort.h"
#include "cli/Commands.h"
#include "cli/LoggerLink.h"
#include "cli/SettingsOptions.h"
#include "common/Delay.h"
#include "common/Errors.h"
#include "common/NumberConversion.h"
#include "logger/ExchangeAnswers.h"
#include "logger/SettingsTransfer.h"
#include "session/SettingsSession.h"
#include "settings/SettingsSchema.h"
#include "settings/SettingsStore.h"

namespace qr::cli {

namespace {

// The settings dialog leaves the port this long before the main window opens it again.
constexpr int kClosePause = 500;

// The values the settings dialog shows for the stored ones (its defaults, and a number
// outside a spin edit's range as the nearer bound).
// Throws EConvertError for a stored number that is not one.
OwnerSettings storedOwnerSettings(const SettingsStore& store) {
    const QString group = QString::fromLatin1(schema::kZelmorGroup);
    auto read = [&](const zelmor::Value& value) {
        return store.readString(group, value.name, QString::fromLatin1(value.defaultText));
    };
    auto text = [&](const zelmor::Value& value) { return read(value).toLatin1().toStdString(); };
    auto number = [&](const zelmor::Value& value) {
        try {
            return std::clamp(StrToInt(text(value)), value.minimum, value.maximum);
        } catch (const EConvertError& e) {
            throw EConvertError(std::string(value.name) + ": " + e.what());
        }
    };
    OwnerSettings settings;
    settings.pilot = text(zelmor::kPilot);
    settings.gliderType = text(zelmor::kGliderType);
    settings.gliderId = text(zelmor::kGliderId);
    settings.reserve = text(zelmor::kReserve);
    settings.minInterval = number(zelmor::kMinInterval);
    settings.powerDown = number(zelmor::kPowerDown);
    settings.lcd = read(zelmor::kLcd).toUpper() == "TRUE";
    return settings;
}

// The transfer's progress, counted in sentences the logger confirmed, and which it did not.
class SendProgress : public SettingsSessionObserver {
public:
    SendProgress(CliContext& context, const TransferTable& table)
        : report_(context.progress()), table_(table) {}
    void sentenceSent(int position) override {
        if (position == 1) start_ = std::chrono::steady_clock::now();
        sent_ = position;
    }
    void answered(const std::string& answer) override {
        if (sent_ < 1) return;
        if (!answer.empty()) anyAnswer_ = true;
        const int address = table_[static_cast<std::size_t>(sent_ - 1)].address;
        if (settingConfirmed(answer, address)) {
            ++confirmed_;
        } else {
            unconfirmed_.push_back(address);
        }
        const double seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count();
        report_.update(
            {static_cast<std::uint64_t>(confirmed_), kTransferEntries, seconds, "Sätze"});
    }
    void finish() { report_.finish(complete()); }
    bool complete() const { return confirmed_ == kTransferEntries; }
    bool anyAnswer() const { return anyAnswer_; }

    // "… hat nur 12 von 67 Sätzen bestätigt; ohne Bestätigung: 000C, 000D, …"
    std::string missing() const {
        std::string text = "Quendarix hat nur " + std::to_string(confirmed_) + " von " +
                           std::to_string(kTransferEntries) +
                           " Sätzen bestätigt; ohne Bestätigung ($PQVD,SET,<Adresse>,OK):";
        for (std::size_t i = 0; i < unconfirmed_.size(); ++i) {
            if (i == kAddressesShown) {
                text += " und " + std::to_string(unconfirmed_.size() - i) + " weitere";
                break;
            }
            char address[8];
            std::snprintf(address, sizeof address, "%04X", unconfirmed_[i]);
            text += (i == 0 ? " " : ", ") + std::string(address);
        }
        return text;
    }

private:
    static constexpr std::size_t kAddressesShown = 8;
    ProgressReport report_;
    const TransferTable& table_;
    std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();
    int sent_ = 0;
    int confirmed_ = 0;
    bool anyAnswer_ = false;
    std::vector<int> unconfirmed_;
};

int runSettings(CliContext& context, const CommandArgs& parsed) {
    if (parsed.positional != std::vector<std::string>{"send"})
        throw UsageError("Aufruf: settings send [EINSTELLUNGEN] [--yes]");

    OwnerSettingsToSend toSend;
    try {
        toSend = ownerSettingsWithOptions(context.settings(),
                                          storedOwnerSettings(context.settings()), parsed);
    } catch (const EConvertError& e) {
        throw RefusedError(e.what());
    }
    const OwnerSettings& settings = toSend.settings;
    const zelmor::Value* texts[] = {&zelmor::kPilot, &zelmor::kGliderType, &zelmor::kGliderId,
                                    &zelmor::kReserve};
    if (const int unsafe = firstUnsafeOwnerText(settings); unsafe >= 0)
        throw RefusedError(unsafeOwnerTextMessage(texts[unsafe]->name));
    // The dialog asks before it switches a display on; a script must say so.
    if (settings.lcd && !parsed.has("--yes"))
        throw RefusedError(
            "Bitte nochmals prüfen, ob der LCD wirklich aktiviert werden soll. Nicht vorhandene "
            "LCD auch nicht aktivieren! (LCD an: senden nur mit --yes)");
    // As the dialog does when it sends: the values are stored first.
    if (toSend.given) storeOwnerSettings(context.settings(), toSend.texts);

    const PortChoice port = portChoice(context);
    const TransferTable table = buildTransferTable(settings);
    SendProgress progress(context, table);
    {
        SettingsSession session;
        session.setDeviceResolver(port.resolver);
        session.setObserver(&progress);
        // Bytes an earlier program left unread on the line are no answer to the first sentence.
        session.setDiscardStaleInput(true);
        const bool kept = withPort(port, [&] { return session.runTransfer(table, port.number); });
        progress.finish();
        session.close();
        if (!kept) throw LoggerError("Verbindung zu Quendarix unterbrochen");
        if (!progress.anyAnswer()) throw LoggerError(kNoAnswer);
        if (!progress.complete()) throw LoggerError(progress.missing());
    }
    Delay(kClosePause);

    // As the main window does when the dialog closes: switch the logger on again.
    context.note("Schalte Quendarix ein / Reset");
    LoggerLink on(context);
    on.observer.printLines(false);
    on.runChecked(LoggerCommand::On);
    context.note("Einstellungen an Quendarix gesendet.");
    return kDone;
}

std::vector<OptionSpec> settingsOptions() {
    std::vector<OptionSpec> options = ownerSettingOptions();
    options.push_back({"--yes", "", "auch senden, wenn das LCD eingeschaltet wird"});
    return options;
}

}  // namespace

Command settingsCommand() {
    return {"settings",
            "settings send [EINSTELLUNGEN] [--yes]",
            "die Besitzereinstellungen in den Quendarix schreiben",
            "Schreibt Pilot, Glider-Typ, Glider-ID, Reserve, Aufzeichnungsintervall,\n"
            "Abschaltzeit und LCD aus [Zelmor] der Einstellungen (setPLT ... setLCD) in den\n"
            "Quendarix: 67 Sätze \"$PQVD,SET,\", je nach der Antwort und 100 ms Ruhe, wie der\n"
            "Dialog \"Logger einstellen\"; danach wird der Quendarix eingeschaltet. Bestätigt\n"
            "der Quendarix nicht jeden Satz mit $PQVD,SET,<Adresse>,OK oder das Einschalten\n"
            "nicht mit $PQVD,ON,OK, ist der Exit-Status 1.\n"
            "\n"
            "Einstellungen (sonst die gespeicherten; gegebene werden vor dem Senden in\n"
            "[Zelmor] gespeichert, wie der Dialog sie speichert):\n"
            "  --pilot TEXT        Pilot (höchstens 16 Zeichen, Latin-1)\n"
            "  --glider-type TEXT  Glider-Typ (ebenso)\n"
            "  --glider-id TEXT    Glider-ID (ebenso)\n"
            "  --interval S        kleinstes Aufzeichnungsintervall, 1 bis 60 Sekunden\n"
            "  --power-down N      Abschalten nach N × 30 s ohne Daten, 1 bis 255\n"
            "  --lcd on|off        das LCD-Display am Logger ein- oder ausschalten\n"
            "\n"
            "  --yes  auch senden, wenn das LCD eingeschaltet wird (der Dialog fragt dann nach)\n"
            "\n"
            "Unzulässige Werte werden mit dem Namen der Option abgelehnt (Exit-Status 2);\n"
            "dann wird nichts gespeichert und nichts gesendet.\n",
            settingsOptions(),
            runSettings};
}

}  // namespace qr::cli

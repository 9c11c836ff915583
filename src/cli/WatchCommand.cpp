// watch: waits for the logger's device, then downloads and saves its new flights, again each
// time it is plugged in.
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <string>

#include "cli/CliErrors.h"
#include "cli/CliPort.h"
#include "cli/Commands.h"
#include "cli/DesktopNotice.h"
#include "cli/SaveHeader.h"
#include "cli/WatchRound.h"
#include "serial/ComDevice.h"
#include "serial/DeviceEvents.h"
#include "serial/TComPort.h"
#include "serial/WatcherMark.h"

namespace qr::cli {

namespace {

using namespace std::chrono_literals;

// How often the watcher looks again when no event came: a lost event costs at most this.
constexpr auto kWakeUp = 1s;

// QR_WATCH_EVENTS=folder: the device's folder tells (where no device manager runs); else the
// device database.
std::unique_ptr<serial::DeviceEvents> deviceEvents(const std::string& path) {
    const char* source = std::getenv("QR_WATCH_EVENTS");
    if (source && std::strcmp(source, "folder") == 0) return serial::folderDeviceEvents(path);
    return serial::udevDeviceEvents(path);
}

// Whether the port is held by another program (the window): the port's own lock answers.
bool portBusy(const std::string& device) {
    try {
        const serial::ComDevice probe(device, device);
    } catch (const EComPortError& e) {
        return e.openErrno() == EBUSY;
    }
    return false;
}

class Watcher {
public:
    Watcher(CliContext& context, std::string device, CommandArgs saveArgs)
        : context_(context),
          device_(std::move(device)),
          saveArgs_(std::move(saveArgs)),
          events_(deviceEvents(device_)) {}

    // Waits for the device and runs one round when it is there: the round's exit status.
    int nextRound() {
        context_.note("Warte auf den Quendarix an " + device_ + " …");
        for (;;) {
            if (!roundSinceArrival_ && serial::devicePresent(device_)) {
                if (!waitWhileBusy()) continue;
                roundSinceArrival_ = true;
                return round();
            }
            look(kWakeUp);
        }
    }

private:
    // Events since the last look: a removal means the next arrival gets a round.
    void look(std::chrono::milliseconds timeout) {
        for (const serial::DeviceChange change : events_->wait(timeout))
            if (change == serial::DeviceChange::Removed) forget();
        if (!serial::devicePresent(device_)) forget();
    }

    void forget() {
        roundSinceArrival_ = false;
        onSent_ = false;
    }

    // False when the device went while it waited.
    bool waitWhileBusy() {
        bool said = false;
        while (portBusy(device_)) {
            if (!said)
                context_.note("Der Port " + device_ +
                              " ist belegt (das Fenster oder ein anderes Programm benutzt ihn); "
                              "warte, bis er frei ist …");
            said = true;
            look(kWakeUp);
            if (!serial::devicePresent(device_)) return false;
        }
        return true;
    }

    int round() {
        RoundOutcome outcome;
        {
            const serial::WatcherMark mark(device_);
            outcome = watchRound(context_, saveArgs_, onSent_);
        }
        const std::string summary = outcome.summary();
        context_.note("watch: " + summary);
        (void)notifyDesktop("Quendarix", summary);  // a courtesy: the note above has it
        return outcome.status;
    }

    CliContext& context_;
    std::string device_;
    CommandArgs saveArgs_;  // --out and the header values
    std::unique_ptr<serial::DeviceEvents> events_;
    bool roundSinceArrival_ = false;
    bool onSent_ = false;
};

int runWatch(CliContext& context, const CommandArgs& parsed) {
    if (!parsed.positional.empty())
        throw UsageError("Unerwartetes Argument für 'watch': " + parsed.positional.front());
    // The port and speed may also follow the command; the round reads them as options.
    std::vector<std::string> global;
    for (const char* name : {"--port", "--speed"})
        if (const auto value = parsed.value(name)) global.insert(global.end(), {name, *value});
    GlobalOptions options = context.options();
    const GlobalOptions given = parseGlobalOptions(global);
    if (given.port) options.port = given.port;
    if (given.speedIndex) options.speedIndex = given.speedIndex;
    CliContext roundContext(options, context.out(), context.err(), context.outIsTerminal(),
                            context.errIsTerminal());

    const std::string device = portChoice(roundContext).device();
    Watcher watcher(roundContext, device, parsed);
    for (;;) {
        const int status = watcher.nextRound();
        // A signal that ended a round's download ends watch as it ends download.
        if (parsed.has("--once") || status > 128) return status;
    }
}

}  // namespace

Command watchCommand() {
    return {"watch",
            "watch [--port P] [--speed BPS] [--out ORDNER] [--once] [Kopfwerte]",
            "neue Flüge speichern, sobald der Quendarix angesteckt wird",
            "Wartet, bis der Quendarix angesteckt wird (das Gerät von --port, sonst das, auf\n"
            "das [Ports] den COM-Port der Einstellungen legt, auch ein by-id-Link von 'ports\n"
            "--assign'), und macht dann, was 'download' und 'save --all' tun: den Status lesen,\n"
            "den Speicher mit der Geschwindigkeit von --speed laden (im Archiv behalten), die\n"
            "Flüge ins Flugbuch eintragen und jeden noch nicht gespeicherten Flug mit den\n"
            "Kopfwerten der Einstellungen als signierte IGC-Datei schreiben. Am Ende jeder\n"
            "Runde steht eine Zeile auf der Standardfehlerausgabe (\"3 neue Flüge gespeichert,\n"
            "1 schon vorhanden\" oder der Fehler) und, wenn ein Benachrichtigungsdienst läuft,\n"
            "eine Meldung auf dem Desktop. Dann wartet watch, bis der Quendarix abgezogen und\n"
            "wieder angesteckt wird. Auf dem Quendarix wird nie etwas gelöscht. Antwortet er\n"
            "nicht (ausgeschaltet), bekommt er einmal den Einschaltbefehl. Hält das Fenster den\n"
            "Port, wartet watch und sagt es; das Fenster erfährt umgekehrt, dass watch gerade\n"
            "herunterlädt. Ein Abbruch mitten im Download speichert nichts davon (im Archiv als\n"
            "….cut.qvd); das nächste Anstecken macht eine ganze Runde.\n"
            "\n"
            "  --port P       COM-Nummer oder Gerätepfad (wie vor dem Befehl)\n"
            "  --speed BPS    Download-Geschwindigkeit (wie vor dem Befehl)\n"
            "  --out ORDNER   Zielordner der IGC-Dateien (sonst PFAD aus [IGC])\n"
            "  --once         nur eine Runde; der Exit-Status ist der der Runde\n"
            "\n"
            "Kopfwerte (sonst aus [IGC] der Einstellungen), wie bei save:\n"
            "  --pilot TEXT  --glider-type TEXT  --glider-id TEXT  --competition-id TEXT\n"
            "  --class TEXT  --site TEXT  --pilot-id TEXT\n"
            "\n"
            "Die Gerätedatenbank (udev) meldet das Anstecken; wo kein udev läuft (ein\n"
            "Container), meldet es mit QR_WATCH_EVENTS=folder der Ordner des Gerätepfads.\n"
            "SIGINT, SIGTERM oder SIGHUP beenden watch (während eines Downloads wie dort).\n",
            withHeaderValueOptions(
                {{"--port", "P", "COM-Nummer oder Gerätepfad", Completion::Port},
                 {"--speed", "BPS", "Download-Geschwindigkeit", Completion::Speed},
                 {"--out", "ORDNER", "Zielordner der IGC-Dateien", Completion::Folder},
                 {"--once", "", "nur eine Runde"}}),
            runWatch};
}

}  // namespace qr::cli

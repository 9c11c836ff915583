#include "cli/PortRule.h"

#include <cerrno>
#include <filesystem>
#include <ostream>

#include "cli/CliErrors.h"
#include "common/Errors.h"
#include "common/FileErrors.h"

namespace qr::cli {

namespace {

// The device a path names: as given, or where a link of the user's own leads.
const SerialDevice* namedDevice(const std::vector<SerialDevice>& present, const std::string& path) {
    if (const SerialDevice* device = deviceNamedBy(present, path)) return device;
    std::error_code error;
    const std::filesystem::path target = std::filesystem::canonical(path, error);
    return error ? nullptr : deviceNamedBy(present, target.string());
}

}  // namespace

int installRule(CliContext& context, const std::vector<std::string>& positional, bool printOnly,
                const std::vector<SerialDevice>& present, const RuleSystem& system) {
    if (positional.size() != 1) throw UsageError("Aufruf: ports --install-rule [--print] GERÄT");
    const std::string& path = positional.front();
    if (path.empty() || path.front() != '/')
        throw UsageError("Das Gerät ist als Pfad anzugeben (/dev/…): " + path);
    const SerialDevice* device = namedDevice(present, path);
    if (!device)
        throw RefusedError(path +
                           " ist nicht angeschlossen (quendarix-cli ports zeigt die vorhandenen "
                           "seriellen Geräte)");
    AdapterRule rule;
    try {
        rule = adapterRule(*device, path);
    } catch (const AdapterRuleRefused& e) {
        throw RefusedError(e.what());
    }
    const std::string file = system.folder + "/" + rule.fileName;
    if (printOnly) {
        context.out() << rule.text;
        context.note("Datei: " + file);
        return kDone;
    }
    if (!system.privileged)
        throw EInOutError(fileLayerCode(EACCES),
                          "Nur root darf udev-Regeln schreiben. Als root ausführen:\n  " +
                              installRuleCommand(path));
    RuleChange change = RuleChange::Unchanged;
    try {
        change = installAdapterRule(rule, device->path, system);
    } catch (const EInOutError& e) {
        throw EInOutError(e.code(), file + ": " + e.what());
    } catch (const std::exception& e) {
        throw EInOutError(EIO, "Regel geschrieben (" + file +
                                   "), aber udev hat sie nicht angewandt: " + e.what() +
                                   "\nSie gilt ab dem nächsten Einstecken.");
    }
    context.out() << file << '\n';
    const char* what = change == RuleChange::Added      ? "geschrieben"
                       : change == RuleChange::Replaced ? "ersetzt"
                                                        : "war schon da";
    context.note(std::string("Regel ") + what + "; wer an diesem Rechner angemeldet ist, kann " +
                 device->path + " jetzt öffnen.");
    return kDone;
}

}  // namespace qr::cli

// The main window's additions beside its own road: every download kept in the archive, the
// port list saying where each COM number leads, and open errors that name the devices.
#include <QComboBox>
#include <optional>

#include "logger/DownloadArchive.h"
#include "logger/ExchangeAnswers.h"
#include "mainwindow/ComPortDescriptions.h"
#include "mainwindow/TZelmor.h"
#include "serial/TComPort.h"
#include "serial/UdevEnumeration.h"
#include "session/BookKeeper.h"
#include "session/DownloadKeep.h"
#include "session/PortOpenHint.h"

namespace qr {

void TZelmor::keepDownload(const AnswerOutcome& outcome) {
    const bool discarded = outcome.end == AnswerOutcome::End::Discarded;
    const bool evaluated =
        outcome.end == AnswerOutcome::End::Evaluated && outcome.mode == Exchange::Mode::Download;
    if (!discarded && !evaluated) return;
    const std::string& raw = session_->rawAnswer();
    const std::optional<DownloadShortfall> shortfall =
        evaluated ? downloadShortfall(raw.size(), session_->exchange().dataflashUsed())
                  : std::nullopt;
    QString panel;
    if (shortfall) {
        const QString warning = QString::fromUtf8(shortfallText(*shortfall));
        addMemoLine("*** " + warning + " ***");
        panel = warning;
    }
    const std::string folder = archive::defaultFolder();
    try {
        const KeptDownload kept = keepInArchive(folder, raw, {evaluated, shortfall.has_value()},
                                                EmptyDownload::KeepAsComplete);
        // Its flights go into the flight book beside the window's road (a cut download's not).
        if (kept.complete()) bookKeeper_->addDownload(raw, kept.path);
    } catch (const std::exception& e) {
        // The download itself goes on; the error panel says once what was not kept.
        panel += (panel.isEmpty() ? "" : "   ") +
                 QString::fromUtf8("Download nicht gespeichert in ") +
                 QString::fromLocal8Bit(folder) + ": " + QString::fromUtf8(e.what());
    }
    if (!panel.isEmpty()) setPanel(2, panel);
}

void TZelmor::withOpenHint(const std::function<void()>& handler) {
    try {
        handler();
    } catch (const EComPortError& error) {
        TComPort& port = session_->port();
        if (port.IsOpen()) throw;  // not a failure to open
        const std::string name = port.FormattedName();
        throw EComPortError(std::string(error.what()) + "\n\n" +
                            portOpenHint(name, resolveDevicePath(name)));
    }
}

void TZelmor::describePorts() {
    describeComItems(
        *ComboBoxCom, [](const std::string& name) { return resolveDevicePath(name); },
        enumerateSerialDevices());
}

}  // namespace qr

#include "windowkit/QuendarixApplication.h"

#include <QLibraryInfo>

#include "serial/AdapterRule.h"
#include "settings/PortTable.h"
#include "windowkit/AppContext.h"

namespace qr {

QuendarixApplication::QuendarixApplication(int& argc, char** argv) : QApplication(argc, argv) {
    // The serial ports of every window find their devices through the "Ports" group.
    TCustomComPort::setDefaultDeviceResolver(portsTableResolver());
    // A port the user may not open: name the command that writes a udev rule for its adapter.
    setAccessAdvice(installRuleAdviceForPresentDevices);
    // No display name: Qt would append it to every caption in the title bar. The desktop
    // entry names the program for menus and task bars.
    setDesktopFileName(QStringLiteral("quendarix-reader"));
    (void)loadQtGermanTexts();  // without them Qt's own texts stay English
}

bool QuendarixApplication::loadQtGermanTexts(const QString& folder) {
    removeTranslator(&qtTexts_);
    const QString from =
        folder.isEmpty() ? QLibraryInfo::path(QLibraryInfo::TranslationsPath) : folder;
    qtTextsGerman_ =
        qtTexts_.load(QStringLiteral("qtbase_de"), from) && installTranslator(&qtTexts_);
    return qtTextsGerman_;
}

bool QuendarixApplication::notify(QObject* receiver, QEvent* event) {
    try {
        return QApplication::notify(receiver, event);
    } catch (...) {
        if (context_) context_->reportError(std::current_exception());
        return false;
    }
}

}  // namespace qr

#include "flight/BarogramPng.h"

#include <QBuffer>
#include <cerrno>

#include "common/Errors.h"
#include "common/NewFile.h"
#include "flight/Barogram.h"
#include "flight/FactsText.h"
#include "flight/GuiForDrawing.h"

namespace qr::flight {

bool writeBarogramPng(const std::vector<Fix>& fixes, const std::string& path, std::string& error,
                      int scale, const std::string& title) {
    if (fixes.empty()) {
        error = kNoFixesText;
        return false;
    }
    const GuiForDrawing gui;
    if (!gui.ready()) {
        error = "Das Barogramm braucht eine QGuiApplication.";
        return false;
    }
    const QImage image =
        withTitle(drawBarogram(fixes, flightFacts(fixes), scale), QString::fromStdString(title));
    QByteArray png;
    QBuffer buffer(&png);
    if (!buffer.open(QIODevice::WriteOnly) || !image.save(&buffer, "PNG")) {
        error = "Das Barogramm konnte nicht als PNG gespeichert werden.";
        return false;
    }
    // Complete or absent, and never in place of a file that is there; it gets the permissions
    // of any new file (0666 less the umask), as the IGC files do.
    try {
        writeNewFile(path, std::string_view(png.constData(), static_cast<std::size_t>(png.size())));
        return true;
    } catch (const EInOutError& e) {
        error = e.code() == EEXIST ? "Die Datei " + path + " gibt es schon."
                                   : "Das Barogramm konnte nicht nach " + path +
                                         " geschrieben werden: " + e.what();
        return false;
    }
}

}  // namespace qr::flight

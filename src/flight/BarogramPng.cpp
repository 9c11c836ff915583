#include "flight/BarogramPng.h"

#include <QBuffer>
#include <QGuiApplication>
#include <memory>
#include <optional>

#include "common/CompleteFile.h"
#include "common/Errors.h"
#include "flight/Barogram.h"
#include "flight/FactsText.h"

namespace qr::flight {
namespace {

// The fonts need a QGuiApplication; a command line may have none.
class GuiForDrawing {
public:
    GuiForDrawing() {
        if (QCoreApplication::instance()) return;
        app_ = std::make_unique<QGuiApplication>(argc_, argv_);
    }
    bool ready() const { return qobject_cast<QGuiApplication*>(QCoreApplication::instance()); }

private:
    char name_[16] = "quendarix";
    char option_[16] = "-platform";
    char platform_[16] = "offscreen";
    char* argv_[4] = {name_, option_, platform_, nullptr};
    int argc_ = 3;
    std::unique_ptr<QGuiApplication> app_;
};

}  // namespace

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
    // Complete or absent, and never in place of a file that is there: written under a
    // temporary name beside it, then given its name without replacing. The file gets the
    // permissions of any new file (0666 less the umask), as the IGC files do.
    try {
        TemporaryFile file(folderOf(path) + ".barogram-");
        file.handle().write(
            std::string_view(png.constData(), static_cast<std::size_t>(png.size())));
        const auto written = file.commit([&path](int attempt) {
            return attempt == 0 ? std::optional<std::string>(path) : std::nullopt;
        });
        if (!written) error = "Die Datei " + path + " gibt es schon.";
        return written.has_value();
    } catch (const EInOutError& e) {
        error = "Das Barogramm konnte nicht nach " + path + " geschrieben werden: " + e.what();
        return false;
    }
}

}  // namespace qr::flight

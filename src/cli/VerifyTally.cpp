#include "cli/VerifyTally.h"

namespace qr::cli {

std::string VerifyTally::summary() const {
    const int files = passed + loggerSigned + failed;
    std::string text = std::to_string(files);
    text += files == 1 ? " Datei: " : " Dateien: ";
    text += std::to_string(passed);
    text += " bestanden, ";
    text += std::to_string(loggerSigned);
    text += " mit dem G-Record des Loggers, ";
    text += std::to_string(failed);
    text += " nicht bestanden";
    return text;
}

}  // namespace qr::cli

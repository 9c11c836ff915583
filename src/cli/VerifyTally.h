#pragma once
// The counts of a "verify" run, for its closing line.
#include <string>

namespace qr::cli {

struct VerifyTally {
    int passed = 0;
    int loggerSigned = 0;  // the logger's G record, none of the program's
    int failed = 0;        // failed the check, or could not be read

    // "3 Dateien: 1 bestanden, 1 mit dem G-Record des Loggers, 1 nicht bestanden"
    std::string summary() const;
};

}  // namespace qr::cli

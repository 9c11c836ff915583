// qvd-vali FILE: checks the G record of an .igc file written by the program.
// Exit status 0 when the signature holds, 1 when it does not or the file cannot be read,
// 2 for a wrong command line.
#include <cstring>
#include <iostream>
#include <string>

#include "common/Errors.h"
#include "common/WholeFile.h"
#include "igc/GRecordCheck.h"

int main(int argc, char** argv) {
    if (argc != 2 || std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0) {
        std::cerr << "Usage: qvd-vali FILE.igc\n"
                     "Checks the file's GValdorine G record against its data.\n";
        return argc == 2 ? 0 : 2;
    }
    std::string bytes;
    try {
        bytes = qr::readWholeFile(argv[1], qr::kIgcFileLimit);
    } catch (const qr::EInOutError& e) {
        std::cout << "Validation check failed: cannot read " << argv[1] << ": " << e.what() << '\n';
        return 1;
    }
    const qr::vali::CheckResult result = qr::vali::CheckGRecord(bytes);
    if (result.passed) {
        std::cout << "Validation check passed, data indicated as correct\n";
        return 0;
    }
    std::cout << "Validation check failed: " << result.reason << '\n';
    return 1;
}

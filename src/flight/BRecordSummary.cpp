#include "flight/BRecordSummary.h"

#include "flight/IgcLines.h"

namespace qr::flight {

BRecordSummary bRecordSummary(std::string_view bytes) {
    BRecordSummary summary;
    std::string_view first, last;
    forEachLine(bytes, [&](std::string_view line) {
        if (line.empty() || line.front() != 'B') return;
        if (summary.count++ == 0) first = line;
        last = line;
    });
    summary.first = std::string(first);
    summary.last = std::string(last);
    return summary;
}

}  // namespace qr::flight

#include "flight/BRecordSummary.h"

namespace qr::flight {

BRecordSummary bRecordSummary(std::string_view bytes) {
    BRecordSummary summary;
    std::size_t start = 0;
    while (start < bytes.size()) {
        std::size_t end = bytes.find_first_of("\r\n", start);
        if (end == std::string_view::npos) end = bytes.size();
        const std::string_view line = bytes.substr(start, end - start);
        if (!line.empty() && line.front() == 'B') {
            if (summary.count == 0) summary.first = std::string(line);
            summary.last = std::string(line);
            ++summary.count;
        }
        start = end + 1;
        if (end < bytes.size() && bytes[end] == '\r' && start < bytes.size() &&
            bytes[start] == '\n')
            ++start;
    }
    return summary;
}

}  // namespace qr::flight

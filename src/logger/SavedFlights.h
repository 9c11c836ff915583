#pragma once
// Whether a flight is already saved in a folder: an .igc file there holding the same first
// and last B record and the same number of B records.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "flight/BRecordSummary.h"

namespace qr::archive {

using flight::BRecordSummary;
using flight::bRecordSummary;

// The .igc files of a folder (not hidden ones), read once.
class SavedFlightIndex {
public:
    // A folder that cannot be listed gives an empty index; files that cannot be read are
    // passed over.
    explicit SavedFlightIndex(const std::string& folder);

    // The file holding a flight with these B records (none for a flight without fixes).
    [[nodiscard]] std::optional<std::string> find(const BRecordSummary& flight) const;
    // A file written meanwhile.
    void add(const std::string& path, BRecordSummary summary);

private:
    std::vector<std::pair<std::string, BRecordSummary>> files_;
};

}  // namespace qr::archive

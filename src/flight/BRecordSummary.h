#pragma once
// What tells one flight's log from another's: its first and last B record and how many B
// records it has. A flight saved, downloaded again or copied elsewhere keeps all three, so
// "already saved" and the flight book's "already there" are one rule.
#include <string>
#include <string_view>

namespace qr::flight {

struct BRecordSummary {
    int count = 0;
    std::string first;
    std::string last;
    bool operator==(const BRecordSummary&) const = default;
};

// The B records of a file's bytes; lines end with CR LF, LF or CR.
BRecordSummary bRecordSummary(std::string_view bytes);

}  // namespace qr::flight

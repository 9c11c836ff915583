// The flight book's import of one IGC file over any bytes: a flight is added whole (its bytes
// come back unchanged, its facts are finite, the list and every sum hold it once) or the
// file is reported as not read with a reason; a second import of the same bytes adds nothing.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "logbook/Logbook.h"

namespace {

void check(bool ok) {
    if (!ok) std::abort();
}

// One book in memory for every input, emptied before each: making the tables anew would
// take most of the time.
qr::logbook::Logbook& emptyBook() {
    static qr::logbook::Logbook book(":memory:");
    book.database().exec(
        "DELETE FROM flight_source; UPDATE flight SET same_as = NULL; DELETE FROM flight;"
        "DELETE FROM igc; DELETE FROM site; DELETE FROM glider_spelling; DELETE FROM glider");
    return book;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace qr::logbook;
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    Logbook& book = emptyBook();
    const AddResult first = book.addIgc(bytes, Origin::Import, "/fuzz/a.igc");
    if (first.outcome == AddResult::Outcome::NotRead) {
        check(!first.reason.empty());
        check(book.flights().empty());
        return 0;
    }
    check(first.outcome == AddResult::Outcome::New && first.flight == 1 && !first.sameAs);
    check(book.igcBytes(1) == bytes);
    const auto flight = book.flight(1);
    check(flight.has_value());
    check(flight->durationSeconds >= 0 && flight->landingUtc >= flight->takeOffUtc);
    check(std::isfinite(flight->trackLength) && flight->trackLength >= 0);
    if (flight->takeOff)
        check(std::abs(flight->takeOff->latitude) <= 90 &&
              std::abs(flight->takeOff->longitude) <= 180);
    check(book.flights().size() == 1);
    for (const GroupBy by : {GroupBy::Year, GroupBy::Month, GroupBy::Glider, GroupBy::Site}) {
        const auto rows = book.statistics(by);
        check(rows.size() == 2 && rows.back().total && rows.back().flights == 1);
        check(rows.back().seconds == flight->durationSeconds);
    }
    const AddResult again = book.addIgc(bytes, Origin::Import, "/fuzz/b.igc");
    check(again.outcome == AddResult::Outcome::AlreadyThere && again.flight == 1);
    check(book.flights().size() == 1);
    return 0;
}

#pragma once
// The flight list as a window shows it: the flights the book gives for a filter (year, glider,
// site: the book's own rule, as 'log list' applies it), narrowed by a search text, in the
// order of any column, with the sums of what is shown. Plain C++, so that a table model only
// hands out its cells.
#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "logbook/FlightText.h"
#include "logbook/LogbookRows.h"

namespace qr::logbook {

// What is shown: flights, hours, XContest km and points.
struct FlightTotals {
    int flights = 0;
    std::int64_t seconds = 0;  // the exact sum of the durations
    double km = 0;
    double points = 0;
};
// "3 Flüge, 1:41 h, 20,48 km, 23,94 Punkte".
std::string totalsText(const FlightTotals& totals);

// Letters folded for a search that ignores case: A–Z and the German Ä, Ö, Ü of UTF-8.
std::string foldCase(std::string text);

class FlightList {
public:
    using Column = text::FlightColumn;

    // The flights of the book's list; `withFile` the numbers of those kept in an IGC file.
    void setFlights(std::vector<FlightRow> flights, std::set<std::int64_t> withFile);
    // Only flights with the text (any case) in one of their cells; "" shows all.
    void setSearch(const std::string& search);
    // The order of a column (ties in the order flown); the flights of one take-off time keep
    // their order. A missing value comes before every value.
    void sortBy(Column column, bool descending);
    // The order of the mark of a file: flights without one first.
    void sortByFile(bool descending);

    int size() const { return static_cast<int>(shown_.size()); }
    const FlightRow& flight(int row) const { return flights_[shown_[row]]; }
    bool hasFile(int row) const { return withFile_.count(flight(row).id) != 0; }
    // The cell's German text.
    std::string cell(int row, Column column) const;
    // The row of a flight, none when it is not shown.
    std::optional<int> rowOf(std::int64_t id) const;
    const FlightTotals& totals() const { return totals_; }

private:
    void refresh();
    bool matches(std::size_t index) const;

    std::vector<FlightRow> flights_;
    std::vector<std::string> searchable_;  // each flight's cells, folded, one after another
    std::set<std::int64_t> withFile_;
    std::string search_;                           // folded
    std::optional<Column> column_ = Column::Date;  // none: by the mark of a file
    bool descending_ = false;
    std::vector<std::size_t> shown_;
    FlightTotals totals_;
};

}  // namespace qr::logbook

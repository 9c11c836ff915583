#include "logbook/FlightList.h"

#include <algorithm>
#include <tuple>

namespace qr::logbook {

namespace {

using Column = text::FlightColumn;

// The value a column sorts by: a number where the column shows one, its text otherwise.
struct SortKey {
    bool present = false;
    double value = 0;
    std::string text;

    bool operator<(const SortKey& other) const {
        return std::tie(present, value, text) < std::tie(other.present, other.value, other.text);
    }
};

SortKey number(double value) {
    return {true, value, {}};
}

template <typename T>
SortKey optionalNumber(const std::optional<T>& value) {
    return value ? number(static_cast<double>(*value)) : SortKey{};
}

SortKey words(const std::string& text) {
    return text.empty() ? SortKey{} : SortKey{true, 0, foldCase(text)};
}

SortKey keyOf(const FlightRow& f, Column column) {
    switch (column) {
        case Column::Number:
            return number(static_cast<double>(f.id));
        case Column::Date:
            return number(static_cast<double>(f.localTakeOff()));
        case Column::TakeOff:
            return number(static_cast<double>((f.localTakeOff() % 86400 + 86400) % 86400));
        case Column::Site:
            return words(text::siteText(f));
        case Column::Glider:
            return words(f.glider);
        case Column::Duration:
            return number(f.durationSeconds);
        case Column::HighestAltitude:
            return optionalNumber(f.highestAltitude);
        case Column::XcType:
            return words(f.xcontest ? f.xcontest->type : std::string());
        case Column::Km:
            return f.xcontest ? number(f.xcontest->km) : SortKey{};
        case Column::Points:
            return f.xcontest ? number(f.xcontest->points) : SortKey{};
        case Column::Comment:
            break;
    }
    return words(f.comment);
}

}  // namespace

std::string totalsText(const FlightTotals& t) {
    return std::to_string(t.flights) + (t.flights == 1 ? " Flug, " : " Flüge, ") +
           text::hoursMinutes(t.seconds) + " h, " + text::number(t.km, 2, true) + " km, " +
           text::number(t.points, 2, true) + " Punkte";
}

std::string foldCase(std::string text) {
    for (std::size_t i = 0; i < text.size(); ++i) {
        char& c = text[i];
        if (c >= 'A' && c <= 'Z') {
            c = static_cast<char>(c - 'A' + 'a');
        } else if (c == '\xC3' && i + 1 < text.size()) {
            // Ä Ö Ü (C3 84, C3 96, C3 9C) become ä ö ü (C3 A4, C3 B6, C3 BC).
            char& next = text[++i];
            if (next == '\x84' || next == '\x96' || next == '\x9C')
                next = static_cast<char>(next + 0x20);
        }
    }
    return text;
}

void FlightList::setFlights(std::vector<FlightRow> flights, std::set<std::int64_t> withFile) {
    flights_ = std::move(flights);
    withFile_ = std::move(withFile);
    searchable_.clear();
    for (const FlightRow& f : flights_) {
        std::string all;
        for (int c = 0; c < text::kFlightColumns; ++c)
            all += text::flightCell(f, static_cast<Column>(c), true) + '\n';
        searchable_.push_back(foldCase(std::move(all)));
    }
    refresh();
}

void FlightList::setSearch(const std::string& search) {
    search_ = foldCase(search);
    refresh();
}

void FlightList::sortBy(Column column, bool descending) {
    column_ = column;
    descending_ = descending;
    refresh();
}

void FlightList::sortByFile(bool descending) {
    column_.reset();
    descending_ = descending;
    refresh();
}

std::string FlightList::cell(int row, Column column) const {
    return text::flightCell(flight(row), column, true);
}

std::optional<int> FlightList::rowOf(std::int64_t id) const {
    for (std::size_t row = 0; row < shown_.size(); ++row)
        if (flights_[shown_[row]].id == id) return static_cast<int>(row);
    return std::nullopt;
}

bool FlightList::matches(std::size_t index) const {
    return search_.empty() || searchable_[index].find(search_) != std::string::npos;
}

void FlightList::refresh() {
    shown_.clear();
    totals_ = {};
    for (std::size_t i = 0; i < flights_.size(); ++i) {
        if (!matches(i)) continue;
        shown_.push_back(i);
        const FlightRow& f = flights_[i];
        ++totals_.flights;
        totals_.seconds += f.durationSeconds;
        if (f.xcontest) {
            totals_.km += f.xcontest->km;
            totals_.points += f.xcontest->points;
        }
    }
    std::vector<SortKey> keys(flights_.size());
    for (const std::size_t i : shown_)
        keys[i] = column_ ? keyOf(flights_[i], *column_)
                          : number(withFile_.count(flights_[i].id) != 0 ? 1 : 0);
    // The book gives the flights in the order flown: a stable sort keeps it among equals.
    std::stable_sort(shown_.begin(), shown_.end(), [&](std::size_t a, std::size_t b) {
        return descending_ ? keys[b] < keys[a] : keys[a] < keys[b];
    });
}

}  // namespace qr::logbook

#pragma once
// The flight list of the flight book window as a table model: the cells, headers and order of
// logbook::FlightList, and a last column that says which flights are kept in an IGC file.
// Sorting asks the list for the order of a column.
#include <QAbstractTableModel>
#include <cstdint>
#include <optional>

#include "logbook/FlightList.h"

namespace qr::logbookwindow {

class FlightTableModel : public QAbstractTableModel {
    Q_OBJECT

public:
    // The column after the list's own: "IGC-Datei", "ja" for a flight kept in a file.
    static constexpr int kFileColumn = logbook::text::kFlightColumns;

    explicit FlightTableModel(QObject* parent = nullptr);

    // The list shown; the model tells its views before and after each change.
    const logbook::FlightList& list() const { return list_; }
    void setFlights(std::vector<logbook::FlightRow> flights, std::set<std::int64_t> withFile);
    void setSearch(const QString& search);

    std::int64_t flightAt(int row) const { return list_.flight(row).id; }
    std::optional<int> rowOf(std::int64_t flight) const { return list_.rowOf(flight); }

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    void sort(int column, Qt::SortOrder order) override;

private:
    void sortList();

    logbook::FlightList list_;
    int sortColumn_ = static_cast<int>(logbook::text::FlightColumn::Date);
    Qt::SortOrder sortOrder_ = Qt::AscendingOrder;
};

}  // namespace qr::logbookwindow

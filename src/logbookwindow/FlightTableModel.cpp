#include "logbookwindow/FlightTableModel.h"

namespace qr::logbookwindow {

namespace {

using Column = logbook::text::FlightColumn;

bool numeric(int column) {
    switch (static_cast<Column>(column)) {
        case Column::Number:
        case Column::Duration:
        case Column::HighestAltitude:
        case Column::Km:
        case Column::Points:
            return true;
        default:
            return false;
    }
}

}  // namespace

FlightTableModel::FlightTableModel(QObject* parent) : QAbstractTableModel(parent) {}

void FlightTableModel::setFlights(std::vector<logbook::FlightRow> flights,
                                  std::set<std::int64_t> withFile) {
    beginResetModel();
    list_.setFlights(std::move(flights), std::move(withFile));
    sortList();
    endResetModel();
}

void FlightTableModel::setSearch(const QString& search) {
    beginResetModel();
    list_.setSearch(search.toStdString());
    endResetModel();
}

int FlightTableModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : list_.size();
}

int FlightTableModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : kFileColumn + 1;
}

QVariant FlightTableModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= list_.size()) return {};
    const int column = index.column();
    switch (role) {
        case Qt::DisplayRole:
        case Qt::AccessibleTextRole:
            if (column == kFileColumn)
                return list_.hasFile(index.row()) ? QStringLiteral("ja") : QString();
            return QString::fromStdString(list_.cell(index.row(), static_cast<Column>(column)));
        case Qt::TextAlignmentRole:
            return QVariant::fromValue(Qt::AlignVCenter |
                                       (numeric(column) ? Qt::AlignRight : Qt::AlignLeft));
        default:
            return {};
    }
}

QVariant FlightTableModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole) return {};
    if (section == kFileColumn) return QStringLiteral("IGC-Datei");
    if (section < 0 || section > kFileColumn) return {};
    return QString::fromStdString(
        std::string(logbook::text::columnTitle(static_cast<Column>(section))));
}

void FlightTableModel::sort(int column, Qt::SortOrder order) {
    if (column < 0 || column > kFileColumn) return;
    sortColumn_ = column;
    sortOrder_ = order;
    emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    // The selection and the current cell follow their flights.
    const QModelIndexList before = persistentIndexList();
    std::vector<std::int64_t> flights;
    for (const QModelIndex& index : before) flights.push_back(flightAt(index.row()));
    sortList();
    QModelIndexList after;
    for (std::size_t i = 0; i < flights.size(); ++i) {
        const auto row = rowOf(flights[i]);
        after.push_back(row ? index(*row, before[static_cast<qsizetype>(i)].column())
                            : QModelIndex());
    }
    changePersistentIndexList(before, after);
    emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

void FlightTableModel::sortList() {
    const bool descending = sortOrder_ == Qt::DescendingOrder;
    if (sortColumn_ == kFileColumn)
        list_.sortByFile(descending);
    else
        list_.sortBy(static_cast<Column>(sortColumn_), descending);
}

}  // namespace qr::logbookwindow

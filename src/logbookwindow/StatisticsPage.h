#pragma once
// The flight book window's statistics: the sums per year and per glider (flights, hours,
// XContest km and points, longest flight, best score; the totals last), and the hours of each
// month of the chosen year as a bar chart.
#include <QWidget>

class QComboBox;
class QTableWidget;

namespace qr::logbook {
class Logbook;
}

namespace qr::logbookwindow {

class MonthChart;

class StatisticsPage : public QWidget {
    Q_OBJECT

public:
    explicit StatisticsPage(QWidget* parent = nullptr);

    // Reads the sums from the book; the chosen year stays chosen while the book has it.
    void refresh(logbook::Logbook& book);

    QTableWidget& byYear() { return *byYear_; }
    QTableWidget& byGlider() { return *byGlider_; }
    QComboBox& year() { return *year_; }
    MonthChart& chart() { return *chart_; }

private:
    void showYear();

    logbook::Logbook* book_ = nullptr;
    QComboBox* year_ = nullptr;
    QTableWidget* byYear_ = nullptr;
    QTableWidget* byGlider_ = nullptr;
    MonthChart* chart_ = nullptr;
};

}  // namespace qr::logbookwindow

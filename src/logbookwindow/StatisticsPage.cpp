#include "logbookwindow/StatisticsPage.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHeaderView>
#include <QLabel>
#include <QTableWidget>

#include "logbook/FlightText.h"
#include "logbook/Logbook.h"
#include "logbook/MonthHours.h"
#include "logbookwindow/MonthChart.h"

namespace qr::logbookwindow {

namespace {

QTableWidget* sumsTable(const char* name, const QString& accessibleName, QWidget* parent) {
    auto* table = new QTableWidget(parent);
    table->setObjectName(name);
    table->setAccessibleName(accessibleName);
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table->setSelectionBehavior(QAbstractItemView::SelectRows);
    table->verticalHeader()->hide();
    return table;
}

// The table's header and rows as the book's texts give them; numbers to the right.
void fill(QTableWidget& table, const std::vector<std::vector<std::string>>& rows) {
    table.clear();
    table.setColumnCount(static_cast<int>(rows.front().size()));
    table.setRowCount(static_cast<int>(rows.size()) - 1);
    QStringList header;
    for (const std::string& title : rows.front()) header << QString::fromStdString(title);
    table.setHorizontalHeaderLabels(header);
    for (std::size_t r = 1; r < rows.size(); ++r)
        for (std::size_t c = 0; c < rows[r].size(); ++c) {
            auto* item = new QTableWidgetItem(QString::fromStdString(rows[r][c]));
            item->setTextAlignment(Qt::AlignVCenter | (c == 0 ? Qt::AlignLeft : Qt::AlignRight));
            if (r + 1 == rows.size()) {
                QFont bold = item->font();
                bold.setBold(true);
                item->setFont(bold);
            }
            table.setItem(static_cast<int>(r) - 1, static_cast<int>(c), item);
        }
    table.resizeColumnsToContents();
}

}  // namespace

StatisticsPage::StatisticsPage(QWidget* parent) : QWidget(parent) {
    setObjectName("Statistik");
    year_ = new QComboBox(this);
    year_->setObjectName("StatistikJahr");
    year_->setAccessibleName(QStringLiteral("Jahr der Monatsstunden"));
    byYear_ = sumsTable("StatistikJahre", QStringLiteral("Summen je Jahr"), this);
    byGlider_ = sumsTable("StatistikFluggeraete", QStringLiteral("Summen je Fluggerät"), this);
    chart_ = new MonthChart(this);

    auto* yearLabel = new QLabel(QStringLiteral("Stunden je Monat im &Jahr:"), this);
    yearLabel->setBuddy(year_);
    auto* layout = new QGridLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("Je Jahr"), this), 0, 0);
    layout->addWidget(new QLabel(QStringLiteral("Je Fluggerät"), this), 0, 1);
    layout->addWidget(byYear_, 1, 0);
    layout->addWidget(byGlider_, 1, 1);
    auto* yearRow = new QHBoxLayout;
    yearRow->addWidget(yearLabel);
    yearRow->addWidget(year_);
    yearRow->addStretch(1);
    layout->addLayout(yearRow, 2, 0, 1, 2);
    layout->addWidget(chart_, 3, 0, 1, 2);
    layout->setRowStretch(1, 1);
    layout->setRowStretch(3, 1);

    connect(year_, &QComboBox::currentIndexChanged, this, [this] { showYear(); });
}

void StatisticsPage::refresh(logbook::Logbook& book) {
    book_ = &book;
    const auto years = book.statistics(logbook::GroupBy::Year);
    fill(*byYear_, logbook::text::statisticsRows(years, logbook::GroupBy::Year, true));
    fill(*byGlider_, logbook::text::statisticsRows(book.statistics(logbook::GroupBy::Glider),
                                                   logbook::GroupBy::Glider, true));
    const QString chosen = year_->currentText();
    {
        const QSignalBlocker quiet(year_);
        year_->clear();
        for (const int year : logbook::yearsOf(years)) year_->addItem(QString::number(year));
        const int again = year_->findText(chosen);
        year_->setCurrentIndex(again >= 0 ? again : 0);
    }
    showYear();
}

void StatisticsPage::showYear() {
    if (!book_) return;
    const int year = year_->currentText().toInt();
    chart_->setMonths(logbook::monthSeconds(book_->statistics(logbook::GroupBy::Month), year),
                      year);
}

}  // namespace qr::logbookwindow

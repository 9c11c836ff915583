#pragma once
// The hours flown in each month of a year as a bar chart: a picture drawn with QPainter, not
// a control (it takes no focus). Each bar carries its hours as text above it, and the whole
// chart's numbers are its accessible description and tooltip, for those who do not see it.
#include <QWidget>

#include "logbook/MonthHours.h"

namespace qr::logbookwindow {

class MonthChart : public QWidget {
    Q_OBJECT

public:
    explicit MonthChart(QWidget* parent = nullptr);

    void setMonths(const logbook::MonthSeconds& months, int year);
    const logbook::MonthSeconds& months() const { return months_; }

    QSize sizeHint() const override { return {560, 220}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    logbook::MonthSeconds months_{};
    int year_ = 0;
};

}  // namespace qr::logbookwindow

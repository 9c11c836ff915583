#include "logbookwindow/MonthChart.h"

#include <QPainter>
#include <algorithm>

#include "logbook/FlightText.h"

namespace qr::logbookwindow {

MonthChart::MonthChart(QWidget* parent) : QWidget(parent) {
    setObjectName("StundenJeMonat");
    setAccessibleName(QStringLiteral("Stunden je Monat"));
    setMinimumSize(360, 160);
}

void MonthChart::setMonths(const logbook::MonthSeconds& months, int year) {
    months_ = months;
    year_ = year;
    const QString words = QString::fromStdString(logbook::monthHoursText(months, year));
    setAccessibleDescription(words);
    setToolTip(words);
    update();
}

void MonthChart::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillRect(rect(), palette().base());
    const QFontMetrics metrics = painter.fontMetrics();
    const int line = metrics.height();
    // Room for the month names below and the hours above the bars.
    const QRectF plot(8, line + 6, width() - 16, height() - 2 * line - 14);
    const std::int64_t most =
        std::max<std::int64_t>(*std::max_element(months_.begin(), months_.end()), 3600);
    const qreal slot = plot.width() / 12;
    painter.setPen(palette().color(QPalette::Mid));
    painter.drawLine(plot.bottomLeft(), plot.bottomRight());
    for (int m = 0; m < 12; ++m) {
        const qreal left = plot.left() + m * slot;
        const qreal height = plot.height() * static_cast<qreal>(months_[m]) / most;
        const QRectF bar(left + slot * 0.15, plot.bottom() - height, slot * 0.7, height);
        painter.fillRect(bar, palette().color(QPalette::Highlight));
        painter.setPen(palette().color(QPalette::Text));
        const QRectF month(left, plot.bottom() + 4, slot, line);
        painter.drawText(month, Qt::AlignHCenter | Qt::AlignTop,
                         QString::fromUtf8(logbook::monthShortName(m + 1).data(),
                                           logbook::monthShortName(m + 1).size()));
        if (months_[m] > 0) {
            const QRectF hours(left, bar.top() - line - 2, slot, line);
            painter.drawText(hours, Qt::AlignHCenter | Qt::AlignBottom,
                             QString::fromStdString(logbook::text::hoursMinutes(months_[m])));
        }
    }
}

}  // namespace qr::logbookwindow

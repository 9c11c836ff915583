#include "logbookwindow/BarogramView.h"

#include <QMouseEvent>
#include <QPainter>
#include <cmath>

#include "flight/FactsText.h"

namespace qr::logbookwindow {

BarogramView::BarogramView(QWidget* parent) : QWidget(parent) {
    setObjectName("Barogramm");
    setAccessibleName(QStringLiteral("Barogramm"));
    setMouseTracking(true);
    setMinimumSize(240, 120);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
}

void BarogramView::setFlight(std::vector<flight::Fix> fixes) {
    fixes_ = std::move(fixes);
    facts_ = flight::flightFacts(fixes_);
    cursor_.reset();
    picture_ = {};
    QString words;
    if (!fixes_.empty())
        for (const std::string& line : flight::factLines(facts_))
            words += (words.isEmpty() ? "" : "\n") + QString::fromStdString(line);
    setAccessibleDescription(words);
    update();
}

void BarogramView::setCursorTime(std::optional<double> time) {
    if (time == cursor_) return;
    cursor_ = time;
    update();
}

std::optional<qreal> BarogramView::xOfTime(double time) const {
    if (fixes_.empty()) return std::nullopt;
    return flight::barogramAxis(facts_, size()).x(time);
}

void BarogramView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), palette().base());
    if (fixes_.empty()) return;
    const qreal ratio = devicePixelRatioF();
    if (picture_.isNull() || picture_.deviceIndependentSize().toSize() != size() ||
        picture_.devicePixelRatio() != ratio)
        picture_ = flight::drawBarogram(fixes_, facts_, ratio, size());
    painter.drawImage(QPointF(0, 0), picture_);
    if (cursor_) {
        const qreal x = std::floor(*xOfTime(*cursor_)) + 0.5;
        painter.setPen(QPen(QColor(200, 30, 30), 1));
        painter.drawLine(QPointF(x, 0), QPointF(x, height()));
    }
}

void BarogramView::resizeEvent(QResizeEvent* event) {
    picture_ = {};
    QWidget::resizeEvent(event);
}

void BarogramView::mouseMoveEvent(QMouseEvent* event) {
    if (fixes_.empty()) return;
    const flight::BarogramAxis axis = flight::barogramAxis(facts_, size());
    const qreal x = event->position().x();
    emit hovered(axis.covers(x) ? std::optional<double>(axis.time(x)) : std::nullopt);
}

void BarogramView::leaveEvent(QEvent* event) {
    emit hovered(std::nullopt);
    QWidget::leaveEvent(event);
}

}  // namespace qr::logbookwindow

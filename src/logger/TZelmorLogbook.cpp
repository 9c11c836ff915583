// The main window's flight book: the button that opens its window, and the keeper that takes
// every kept download and every written file into the book beside the window's own road.
#include <QPushButton>

#include "app/AppContext.h"
#include "logbook/LogbookSetting.h"
#include "logbookwindow/BookKeeper.h"
#include "logbookwindow/LogbookWindow.h"
#include "logger/TZelmor.h"

namespace qr {

void TZelmor::createLogbook() {
    ButtonFlugbuch = new QPushButton("Flug&buch", centralWidget());
    ButtonFlugbuch->setObjectName("ButtonFlugbuch");
    ButtonFlugbuch->setAccessibleDescription(
        "Das Flugbuch: alle Flüge mit Karte und Barogramm, Statistik, Import und Export");
    // In the bottom row, between the logger's commands and the track list's button, where
    // no control of the window lies in any of its states.
    ButtonFlugbuch->setGeometry(441, 0, 92, 25);
    connect(ButtonFlugbuch, &QPushButton::clicked, this,
            guarded(context_, [this] { ButtonFlugbuchClick(); }));

    bookKeeper_ = std::make_unique<logbookwindow::BookKeeper>(
        [this] { return logbook::logbookPathOf(context_.settings()); });
    // The book never stops the window's road: what fails is said in the error panel.
    connect(bookKeeper_.get(), &logbookwindow::BookKeeper::failed, this,
            [this](const QString& text) { setPanel(2, text); });
}

logbookwindow::LogbookWindow& TZelmor::logbookWindow() {
    if (!logbookWindow_)
        logbookWindow_ = std::make_unique<logbookwindow::LogbookWindow>(context_, *bookKeeper_, this);
    return *logbookWindow_;
}

void TZelmor::ButtonFlugbuchClick() {
    logbookwindow::LogbookWindow& window = logbookWindow();
    window.show();
    window.raise();
    window.activateWindow();
}

}  // namespace qr

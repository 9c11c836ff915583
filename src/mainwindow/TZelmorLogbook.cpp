// The main window's flight book: the button that asks for its window, and the keeper that
// takes every kept download and every written file into the book beside the window's road.
#include <QPushButton>

#include "logbook/LogbookSetting.h"
#include "mainwindow/TZelmor.h"
#include "session/BookKeeper.h"
#include "windowkit/AppContext.h"

namespace qr {

void TZelmor::createLogbook() {
    ButtonFlugbuch = new QPushButton("Flug&buch", centralWidget());
    // Alt+B: Alt+F stays "Logger o&ff", as it always was.
    ButtonFlugbuch->setObjectName("ButtonFlugbuch");
    ButtonFlugbuch->setAccessibleName("Flugbuch");
    ButtonFlugbuch->setAccessibleDescription(
        "Das Flugbuch: alle Flüge mit Karte und Barogramm, Statistik, Import und Export");
    // In the bottom row, right of the logger's commands, where no control of the window lies
    // in any of its states (FormResize keeps it there).
    ButtonFlugbuch->setGeometry(441, 0, 92, 25);
    connect(ButtonFlugbuch, &QPushButton::clicked, this, &TZelmor::logbookRequested);

    bookKeeper_ = std::make_unique<BookKeeper>(
        [this] { return logbook::logbookPathOf(context_.settings()); });
    // The book never stops the window's road: what fails is said in the error panel.
    connect(bookKeeper_.get(), &BookKeeper::failed, this,
            [this](const QString& text) { setPanel(2, text); });
}

}  // namespace qr

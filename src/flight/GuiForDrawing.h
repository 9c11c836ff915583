#pragma once
// Drawing text needs a QGuiApplication; a command line may have none. This makes one on the
// offscreen platform for its lifetime when there is no application object at all.
#include <QCoreApplication>
#include <QGuiApplication>
#include <memory>

namespace qr::flight {

class GuiForDrawing {
public:
    GuiForDrawing() {
        if (QCoreApplication::instance()) return;
        app_ = std::make_unique<QGuiApplication>(argc_, argv_);
    }
    // False when the application object is a QCoreApplication only: text cannot be drawn.
    bool ready() const { return qobject_cast<QGuiApplication*>(QCoreApplication::instance()); }

private:
    char name_[16] = "quendarix";
    char option_[16] = "-platform";
    char platform_[16] = "offscreen";
    char* argv_[4] = {name_, option_, platform_, nullptr};
    int argc_ = 3;
    std::unique_ptr<QGuiApplication> app_;
};

}  // namespace qr::flight

#include "cli/QtMessages.h"

#include <QtGlobal>

namespace qr::cli {

namespace {

QtMessageHandler qtDefault = nullptr;

void onQtMessage(QtMsgType type, const QMessageLogContext& context, const QString& text) {
    if (type == QtDebugMsg || type == QtInfoMsg || type == QtWarningMsg) return;
    if (qtDefault) qtDefault(type, context, text);
}

}  // namespace

void keepQtWarningsOffStandardError() {
    qtDefault = qInstallMessageHandler(onQtMessage);
}

}  // namespace qr::cli

// QuendarixReader: reads a Quendarix flight logger and writes signed IGC files.
#include <QByteArray>
#include <iostream>
#include <string>
#include <utility>

#include "app/Program.h"
#include "common/AppTitle.h"
#include "serial/SerialTrace.h"
#include "serial/TComPort.h"
#include "windowkit/AppContext.h"
#include "windowkit/QuendarixApplication.h"
#include "windowkit/UserPrompts.h"

int main(int argc, char** argv) {
    qr::QuendarixApplication app(argc, argv);
    std::string title =
        qr::applicationTitle(QApplication::applicationFilePath().toLocal8Bit().toStdString());
    // QR_TRACE_SERIAL=FILE: a trace of the serial line for a developer. A file that cannot be
    // opened is named on standard error; the program goes on without a trace.
    try {
        qr::TCustomComPort::setTraceFile(qr::serial::traceFileFromEnvironment());
    } catch (const std::exception& e) {
        std::cerr << title << ": " << e.what() << '\n';
    }
    qr::QtUserPrompts prompts(QString::fromLocal8Bit(title.c_str()));
    qr::AppContext context(prompts, std::move(title));
    app.setContext(&context);
    qr::Program program(context);
    const int status = program.run(qr::Program::startOf(QApplication::arguments()));
    app.setContext(nullptr);
    return status;
}

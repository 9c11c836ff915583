#include "cli/LoggerLink.h"

#include <QCoreApplication>
#include <QTimer>
#include <algorithm>
#include <ostream>

#include "cli/CliErrors.h"
#include "common/Errors.h"
#include "common/Text.h"
#include "logger/ExchangeAnswers.h"

namespace qr::cli {

const char* const kNoAnswer = "Quendarix antwortet nicht!!!";

namespace {

// A hang-up right after an answer is reported by the events that follow it.
constexpr int kHangUpGraceMs = 100;

// "$PQVD,DEL" for the message about a missing confirmation.
std::string sentenceOf(std::string_view confirmation) {
    return std::string(confirmation.substr(0, confirmation.rfind(',')));
}

}  // namespace

CliObserver::CliObserver(CliContext& context) : context_(context), progress_(context.progress()) {}

void CliObserver::showLine(std::string_view line) {
    if (print_) context_.out() << latin1ToUtf8(line) << '\n';
}

void CliObserver::received(const ExchangeProgress& p) {
    if (!showProgress_) return;
    const auto now = std::chrono::steady_clock::now();
    if (!started_) {
        first_ = now;
        started_ = true;
    }
    progress_.update({p.receivedBytes,
                      static_cast<std::uint64_t>(std::max<std::int64_t>(p.expectedBytes, 0)),
                      std::chrono::duration<double>(now - first_).count()});
}

void CliObserver::endProgress(bool complete) {
    if (showProgress_) progress_.finish(complete);
    showProgress_ = false;
}

std::string linkLostText(const PortChoice& port, bool downloadDiscarded) {
    const std::string name = port.path.empty() ? "COM " + std::to_string(port.number) : port.path;
    return "Die Verbindung zu Quendarix über " + name + " ist unterbrochen; " +
           (downloadDiscarded ? "die unvollständig empfangenen Tracks wurden verworfen, die zuvor "
                                "gelesenen Daten bleiben erhalten"
                              : "empfangene Daten können unvollständig sein") +
           ". Bitte die Verbindung prüfen und den Befehl wiederholen.";
}

LoggerLink::LoggerLink(CliContext& context) : port(portChoice(context)), observer(context) {
    if (port.path.empty()) {
        session.port().setPortNum(port.number);
    } else {
        session.port().setDeviceName(port.path);
    }
    session.port().setDeviceResolver(port.resolver);
    session.setObserver(&observer);
    // Bytes an earlier program left unread on the line are no answer to this one.
    session.setDiscardStaleInput(true);
}

AnswerOutcome LoggerLink::run(LoggerCommand command) {
    AnswerOutcome outcome;
    try {
        outcome = withPort(port, [&] { return session.run(command); });
    } catch (const EConvertError& e) {
        throw LoggerError(e.what());
    }
    if (outcome.interrupted) return outcome;
    QTimer grace;
    grace.setSingleShot(true);
    grace.start(kHangUpGraceMs);
    while (!observer.lost() && grace.isActive())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    const bool discarded = outcome.end == AnswerOutcome::End::Discarded;
    if ((observer.lost() || outcome.hungUp) && !discarded)
        throw LoggerError(linkLostText(port, false));
    return outcome;
}

void LoggerLink::runChecked(LoggerCommand command) {
    const AnswerOutcome outcome = run(command);
    if (outcome.interrupted) return;
    if (outcome.end != AnswerOutcome::End::Evaluated) throw LoggerError(kNoAnswer);
    const LineBuffer& lines = session.exchange().lineBuffer();
    std::string_view confirmation;
    switch (command) {
        case LoggerCommand::Status: {
            const std::string gaps = statusAnswerGaps(lines);
            if (!gaps.empty())
                throw LoggerError("Die Antwort auf den Status ist unvollständig: " + gaps);
            return;
        }
        case LoggerCommand::Download:
            return;  // judged by its size, see downloadShortfall
        case LoggerCommand::On:
            confirmation = kOnConfirmation;
            break;
        case LoggerCommand::Off:
            confirmation = kOffConfirmation;
            break;
        case LoggerCommand::Delete:
            confirmation = kDeleteConfirmation;
            break;
    }
    if (!answerConfirms(lines, confirmation))
        throw LoggerError("Quendarix hat " + sentenceOf(confirmation) +
                          " nicht bestätigt: die Antwort enthält keine Zeile " +
                          std::string(confirmation));
}

}  // namespace qr::cli

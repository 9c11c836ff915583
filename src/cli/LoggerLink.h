#pragma once
// The logger's commands on the command line: one exchange session on the port the user
// chose, stale bytes dropped before each command, a lost link as a LoggerError, and the
// logger's answer checked for what a good one holds.
#include <chrono>
#include <string>

#include "cli/CliContext.h"
#include "cli/CliPort.h"
#include "session/ExchangeSession.h"

namespace qr::cli {

// What the session reports, on the command line: status lines on standard output, the
// download's progress on standard error.
class CliObserver : public ExchangeObserver {
public:
    explicit CliObserver(CliContext& context);

    void printLines(bool print) { print_ = print; }
    void showProgress(bool show) { showProgress_ = show; }
    // Ends the progress line; complete: the answer is all there, the report ends at 100 %.
    void endProgress(bool complete);

    void showLine(std::string_view line) override;
    void received(const ExchangeProgress& p) override;
    void linkLost(bool) override { lost_ = true; }

    bool lost() const { return lost_; }

private:
    CliContext& context_;
    ProgressReport progress_;
    bool print_ = true;
    bool showProgress_ = false;
    bool started_ = false;
    bool lost_ = false;
    std::chrono::steady_clock::time_point first_;
};

// The main window's report of a lost link, for the port as the user named it.
std::string linkLostText(const PortChoice& port, bool downloadDiscarded);

struct LoggerLink {
    explicit LoggerLink(CliContext& context);

    // Runs a command; a port that cannot be opened, a lost link (unless a download was
    // discarded for it) and a number field that breaks the rule fail the logger
    // (LoggerError). An interrupted run returns at once.
    AnswerOutcome run(LoggerCommand command);

    // Runs a command and checks its answer: none, a status without the lines the program
    // reads, or on, off and delete without their confirmation ("$PQVD,DEL,OK") fail the
    // logger, saying what was missing. (A download is judged by its size.)
    void runChecked(LoggerCommand command);

    PortChoice port;
    CliObserver observer;
    ExchangeSession session;
};

// "Quendarix antwortet nicht!!!", the window's text for no answer.
extern const char* const kNoAnswer;

}  // namespace qr::cli

#pragma once
// The logger's side of a trace of the serial line (serial/TraceFormat.h), to be played
// again: what came back after each sentence the program sent, with its timing.
//
// Matching is by sentence, not by every byte: the n-th time the program sends a sentence
// (byte for byte, as SentenceReader picks it out of what it sends at 4800 bps) it gets what
// the trace received after the n-th such sentence, until the next sentence of the same
// port. So a program that adds or leaves out a command (a status read first) or sends LF CR
// at another moment still gets the answers it asks for; a sentence the trace holds no
// answer for (any more) gets none, as from a logger that does not understand it. Bytes
// the trace received before its first sentence are left out.
//
// Each answer is a list of pieces as the program read them: the bytes of one read, when
// they were read (from the moment the sentence was written), and the line speed of the
// program then. A hang-up (CE_IOE) is a piece of its own, right after the bytes before it:
// the trace has it when the program first met it, which may be later than it happened.
//
// The lines of several processes and ports in one trace are kept apart by pid and port.
// An unfinished last line (a trace cut off by a full disk) is left out; any other line
// that is no trace line makes the whole trace unreadable.
#include <chrono>
#include <deque>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qr::sim {

struct ReplayPiece {
    std::chrono::microseconds after{0};  // since the sentence was written
    int bitsPerSecond = 0;               // the speed the program read it at
    std::string bytes;                   // empty for a hang-up
    bool hangUp = false;                 // the line went dead here
};
using ReplayAnswer = std::vector<ReplayPiece>;

class ReplayScript {
public:
    // Throws std::runtime_error naming the first line that is no trace line.
    explicit ReplayScript(std::string_view traceText);

    // The answer recorded for the next sending of this sentence (text with CR LF), taken
    // from the script; nullopt when the trace has none left.
    std::optional<ReplayAnswer> answerTo(const std::string& sentence);
    // How many recorded answers are left.
    std::size_t answersLeft() const;

private:
    std::map<std::string, std::deque<ReplayAnswer>> answers_;
};

}  // namespace qr::sim

#include "qvdsim/ReplayScript.h"

#include <stdexcept>
#include <utility>

#include "qvdsim/SentenceReader.h"
#include "serial/TComPort.h"
#include "serial/TraceFormat.h"

namespace qr::sim {

namespace {

// What the program of one pid and port sent and got.
struct Stream {
    SentenceReader reader;
    ReplayAnswer* answer = nullptr;  // of its latest sentence
    std::int64_t since = 0;          // when that sentence was written
};

}  // namespace

ReplayScript::ReplayScript(std::string_view text) {
    using serial::TraceEvent;
    std::map<std::pair<long, std::string>, Stream> streams;
    std::size_t number = 0;
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        if (end == std::string_view::npos) break;  // unfinished: the trace was cut off here
        const std::string_view raw = text.substr(0, end);
        text.remove_prefix(end + 1);
        ++number;
        if (raw.empty()) continue;
        const std::optional<serial::TraceLine> line = serial::parseTraceLine(raw);
        if (!line) throw std::runtime_error("line " + std::to_string(number) + " is no trace line");
        Stream& stream = streams[{line->pid, line->port}];
        const auto after = std::chrono::microseconds(line->micros - stream.since);
        switch (line->event) {
            case TraceEvent::Tx:
                if (line->bitsPerSecond != kCommandSpeed) break;  // noise to the logger
                for (const Sentence& s : stream.reader.feed(line->data)) {
                    stream.answer = &answers_[s.text].emplace_back();
                    stream.since = line->micros;
                }
                break;
            case TraceEvent::Rx:
                if (stream.answer)
                    stream.answer->push_back({after, line->bitsPerSecond, line->data, false});
                break;
            case TraceEvent::Error:
                // The program may have met the hang-up only when it next touched the line;
                // the line went dead right after the last bytes that came.
                if (stream.answer && (serial::lineErrorFlags(line->data).value_or(0) & CE_IOE)) {
                    const auto at = stream.answer->empty() ? after : stream.answer->back().after;
                    stream.answer->push_back({at, line->bitsPerSecond, {}, true});
                }
                break;
            default:
                break;
        }
    }
}

std::optional<ReplayAnswer> ReplayScript::answerTo(const std::string& sentence) {
    const auto it = answers_.find(sentence);
    if (it == answers_.end() || it->second.empty()) return std::nullopt;
    ReplayAnswer answer = std::move(it->second.front());
    it->second.pop_front();
    return answer;
}

std::size_t ReplayScript::answersLeft() const {
    std::size_t count = 0;
    for (const auto& [sentence, answers] : answers_) count += answers.size();
    return count;
}

}  // namespace qr::sim

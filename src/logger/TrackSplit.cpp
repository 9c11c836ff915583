#include "logger/TrackSplit.h"

#include <algorithm>

#include "common/NumberConversion.h"
#include "common/Text.h"

namespace qr {

namespace {

// Up to count characters from the 1-based position pos; empty when pos lies beyond the end.
std::string_view field(std::string_view text, std::size_t pos, std::size_t count) {
    if (pos > text.size()) return {};
    return text.substr(pos - 1, count);
}

}  // namespace

TDateTime hfdteDate(std::string_view record) {
    std::size_t pos = 6;  // just after "HFDTE"
    if (equalsIgnoringAsciiCase(field(record, pos, 5), "DATE:")) {
        pos += 5;
        while (pos <= record.size() && record[pos - 1] == ' ') ++pos;
    }
    const int day = StrToInt(field(record, pos, 2));
    const int month = StrToInt(field(record, pos + 2, 2));
    const int year = StrToInt("20" + std::string(field(record, pos + 4, 2)));
    return EncodeDate(year, month, day);
}

TDateTime bRecordTime(std::string_view record) {
    const int hour = StrToInt(field(record, 2, 2));
    const int minute = StrToInt(field(record, 4, 2));
    const int second = StrToInt(field(record, 6, 2));
    return EncodeTime(hour, minute, second, 0);
}

std::vector<TDateTime> TrackList::startTable() const {
    std::vector<TDateTime> table;
    table.reserve(entries.size());
    for (const auto& entry : entries) table.push_back(entry.first);
    return table;
}

TrackList splitTracks(const std::vector<std::string>& lines, std::size_t lineCount,
                      BadFixes badFixes) {
    TrackList list;
    const std::size_t count = std::min(lineCount, lines.size());

    // Up to and including the first "AXVN" line; the last A line walked is the first A record.
    std::size_t aLine = 0;
    for (std::size_t j = 1; j <= count; ++j) {
        const std::string& line = lines[j - 1];
        if (startsWith(line, "A")) list.firstARecord = line;
        if (startsWith(line, "AXVN")) {
            aLine = j;
            break;
        }
    }
    list.usb = contains(list.firstARecord, "USB");
    if (aLine == 0) return list;

    TDateTime date = 0;
    TDateTime time = 0;
    TDateTime first = 0;
    int fixes = 0;
    std::size_t firstLine = aLine + 1;
    TrackEntry walked;  // the left-out records of the track being walked
    bool anyLeftOut = false;
    try {
        for (std::size_t j = aLine + 1; j <= count; ++j) {
            const std::string& line = lines[j - 1];
            if (startsWith(line, "HFDTE")) date = hfdteDate(line);
            if (startsWith(line, "B")) {
                try {
                    time = bRecordTime(line);
                    if (++fixes == 1) first = date + time;
                } catch (const EConvertError& error) {
                    if (badFixes == BadFixes::StopSplit) throw;
                    if (walked.leftOut.empty()) walked.leftOutReason = error.what();
                    walked.leftOut.push_back(j);
                    anyLeftOut = true;
                }
            }
            if (startsWith(line, "AXVN") || j == count) {
                const bool closesWithALine = startsWith(line, "AXVN");
                TrackEntry entry{static_cast<int>(list.entries.size()) + 1,
                                 fixes,
                                 first,
                                 date + time,
                                 firstLine,
                                 closesWithALine ? j - 1 : j,
                                 std::move(walked.leftOut),
                                 std::move(walked.leftOutReason)};
                list.entries.push_back(std::move(entry));
                walked = TrackEntry{};
                fixes = 0;
                first = 0;
                firstLine = j + 1;
            }
        }
    } catch (const EConvertError& error) {
        list.error = error;
    }
    // Where no B record converts, nothing was received that a note could help with: the
    // download ends as the window's list ends.
    const bool noFix = std::none_of(list.entries.begin(), list.entries.end(),
                                    [](const TrackEntry& e) { return e.fixes > 0; });
    if (anyLeftOut && noFix) return splitTracks(lines, lineCount, BadFixes::StopSplit);
    return list;
}

std::vector<std::string> leftOutNotes(const TrackList& tracks) {
    constexpr std::size_t kLinesNamed = 10;
    std::vector<std::string> notes;
    for (const TrackEntry& entry : tracks.entries) {
        const std::size_t n = entry.leftOut.size();
        if (n == 0) continue;
        std::string note = "Track " + std::to_string(entry.track) + ": " + std::to_string(n) +
                           (n == 1 ? " unlesbarer B-Record" : " unlesbare B-Records") +
                           " ausgelassen (" + (n == 1 ? "Zeile " : "Zeilen ");
        for (std::size_t i = 0; i < std::min(n, kLinesNamed); ++i)
            note += (i == 0 ? "" : ", ") + std::to_string(entry.leftOut[i]);
        if (n > kLinesNamed) note += ", …";
        note += ": " + entry.leftOutReason + ")";
        notes.push_back(std::move(note));
    }
    return notes;
}

std::vector<std::string> linesWithoutLeftOut(const std::vector<std::string>& lines,
                                             std::size_t lineCount, TrackList& tracks) {
    const std::size_t count = std::min(lineCount, lines.size());
    std::vector<std::size_t> dropped;  // in line order, as the tracks are
    for (const TrackEntry& entry : tracks.entries)
        dropped.insert(dropped.end(), entry.leftOut.begin(), entry.leftOut.end());
    std::vector<std::string> kept;
    kept.reserve(count - std::min(count, dropped.size()));
    std::size_t next = 0;
    for (std::size_t j = 1; j <= count; ++j) {
        if (next < dropped.size() && dropped[next] == j) {
            ++next;
            continue;
        }
        kept.push_back(lines[j - 1]);
    }
    // A line moves up by the number of dropped lines before it.
    auto moved = [&dropped](std::size_t line) {
        const auto before = std::lower_bound(dropped.begin(), dropped.end(), line);
        return line - static_cast<std::size_t>(before - dropped.begin());
    };
    for (TrackEntry& entry : tracks.entries) {
        const std::size_t last = entry.lastLine;
        entry.firstLine = moved(entry.firstLine);
        // A dropped closing line takes its place: the line before it is the new last.
        entry.lastLine = moved(last + 1) - 1;
    }
    return kept;
}

std::string trackEntryText(const TrackEntry& entry, const TrackTextFormat& format) {
    if (entry.empty()) return format.emptyTrack + "!";
    return format.track + " " + std::to_string(entry.track) + " " + format.shortDate(entry.first) +
           " " + format.longTime(entry.first) + " - " + format.longTime(entry.last) + " UTC " +
           std::to_string(entry.fixes) + " " + format.points;
}

}  // namespace qr

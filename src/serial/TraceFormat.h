#pragma once
// The text form of a trace of the serial line: one line per event, plain printable ASCII,
// so that a trace can be read, mailed, diffed and replayed.
//
//   <time> <pid> <port> <bps> <event>[ <data>]
//
//   time   microseconds on the system's monotonic clock (CLOCK_MONOTONIC), the same for
//          every process of the machine, so that lines of several processes compare
//   pid    the process that wrote the line
//   port   the port's formatted name ("COM3", or the device path given in its place)
//   bps    the line speed in force, in bits per second (for "speed": the new one)
//   event  open        data: the device path opened
//          open-error  data: why the device could not be opened (the port stays closed)
//          close       no data
//          speed       data: the speed before the change
//          tx          data: bytes written to the device (what the write thread wrote)
//          rx          data: bytes read from the device (what ReadText hands out)
//          error       data: the line-error flags, "0x0408 CE_FRAME|CE_IOE". CE_IOE is the
//                      hang-up (or failure) of the device, once per opening, when the
//                      component first meets it, whether or not the program was told yet
//          failure     data: the message of a failed operation on the open device (a speed
//                      it refused, a failed read); the program got it as an error
//
// Bytes are escaped: 0x20 to 0x7E stand as they are, except the backslash; "\\", "\r",
// "\n" and "\xhh" (two lower-case hex digits) stand for the rest. In the port field a
// blank is "\x20" as well. Lines end with LF. Within one process the lines are in the
// order of their times; each is written with one write(2) to a file opened with O_APPEND,
// so lines of several processes and ports never interleave inside a line. A process holds
// a port name only once at a time (ports are opened exclusively), so pid and port tell
// the streams of one file apart.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace qr::serial {

enum class TraceEvent { Open, OpenError, Close, Speed, Tx, Rx, Error, Failure };

struct TraceLine {
    std::int64_t micros = 0;
    long pid = 0;
    std::string port;
    int bitsPerSecond = 0;
    TraceEvent event = TraceEvent::Open;
    std::string data;  // unescaped
    friend bool operator==(const TraceLine&, const TraceLine&) = default;
};

// "open", "open-error", "close", "speed", "tx", "rx", "error", "failure".
std::string_view traceEventName(TraceEvent event);

// Appends the escaped form of bytes to out; with escapeBlank a blank becomes "\x20".
void appendEscaped(std::string& out, std::string_view bytes, bool escapeBlank = false);
std::string escapeTraceBytes(std::string_view bytes, bool escapeBlank = false);
// The bytes an escaped text stands for; nullopt for a text that is not escaped so (a
// control or non-ASCII byte, a backslash not followed by one of the four escapes).
[[nodiscard]] std::optional<std::string> unescapeTraceBytes(std::string_view text);

// "0x0408 CE_FRAME|CE_IOE": the error data of a set of CE_ flags.
std::string lineErrorText(int flags);
// The flags of such a text (its hex number); nullopt when it does not begin with one.
[[nodiscard]] std::optional<int> lineErrorFlags(std::string_view data);

// "<pid> <port>": the fields that name the stream of a port in a line.
std::string traceStreamField(long pid, std::string_view port);
// Appends one line of the form above to out, LF included.
void appendTraceLine(std::string& out, std::int64_t micros, std::string_view streamField,
                     int bitsPerSecond, TraceEvent event, std::string_view data);
// One line of the form above, LF included.
std::string formatTraceLine(const TraceLine& line);
// A line without its LF; nullopt when it is not of the form above.
[[nodiscard]] std::optional<TraceLine> parseTraceLine(std::string_view text);

}  // namespace qr::serial

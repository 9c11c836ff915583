#include "serial/TraceFormat.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <iterator>

#include "serial/TComPort.h"

namespace qr::serial {

namespace {

constexpr std::string_view kEventNames[] = {"open", "open-error", "close", "speed",
                                            "tx",   "rx",         "error", "failure"};

constexpr struct {
    int flag;
    const char* name;
} kErrorNames[] = {
    {CE_RXOVER, "CE_RXOVER"}, {CE_OVERRUN, "CE_OVERRUN"}, {CE_RXPARITY, "CE_RXPARITY"},
    {CE_FRAME, "CE_FRAME"},   {CE_BREAK, "CE_BREAK"},     {CE_TXFULL, "CE_TXFULL"},
    {CE_PTO, "CE_PTO"},       {CE_IOE, "CE_IOE"},         {CE_DNS, "CE_DNS"},
    {CE_OOP, "CE_OOP"},       {CE_MODE, "CE_MODE"}};

int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// The next blank-separated field of text (text moves past it and its blank).
std::optional<std::string_view> field(std::string_view& text) {
    const std::size_t blank = text.find(' ');
    const std::string_view out = text.substr(0, blank);
    text = blank == std::string_view::npos ? std::string_view{} : text.substr(blank + 1);
    if (out.empty()) return std::nullopt;
    return out;
}

template <typename T>
std::optional<T> number(std::optional<std::string_view> text) {
    if (!text) return std::nullopt;
    T value{};
    const auto [end, error] = std::from_chars(text->data(), text->data() + text->size(), value);
    if (error != std::errc{} || end != text->data() + text->size()) return std::nullopt;
    return value;
}

}  // namespace

std::string_view traceEventName(TraceEvent event) {
    return kEventNames[static_cast<int>(event)];
}

void appendEscaped(std::string& out, std::string_view bytes, bool escapeBlank) {
    static constexpr char kHex[] = "0123456789abcdef";
    for (const char c : bytes) {
        const auto b = static_cast<unsigned char>(c);
        if (b == '\\') {
            out += "\\\\";
        } else if (b == '\r') {
            out += "\\r";
        } else if (b == '\n') {
            out += "\\n";
        } else if (b > 0x20 && b < 0x7F) {
            out += c;
        } else if (b == 0x20 && !escapeBlank) {
            out += c;
        } else {
            const char hex[4] = {'\\', 'x', kHex[b >> 4], kHex[b & 0xF]};
            out.append(hex, 4);
        }
    }
}

std::string escapeTraceBytes(std::string_view bytes, bool escapeBlank) {
    std::string out;
    out.reserve(bytes.size());
    appendEscaped(out, bytes, escapeBlank);
    return out;
}

std::optional<std::string> unescapeTraceBytes(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto b = static_cast<unsigned char>(text[i]);
        if (b < 0x20 || b > 0x7E) return std::nullopt;
        if (b != '\\') {
            out += text[i];
            continue;
        }
        if (++i >= text.size()) return std::nullopt;
        switch (text[i]) {
            case '\\':
                out += '\\';
                break;
            case 'r':
                out += '\r';
                break;
            case 'n':
                out += '\n';
                break;
            case 'x': {
                if (i + 2 >= text.size()) return std::nullopt;
                const int high = hexDigit(text[i + 1]);
                const int low = hexDigit(text[i + 2]);
                if (high < 0 || low < 0) return std::nullopt;
                out += static_cast<char>(high * 16 + low);
                i += 2;
                break;
            }
            default:
                return std::nullopt;
        }
    }
    return out;
}

std::string lineErrorText(int flags) {
    char hex[8];
    std::snprintf(hex, sizeof hex, "0x%04x", static_cast<unsigned>(flags) & 0xFFFFu);
    std::string out = hex;
    char separator = ' ';
    for (const auto& [flag, name] : kErrorNames) {
        if (!(flags & flag)) continue;
        out += separator;
        out += name;
        separator = '|';
    }
    return out;
}

std::optional<int> lineErrorFlags(std::string_view data) {
    if (!data.starts_with("0x")) return std::nullopt;
    data.remove_prefix(2);
    data = data.substr(0, data.find(' '));
    int flags = 0;
    const auto [end, error] = std::from_chars(data.data(), data.data() + data.size(), flags, 16);
    if (error != std::errc{} || end != data.data() + data.size()) return std::nullopt;
    return flags;
}

std::string traceStreamField(long pid, std::string_view port) {
    std::string out = std::to_string(pid);
    out += ' ';
    appendEscaped(out, port, true);
    return out;
}

void appendTraceLine(std::string& out, std::int64_t micros, std::string_view streamField,
                     int bitsPerSecond, TraceEvent event, std::string_view data) {
    char number[24];
    out.append(number, std::to_chars(number, number + sizeof number, micros).ptr);
    out += ' ';
    out += streamField;
    out += ' ';
    out.append(number, std::to_chars(number, number + sizeof number, bitsPerSecond).ptr);
    out += ' ';
    out += traceEventName(event);
    if (!data.empty()) {
        out += ' ';
        appendEscaped(out, data);
    }
    out += '\n';
}

std::string formatTraceLine(const TraceLine& line) {
    std::string out;
    appendTraceLine(out, line.micros, traceStreamField(line.pid, line.port), line.bitsPerSecond,
                    line.event, line.data);
    return out;
}

std::optional<TraceLine> parseTraceLine(std::string_view text) {
    TraceLine line;
    const auto micros = number<std::int64_t>(field(text));
    const auto pid = number<long>(field(text));
    const auto port = field(text);
    const auto bps = number<int>(field(text));
    const auto event = field(text);
    if (!micros || !pid || !port || !bps || !event) return std::nullopt;
    const auto name = std::find(std::begin(kEventNames), std::end(kEventNames), *event);
    if (name == std::end(kEventNames)) return std::nullopt;
    auto portName = unescapeTraceBytes(*port);
    auto data = unescapeTraceBytes(text);
    if (!portName || !data) return std::nullopt;
    line.micros = *micros;
    line.pid = *pid;
    line.port = std::move(*portName);
    line.bitsPerSecond = *bps;
    line.event = static_cast<TraceEvent>(name - std::begin(kEventNames));
    line.data = std::move(*data);
    return line;
}

}  // namespace qr::serial

#include "export/XmlText.h"

#include <charconv>
#include <cstdio>

#include "common/Text.h"

namespace qr::exports {

void appendXmlText(std::string& out, std::string_view utf8) {
    for (std::size_t i = 0; i < utf8.size();) {
        const char32_t c = nextCodePoint(utf8, i);
        switch (c) {
            case '&':
                out += "&amp;";
                break;
            case '<':
                out += "&lt;";
                break;
            case '>':
                out += "&gt;";
                break;
            case '"':
                out += "&quot;";
                break;
            case '\'':
                out += "&apos;";
                break;
            default:
                if (c < 0x20 && c != '\t' && c != '\n' && c != '\r') break;
                if (c == 0xFFFE || c == 0xFFFF) break;
                appendUtf8(out, c);
        }
    }
}

void appendDecimal(std::string& out, double value, int decimals) {
    char text[64];
    const auto [end, error] =
        std::to_chars(text, text + sizeof text, value, std::chars_format::fixed, decimals);
    if (error != std::errc()) return;
    std::string_view digits(text, static_cast<std::size_t>(end - text));
    // "-0.0000000" is 0.
    if (digits.starts_with('-') && digits.find_first_not_of("-0.") == std::string_view::npos)
        digits.remove_prefix(1);
    out += digits;
}

void appendUtcTime(std::string& out, std::chrono::year_month_day day, long long seconds) {
    using namespace std::chrono;
    const sys_seconds moment = sys_days(day) + std::chrono::seconds(seconds);
    const sys_days date = floor<days>(moment);
    const year_month_day ymd(date);
    const hh_mm_ss time(moment - date);
    char text[32];
    std::snprintf(text, sizeof text, "%04d-%02u-%02uT%02d:%02d:%02dZ", int(ymd.year()),
                  unsigned(ymd.month()), unsigned(ymd.day()), int(time.hours().count()),
                  int(time.minutes().count()), int(time.seconds().count()));
    out += text;
}

}  // namespace qr::exports

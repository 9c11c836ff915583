// The pieces of the export files: escaped texts, numbers, UTC times, the day of an IGC file.
#include "export/XmlText.h"

#include <gtest/gtest.h>

#include <clocale>
#include <string>

#include "export/ExportFlight.h"

namespace qr::exports {
namespace {

using namespace std::chrono;

TEST(XmlText, TextsAreEscapedAndCleaned) {
    const std::pair<std::string, std::string> cases[] = {
        {"Hochalm", "Hochalm"},
        {"A & B <C> \"D\" 'E'", "A &amp; B &lt;C&gt; &quot;D&quot; &apos;E&apos;"},
        {"Süd\tOst\nWest", "Süd\tOst\nWest"},
        {std::string("bell\x07") + "null" + std::string(1, '\0'), "bellnull"},
        {"Latin-1 \xfc", "Latin-1 \xef\xbf\xbd"},  // not UTF-8: the replacement character
    };
    for (const auto& [text, xml] : cases) {
        std::string out;
        appendXmlText(out, text);
        EXPECT_EQ(out, xml) << text;
    }
}

TEST(XmlText, NumbersHaveADecimalPointInEveryLocale) {
    const std::tuple<double, int, const char*> cases[] = {
        {47.1234567, 7, "47.1234567"},    {-11.5, 2, "-11.50"},
        {-0.00000001, 7, "0.0000000"},    {0, 0, "0"},
        {179.99999999, 7, "180.0000000"},
    };
    const std::string before = std::setlocale(LC_ALL, nullptr);
    // Qt programs take the user's locale at start; a German one writes "47,1" with printf.
    const bool german = std::setlocale(LC_ALL, "de_DE.UTF-8") != nullptr;
    for (const auto& [value, decimals, text] : cases) {
        std::string out;
        appendDecimal(out, value, decimals);
        EXPECT_EQ(out, text) << value << (german ? " (de_DE)" : "");
    }
    std::setlocale(LC_ALL, before.c_str());
}

TEST(XmlText, TimesCountOnPastMidnightAndTheYearsEnd) {
    struct Case {
        year_month_day day;
        long long seconds;
        const char* text;
    };
    const Case cases[] = {
        {2024y / 6 / 12, 11 * 3600 + 2 * 60 + 5, "2024-06-12T11:02:05Z"},
        {2024y / 12 / 31, 86399, "2024-12-31T23:59:59Z"},
        {2024y / 12 / 31, 86400 + 5, "2025-01-01T00:00:05Z"},
        {2024y / 2 / 28, 86400, "2024-02-29T00:00:00Z"},
        {2023y / 2 / 28, 86400, "2023-03-01T00:00:00Z"},
        {2024y / 6 / 12, -1, "2024-06-11T23:59:59Z"},
    };
    for (const Case& c : cases) {
        std::string out;
        appendUtcTime(out, c.day, c.seconds);
        EXPECT_EQ(out, c.text) << c.seconds;
    }
}

TEST(ExportFlight, TheDayOfAnIgcFile) {
    const std::pair<const char*, std::optional<year_month_day>> cases[] = {
        {"AXVN001\r\nHFDTE120624\r\nB1102054700000N01100000EA0100001040\r\n", 2024y / 6 / 12},
        {"HFDTEDATE:311224,01\nB...", 2024y / 12 / 31},
        {"HFDTEDATE: 010125\r", 2025y / 1 / 1},
        {"AXVN001\r\nB1102054700000N01100000EA0100001040\r\n", std::nullopt},
        {"HFDTE320624\r\n", std::nullopt},
        {"HFDTE12", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& [text, day] : cases) EXPECT_EQ(igcDate(text), day) << text;
}

}  // namespace
}  // namespace qr::exports

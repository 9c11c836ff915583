#pragma once
// The pieces of the XML files we write (KML, GPX): escaped texts, numbers with a decimal
// point whatever the locale, UTC times. Appending keeps a long track's file one string.
#include <chrono>
#include <string>
#include <string_view>

namespace qr::exports {

// The text as XML character data or attribute value: invalid UTF-8 replaced, "&<>\"'"
// escaped, control characters other than tab, LF and CR left out (XML 1.0 has none).
void appendXmlText(std::string& out, std::string_view utf8);

// A number with exactly that many decimals and a decimal point ("47.1234567", "-0.50").
void appendDecimal(std::string& out, double value, int decimals);

// The moment `seconds` after 00:00 UTC of day, as ISO 8601 UTC: "2024-06-12T11:02:05Z".
void appendUtcTime(std::string& out, std::chrono::year_month_day day, long long seconds);

}  // namespace qr::exports

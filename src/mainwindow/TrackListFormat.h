#pragma once
// The track list in the user's regional formats: short date and long time (hours, minutes,
// seconds; the fix times are UTC, so a zone name would mislead).
#include <string>

#include "logger/RegionalFormats.h"
#include "logger/TrackSplit.h"

namespace qr {

// Regional formats and the list's words, translated for the given language.
TrackTextFormat regionalTrackTextFormat(const std::string& languageName);

}  // namespace qr

#pragma once
// The user's regional formats (QLocale::system()): the short date and the long time (hours,
// minutes, seconds). The one place that decides them, for the track list and for the L date
// line of every written file, whichever front end writes it.
#include <QString>
#include <string>

#include <span>

#include "common/DateTime.h"
#include "igc/IgcWriterRequest.h"

namespace qr {

// A time format without its time-zone fields ("HH:mm:ss t" gives "HH:mm:ss"): the fix times
// are UTC and the clock of the date line is local time without a zone, so a zone name would
// mislead.
QString withoutTimeZone(const QString& timeFormat);

// UTF-8 texts, for showing.
std::string regionalShortDate(TDateTime value);
std::string regionalLongTime(TDateTime value);

// Sets the writer's date-line formats to the regional ones, as the file's 8-bit (Latin-1)
// bytes.
void useRegionalDateLine(IgcWriteRequest& request);

// The request to write a track of a split download, as both front ends make it: the valid
// lines (element 0 is line 1), the first A record and the tracks' starts (the caller keeps
// lines and starts alive), the names tick, the header values and the program's title, with
// the regional date line. The caller chooses the track and adds the signer.
IgcWriteRequest downloadWriteRequest(std::span<const std::string> lines, std::string firstARecord,
                                     std::span<const TDateTime> trackStarts, bool namesFromLogger,
                                     IgcHeaderValues header, std::string applicationTitle);

}  // namespace qr

#include "mainwindow/TrackListFormat.h"

#include "windowkit/Translation.h"

namespace qr {

TrackTextFormat regionalTrackTextFormat(const std::string& languageName) {
    TrackTextFormat format{regionalShortDate, regionalLongTime};
    format.track = Translate(languageName, "Track").toStdString();
    format.points = Translate(languageName, "Punkte").toStdString();
    format.emptyTrack = Translate(languageName, "leerer Track, abspeichern sinnlos").toStdString();
    return format;
}

}  // namespace qr

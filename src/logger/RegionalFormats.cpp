#include "logger/RegionalFormats.h"

#include <QDate>
#include <QLocale>
#include <QTime>

#include "common/QtLatin1.h"
#include "igc/IgcWriterRequest.h"

namespace qr {

QString withoutTimeZone(const QString& timeFormat) {
    QString out;
    bool quoted = false;
    for (qsizetype i = 0; i < timeFormat.size(); ++i) {
        const QChar c = timeFormat[i];
        if (c == u'\'') quoted = !quoted;
        if (!quoted && c == u't') {
            // Drop the zone field and the blanks that set it apart.
            while (!out.isEmpty() && out.back() == u' ') out.chop(1);
            while (i + 1 < timeFormat.size() && timeFormat[i + 1] == u't') ++i;
            while (i + 1 < timeFormat.size() && timeFormat[i + 1] == u' ' && out.isEmpty()) ++i;
            continue;
        }
        out += c;
    }
    return out.trimmed();
}

std::string regionalShortDate(TDateTime value) {
    const CivilDate d = DecodeDate(value);
    return QLocale::system()
        .toString(QDate(d.year, d.month, d.day), QLocale::ShortFormat)
        .toStdString();
}

std::string regionalLongTime(TDateTime value) {
    const TimeOfDay t = DecodeTime(value);
    const QLocale locale = QLocale::system();
    return locale
        .toString(QTime(t.hour, t.minute, t.second),
                  withoutTimeZone(locale.timeFormat(QLocale::LongFormat)))
        .toStdString();
}

void useRegionalDateLine(IgcWriteRequest& request) {
    request.shortDate = [](TDateTime value) {
        return toLatin1Bytes(QString::fromStdString(regionalShortDate(value)));
    };
    request.longTime = [](TDateTime value) {
        return toLatin1Bytes(QString::fromStdString(regionalLongTime(value)));
    };
}

IgcWriteRequest downloadWriteRequest(std::span<const std::string> lines, std::string firstARecord,
                                     std::span<const TDateTime> trackStarts, bool namesFromLogger,
                                     IgcHeaderValues header, std::string applicationTitle) {
    IgcWriteRequest request;
    request.lines = lines;
    request.lineCount = static_cast<int>(lines.size());
    request.firstARecord = std::move(firstARecord);
    request.trackStarts = trackStarts;
    request.namesFromLogger = namesFromLogger;
    request.header = std::move(header);
    request.applicationTitle = std::move(applicationTitle);
    useRegionalDateLine(request);
    return request;
}

}  // namespace qr

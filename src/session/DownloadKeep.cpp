#include "session/DownloadKeep.h"

namespace qr {

archive::Kind keptKind(const DownloadEnd& end, EmptyDownload empty) {
    if (!end.evaluated) return archive::Kind::Cut;
    if (!end.hasTracks && empty == EmptyDownload::KeepAsFailed) return archive::Kind::Failed;
    return end.isShort ? archive::Kind::Cut : archive::Kind::Complete;
}

KeptDownload keepInArchive(const std::string& folder, const std::string& raw,
                           const DownloadEnd& end, EmptyDownload empty) {
    KeptDownload kept;
    kept.kind = keptKind(end, empty);
    kept.path = archive::keep(folder, raw, archive::localStampNow(), kept.kind);
    return kept;
}

}  // namespace qr

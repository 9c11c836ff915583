#pragma once
// Standard error carries the command line's own words: Qt's debug and warning messages
// (such as "QStandardPaths: XDG_RUNTIME_DIR not set ..." when the barogram's drawing starts
// Qt Gui) are dropped; critical and fatal ones still show.
namespace qr::cli {

void keepQtWarningsOffStandardError();

}  // namespace qr::cli

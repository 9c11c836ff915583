#pragma once
// What "score" writes beside its row on request: the flight as KML or GPX, and its map as a
// PNG, each with the scored solution.
#include <set>
#include <string>
#include <vector>

#include "cli/CliContext.h"
#include "cli/Options.h"
#include "flight/Fix.h"
#include "xc/Score.h"

namespace qr::cli {

// "--kml", "--gpx", "--map": each takes a file name.
const std::set<std::string>& scoreExportOptions();
bool wantsScoreExports(const CommandArgs& args);

// The flight's map as a PNG file, as the window draws it: on tiles when the pilot has switched
// them on (waiting for them a while). Throws EInOutError for a file that cannot be written or
// is there.
void writeFlightMapFile(CliContext& context, const std::string& path,
                        const std::vector<flight::Fix>& fixes, const xc::ScoreResult& result);

// Writes the files the options ask for, for the IGC file at igcPath (text, its fixes and
// its score). Each file is complete or absent and replaces none. Throws EInOutError for a
// file that cannot be written or is there, RefusedError for an IGC file without a date or
// without a position.
void writeScoreExports(CliContext& context, const CommandArgs& args, const std::string& igcPath,
                       const std::string& igcText, const std::vector<flight::Fix>& fixes,
                       const xc::ScoreResult& result);

}  // namespace qr::cli

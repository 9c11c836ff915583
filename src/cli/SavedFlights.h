#pragma once
// Whether a flight is already saved in a folder (the index lives beside the kept downloads).
#include "logger/SavedFlights.h"

namespace qr::cli {

using archive::BRecordSummary;
using archive::bRecordSummary;
using archive::SavedFlightIndex;

}  // namespace qr::cli

#pragma once
// The flights of a download written as signed IGC files by the rules of 'save --all': every
// flight with fixes, except one that the folder already holds (the same first and last B
// record and the same number of B records), each under its IGC name, never replacing a file.
// Two writers into one folder take turns (a lock on the folder), so the second sees what the
// first wrote. Plain C++.
#include <functional>
#include <stop_token>
#include <string>
#include <vector>

#include "igc/IgcWriterRequest.h"
#include "logger/KeptDownloads.h"

namespace qr::archive {

struct SavedFlight {
    enum class Outcome { Written, AlreadySaved, Empty };
    int track = 0;  // from 1
    Outcome outcome = Outcome::Empty;
    std::string path;  // the file written, or the one that holds the flight already
};

// Writes the flights of the download into request.header.saveDirectory; the request carries
// everything else a file needs (header values, title, date line formats, signer), its lines,
// tracks and chosen entry are set here. Each flight is reported as it is done; a stop asked
// for ends the run between two flights. `waiting` is called once when another writer holds
// the folder. Throws EInOutError for a flight that cannot be written, naming the track, the
// file meant and how many flights were written of how many; the files written stay.
std::vector<SavedFlight> saveNewFlights(const Download& download, IgcWriteRequest request,
                                        const std::function<void(const SavedFlight&)>& each,
                                        const std::function<void()>& waiting = {},
                                        std::stop_token stop = {});

// The same for the chosen tracks only (numbers from 1, in the order given), as 'save N...'.
std::vector<SavedFlight> saveNewFlights(const Download& download, IgcWriteRequest request,
                                        const std::vector<int>& tracks,
                                        const std::function<void(const SavedFlight&)>& each,
                                        const std::function<void()>& waiting = {},
                                        std::stop_token stop = {});

// The flights saveNewFlights would try to write: the number of tracks with fixes.
int flightsWithFixes(const Download& download);

}  // namespace qr::archive

// U: the files of the transfer database that one caller uploaded, with their
// upload date, last download and download count, sorted when memory allows.
#pragma once

#include <cstdint>
#include <vector>

#include "common/transfer_database.h"
#include "door/io/caller_terminal.h"
#include "door/profile/profile_settings.h"
#include "door/profile/transfer_listing.h"

namespace korva::door {

// Records the report can sort for the program's free memory: 0 (no sort
// question) below 19200 bytes, then 200 more for every 9600 bytes, up to 1000.
int sortCapacityFor(int64_t freeMemory);

// Sorts by upload date, newest first, for "D"; else by file name (its bytes
// with small letters as capitals).
void sortReportRecords(std::vector<TransferRecord>& records, const std::string& sortChoice);

// One record as a report row; what the caller's level hides reads "n/a". A
// file name longer than its column goes on below the row, on the same page
// (door/profile/name_column.h). False when the caller stopped the report at
// a "More?" that came before the row.
bool showReportRow(CallerTerminal& terminal, const ProfileSettings& settings, ListingForm form,
                   const TransferRecord& record);

}  // namespace korva::door

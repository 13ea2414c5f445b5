// U: the files of the transfer database that one caller uploaded, with their
// upload date, last download and download count, sorted when memory allows.
#pragma once

#include <cstdint>
#include <vector>

#include "common/transfer_database.h"
#include "door/io/caller_terminal.h"
#include "door/profile/profile_settings.h"

namespace korva::door {

// Records the report can sort for the program's free memory: 0 (no sort
// question) below 19200 bytes, then 200 more for every 9600 bytes, up to 1000.
int sortCapacityFor(int64_t freeMemory);

// Sorts by upload date, newest first, for "D"; else by file name bytes.
void sortReportRecords(std::vector<TransferRecord>& records, const std::string& sortChoice);

// One record as a report row; what the caller's level hides reads "n/a".
void showReportRow(CallerTerminal& terminal, const ProfileSettings& settings,
                   const TransferRecord& record);

}  // namespace korva::door

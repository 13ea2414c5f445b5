// U: the files of the transfer database that one caller uploaded, with their
// upload date, last download and download count, sorted when memory allows.
#pragma once

#include <cstdint>
#include <vector>

#include "common/transfer_database.h"
#include "door/door.h"

namespace korva::door {

// Records the report can sort for the program's free memory: 0 (no sort
// question) below 19200 bytes, then 200 more for every 9600 bytes, up to 1000.
int sortCapacityFor(int64_t freeMemory);

// Sorts by upload date, newest first, for "D"; else by file name bytes.
void sortReportRecords(std::vector<TransferRecord>& records, const std::string& sortChoice);

// One record as a report row. False when the caller stopped the report at a
// "More?" prompt.
bool showReportRow(Door& door, const TransferRecord& record);

}  // namespace korva::door

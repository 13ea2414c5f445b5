// KORVA.DAT held against the rules of its format: the full check of
// kvdbm /CHECK, and the test every reader of the database makes before it
// trusts the grouping (classEnd) that lookups and rewrites rely on.
//
// Rules: the header's formatVersion is accepted (200 or more, not 9889); the
// file is the 144-byte header and whole 48-byte records; classEnd never
// decreases, no entry lies past the records, the last entry is the record
// count; every record of a class lies inside the range classEnd gives that
// class, as readers take the ranges (a class starts where the one before
// ends, no end goes back or past the records, the last class ends with the
// file); a name is not empty, starts above code 32 (so it has a class) and is
// stored once; a download count is not negative; a record that counts
// downloads has a last download date; no date lies after the header's
// lastTransferDate.
//
// Only a record outside its class's range misleads a reader: a lookup may
// miss it, and a rewrite would file it under another class, so that an update
// stores a second record of the name. That is the fault every command refuses
// (findGroupingFault); the other rules are /CHECK's alone.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "common/transfer_database.h"

namespace korva {

class FileServices;

struct DatabaseProblem {
  int64_t record = -1;  // the record concerned, counted from 0; -1 for the header or the file
  std::string text;     // what is wrong; names are the stored bytes, trimmed
  // A fault of the grouping: a record lies outside its class's range (or an
  // entry puts records there). Every command refuses such a database.
  bool grouping = false;
};

// "record 12: " + text, or the text alone.
std::string problemLine(const DatabaseProblem& problem);

struct CheckSummary {
  int64_t records = 0;      // whole records in the file
  int64_t problems = 0;     // problems reported
  bool readFailed = false;  // the file could not be read to its end (fileError set)
};

// Checks the open database and hands every problem to `report`: first those
// of the header, the length and classEnd, then those of single records in
// file order, then names stored twice. A refused formatVersion or a file
// shorter than the header is reported alone: nothing after it can be read as
// this format. Reads the file twice at most, in blocks; its memory grows by
// 8 bytes a record (to find names stored twice).
CheckSummary checkDatabase(FileServices& files, int handle,
                           const std::function<void(const DatabaseProblem&)>& report);

// The first record of the open database that lies outside its class's range
// by `header`'s classEnd, or nothing when there is none. One pass over the
// file in blocks; memory does not grow with the file. A read error is a fault
// too (fileError set, so a caller can tell it from damage), unless a fault
// lies before the record it stopped at. With `workers` above 1 the records
// are cut into that many runs, each read and tested on a thread of its own
// (positioned reads: the file's position is left alone); the answer is the
// one a single pass gives.
std::optional<DatabaseProblem> findGroupingFault(FileServices& files, int handle,
                                                 const DatabaseHeader& header, int workers = 1);

// The test of findGroupingFault made on records a command reads anyway, block
// by block in file order: what findGroupingFault finds first is the first
// fault check() returns.
class GroupingCheck {
 public:
  // For a database of `records` whole records under `header`'s classEnd.
  GroupingCheck(const DatabaseHeader& header, int64_t records);
  // The first record of `block` (whole records, the first being record
  // `firstRecord`) that lies outside its class's range.
  std::optional<DatabaseProblem> check(std::string_view block, int64_t firstRecord) const;

 private:
  // Where each class's records end, as readers take classEnd: a class starts
  // where the one before ends, no end goes back or past the records, and the
  // last class ends with the file.
  std::array<int64_t, kClassCount> end_{};
};

// Reads the open database's header into `header` and tells whether a reader
// may trust the database: the header is there, its version is accepted and
// classEnd describes the records. The file is left at its start.
bool readTrustedHeader(FileServices& files, int handle, DatabaseHeader& header);

}  // namespace korva

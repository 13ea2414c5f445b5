// KORVA.DAT held against the rules of its format: the full check of
// kvdbm /CHECK, and the test every reader of the database makes before it
// trusts the grouping (classEnd) that lookups and rewrites rely on.
//
// Rules: the header's formatVersion is accepted (200 or more, not 9889); the
// file is the 144-byte header and whole 48-byte slots; classEnd never
// decreases, no entry lies past the slots, the last entry is the slot count;
// every record (each slot of a long record's run) lies inside the range
// classEnd gives its class, as readers take the ranges (a class starts where
// the one before ends, no end goes back or past the slots, the last class
// ends with the file); in a file of formatVersion 220 every continuation slot
// belongs to the run of the lead slot before it, a run has the continuation
// slots its name's length asks for, all marked with the lead's class
// character, which is its name's, and holds a name too long for one slot; a
// name is not empty, starts above code 32 (so it has a class) and is stored
// once (names alike but for the case of their letters are one name); a
// download count is not negative; a record that counts downloads has a last
// download date; no date lies after the header's lastTransferDate.
//
// A short record whose name begins with a lower-case letter may stand in
// class '[', where an older kvdbm put it: that is no fault but a database to
// be upgraded (class_upgrade.h), and the record is no second one of its
// name. So are two records of one name in two cases within one class that
// an older kvdbm kept apart (case_twins.h, which merges them); a name stored
// twice with no such twin is a fault still.
//
// A record outside its class's range, and a broken run, mislead a reader: a
// lookup may miss the record, and a rewrite would file it under another
// class or lose its name, so that an update stores a second record of the
// name. That is the fault every command refuses (findGroupingFault); the
// other rules are /CHECK's alone.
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
  // The record concerned, by its first slot counted from 0 (the record
  // number in a file without long records); -1 for the header or the file.
  int64_t record = -1;
  std::string text;  // what is wrong; names are the stored bytes, trimmed
  // A fault of the grouping: a record lies outside its class's range (or an
  // entry puts records there). Every command refuses such a database.
  bool grouping = false;
};

// "record 12: " + text, or the text alone.
std::string problemLine(const DatabaseProblem& problem);

struct CheckSummary {
  int64_t records = 0;      // records in the file (a long record's run is one)
  int64_t problems = 0;     // problems reported
  int64_t toUpgrade = 0;    // records the next rewrite moves (class_upgrade.h)
  int64_t caseTwins = 0;    // records it merges into a twin in another case (case_twins.h)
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
// by `header`'s classEnd, or the first broken run of a long record, or
// nothing when there is none. One pass over the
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
  // For a database of `records` whole slots under `header`'s classEnd.
  GroupingCheck(const DatabaseHeader& header, int64_t records);
  // The first record of `block` (whole records as RecordBlocks hands them
  // out, the first at slot `firstRecord`) that lies outside its class's
  // range or is a broken run.
  std::optional<DatabaseProblem> check(std::string_view block, int64_t firstRecord) const;

 private:
  // Where each class's records end, as readers take classEnd: a class starts
  // where the one before ends, no end goes back or past the records, and the
  // last class ends with the file.
  std::array<int64_t, kClassCount> end_{};
  bool slotMarkers_;
};

// Reads the open database's header into `header` and tells whether a reader
// may trust the database: the header is there, its version is accepted and
// classEnd describes the records. The file is left at its start.
bool readTrustedHeader(FileServices& files, int handle, DatabaseHeader& header);

}  // namespace korva

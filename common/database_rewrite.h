// Creating KORVA.DAT and replacing it whole.
//
// A rewrite builds the new database in KORVA.TMP, flushes it, and renames it
// over KORVA.DAT in one step while the old file is still open: a reader sees
// either the old complete file or the new complete file, and KORVA.DAT is
// never deleted first. When anything ends the rewrite before the rename (a
// failure, the caller's rules saying no or stop, an exception unwinding
// through it),
// KORVA.DAT stays as it was and KORVA.TMP is removed.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "common/file_failure.h"
#include "common/transfer_database.h"

namespace korva {

class FileServices;

// Where the database and its work file lie.
struct DatabaseFiles {
  std::string database = kDatabaseFile;
  std::string work = kWorkFile;
};

// Creates KORVA.DAT holding only a new header (version 210, all else zero).
// Returns 0 or the error number.
int createDatabase(FileServices& files);

// The caller's rule for what the new database holds, class by class.
class DatabaseRewrite {
 public:
  virtual ~DatabaseRewrite() = default;
  // Called before the records of each class, in class order.
  virtual void beginClass(int /*classIndex*/) {}
  // Asked after beginClass, before each block of stored records is read and
  // before the new database replaces the old: false abandons the rewrite at
  // once (the run is stopping): KORVA.DAT stays, the work file goes, and no
  // failure is returned.
  virtual bool goOn() { return true; }
  // A stored record of the class: its `slotCount` slots (a long record's run,
  // or one), whose values (bytes 12..47 of the first slot) may be changed;
  // in file order, records moved into the class (class_upgrade.h) after the
  // class's own. `recordNumber` counts the records offered, from 0. False
  // leaves it out.
  virtual bool keepRecord(int /*classIndex*/, int64_t /*recordNumber*/, char* /*slots*/,
                          size_t /*slotCount*/) {
    return true;
  }
  // The next stored slots (`slotCount`, whole records, in file order; slot
  // markers read when `slotMarkers`), before the first of their records is
  // offered to keepRecord: a rule that looks each one up can fetch ahead.
  virtual void recordsAhead(const char* /*slots*/, size_t /*slotCount*/, bool /*slotMarkers*/) {}
  // Of the slots last announced by recordsAhead (a file without slot
  // markers: one slot a record), how many records from `slot` on, at most
  // `limit`, keepRecord would keep as they are; those are kept without
  // being offered one by one (they count as offered). 0: each is offered.
  virtual size_t keptAsTheyAre(const char* /*slot*/, size_t /*limit*/) { return 0; }
  // Appends the class's new records (TransferRecord::serialize) after its
  // kept ones.
  virtual void appendNewRecords(int /*classIndex*/, std::string& /*out*/) {}
  // Asked once the new database is complete in the work file, before it
  // replaces the old one: of `stored` records (those offered), `written` are
  // in the new file. False abandons the rewrite: KORVA.DAT stays, the work
  // file goes.
  virtual bool approve(int64_t /*stored*/, int64_t /*written*/) { return true; }
  // Called once approved, right before the new database takes the
  // database's name, with the old one still open as `databaseHandle` (the
  // place for its backup). A failure abandons the rewrite and is its failure.
  virtual FileFailure beforeReplace(int /*databaseHandle*/) { return {}; }
};

// Writes the new database and replaces the database file with it. The work
// file is written on a thread of its own while the stored records are read
// and offered on this one (the rules run here). `header` carries the final
// dates and offsets and the stored grouping (classEnd as read); on success
// its classEnd describes the new file, and its formatVersion is 220 when the
// new file holds a long record, else the stored one (210 for a stored 220).
// The records of an older kvdbm's class '[' move as class_upgrade.h says,
// and its records of one name in two cases within a class become one as
// case_twins.h says (approve's `written` counts them as the rules kept them);
// a stored record whose byte 1 would read as a slot marker (a control byte
// no log line now gives) is written as a long record, or left out when its
// name has no class. `handle` is the open database; it is closed and set to
// -1 in every case. A rewrite the rules did not approve or stopped returns no
// failure and leaves `header` as it was.
FileFailure rewriteDatabase(FileServices& files, int& handle, DatabaseHeader& header,
                            DatabaseRewrite& rules, const DatabaseFiles& names = {});

// When no record changes: writes `header` over the first 144 bytes of the
// open database and flushes it. A database file that has another name (the
// backup is a hard link of it) is not written into: it is rewritten whole
// with the new header, so that the other name keeps the old file. `handle`
// is closed and set to -1.
FileFailure rewriteHeader(FileServices& files, int& handle, const DatabaseHeader& header,
                          const DatabaseFiles& names = {});

}  // namespace korva

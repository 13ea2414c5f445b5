// KORVA.BAK: the database as it was before a command replaced it.
//
// The backup is taken once the command's new database is complete and the
// old one has passed the command's test of its grouping, right before the
// new one takes KORVA.DAT's name: KORVA.BAK becomes a second name of the old
// file (a hard link), which the replacement then leaves as it was, so the
// backup costs no copy. Where the file system has no links, the old file is
// copied instead, keeping its date and time. Either way the new backup
// replaces the old one whole through KORVABAK.TMP, so a failure or a stopped
// run leaves the last backup as it was. Since KORVA.DAT may share its file
// with KORVA.BAK, nothing writes into KORVA.DAT in place while it does
// (rewriteHeader).
#pragma once

#include "common/file_failure.h"

namespace korva {
class FileServices;
}  // namespace korva

namespace korva::manager {

struct ManagerRun;

// Shows what the command will do on `row`, unless the backup is off.
void showBackup(ManagerRun& m, int row);

// Makes KORVA.BAK the open database `handle` as it stands. A failure names
// KORVA.BAK, or KORVA.DAT when a copy could not read it; KORVABAK.TMP is
// removed either way.
FileFailure backUpDatabase(FileServices& files, int handle);

}  // namespace korva::manager

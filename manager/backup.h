// KORVA.BAK, the copy of KORVA.DAT made before a command rewrites it.
#pragma once

namespace korva::manager {

struct Manager;

// Copies KORVA.DAT to KORVA.BAK (keeping its date and time) unless the backup
// is off, showing what it does on `row`; the new backup replaces the old one
// whole, flushed, so a full disk or a stopped run leaves the last backup as
// it was. Ends the program when it fails.
void makeBackup(Manager& m, int row);

}  // namespace korva::manager

// The door's modes, as KORVA.CNF numbers them in single bytes, read once
// into values the commands ask by name.
#pragma once

#include "common/config_record.h"

namespace korva::door {

// Database type 1, 2 and 3: where a profile's counts come from.
enum class DatabaseUse {
  kLogAlone,        // every line of the host's transfer log
  kDatabaseAlone,   // KORVA.DAT, updated from the whole log
  kDatabaseAndLog,  // KORVA.DAT and the part of the log it does not count yet
};

// Whether a profile opens the file's archive to show its members' dates:
// 0 every archive, 1 none on the drives the host's configuration names as
// slow, 2 none.
enum class ArchiveInspection { kEveryArchive, kNotOnSlowDrives, kNoArchive };

// What the caller log is told: 0 nothing, 1 each profile, 2 each profile and
// each Zippy search.
enum class ProfileLogging { kNothing, kProfiles, kProfilesAndSearches };

struct DoorModes {
  DatabaseUse database = DatabaseUse::kLogAlone;
  ArchiveInspection archives = ArchiveInspection::kEveryArchive;
  ProfileLogging logging = ProfileLogging::kNothing;
  bool ownListing = true;  // the caller may list his own transfers (byte 9 is not 1)

  bool usesDatabase() const { return database != DatabaseUse::kLogAlone; }
  bool usesTransferLog() const { return database != DatabaseUse::kDatabaseAlone; }
  bool logsProfiles() const { return logging != ProfileLogging::kNothing; }
  bool logsSearches() const { return logging == ProfileLogging::kProfilesAndSearches; }
};

// A number no mode has reads as the nearest the door always took it for: a
// database type above 3 as the log alone, an archive mode above 2 as every
// archive, a log mode above 2 as the profiles alone.
DoorModes doorModesOf(const ConfigRecord& record);

}  // namespace korva::door

/*
 * Turns the mode bytes of the configuration record into the values the commands ask; the cases
 * name the special bytes and each default takes the rest, so an unexpected byte still gives a
 * valid mode.
 */
#include "door/profile/door_modes.h"

namespace korva::door {

DoorModes doorModesOf(const ConfigRecord& record) {
  DoorModes modes;
  switch (record.databaseType) {
    case 2:
      modes.database = DatabaseUse::kDatabaseAlone;
      break;
    case 3:
      modes.database = DatabaseUse::kDatabaseAndLog;
      break;
    default:
      modes.database = DatabaseUse::kLogAlone;
  }
  switch (record.archiveInspection) {
    case 1:
      modes.archives = ArchiveInspection::kNotOnSlowDrives;
      break;
    case 2:
      modes.archives = ArchiveInspection::kNoArchive;
      break;
    default:
      modes.archives = ArchiveInspection::kEveryArchive;
  }
  switch (record.profileLogMode) {
    case 0:
      modes.logging = ProfileLogging::kNothing;
      break;
    case 2:
      modes.logging = ProfileLogging::kProfilesAndSearches;
      break;
    default:
      modes.logging = ProfileLogging::kProfiles;
  }
  // Only 1 takes the listing away; 0 or a stray value such as 7 leaves it on.
  modes.ownListing = record.ownListingOff != 1;
  return modes;
}

}  // namespace korva::door

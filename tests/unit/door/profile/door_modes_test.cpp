/*
 * Checks how the mode bytes of a ConfigRecord turn into the modes of doorModesOf. Each loop starts
 * from a fresh record and sets one byte, so a failure points at that byte alone, and the failure
 * message prints its value. The tables run one past the named values to pin what an unknown byte
 * means.
 */
#include "door/profile/door_modes.h"

#include <gtest/gtest.h>

namespace korva::door {
namespace {

TEST(DoorModes, EachByteOfTheRecordBecomesItsMode) {
  const struct {
    uint8_t databaseType;
    DatabaseUse database;
    bool usesDatabase, usesLog;
  } databases[] = {
      {1, DatabaseUse::kLogAlone, false, true},
      {2, DatabaseUse::kDatabaseAlone, true, false},
      {3, DatabaseUse::kDatabaseAndLog, true, true},
      {4, DatabaseUse::kLogAlone, false, true},
  };
  // Type 4 is no type of its own and reads as 1 does: the log without the database.
  for (const auto& c : databases) {
    ConfigRecord record;
    record.databaseType = c.databaseType;
    const DoorModes modes = doorModesOf(record);
    EXPECT_EQ(modes.database, c.database) << int(c.databaseType);
    EXPECT_EQ(modes.usesDatabase(), c.usesDatabase) << int(c.databaseType);
    EXPECT_EQ(modes.usesTransferLog(), c.usesLog) << int(c.databaseType);
  }
  const struct {
    uint8_t mode;
    ArchiveInspection archives;
  } archives[] = {{0, ArchiveInspection::kEveryArchive},
                  {1, ArchiveInspection::kNotOnSlowDrives},
                  {2, ArchiveInspection::kNoArchive},
                  {3, ArchiveInspection::kEveryArchive}};
  // An unknown 3 falls back to 0, every archive.
  for (const auto& c : archives) {
    ConfigRecord record;
    record.archiveInspection = c.mode;
    EXPECT_EQ(doorModesOf(record).archives, c.archives) << int(c.mode);
  }
  const struct {
    uint8_t mode;
    bool profiles, searches;
  } logging[] = {{0, false, false}, {1, true, false}, {2, true, true}, {3, true, false}};
  // Searches are logged at exactly 2; a 3 logs profiles only, as 1 does.
  for (const auto& c : logging) {
    ConfigRecord record;
    record.profileLogMode = c.mode;
    EXPECT_EQ(doorModesOf(record).logsProfiles(), c.profiles) << int(c.mode);
    EXPECT_EQ(doorModesOf(record).logsSearches(), c.searches) << int(c.mode);
  }
  // Only 1 turns the listing off; 2 leaves it on like 0.
  for (uint8_t off : {0, 1, 2}) {
    ConfigRecord record;
    record.ownListingOff = off;
    EXPECT_EQ(doorModesOf(record).ownListing, off != 1) << int(off);
  }
}

}  // namespace
}  // namespace korva::door

// KORVA.CNF: one record of fixed byte positions (1-based), at least 1125
// bytes, written by the sysop's setup tool and read by both programs.
// int16 fields are little-endian; text fields are trimmed of blanks and NULs.
// A file shorter than a position reads that field as 0 or empty.
#pragma once

#include <cstdint>
#include <string>

namespace korva {

// The values of databaseType: where the door finds a profile's counts.
enum class DatabaseType : uint8_t {
  kLogOnly = 1,         // the transfer log alone; kvdbm keeps no database for it
  kDatabaseOnly = 2,    // KORVA.DAT alone
  kDatabaseAndLog = 3,  // KORVA.DAT plus the part of the log not yet in it
};

struct ConfigRecord {
  int16_t configFormat = 0;               // 1-2
  int16_t uploaderSecurity = 0;           // 7-8
  uint8_t ownListingOff = 0;              // 9
  uint8_t archiveInspection = 0;          // 10
  int16_t uploadDateSecurity = 0;         // 11-12
  int16_t downloadCountSecurity = 0;      // 13-14
  int16_t lastDownloadSecurity = 0;       // 15-16
  uint8_t profileLogMode = 0;             // 21
  uint8_t databaseType = 0;               // 22
  int16_t privilegedSecurity = 0;         // 23-24
  std::string transferLogPath;            // 35-75
  std::string unknownUploaderText;        // 76-100
  std::string hiddenUploaderConferences;  // 101-140
  std::string fileNamePrompt;             // 141-200
  std::string extensionOverride;          // 201-203
  std::string commandPrompt;              // 204-263
  std::string listingPrompt;              // 264-323
  std::string zippyPrompt;                // 324-383
  int16_t uploaderReportSecurity = 0;     // 386-387
  std::string hostConfigPath;             // 1001-1041
  std::string managerLogPath;             // 1042-1082
  std::string purgeSkipConferences;       // 1083-1122
  int16_t topMinimumDownloads = 0;        // 1123-1124
  uint8_t eventLogOff = 0;                // 1125

  // databaseType as its kind (a number no setup tool writes is none of them).
  DatabaseType databaseKind() const { return static_cast<DatabaseType>(databaseType); }
};

// Reads the record's fields out of the file's bytes.
ConfigRecord parseConfigRecord(const std::string& bytes);

// Whether `conference` is named by a list such as "1,5-9,12" (at most 20
// items, ending at the first empty one).
bool inConferenceList(const std::string& list, int64_t conference);

}  // namespace korva

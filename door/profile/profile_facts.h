// How the facts of the database record and of the transfer log combine into
// the texts of a profile, and which part of the log a profile reads.
#pragma once

#include <cstdint>
#include <string>

#include "common/transfer_database.h"
#include "door/profile/profile_values.h"

namespace korva::door {

// The levels a caller needs to see each item, and the text shown for an
// uploader nobody recorded.
struct ProfileSecurity {
  int32_t securityLevel = 0;
  int32_t uploaderSecurity = 0;
  int32_t uploadDateSecurity = 0;
  int32_t downloadCountSecurity = 0;
  int32_t lastDownloadSecurity = 0;
  std::string unknownUploaderText;
};

// Forgets what the last request found.
void clearProfileFacts(ProfileValues& values);
void takeDatabaseRecord(ProfileValues& values, const TransferRecord& record);
// One log line whose file-name field is the name: a download counts, an
// upload names the uploader.
void takeLogLine(ProfileValues& values, bool download, const std::string& callerField,
                 const std::string& dateField);
// Turns the facts into the shown texts: padding, substitutes and the items
// the caller's level hides.
void finishProfileTexts(ProfileValues& values, const ProfileSecurity& security,
                        const std::string& name);

// Where a profile starts reading a log of `logLength` bytes, or -1 when the
// database already holds all of it. Only the log-and-database type resumes
// at the database's offset.
int64_t logStartPosition(int databaseType, int32_t logOffset, int64_t logLength);
// True when the log's first line is older than the newest transfer the
// database holds, so the database already counts the whole log.
bool databaseHoldsLog(int databaseType, int16_t lastTransferDate, const std::string& firstLineDate);

}  // namespace korva::door

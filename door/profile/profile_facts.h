// How the facts of the database record (and what the transfer log adds to
// them, transfer_log_profile.h) become the texts of a profile.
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
// Turns the facts into the shown texts: padding, substitutes and the items
// the caller's level hides.
void finishProfileTexts(ProfileValues& values, const ProfileSecurity& security,
                        const std::string& name);

}  // namespace korva::door

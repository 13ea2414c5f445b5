// How the facts of the database record (and what the transfer log adds to
// them, transfer_log_profile.h) become the texts of a profile.
#pragma once

#include <cstdint>
#include <string>

#include "common/config_record.h"
#include "common/transfer_database.h"
#include "door/profile/profile_values.h"

namespace korva::door {

void takeDatabaseRecord(ProfileValues& values, const TransferRecord& record);
// Turns the facts into the shown texts: padding, substitutes and the items
// a caller of `securityLevel` may not see (the levels `config` asks for
// each), the uploader nobody recorded as `config` names him.
void finishProfileTexts(ProfileValues& values, const ConfigRecord& config, int32_t securityLevel,
                        const std::string& name);

}  // namespace korva::door

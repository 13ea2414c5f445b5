// What the door takes from KORVA.CNF's bytes: the record, its version test,
// and the values derived from it for this caller.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "common/config_record.h"
#include "door/profile/door_modes.h"

namespace korva::door {

struct DoorConfig {
  // With the unknown-uploader text, the default prompts (each followed by
  // one blank) and the hidden-uploader conferences applied.
  ConfigRecord record;
  DoorModes modes;
};

// Nothing when the file is too old for the door (format below 20 or no
// database type). The hidden-uploader conferences hide the uploader from a
// caller in `conferenceNumber`, but not in utility mode.
std::optional<DoorConfig> readDoorConfig(const std::string& bytes, int64_t conferenceNumber,
                                         bool utilityMode);

// The default extension: the configuration's override, given its ".", or
// else the host's.
std::string defaultExtensionOf(const DoorConfig& config, const std::string& hostExtension);

// The suffix variant of a configuration path: the file name cut before its
// first "." with `suffix` appended ("KORVA.CNF" with "GER" is "KORVAGER").
std::string suffixVariant(const std::string& configPath, const std::string& suffix);

}  // namespace korva::door

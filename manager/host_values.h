// The values kvdbm takes from the host's main configuration file.
#pragma once

#include <cstdint>
#include <string>

namespace korva::manager {

struct HostValues {
  std::string callerLogPath;       // line 30, node number appended when above 0
  std::string conferenceFilePath;  // line 31; the conference file adds ".@@@"
  int32_t hostNodeNumber = 0;      // line 91
  std::string hostBoardName;       // line 94
  int32_t highestConference = 0;   // line 108
};

// Reads the host values from the main configuration file's bytes
// (common/host_config.h), trimmed of blanks.
HostValues parseHostConfig(const std::string& bytes);

}  // namespace korva::manager

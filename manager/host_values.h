// The values kvdbm takes from the host's main configuration file.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "common/icy_board.h"

namespace korva::manager {

struct HostValues {
  std::string callerLogPath;       // line 30, node number appended when above 0
  std::string conferenceFilePath;  // line 31; the conference file adds ".@@@"
  int32_t hostNodeNumber = 0;      // line 91
  std::string hostBoardName;       // line 94
  int32_t highestConference = 0;   // line 108
  // icy_board's configuration, when the host's is its icboard.toml: the
  // conferences and their areas come from it, and the rest has the values
  // of hostValuesOf.
  std::optional<IcyBoard> icy;
};

// Reads the host values from the main configuration file's bytes
// (common/host_config.h), trimmed of blanks.
HostValues parseHostConfig(const std::string& bytes);

// The values of an icy_board board: its conferences; no caller log (icy's
// is its own, not a file of PCBoard's lines), no node number, and its
// configuration file's name as the board's title.
HostValues hostValuesOf(IcyBoard board);

}  // namespace korva::manager

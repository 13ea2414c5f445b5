// The host's session files at start-up: the drop file (PCBOARD.SYS, or
// DOOR32.SYS when there is none), the host's main configuration (PCBOARD.DAT
// in the node directory, else the PCBDAT path, else KORVA.CNF's host
// configuration path, which may name icy_board's icboard.toml instead), the
// caller's conference record and the user file (USERS.SYS, or icy_board's
// USER.SYS; DOOR32.SYS holds the caller's values itself).
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "common/icy_board.h"
#include "door/session/door32_file.h"
#include "door/session/host_files.h"
#include "door/session/startup_context.h"

namespace korva::door {

// The drop file found in the node directory.
struct HostDropFile {
  DropFile drop;
  std::string path;                  // as opened
  std::optional<Door32File> door32;  // when it is DOOR32.SYS
  // The files are icy_board's, by their names: its USER.SYS beside
  // PCBOARD.SYS (and no USERS.SYS), or a DOOR32.SYS that names icy. icy's
  // callers are all on its pipes, and 0 minutes left is no time limit.
  bool icy = false;
};

struct HostSession {
  DropFile drop;
  std::string dropFilePath;
  bool door32 = false;
  HostConfig config;
  std::optional<IcyBoard> icy;       // the board's icboard.toml, when it is icy_board's
  std::string callerLogPath;         // the node's
  std::string downloadPathListFile;  // the caller's conference's, "" when it has none
                                     // (under icy_board: the conference's dir file)
  std::string conferenceNumberText;  // padded to 8
  UserRecord user;
  int32_t securityLevel = 0;  // the user's, after the subscription rule
  int32_t estimatedCps = 960;
  // The files are icy_board's (its USER.SYS, or its name in DOOR32.SYS),
  // where 0 minutes left is a caller without a time limit.
  bool zeroMinutesIsNoLimit = false;
};

// Reads PCBOARD.SYS in the node directory `nodeRoot`, or DOOR32.SYS when
// there is no PCBOARD.SYS or an older one (another door's, left behind),
// and tells whether they are icy_board's. A file
// that cannot be read is reported with its path (PCBOARD.SYS's when neither
// is there) and ends the run.
HostDropFile readDropFileIn(StartupContext& start, const std::string& nodeRoot, bool noRip);

// Reads the other files in order for the caller of `drop`.
// `hostConfigPath` gives KORVA.CNF's host configuration path, asked for only
// when neither PCBOARD.DAT in the node directory nor PCBDAT can be read. A
// file that cannot be opened (or a host configuration or user file header
// that cannot be read) is reported with its path and ends the run. The user
// file is opened read-only: the door never changes the host's users.
HostSession readHostFiles(StartupContext& start, const HostDropFile& drop,
                          const std::string& nodeRoot, const std::string& pcbdatPath,
                          const std::function<std::string()>& hostConfigPath);

}  // namespace korva::door

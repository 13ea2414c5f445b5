// The host's session files at start-up: PCBOARD.SYS, the host's main
// configuration file (PCBOARD.DAT in the node directory, else the PCBDAT
// path), the caller's conference record and USERS.SYS.
#pragma once

#include <cstdint>
#include <string>

#include "door/session/host_files.h"
#include "door/session/startup_context.h"

namespace korva::door {

struct HostSession {
  DropFile drop;
  HostConfig config;
  std::string callerLogPath;         // the node's
  std::string downloadPathListFile;  // the caller's conference's, "" when it has none
  std::string conferenceNumberText;  // padded to 8
  UserRecord user;
  int32_t securityLevel = 0;  // the user's, after the subscription rule
  int32_t estimatedCps = 960;
};

// Reads PCBOARD.SYS in the node directory `nodeRoot`. A file that cannot be
// read is reported with its path and ends the run.
DropFile readDropFileIn(StartupContext& start, const std::string& nodeRoot, bool noRip);

// Reads the other three files in order for the caller of `drop`. A file
// that cannot be opened (or a host configuration or USERS.SYS header that
// cannot be read) is reported with its path and ends the run. USERS.SYS is
// opened read-only: the door never changes the host's users.
HostSession readHostFiles(StartupContext& start, const DropFile& drop, const std::string& nodeRoot,
                          const std::string& pcbdatPath);

}  // namespace korva::door

// What every profile command works with, lent by the session for the run:
// the caller's terminal, the door's file services, the values start-up
// read, the transfer log and KORVA.DAT as the run holds them. A command
// that ends the run throws a RunEnded (door/io/run_end.h) up to the
// session.
#pragma once

#include "common/file_services.h"
#include "door/io/caller_terminal.h"
#include "door/profile/profile_settings.h"
#include "door/profile/transfer_log.h"
#include "platform/clock.h"
#include "platform/system.h"

namespace korva::door {

class DatabaseFile;

struct CommandContext {
  CallerTerminal& terminal;
  FileServices& files;
  const ProfileSettings& settings;
  TransferLog& transferLog;
  DatabaseFile& database;
  platform::Clock& clock;
  platform::System& system;
};

}  // namespace korva::door

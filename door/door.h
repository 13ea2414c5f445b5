// One door run: the platform it runs on and every record of its state.
// Operations are free functions of the part they belong to, taking Door&.
#pragma once

#include "common/file_services.h"
#include "common/text_ops.h"
#include "common/text_screen.h"
#include "door/io/console_state.h"
#include "door/io/output_state.h"
#include "door/profile/command_state.h"
#include "door/profile/profile_values.h"
#include "door/session/session.h"
#include "platform/platform.h"
#include "platform/stop_signals.h"

namespace korva::door {

struct Door {
  explicit Door(platform::Platform& p, const platform::StopSignals* stops = nullptr)
      : platform(p), stopSignals(stops), files(p.files), screen(p.display) {}

  platform::Platform& platform;
  const platform::StopSignals* stopSignals;  // none: only the caller's line ends the run
  FileServices files;
  TextScreen screen;
  TokenScanner tokens;
  Session session;
  OutputState out;
  ConsoleState console;
  ProfileValues profile;
  CommandState commands;
};

}  // namespace korva::door

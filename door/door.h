// One door run: the platform it runs on, the caller's terminal and the
// records of the run's state. Operations are free functions of the part
// they belong to, taking Door&. The run implements what the terminal
// reports: its ends run the session end (door/session/session_end.cpp), and
// a stopped display decides the pause before the next menu.
#pragma once

#include "common/file_services.h"
#include "door/io/caller_terminal.h"
#include "door/profile/command_state.h"
#include "door/profile/profile_values.h"
#include "door/session/session.h"
#include "platform/platform.h"
#include "platform/stop_signals.h"

namespace korva::door {

struct Door : SessionEnds, DisplayStops {
  explicit Door(platform::Platform& p, const platform::StopSignals* stops = nullptr)
      : platform(p), stopSignals(stops), files(p.files), terminal(p, *this, *this, stops) {}

  // The terminal takes the session's values of the caller, his line and
  // the console.
  void setUpTerminal();

  [[noreturn]] void hangUp() override;
  [[noreturn]] void timeUsedUp() override;
  [[noreturn]] void keyboardTimedOut() override;
  [[noreturn]] void finish() override;
  [[noreturn]] void fail(ExitStatus status) override;
  void displayStopped(DisplayStop stop) override {
    session.pauseBeforeMenu = stop == DisplayStop::kBreakKey;
  }

  platform::Platform& platform;
  const platform::StopSignals* stopSignals;
  FileServices files;
  Session session;
  ProfileValues profile;
  CommandState commands;
  CallerTerminal terminal;
};

}  // namespace korva::door

/*
 * Carries one run from start-up to its end. run fills values_ through startSession, derives
 * settings_ from them and goes on to the command loop; takeValues puts the same state in place
 * without start-up, for a later runCommands. Either phase ends as a RunEnded, whose reason and
 * status go to end.
 */
#include "door/session/door_session.h"

#include "door/session/command_loop.h"

namespace korva::door {

DoorSession::DoorSession(platform::Platform& platform, const platform::StopSignals* stopSignals)
    : platform_(platform),
      stopSignals_(stopSignals),
      files_(platform.files),
      terminal_(platform, stopSignals),
      transferLog_(files_),
      database_(files_),
      commands_{terminal_, files_,         settings_,      transferLog_,
                database_, platform.clock, platform.system} {}

void DoorSession::run(const DoorArguments& arguments) {
  try {
    StartupContext start{platform_, files_, terminal_};
    startSession(start, arguments, values_, transferLog_);
  } catch (const RunEnded& ended) {
    // end does not return, so nothing below runs on half-read values.
    end(ended.how, ended.status);
  }
  settings_ = profileSettingsOf(values_);
  runCommands();
}

void DoorSession::takeValues(const SessionValues& values) {
  values_ = values;
  settings_ = profileSettingsOf(values_);
  terminal_.setUp(callerSetupOf(values_));
}

void DoorSession::runCommands() {
  CommandLoop loop(commands_, values_, flags_);
  const RunEnded ended = loop.run();
  end(ended.how, ended.status);
}

}  // namespace korva::door

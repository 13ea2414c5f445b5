// One run of the database manager, its parts named: the platform it runs on,
// the stop signals, the files and the screen, the switches of the command
// line, the board's settings (KORVA.CNF and the host's) and the state of the
// run. Main makes one; the start-up and the command it runs take it, and the
// run's end goes back to main as a value (run_end.h).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "common/config_record.h"
#include "common/file_services.h"
#include "common/text_screen.h"
#include "manager/host_values.h"
#include "manager/palette.h"
#include "manager/switches.h"
#include "platform/platform.h"
#include "platform/stop_signals.h"

namespace korva::manager {

struct RunState {
  int64_t freeMemory = 0;      // measured once at start-up
  bool backupOff = false;      // /NOBAK, or "N" to a backup question
  int eventLogHandle = -1;     // the caller log, opened on first use
  int pendingKey = 0;          // a key that arrived during a message box pause
  int runLock = -1;            // the directory's lock, kept to the process's end
  bool markerCreated = false;  // KORVA.DBM is this run's to delete
  bool exiting = false;        // commonExit has begun
  // The messages of the run's message boxes (and the notices a host without
  // a caller log gets), for standard error once the screen is put away (it
  // may be the same terminal).
  std::vector<std::string> failureLines;
};

struct ManagerRun {
  explicit ManagerRun(platform::Platform& p, const platform::StopSignals* stops = nullptr,
                      Switches commandLine = {})
      : platform(p),
        stopSignals(stops),
        files(p.files),
        screen(p.display),
        switches(std::move(commandLine)) {}

  platform::Platform& platform;
  const platform::StopSignals* stopSignals;  // none: nothing stops the run but its end
  FileServices files;
  TextScreen screen;
  Switches switches;  // as main read them; nothing of the run changes them
  ConfigRecord config;
  HostValues host;
  Palette palette = kMonoPalette;
  RunState run;
};

}  // namespace korva::manager

// The node's console around the caller's session, on the local screen: rows
// 24 and 25 (who is on, the session's flags, the clock), the sysop's keys
// that change the flags or the display, and the drop file PCBOARD.SYS the
// flags are written back into, so the host finds the sysop's choices when
// the door ends. It writes the status rows straight into the screen's cells
// (the cursor does not move) and sends nothing to the caller: a key that
// asks for the caller's bell says so to the terminal.
#pragma once

#include <cstdint>
#include <string>

#include "common/text_screen.h"
#include "door/io/caller_setup.h"
#include "door/io/drop_file_image.h"
#include "door/io/session_clock.h"
#include "platform/platform.h"

namespace korva::door {

class NodeConsole {
 public:
  // What a key of the local keyboard was.
  enum class Key {
    kNotSysopKey,  // the caller's to read
    kTaken,        // a sysop key, done
    kRingCaller,   // Alt-B: the terminal rings the caller's bell
  };

  NodeConsole(TextScreen& screen, const SessionClock& clock, platform::Platform& platform)
      : screen_(screen), clock_(clock), system_(platform.system), dropFile_(platform.files) {}

  // The caller's facts and the flags as the drop file holds them; the drop
  // file is written back unless in utility mode or without one.
  void setUp(const CallerSetup& setup);
  const SysopFlags& flags() const { return flags_; }

  // With the display off any key turns it on again. F3 (with a printer),
  // F4 and F7 toggle the printer, page bell and caller alarm, Alt-N and
  // Alt-X the sysop's flag; each writes the drop file back. F9 turns the
  // display off (not in utility mode), Alt-H shows the help line for 15
  // seconds. Other keys with a scan code are taken and do nothing; a
  // LOCAL caller's keys are all his own.
  Key handleKey(int key);
  // The help line goes once its 15 seconds are over (or midnight passed).
  void expireHelpLine();

  void drawStatusLines();
  // The clock, the minutes left and the free memory on the status rows.
  void refreshClock();
  // Whether the minutes left have changed since the status rows showed them.
  bool clockBehind() const { return clock_.minutesLeftText() != shownMinutes_; }

 private:
  void drawCallerLine();
  void drawFlagLine();
  void toggleFlag(bool& flag, size_t position);
  void switchDisplayOn();
  void switchDisplayOff();

  TextScreen& screen_;
  const SessionClock& clock_;
  platform::System& system_;
  DropFileImage dropFile_;
  StatusFacts status_;
  SysopFlags flags_;
  bool utilityMode_ = false;
  int32_t printerPort_ = 0;
  bool helpLineShown_ = false;
  int32_t helpLineExpiry_ = 0;
  std::string shownMinutes_;
};

}  // namespace korva::door

// Which terminal is the sysop's local screen and keyboard.
//
// Until the program knows of a remote caller on standard input and output,
// the terminal it was started on (its standard output) may be the local
// screen; a door learns from the host's files that the caller is there and
// gives that terminal up. A setting that names the local screen's terminal
// (KORVA_CONSOLE) keeps it whatever the caller is on.
#pragma once

namespace korva::platform {

class Console {
 public:
  virtual ~Console() = default;
  // A remote caller talks through standard input and output: nothing of
  // the local screen goes there from now on, and nothing of the program's
  // failure lines when standard error is that terminal or link too.
  virtual void callerOnStandardIo() = 0;

  // The console of a program that never has a caller: nothing to give up.
  static Console& none();
};

}  // namespace korva::platform

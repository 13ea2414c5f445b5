// The signals that end the door, noted from the first moment of the run.
//
// SIGHUP (the caller's line hung up) and SIGTERM (the host or the system
// ends the door) are noted; so are SIGINT and SIGQUIT when another process
// sends them. Ctrl-C and Ctrl-\ typed on a terminal that is not raw yet (a
// caller's pseudo-terminal in the door's first milliseconds) raise nothing:
// break keys reach nothing, as on the PC the door was made for. A noted
// signal wakes any wait and reads as a lost carrier; the run then ends
// through its own shutdown (terminal settings back, PCBSTUFF.KBD written).
// SIGPIPE is ignored, so a caller who hangs up mid-line never kills the door.
#pragma once

namespace korva::platform {

// Installs the handlers; the first thing the door does.
void installStopSignals();
// The signal that asked the run to end, 0 while none has.
int stopSignal();

}  // namespace korva::platform

// The manager's lines in the host's caller log, the sysop's record of what
// ran under /EVENT.
#pragma once

#include <string>

namespace korva::manager {

struct ManagerRun;

// Writes six blanks + text, padded to 62 (a longer text goes on over as many
// such lines as it needs), and a line of 62 asterisks to the caller log, unless eventLogOff is set.
// The log is opened on first use and kept open; a failed open drops the line and is tried again
// next time.
void logEventLine(ManagerRun& m, const std::string& text);

// A line the sysop must see (an area gone, a transfer not counted): in the
// caller log as logEventLine writes it; a host without a caller log
// (icy_board) gets it on standard error with the run's other lines, so that
// cron or the journal holds it.
void logEventNotice(ManagerRun& m, const std::string& text);

}  // namespace korva::manager

// The signals that ask a program to end: SIGHUP (its terminal, the caller's
// line or the sysop's ssh session went away), SIGTERM (the host ends the
// door, a shutdown, `systemctl stop`), SIGINT and SIGQUIT (Ctrl-C and
// Ctrl-\ where a terminal sends them as signals, or a process that sends
// them).
//
// While a PosixStopSignals lives, the first of them is noted instead of
// killing the process, and the wait in progress ends at once
// (PosixWaiter::wake): the program looks at pending() at its safe points and
// ends through its own exit, leaving its files as that exit does. A second
// signal of the same kind ends the process as it would without the handler,
// for a run stuck where it never looks. SIGPIPE is ignored meanwhile: a
// write to a reader that has gone (a caller who hung up, a closed pipe) is an
// error the program sees, not its death.
//
// With BreakKeys::kReachNothing (the door), Ctrl-C and Ctrl-\ typed on a
// terminal that is not raw yet (a caller's pseudo-terminal in the door's
// first milliseconds) are not noted: break keys reach nothing, as on the PC
// the door was made for. Sent by a process they are, as ever.
#pragma once

#include <csignal>

namespace korva::platform {

// The caller's line hanging up, which ends a door's session as sessions end.
constexpr int kHangUpSignal = SIGHUP;

class StopSignals {
 public:
  virtual ~StopSignals() = default;
  // The number of the first stop signal received; 0 while none came.
  virtual int pending() const = 0;
};

class PosixStopSignals final : public StopSignals {
 public:
  enum class BreakKeys { kStop, kReachNothing };

  explicit PosixStopSignals(BreakKeys breakKeys = BreakKeys::kStop);
  ~PosixStopSignals() override;  // puts back the handlers it found
  PosixStopSignals(const PosixStopSignals&) = delete;
  PosixStopSignals& operator=(const PosixStopSignals&) = delete;

  int pending() const override { return noted(); }
  // What the PosixStopSignals that lives has noted (0 when none lives), for
  // the caller's link, which counts such a signal as a lost carrier.
  static int noted();

 private:
  struct sigaction saved_[5]{};
};

}  // namespace korva::platform

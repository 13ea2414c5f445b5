// The signals that ask a program to end: SIGHUP (its terminal or the sysop's
// ssh session went away), SIGTERM (a shutdown, `systemctl stop`) and SIGINT
// (Ctrl-C where the terminal sends it as a signal).
//
// While a PosixStopSignals lives, the first of them is noted instead of
// killing the process, and the wait in progress ends at once
// (PosixWaiter::wake): the program looks at pending() at its safe points and
// ends through its own exit, leaving its files as that exit does. A second
// signal of the same kind ends the process as it would without the handler,
// for a run stuck where it never looks.
#pragma once

#include <csignal>

namespace korva::platform {

class StopSignals {
 public:
  virtual ~StopSignals() = default;
  // The number of the first stop signal received; 0 while none came.
  virtual int pending() const = 0;
};

class PosixStopSignals final : public StopSignals {
 public:
  PosixStopSignals();
  ~PosixStopSignals() override;  // puts back the handlers it found
  PosixStopSignals(const PosixStopSignals&) = delete;
  PosixStopSignals& operator=(const PosixStopSignals&) = delete;

  int pending() const override;

 private:
  struct sigaction saved_[3] {};
};

}  // namespace korva::platform

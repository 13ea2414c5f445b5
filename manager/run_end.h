// The end of a run of the manager as a value. Whatever ends the run (the
// sysop's Esc, a failure, a stop signal seen in a loop) runs the common end
// (commonExit) where it is decided and hands the RunEnd back up to the top of
// its command; main exits with its status. Nothing is thrown for it.
#pragma once

#include <optional>
#include <utility>
#include <variant>

#include "common/program_exit.h"

namespace korva::manager {

// The run has ended: its end has run, and `status` is the program's exit
// status.
struct [[nodiscard]] RunEnd {
  int status = kExitDone;
};

// What a step of a command gives back: nothing while the command goes on, or
// the end of the run, which the caller returns at once.
// Implicit from a RunEnd, so that a step returns the end it was given.
class [[nodiscard]] Ending {
 public:
  Ending() = default;
  Ending(RunEnd end) : end_(end) {}
  explicit operator bool() const { return end_.has_value(); }
  RunEnd operator*() const { return *end_; }

 private:
  std::optional<RunEnd> end_;
};

// A step that gives a value unless it ended the run; implicit from either,
// so that a step returns its value or the end.
template <typename T>
class [[nodiscard]] OrEnd {
 public:
  OrEnd(T value) : v_(std::move(value)) {}
  OrEnd(RunEnd end) : v_(end) {}
  bool ended() const { return std::holds_alternative<RunEnd>(v_); }
  RunEnd end() const { return std::get<RunEnd>(v_); }
  T& operator*() { return std::get<T>(v_); }
  const T& operator*() const { return std::get<T>(v_); }
  T* operator->() { return &std::get<T>(v_); }
  const T* operator->() const { return &std::get<T>(v_); }

 private:
  std::variant<T, RunEnd> v_;
};

}  // namespace korva::manager

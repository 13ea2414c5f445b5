// The first exception that a group of threads threw, kept so that the thread
// that joins them throws it again. An exception must never leave a thread's
// function: that is std::terminate, and the program ends without its own
// exit (its marker left, the terminal raw). The threads of a group watch
// failed() to give up their share of the work and meet the others as
// usual, so that nobody waits for a thread that has stopped.
#pragma once

#include <atomic>
#include <exception>
#include <mutex>

namespace korva {

class ThreadFailure {
 public:
  // Runs `work`; false when it threw, the exception kept (the first of the
  // group only).
  template <typename Work>
  bool guard(Work&& work) noexcept {
    try {
      work();
      return true;
    } catch (...) {
      keep(std::current_exception());
      return false;
    }
  }

  bool failed() const { return failed_.load(); }

  // Throws the kept exception, once every thread of the group is joined.
  void rethrow() {
    if (first_) std::rethrow_exception(first_);
  }

 private:
  void keep(std::exception_ptr e) noexcept {
    std::lock_guard<std::mutex> lock(mutex_);
    if (!first_) first_ = std::move(e);
    failed_ = true;
  }

  std::mutex mutex_;
  std::exception_ptr first_;
  std::atomic<bool> failed_{false};
};

}  // namespace korva

// Cuts one fuzz input into the pieces a target needs: a few leading bytes as
// choices, then length-prefixed texts, then the rest. Running short gives
// zeros and empty texts, so every input is a valid run.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace korva::fuzz {

class FuzzInput {
 public:
  FuzzInput(const uint8_t* data, size_t size) : bytes_(reinterpret_cast<const char*>(data), size) {}

  uint8_t byte() { return at_ < bytes_.size() ? static_cast<uint8_t>(bytes_[at_++]) : 0; }
  // A text of up to `limit` bytes, its length given by the next byte.
  std::string text(size_t limit = 255) {
    const size_t n = std::min<size_t>(byte(), limit);
    return take(n);
  }
  std::string take(size_t n) {
    n = std::min(n, bytes_.size() - at_);
    std::string out = bytes_.substr(at_, n);
    at_ += n;
    return out;
  }
  std::string rest() { return take(bytes_.size() - at_); }
  // The bytes up to the next kSeparator (or the end), and past it.
  std::string part() {
    const size_t end = bytes_.find(kSeparator, at_);
    if (end == std::string::npos) return rest();
    std::string out = bytes_.substr(at_, end - at_);
    at_ = end + kSeparator.size();
    return out;
  }

  // Between the files of an input; the seeds write it the same way.
  static constexpr std::string_view kSeparator = "@@KV@@";

 private:
  std::string bytes_;
  size_t at_ = 0;
};

}  // namespace korva::fuzz

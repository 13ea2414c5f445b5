// The telnet side of a caller link, as a pure byte filter: no I/O, so a test
// feeds it bytes and reads what comes out.
//
// Received: IAC IAC is a data 0xFF; every other command is dropped;
// subnegotiations (IAC SB ... IAC SE) are skipped whole; CR LF and CR NUL
// come out as one CR (the Enter key). Option requests are answered: the door
// agrees to ECHO (it echoes what the caller types), SUPPRESS-GO-AHEAD and
// BINARY (CP437 needs all eight bits) on either side and refuses everything
// else. An answer is only sent when an option's state changes, and each
// refusal at most once per option, so no flood of requests makes the two
// ends talk to each other forever.
// Sent: 0xFF is doubled.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace korva::platform {

namespace telnet {
constexpr uint8_t kIac = 255, kDont = 254, kDo = 253, kWont = 252, kWill = 251;
constexpr uint8_t kSb = 250, kSe = 240;
constexpr uint8_t kBinary = 0, kEcho = 1, kSuppressGoAhead = 3;
}  // namespace telnet

class TelnetCodec {
 public:
  // What the door says first on a fresh connection: it will echo, it will
  // not send go-aheads, and both directions are eight-bit.
  std::string openingRequests();
  // Doubles every 0xFF.
  static std::string encode(std::string_view bytes);
  // Appends the caller's data bytes to `data` and the answers that must go
  // back to the caller, unencoded, to `reply`. State carries over between
  // calls, so a sequence may be split anywhere.
  void decode(std::string_view bytes, std::string& data, std::string& reply);

 private:
  enum class State { kData, kIac, kOption, kSub, kSubIac, kCr };
  enum class Opt : uint8_t { kNo, kYes, kWantYes };

  void option(uint8_t verb, uint8_t opt, std::string& reply);
  static bool supported(uint8_t opt);

  State state_ = State::kData;
  uint8_t verb_ = 0;
  std::array<Opt, 256> us_{};   // options on the door's side (WILL/WONT)
  std::array<Opt, 256> him_{};  // options on the caller's side (DO/DONT)
  std::array<bool, 256> refusedUs_{};
  std::array<bool, 256> refusedHim_{};
};

}  // namespace korva::platform

/*
 * Takes telnet commands out of what the caller sends and doubles 0xFF in what goes back. decode()
 * walks the bytes through a state machine and hands each finished option request to option(),
 * which updates the per-option tables and writes an answer. openingRequests() marks its requests
 * in the same tables, so the caller's agreement is taken as an answer and gets none in return.
 */
#include "platform/telnet_codec.h"

namespace korva::platform {

using namespace telnet;

namespace {
void command(std::string& out, uint8_t verb, uint8_t opt) {
  out += static_cast<char>(kIac);
  out += static_cast<char>(verb);
  out += static_cast<char>(opt);
}
}  // namespace

bool TelnetCodec::supported(uint8_t opt) {
  return opt == kBinary || opt == kEcho || opt == kSuppressGoAhead;
}

std::string TelnetCodec::openingRequests() {
  std::string out;
  for (uint8_t opt : {kEcho, kSuppressGoAhead, kBinary}) {
    // Only options in kNo are asked for, so a second call right after the first returns an empty
    // string.
    if (us_[opt] == Opt::kNo) {
      us_[opt] = Opt::kWantYes;
      command(out, kWill, opt);
    }
  }
  if (him_[kBinary] == Opt::kNo) {
    him_[kBinary] = Opt::kWantYes;
    command(out, kDo, kBinary);
  }
  return out;
}

std::string TelnetCodec::encode(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size());
  for (char c : bytes) {
    out += c;
    if (static_cast<uint8_t>(c) == kIac) out += c;
  }
  return out;
}

// Requests for what the door already has, or has refused once, get no
// answer; that is what keeps a flood of requests from being mirrored back.
void TelnetCodec::option(uint8_t verb, uint8_t opt, std::string& reply) {
  const bool positive = verb == kDo || verb == kWill;
  const bool ourSide = verb == kDo || verb == kDont;
  // DO and DONT speak of the door's side, WILL and WONT of the caller's: DO 1 looks at us_[1] and
  // is agreed to with WILL 1.
  Opt& state = ourSide ? us_[opt] : him_[opt];
  bool& refused = ourSide ? refusedUs_[opt] : refusedHim_[opt];
  const uint8_t agree = ourSide ? kWill : kDo;
  const uint8_t decline = ourSide ? kWont : kDont;

  if (positive) {
    if (state == Opt::kYes) return;
    if (state == Opt::kWantYes) {  // the answer to our own request
      state = Opt::kYes;
      return;
    }
    if (supported(opt)) {
      state = Opt::kYes;
      command(reply, agree, opt);
    } else if (!refused) {
      refused = true;
      command(reply, decline, opt);
    }
    return;
  }
  if (state == Opt::kYes) {
    state = Opt::kNo;
    command(reply, decline, opt);
  } else {
    state = Opt::kNo;  // a refusal of our request, or nothing to do
  }
}

void TelnetCodec::decode(std::string_view bytes, std::string& data, std::string& reply) {
  for (char ch : bytes) {
    const auto c = static_cast<uint8_t>(ch);
    switch (state_) {
      case State::kCr:
        // Set before the fall-through, since the byte may be an IAC or another CR and then picks
        // the next state itself: CR CR gives two CRs.
        state_ = State::kData;
        if (c == '\n' || c == 0) break;
        [[fallthrough]];
      case State::kData:
        if (c == kIac) {
          state_ = State::kIac;
        } else {
          data += ch;
          if (c == '\r') state_ = State::kCr;
        }
        break;
      case State::kIac:
        if (c == kIac) {
          data += ch;
          state_ = State::kData;
        } else if (c == kSb) {
          state_ = State::kSub;
        } else if (c >= kWill && c <= kDont) {
          verb_ = c;
          state_ = State::kOption;
        } else {
          state_ = State::kData;  // NOP, GA, AYT, BRK and the rest
        }
        break;
      case State::kOption:
        option(verb_, c, reply);
        state_ = State::kData;
        break;
      case State::kSub:
        if (c == kIac) state_ = State::kSubIac;
        break;
      case State::kSubIac:
        // Only SE ends the skipping; IAC IAC inside a subnegotiation goes back to kSub, so an
        // escaped 0xFF does not end it.
        state_ = c == kSe ? State::kData : State::kSub;
        break;
    }
  }
}

}  // namespace korva::platform

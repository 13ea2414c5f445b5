// The caller's bytes on a raw telnet connection, cut into reads anywhere.
#include <cstdint>
#include <string>

#include "fuzz_input.h"
#include "platform/telnet_codec.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  korva::fuzz::FuzzInput in(data, size);
  const size_t cut = in.byte();
  const std::string bytes = in.rest();

  korva::platform::TelnetCodec whole, split;
  std::string data1, reply1, data2, reply2;
  whole.decode(bytes, data1, reply1);
  const size_t at = std::min(cut, bytes.size());
  split.decode(std::string_view(bytes).substr(0, at), data2, reply2);
  split.decode(std::string_view(bytes).substr(at), data2, reply2);
  // Where a read ends changes nothing.
  if (data1 != data2 || reply1 != reply2) __builtin_trap();
  // Data never grows, and each answer (three bytes) comes from a request
  // of three bytes at least:
  // no flood of requests makes the ends talk forever.
  if (data1.size() > bytes.size() || reply1.size() > bytes.size()) __builtin_trap();
  // What is sent comes out again as it was.
  if (data1.find('\r') == std::string::npos) {
    korva::platform::TelnetCodec echo;
    std::string back, ignored;
    echo.decode(korva::platform::TelnetCodec::encode(data1), back, ignored);
    if (back != data1 || !ignored.empty()) __builtin_trap();
  }
  return 0;
}

// Bytes from the sysop's terminal, each after a pause the input chooses
// (within or past the lone-ESC time-out).
#include <cstdint>
#include <string>

#include "fuzz_input.h"
#include "platform/key_decoder.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  korva::fuzz::FuzzInput in(data, size);
  const std::string pauses = in.part();
  const std::string bytes = in.rest();
  korva::platform::KeyDecoder decoder;
  int64_t now = 0;
  size_t keys = 0;
  for (size_t i = 0; i < bytes.size(); ++i) {
    const uint8_t pause = i < pauses.size() ? static_cast<uint8_t>(pauses[i]) : 0;
    now += pause < 128 ? pause % 8 : korva::platform::KeyDecoder::kEscTimeoutMs + pause;
    decoder.feed(static_cast<uint8_t>(bytes[i]), now);
    if (pause & 1)
      while (decoder.next(now) != 0) ++keys;
  }
  // Once the terminal is quiet, every byte has become a key or was part of
  // a sequence, and nothing waits any more.
  now += korva::platform::KeyDecoder::kEscTimeoutMs;
  while (decoder.next(now) != 0) ++keys;
  if (decoder.pending() || keys > bytes.size()) __builtin_trap();
  return 0;
}

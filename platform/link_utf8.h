// CP437 to UTF-8 and back, for callers whose terminal speaks UTF-8. Bytes
// below 128 pass unchanged both ways (controls and ANSI sequences included);
// only the upper half of CP437 is translated. A pure filter without I/O.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace korva::platform {

// Each byte of 128..255 becomes the UTF-8 form of its CP437 character.
std::string cp437ToUtf8(std::string_view bytes);

// Whether `text` is UTF-8 with at least one character beyond ASCII: well
// formed throughout, shortest forms only. A CP437 text is practically never
// that: its letters and box characters are single bytes of the upper half,
// which UTF-8 never has alone or in the order of its sequences.
bool looksLikeUtf8(std::string_view text);

// UTF-8 text (a sysop's file written by a Linux editor) as CP437, decoded as
// Utf8Decoder does.
std::string utf8ToCp437(std::string_view text);

// UTF-8 from the caller back to CP437. A sequence may be split between calls.
// A character CP437 does not have gives its nearest look-alike for the
// common typographic ones (dashes, curly quotes, a non-breaking space), else
// "?"; a malformed sequence gives one "?".
class Utf8Decoder {
 public:
  void decode(std::string_view bytes, std::string& out);

 private:
  uint32_t codePoint_ = 0;
  int pending_ = 0;  // continuation bytes still expected
  int length_ = 0;   // length of the sequence being read
};

}  // namespace korva::platform

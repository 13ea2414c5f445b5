// Text operations on byte strings (CP437 bytes; positions 1-based).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace korva {

// Trims blanks and NUL bytes.
std::string trimRight(const std::string& s);
std::string trimLeft(const std::string& s);
std::string trim(const std::string& s);
// Byte value at 1-based `pos`; -1 when pos is 0 or past the end.
int byteAt(const std::string& s, int64_t pos);
// 1-based position of the last occurrence of `sub`, 0 if none.
int64_t findLast(const std::string& s, const std::string& sub);
std::string intToText(int64_t n);
// Base 2..35, digits then letters in either case, optional leading "-".
// Invalid digit, overflow of 32 bits or empty text: false, value unchanged.
bool parseRadix(const std::string& s, int radix, int32_t& value);
// Leading blanks skipped; text that is not a number reads as 0.
int32_t decimalValue(const std::string& s);
// ASCII-only upper case; other bytes unchanged.
inline char upperChar(char c) {
  return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}
std::string upperCase(std::string s);

// Blanks on the right up to `width`; a longer text stays whole.
std::string padRight(std::string_view text, size_t width);
// Blanks on the left up to `width`; a longer text stays whole.
std::string alignRight(std::string_view text, size_t width);
// The last two decimal digits of a number that is not negative.
std::string twoDigits(int n);
// "MM-DD-YY": each number as its last two decimal digits.
std::string shortDateText(int month, int day, int year);

// The token scanner with one shared position.
class TokenScanner {
 public:
  void setTokenDelimiter(char ch) { delimiter_ = ch; }
  void resetTokens() { position_ = 0; }
  // Skips blanks and tabs, returns the text up to the delimiter or the end,
  // and moves past the delimiter. Past the end it gives "".
  std::string nextToken(const std::string& s);

 private:
  char delimiter_ = ',';
  size_t position_ = 0;
};

}  // namespace korva

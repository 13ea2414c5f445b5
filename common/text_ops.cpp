/*
 * Trims, searches, converts and pads byte strings. The trims treat blank and NUL as padding, while
 * the number and token readers skip blanks and tabs. parseRadix refuses bad input, whereas
 * decimalValue turns any text into a number in range. Only TokenScanner keeps state between calls.
 */
#include "common/text_ops.h"

#include <limits>

namespace korva {
namespace {

bool isPad(char c) { return c == ' ' || c == '\0'; }

// Value of a digit in bases up to 36; -1 for anything else.
int digitValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'Z') return c - 'A' + 10;
  if (c >= 'a' && c <= 'z') return c - 'a' + 10;
  return -1;
}

}  // namespace

std::string trimRight(const std::string& s) {
  size_t end = s.size();
  while (end > 0 && isPad(s[end - 1])) --end;
  return s.substr(0, end);
}

std::string trimLeft(const std::string& s) {
  size_t start = 0;
  while (start < s.size() && isPad(s[start])) ++start;
  return s.substr(start);
}

std::string trim(const std::string& s) { return trimLeft(trimRight(s)); }

int byteAt(const std::string& s, int64_t pos) {
  if (pos < 1 || pos > static_cast<int64_t>(s.size())) return -1;
  // Through unsigned char, bytes 128 to 255 stay positive and cannot be taken for the -1 of a bad
  // position.
  return static_cast<unsigned char>(s[pos - 1]);
}

int64_t findLast(const std::string& s, const std::string& sub) {
  // rfind would find an empty text at the end of s; here it counts as not found.
  if (sub.empty() || sub.size() > s.size()) return 0;
  size_t at = s.rfind(sub);
  return at == std::string::npos ? 0 : static_cast<int64_t>(at) + 1;
}

std::string intToText(int64_t n) { return std::to_string(n); }

bool parseRadix(const std::string& s, int radix, int32_t& value) {
  if (radix < 2 || radix > 35) return false;
  size_t i = 0;
  bool negative = false;
  if (i < s.size() && s[i] == '-') {
    negative = true;
    ++i;
  }
  if (i == s.size()) return false;
  // Accumulate as a negative number so that the most negative 32-bit value
  // still fits.
  int64_t acc = 0;
  const int64_t limit = static_cast<int64_t>(std::numeric_limits<int32_t>::min());
  for (; i < s.size(); ++i) {
    int d = digitValue(s[i]);
    if (d < 0 || d >= radix) return false;
    acc = acc * radix - d;
    // Testing after each digit keeps acc near the 32-bit range, so the next multiplication cannot
    // overflow 64 bits however long the text is.
    if (acc < limit) return false;
  }
  // In base 16 "-80000000" gives -2147483648 and passes, but "80000000" would be 2147483648 and is
  // refused.
  if (!negative && -acc > std::numeric_limits<int32_t>::max()) return false;
  value = static_cast<int32_t>(negative ? acc : -acc);
  return true;
}

int32_t decimalValue(const std::string& s) {
  size_t i = 0;
  while (i < s.size() && (s[i] == ' ' || s[i] == '\t')) ++i;
  bool negative = false;
  if (i < s.size() && (s[i] == '-' || s[i] == '+')) negative = s[i++] == '-';
  int64_t acc = 0;
  for (; i < s.size() && s[i] >= '0' && s[i] <= '9'; ++i) {
    acc = acc * 10 + (s[i] - '0');
    // A negative number is clamped before its sign is applied, so it stops at -2147483647.
    if (acc > std::numeric_limits<int32_t>::max()) {
      acc = std::numeric_limits<int32_t>::max();
      break;
    }
  }
  return static_cast<int32_t>(negative ? -acc : acc);
}

std::string twoDigits(int n) {
  return {static_cast<char>('0' + n / 10 % 10), static_cast<char>('0' + n % 10)};
}

std::string upperCase(std::string s) {
  for (char& c : s) c = upperChar(c);
  return s;
}

std::string padRight(std::string_view text, size_t width) {
  std::string padded(text);
  if (padded.size() < width) padded.append(width - padded.size(), ' ');
  return padded;
}

std::string alignRight(std::string_view text, size_t width) {
  if (text.size() >= width) return std::string(text);
  return std::string(width - text.size(), ' ') + std::string(text);
}

std::string shortDateText(int month, int day, int year) {
  return twoDigits(month) + "-" + twoDigits(day) + "-" + twoDigits(year);
}

// The position is an offset into s, so successive calls must pass the same text, with resetTokens
// before another one.
std::string TokenScanner::nextToken(const std::string& s) {
  while (position_ < s.size() && (s[position_] == ' ' || s[position_] == '\t')) {
    ++position_;
  }
  // An empty token is no proof of the end: "a,,b" gives "a", "" and "b".
  if (position_ >= s.size()) return "";
  size_t end = s.find(delimiter_, position_);
  if (end == std::string::npos) end = s.size();
  std::string token = s.substr(position_, end - position_);
  position_ = end + 1;
  return token;
}

}  // namespace korva

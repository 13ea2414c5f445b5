/*
 * Turns configuration bytes into commented "name = value" text and applies such text to bytes
 * again. Both directions walk configFields(), which supplies the name, position, width, kind and
 * record member of a field, so the two stay in step. Reading goes through parseConfigRecord();
 * writing patches single byte ranges in a copy of the base, which is why bytes outside the named
 * fields survive.
 */
#include "tools/kvconf/config_text.h"

#include <charconv>
#include <set>

#include "common/config_fields.h"
#include "common/text_ops.h"

namespace korva::kvconf {
namespace {

// The wording has to fit both after "must be a" in an error and in the comment line above a field.
const char* kindName(ConfigField::Kind kind) {
  switch (kind) {
    case ConfigField::kInt16:
      return "number -32768 to 32767";
    case ConfigField::kByte:
      return "number 0 to 255";
    case ConfigField::kText:
      break;
  }
  return "text";
}

std::string escape(const std::string& value) {
  static const char kHex[] = "0123456789ABCDEF";
  std::string out;
  // The unsigned type keeps c >> 4 within 0 to 15 as an index. "%" is 0x25 and becomes "%25";
  // bytes from 128 up pass unchanged.
  for (unsigned char c : value) {
    if (c < 32 || c == 127 || c == '%') {
      out += '%';
      out += kHex[c >> 4];
      out += kHex[c & 15];
    } else {
      out += static_cast<char>(c);
    }
  }
  return out;
}

int hexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

bool unescape(const std::string& text, std::string& value) {
  value.clear();
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '%') {
      value += text[i];
      continue;
    }
    // Both digits must exist: in "10%" the sign is at index 2 of 3 characters, so this fails.
    if (i + 2 >= text.size()) return false;
    const int high = hexDigit(text[i + 1]);
    const int low = hexDigit(text[i + 2]);
    if (high < 0 || low < 0) return false;
    value += static_cast<char>(high * 16 + low);
    // Skips the two digits; the loop itself steps over the "%".
    i += 2;
  }
  return true;
}

bool parseNumber(const std::string& text, long low, long high, long& value) {
  const char* end = text.data() + text.size();
  auto [ptr, ec] = std::from_chars(text.data(), end, value);
  // ptr == end refuses trailing characters such as "2x". Empty text, a leading "+" and numbers too
  // big for a long fail in from_chars.
  return ec == std::errc() && ptr == end && value >= low && value <= high;
}

std::string fieldText(const ConfigRecord& r, const ConfigField& f) {
  switch (f.kind) {
    case ConfigField::kInt16:
      return std::to_string(r.*f.int16Member);
    case ConfigField::kByte:
      return std::to_string(r.*f.byteMember);
    case ConfigField::kText:
      break;
  }
  return escape(r.*f.textMember);
}

// Blanks and tabs around a text are not part of it.
std::string strip(const std::string& s) {
  const size_t b = s.find_first_not_of(" \t\r");
  if (b == std::string::npos) return std::string();
  return s.substr(b, s.find_last_not_of(" \t\r") - b + 1);
}

}  // namespace

std::string configToText(const std::string& bytes) {
  const ConfigRecord record = parseConfigRecord(bytes);
  std::string out =
      "# KORVA.CNF settings (kvconf). One \"name = value\" line per field; lines starting\n"
      "# with \"#\" are comments. Text values stand as written after the \"=\"; a byte\n"
      "# below 32, 127 or \"%\" is written %XX. Write the file back with\n"
      "# \"kvconf write THIS-FILE KORVA.CNF\".\n";
  for (const ConfigField& f : configFields()) {
    out +=
        "\n# " + std::string(f.meaning) + "\n# position " + std::to_string(f.position) + ", " +
        (f.kind == ConfigField::kText ? "text of at most " + std::to_string(f.width) + " characters"
                                      : std::string(kindName(f.kind))) +
        "\n";
    out += std::string(f.name) + " = " + fieldText(record, f) + "\n";
  }
  return out;
}

// Fields are written as their lines are read, so after a failure `bytes` may hold part of the
// changes and must not be used.
bool textToConfig(const std::string& text, const std::string& base, std::string& bytes,
                  std::string& error) {
  bytes = base;
  // Pads a short base with NULs and never cuts a longer one.
  if (bytes.size() < kConfigRecordSize) bytes.resize(kConfigRecordSize, '\0');
  // Taken before any line is applied, so text values are compared with the original ones.
  const ConfigRecord before = parseConfigRecord(bytes);
  std::set<std::string> seen;

  size_t start = 0;
  for (int lineNumber = 1; start < text.size(); ++lineNumber) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    const std::string line = strip(text.substr(start, end - start));
    // After a last line without a newline this passes text.size() and ends the loop.
    start = end + 1;
    if (line.empty() || line[0] == '#') continue;

    const std::string where = "line " + std::to_string(lineNumber) + ": ";
    // The first "=" divides the line, so a value may contain more of them.
    const size_t equals = line.find('=');
    if (equals == std::string::npos) {
      error = where + "\"name = value\" expected";
      return false;
    }
    const std::string name = strip(line.substr(0, equals));
    const std::string valueText = strip(line.substr(equals + 1));
    const ConfigField* field = nullptr;
    for (const ConfigField& f : configFields()) {
      if (name == f.name) field = &f;
    }
    if (field == nullptr) {
      error = where + "unknown field \"" + name + "\"";
      return false;
    }
    if (!seen.insert(name).second) {
      error = where + name + " is given twice";
      return false;
    }

    // Positions in the table count from 1, offsets in the string from 0.
    const size_t offset = static_cast<size_t>(field->position - 1);
    long number = 0;
    switch (field->kind) {
      case ConfigField::kInt16:
      case ConfigField::kByte: {
        const bool isByte = field->kind == ConfigField::kByte;
        if (!parseNumber(valueText, isByte ? 0 : -32768, isByte ? 255 : 32767, number)) {
          error = where + name + " must be a " + kindName(field->kind);
          return false;
        }
        // Low byte first; for -2 the masks give FE and then FF. parseNumber() has already checked
        // the range, so no bits are lost.
        bytes[offset] = static_cast<char>(number & 0xFF);
        if (!isByte) bytes[offset + 1] = static_cast<char>((number >> 8) & 0xFF);
        break;
      }
      case ConfigField::kText: {
        std::string value;
        if (!unescape(valueText, value)) {
          error = where + name + ": \"%\" must be followed by two hexadecimal digits";
          return false;
        }
        // Measured after unescaping, so "%0D" counts as one character against the width.
        if (value.size() > static_cast<size_t>(field->width)) {
          error = where + name + " holds at most " + std::to_string(field->width) + " characters";
          return false;
        }
        // An unchanged value keeps the bytes it was read from.
        if (value == before.*field->textMember) break;
        // Blanks fill the whole width, so nothing of a longer old value remains behind a shorter
        // new one.
        value.resize(static_cast<size_t>(field->width), ' ');
        bytes.replace(offset, value.size(), value);
        break;
      }
    }
  }
  return true;
}

}  // namespace korva::kvconf

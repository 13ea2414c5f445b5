/*
 * Turns configuration bytes into commented text and applies such text back onto bytes. Both ways
 * follow the table from configFields(), which gives a field's name, position, width, range and
 * record member. Values are read through parseConfigRecord, but written straight into the file's
 * bytes, which leaves everything outside the named fields alone. newConfigBytes fills in its
 * defaults through textToConfig, and textToConfig calls newConfigBytes when it gets no base, so a
 * change to one must keep the other working.
 */
#include "tools/kvconf/config_text.h"

#include <algorithm>
#include <charconv>
#include <set>
#include <string_view>

#include "common/config_fields.h"
#include "common/text_ops.h"

namespace korva::kvconf {
namespace {

// "number 1 to 3", or "text".
std::string kindName(const ConfigField& f) {
  if (f.kind == ConfigField::kText) return "text";
  return "number " + std::to_string(f.low) + " to " + std::to_string(f.high);
}

// A range narrower than the field's type: its values have meanings.
bool narrowed(const ConfigField& f) {
  return f.kind == ConfigField::kInt16 ? f.low != -32768 || f.high != 32767
                                       : f.low != 0 || f.high != 255;
}

// The meaning and the rejected value are added only for a narrowed range: databaseType, 1 to 3,
// gets them; eventLogOff, 0 to 255, does not.
std::string outOfRange(const ConfigField& f, const std::string& value) {
  std::string text = std::string(f.name) + " must be a " + kindName(f);
  if (narrowed(f)) text += " (" + std::string(f.meaning) + "), not " + value;
  return text;
}

// Not for text fields: whatever is not kInt16 is read through byteMember.
long numberOf(const ConfigRecord& r, const ConfigField& f) {
  return f.kind == ConfigField::kInt16 ? r.*f.int16Member : r.*f.byteMember;
}

// The settings of a new file: what a usual board starts with.
constexpr const char* kNewFileText =
    "uploaderSecurity = 10\n"
    "uploadDateSecurity = 10\n"
    "downloadCountSecurity = 10\n"
    "lastDownloadSecurity = 10\n"
    "profileLogMode = 1\n"
    "databaseType = 3\n"
    "privilegedSecurity = 100\n"
    "unknownUploaderText = NONE\n"
    "uploaderReportSecurity = 10\n"
    "topMinimumDownloads = 1\n";

std::string escape(const std::string& value) {
  static const char kHex[] = "0123456789ABCDEF";
  std::string out;
  // Unsigned, because where char is signed a byte from 128 up would be negative, pass for a
  // control byte and index kHex below zero. A carriage return, 13, becomes %0D: 13 >> 4 is 0 and
  // 13 & 15 is 13.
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
    // Two characters must follow the percent sign. In "10%" it is at index 2 and the size is 3, so
    // 4 >= 3 refuses it.
    if (i + 2 >= text.size()) return false;
    const int high = hexDigit(text[i + 1]);
    const int low = hexDigit(text[i + 2]);
    if (high < 0 || low < 0) return false;
    value += static_cast<char>(high * 16 + low);
    i += 2;
  }
  return true;
}

bool parseNumber(const std::string& text, long low, long high, long& value) {
  const char* end = text.data() + text.size();
  auto [ptr, ec] = std::from_chars(text.data(), end, value);
  // from_chars stops at the first character that is no digit, so ptr == end is what refuses "2x".
  // Empty text, a leading "+" and numbers too big for a long come back as errors in ec.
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
  // The carriage return is in the set because textToConfig splits at line feeds, which leaves it
  // at the end of a CR LF line.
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
                                      : kindName(f)) +
        "\n";
    out += std::string(f.name) + " = " + fieldText(record, f) + "\n";
  }
  return out;
}

std::string tooLongText(const ConfigField& f, size_t length) {
  std::string text = std::string(f.name) + " holds at most " + std::to_string(f.width) +
                     " characters, this one has " + std::to_string(length);
  if (std::string_view(f.name).ends_with("Path")) {
    text +=
        ": name the file by a shorter path, such as a symbolic link to its directory "
        "(ln -s /long/path/to/pcb /srv/pcb)";
  }
  return text;
}

std::string newConfigBytes() {
  std::string bytes(kConfigRecordSize, '\0');
  for (const ConfigField& f : configFields()) {
    if (f.kind == ConfigField::kText) bytes.replace(f.position - 1, f.width, f.width, ' ');
  }
  // The format must be in place before textToConfig runs: its last check refuses a configFormat
  // below 20, and kNewFileText does not give one.
  bytes[0] = static_cast<char>(kConfigFormat & 0xFF);
  bytes[1] = static_cast<char>(kConfigFormat >> 8);
  std::string filled, error;
  // The base passed here must not be empty: textToConfig would then call this function again,
  // without end.
  textToConfig(kNewFileText, bytes, filled, error);
  return filled;
}

std::string configFileProblem(const std::string& bytes) {
  const std::string_view start(bytes.data(), std::min<size_t>(bytes.size(), 64));
  // This comes before the length check, so that a short text is called a text and not a file of
  // too few bytes.
  if (start.starts_with("#") || start.find(" = ") != std::string_view::npos ||
      start.starts_with("\xEF\xBB\xBF")) {
    return "is a text file, not a KORVA.CNF: kvconf write turns such a text into one";
  }
  if (bytes.size() < kConfigRecordSize) {
    return "is " + std::to_string(bytes.size()) + " bytes, not a KORVA.CNF (" +
           std::to_string(kConfigRecordSize) + " bytes or more)";
  }
  // A setup tool writes a small format number and a database type of at
  // most 3; any other file's bytes there are something else.
  const ConfigRecord r = parseConfigRecord(bytes);
  // Wider than the ranges textToConfig insists on: a file with format 19 and database type 0 gets
  // through, so it can still be shown, and be written once the text gives both fields.
  if (r.configFormat < 0 || r.configFormat > 999 || r.databaseType > 3) {
    return "is not a KORVA.CNF: its format number reads " + std::to_string(r.configFormat) +
           " and its database type " + std::to_string(r.databaseType);
  }
  return "";
}

// Applies the lines one by one, then checks the numbers of the whole record. The output changes as
// lines are read, so after a false return it may hold some of the new values and must not be
// written to a file.
bool textToConfig(const std::string& text, const std::string& base, std::string& bytes,
                  std::string& error) {
  bytes = base.empty() ? newConfigBytes() : base;
  if (bytes.size() < kConfigRecordSize) bytes.resize(kConfigRecordSize, '\0');
  const ConfigRecord before = parseConfigRecord(bytes);
  std::set<std::string> seen;

  // An editor's byte order mark is no part of the first line.
  size_t start = text.rfind("\xEF\xBB\xBF", 0) == 0 ? 3 : 0;
  for (int lineNumber = 1; start < text.size(); ++lineNumber) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    const std::string line = strip(text.substr(start, end - start));
    start = end + 1;
    if (line.empty() || line[0] == '#') continue;

    const std::string where = "line " + std::to_string(lineNumber) + ": ";
    // The first "=" divides the line, so a value may hold more of them: "a = b=c" gives "b=c".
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

    // Table positions count from 1: databaseType, at position 22, is offset 21.
    const size_t offset = static_cast<size_t>(field->position - 1);
    long number = 0;
    switch (field->kind) {
      case ConfigField::kInt16:
      case ConfigField::kByte: {
        const bool isByte = field->kind == ConfigField::kByte;
        if (!parseNumber(valueText, field->low, field->high, number)) {
          error = where + outOfRange(*field, valueText);
          return false;
        }
        // Low byte first: -2 gives FE here, and (-2 >> 8) & 0xFF gives FF for the next byte.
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
        // Measured after decoding, so "%25" takes one byte of the width.
        if (value.size() > static_cast<size_t>(field->width)) {
          error = where + tooLongText(*field, value.size());
          return false;
        }
        // An unchanged value keeps the bytes it was read from.
        if (value == before.*field->textMember) break;
        // Padding to the full width clears the rest of a longer old value and keeps the
        // replacement the same length, as any other length would shift the fields behind it.
        value.resize(static_cast<size_t>(field->width), ' ');
        bytes.replace(offset, value.size(), value);
        break;
      }
    }
  }
  // A value the text left as the file had it must be one the programs take
  // too: a file they refuse is no file to write.
  const ConfigRecord after = parseConfigRecord(bytes);
  for (const ConfigField& f : configFields()) {
    if (f.kind == ConfigField::kText) continue;
    const long value = numberOf(after, f);
    // Numbers set by the text have passed this range already, so one that fails here came from the
    // base, and there is no line number to give.
    if (value < f.low || value > f.high) {
      error = outOfRange(f, std::to_string(value)) + " (as the file holds it: give " + f.name +
              " in the text)";
      return false;
    }
  }
  return true;
}

}  // namespace korva::kvconf

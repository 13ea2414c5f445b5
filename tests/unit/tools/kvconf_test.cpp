/*
 * Checks the conversion between settings text and record bytes in both directions. write() and
 * failure() wrap textToConfig() and assert its result, so a test can compare plain strings. The
 * cases cover field positions, a byte-exact round trip, untouched bytes around changed fields, and
 * the message for each kind of bad line.
 */
#include <gtest/gtest.h>

#include "common/config_fields.h"
#include "common/config_record.h"
#include "tools/kvconf/config_text.h"

namespace korva::kvconf {
namespace {

std::string write(const std::string& text, const std::string& base = "") {
  std::string bytes, error;
  EXPECT_TRUE(textToConfig(text, base, bytes, error)) << error;
  return bytes;
}

std::string failure(const std::string& text) {
  std::string bytes, error;
  EXPECT_FALSE(textToConfig(text, "", bytes, error)) << text;
  return error;
}

TEST(KvconfText, WritesFieldsAtTheirPositions) {
  const std::string bytes = write(
      "# comment\n"
      "configFormat = 20\n"
      "  databaseType=3  \r\n"
      "uploaderSecurity = -2\n"
      "transferLogPath = C:\\PCB\\MAIN\\DOWNLOAD.TXT\n"
      "commandPrompt = 50%25 off%0D?\n");
  ASSERT_EQ(bytes.size(), kConfigRecordSize);
  // Numbers are stored low byte first: 20 is 14 00, and -2 below is FE FF.
  EXPECT_EQ(bytes.substr(0, 2), std::string("\x14\x00", 2));
  EXPECT_EQ(bytes[21], 3);
  EXPECT_EQ(bytes.substr(6, 2), "\xFE\xFF");
  // The path has 24 characters, so 17 blanks fill the field's 41 bytes.
  EXPECT_EQ(bytes.substr(34, 41), "C:\\PCB\\MAIN\\DOWNLOAD.TXT" + std::string(17, ' '));
  const ConfigRecord r = parseConfigRecord(bytes);
  EXPECT_EQ(r.commandPrompt, "50% off\r?");
}

TEST(KvconfText, RoundTripIsExactAndKeepsReservedBytes) {
  std::string base(1300, '\0');
  // Stepping by 7 passes through all 256 byte values, and 1300 bytes exceed the record, so the
  // tail past it is tested too.
  for (size_t i = 0; i < base.size(); ++i) base[i] = static_cast<char>(i * 7 + 3);
  // Text fields as a setup tool may leave them: NUL padding, control bytes.
  base.replace(34, 41, std::string("C:\\LOG\0\0\0", 9) + std::string(32, '\0'));
  base.replace(140, 60, "Name%\x01?" + std::string(53, ' '));
  const std::string text = configToText(base);
  EXPECT_EQ(write(text, base), base);
  // Without the base the reserved bytes are lost, but the text shows none of them and must come
  // out equal.
  EXPECT_EQ(configToText(write(text)), text) << "the same text from a fresh file";
  for (const ConfigField& f : configFields()) {
    // The leading newline makes the name match at the start of a line, not inside a comment.
    EXPECT_NE(text.find(std::string("\n") + f.name + " = "), std::string::npos) << f.name;
  }
}

TEST(KvconfText, ChangedFieldsOnlyTouchTheirBytes) {
  const std::string base(1125, 'x');
  const std::string bytes = write("extensionOverride = ZI\neventLogOff = 1\n", base);
  std::string expected = base;
  expected.replace(200, 3, "ZI ");
  // Offset 1124 is position 1125, the last byte of the record.
  expected[1124] = 1;
  EXPECT_EQ(bytes, expected);
}

TEST(KvconfText, RejectsBadLines) {
  struct Case {
    const char* text;
    const char* error;
  };
  // Numbers lie one step outside their range, and the blank lines in the second case prove that
  // skipped lines are counted.
  const Case cases[] = {
      {"configFormat 20\n", "line 1: \"name = value\" expected"},
      {"\n\nnoSuchField = 1\n", "line 3: unknown field \"noSuchField\""},
      {"databaseType = 256\n", "line 1: databaseType must be a number 0 to 255"},
      {"databaseType = -1\n", "line 1: databaseType must be a number 0 to 255"},
      {"configFormat = 32768\n", "line 1: configFormat must be a number -32768 to 32767"},
      {"configFormat = 2x\n", "line 1: configFormat must be a number -32768 to 32767"},
      {"extensionOverride = ZIPX\n", "line 1: extensionOverride holds at most 3 characters"},
      {"zippyPrompt = 10%\n",
       "line 1: zippyPrompt: \"%\" must be followed by two hexadecimal digits"},
      {"eventLogOff = 1\neventLogOff = 0\n", "line 2: eventLogOff is given twice"},
  };
  for (const Case& c : cases) EXPECT_EQ(failure(c.text), c.error);
}

}  // namespace
}  // namespace korva::kvconf

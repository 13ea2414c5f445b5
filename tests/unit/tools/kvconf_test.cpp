/*
 * Checks the conversion between configuration bytes and their text form, and the messages given
 * when either is refused. Two helpers wrap textToConfig: one expects success and hands back the
 * bytes, the other expects failure and hands back the message. Bytes are compared at literal
 * offsets, one less than the positions in the field table, so a field that moves shows up here.
 * Messages are compared whole, so a new wording in the library or in a field's meaning has to be
 * made here too.
 */
#include <gtest/gtest.h>

#include "common/config_fields.h"
#include "common/config_record.h"
#include "tools/kvconf/config_text.h"

namespace korva::kvconf {
namespace {

// An empty base makes textToConfig start from newConfigBytes(). A gtest ASSERT cannot stand in a
// function that returns a value, so a failed EXPECT still hands the bytes on.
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
  // Numbers are stored low byte first: 20 is 14 00 in hexadecimal. The length 2 is needed because
  // the literal holds a NUL, where a plain C string would end.
  EXPECT_EQ(bytes.substr(0, 2), std::string("\x14\x00", 2));
  EXPECT_EQ(bytes[21], 3);
  EXPECT_EQ(bytes.substr(6, 2), "\xFE\xFF");
  EXPECT_EQ(bytes.substr(34, 41), "C:\\PCB\\MAIN\\DOWNLOAD.TXT" + std::string(17, ' '));
  const ConfigRecord r = parseConfigRecord(bytes);
  EXPECT_EQ(r.commandPrompt, "50% off\r?");
}

// Any bytes in the reserved positions, and in the fields values the
// programs take.
std::string noisyBase() {
  std::string base(1300, '\0');
  // The step of 7 is odd, so a value comes back only after 256 bytes and a shifted write shows.
  // The base is 175 bytes longer than the record, which also covers the tail that no field
  // describes.
  for (size_t i = 0; i < base.size(); ++i) base[i] = static_cast<char>(i * 7 + 3);
  base.replace(0, 2, std::string("\x16\x00", 2));  // format 22
  base[8] = 1;                                     // ownListingOff
  base[9] = 2;                                     // archiveInspection
  base[20] = 0;                                    // profileLogMode
  // Left to the pattern, this byte would be 21 * 7 + 3 = 150, and the last check in textToConfig
  // would refuse the base.
  base[21] = 2;                                    // databaseType
  return base;
}

TEST(KvconfText, RoundTripIsExactAndKeepsReservedBytes) {
  std::string base = noisyBase();
  // Text fields as a setup tool may leave them: NUL padding, control bytes.
  base.replace(34, 41, std::string("C:\\LOG\0\0\0", 9) + std::string(32, '\0'));
  base.replace(140, 60, "Name%\x01?" + std::string(53, ' '));
  const std::string text = configToText(base);
  // Exact although the path is padded with NULs and not blanks: textToConfig leaves a text field
  // alone when its value equals the one parsed from the base.
  EXPECT_EQ(write(text, base), base);
  EXPECT_EQ(configToText(write(text)), text) << "the same text from a fresh file";
  for (const ConfigField& f : configFields()) {
    // The leading line feed ties the match to a settings line, not to a mention in a comment.
    EXPECT_NE(text.find(std::string("\n") + f.name + " = "), std::string::npos) << f.name;
  }
}

TEST(KvconfText, ChangedFieldsOnlyTouchTheirBytes) {
  const std::string base = noisyBase();
  const std::string bytes = write("extensionOverride = ZI\neventLogOff = 1\n", base);
  std::string expected = base;
  // Two characters in a field of three: the third becomes a blank.
  expected.replace(200, 3, "ZI ");
  expected[1124] = 1;
  EXPECT_EQ(bytes, expected);
}

// A new file from a text of two fields is one both programs take.
TEST(KvconfText, ANewFileHasTheCurrentFormatAndAUsualBoardsSettings) {
  const ConfigRecord r =
      parseConfigRecord(write("transferLogPath = /srv/bbs/pcb/DOWNLOAD.TXT\n"
                              "privilegedSecurity = 110\n"));
  EXPECT_EQ(r.configFormat, kConfigFormat);
  EXPECT_EQ(r.databaseType, 3);
  EXPECT_EQ(r.privilegedSecurity, 110);
  EXPECT_EQ(r.uploaderSecurity, 10);
  EXPECT_EQ(r.transferLogPath, "/srv/bbs/pcb/DOWNLOAD.TXT");
  EXPECT_EQ(r.managerLogPath, "");
  // As an editor leaves it: a byte order mark, CR LF, no final line end.
  EXPECT_EQ(parseConfigRecord(write("\xEF\xBB\xBF"
                                    "databaseType = 2\r\neventLogOff = 1"))
                .databaseType,
            2);
}

// A file of an old setup tool (format 19, database type 0) is not written
// back as it is: both programs would refuse it.
TEST(KvconfText, ValuesLeftAsTheFileHoldsThemMustBeTakenToo) {
  std::string old = noisyBase();
  old[0] = 19;
  old[21] = 0;
  std::string bytes, error;
  EXPECT_FALSE(textToConfig("eventLogOff = 1\n", old, bytes, error));
  // No line number stands in front, since no line of the text is at fault. Both fields are out of
  // range, but the check stops at the first one in table order.
  EXPECT_EQ(error,
            "configFormat must be a number 20 to 32767 (format number of the file; both programs "
            "require 20 or more), not 19 (as the file holds it: give configFormat in the text)");
  EXPECT_TRUE(textToConfig("configFormat = 20\ndatabaseType = 3\n", old, bytes, error)) << error;
}

TEST(KvconfText, WhatIsNoKorvaCnf) {
  EXPECT_EQ(configFileProblem(newConfigBytes()), "");
  EXPECT_EQ(configFileProblem(noisyBase()), "");
  EXPECT_EQ(configFileProblem(std::string(100, '\0')),
            "is 100 bytes, not a KORVA.CNF (1125 bytes or more)");
  // Long enough to pass for a record: it is the " = " within the first 64 bytes that marks it as
  // text.
  EXPECT_EQ(configFileProblem("databaseType = 3\n" + std::string(2000, 'x')),
            "is a text file, not a KORVA.CNF: kvconf write turns such a text into one");
  // The letter x is 120, so the two format bytes read 120 * 256 + 120 = 30840.
  EXPECT_EQ(configFileProblem(std::string(1200, 'x')),
            "is not a KORVA.CNF: its format number reads 30840 and its database type 120");
}

TEST(KvconfText, RejectsBadLines) {
  struct Case {
    const char* text;
    const char* error;
  };
  const Case cases[] = {
      {"configFormat 20\n", "line 1: \"name = value\" expected"},
      {"\n\nnoSuchField = 1\n", "line 3: unknown field \"noSuchField\""},
      {"databaseType = 7\n",
       "line 1: databaseType must be a number 1 to 3 (1 transfer log only, 2 transfer database "
       "only, 3 database plus the newer log), not 7"},
      {"databaseType = -1\n",
       "line 1: databaseType must be a number 1 to 3 (1 transfer log only, 2 transfer database "
       "only, 3 database plus the newer log), not -1"},
      {"eventLogOff = 256\n", "line 1: eventLogOff must be a number 0 to 255"},
      {"uploaderSecurity = 32768\n", "line 1: uploaderSecurity must be a number -32768 to 32767"},
      {"uploaderSecurity = 2x\n", "line 1: uploaderSecurity must be a number -32768 to 32767"},
      {"configFormat = 19\n",
       "line 1: configFormat must be a number 20 to 32767 (format number of the file; both "
       "programs require 20 or more), not 19"},
      {"extensionOverride = ZIPX\n",
       "line 1: extensionOverride holds at most 3 characters, this one has 4"},
      {"transferLogPath = /srv/bbs/a/rather/long/path/to/the/host/DOWNLOAD.TXT\n",
       "line 1: transferLogPath holds at most 41 characters, this one has 52: name the file by a "
       "shorter path, such as a symbolic link to its directory (ln -s /long/path/to/pcb "
       "/srv/pcb)"},
      {"zippyPrompt = 10%\n",
       "line 1: zippyPrompt: \"%\" must be followed by two hexadecimal digits"},
      {"eventLogOff = 1\neventLogOff = 0\n", "line 2: eventLogOff is given twice"},
  };
  for (const Case& c : cases) EXPECT_EQ(failure(c.text), c.error);
}

}  // namespace
}  // namespace korva::kvconf

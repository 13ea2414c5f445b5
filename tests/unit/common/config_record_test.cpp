/*
 * Builds configuration records byte by byte and checks that parseConfigRecord finds each field at
 * its fixed position, also in a file that is cut short. The field table is checked against the
 * record size, and inConferenceList is run through a table of lists and conference numbers.
 */
#include "common/config_record.h"

#include <gtest/gtest.h>

#include "common/config_fields.h"

namespace korva {
namespace {

// Positions count from 1, as in the field table. The bytes replace as many old ones, so the file
// keeps its length as long as they fit inside it.
void put(std::string& file, int pos, const std::string& bytes) {
  file.replace(pos - 1, bytes.size(), bytes);
}

TEST(ConfigRecord, ReadsEveryKindOfFieldAtItsPosition) {
  std::string file(1125, '\0');
  // Numbers are stored low byte first, so 2C 01 below is 0x012C, 300. The explicit length keeps a
  // zero byte that would otherwise end the literal.
  put(file, 1, std::string("\x14\x00", 2));  // 20
  put(file, 7, std::string("\xFF\xFF", 2));  // -1
  put(file, 10, "\x02");
  put(file, 22, "\x03");
  put(file, 23, std::string("\x2C\x01", 2));  // 300
  put(file, 35, "  C:\\PCB\\DOWNLOAD.TXT   ");
  put(file, 76, std::string(25, ' '));
  put(file, 201, "ZIP");
  put(file, 386, std::string("\x00\x80", 2));  // -32768
  // 10 characters and 31 NULs: the padding may be NULs as well as blanks, and neither is part of
  // the value.
  put(file, 1042, std::string("D:\\LOG.TXT") + std::string(31, '\0'));
  put(file, 1123, std::string("\x05\x00", 2));
  put(file, 1125, "\xC8");

  const ConfigRecord r = parseConfigRecord(file);
  EXPECT_EQ(r.configFormat, 20);
  EXPECT_EQ(r.uploaderSecurity, -1);
  EXPECT_EQ(r.archiveInspection, 2);
  EXPECT_EQ(r.databaseType, 3);
  EXPECT_EQ(r.privilegedSecurity, 300);
  EXPECT_EQ(r.transferLogPath, "C:\\PCB\\DOWNLOAD.TXT");
  EXPECT_EQ(r.unknownUploaderText, "");
  EXPECT_EQ(r.extensionOverride, "ZIP");
  EXPECT_EQ(r.uploaderReportSecurity, -32768);
  EXPECT_EQ(r.managerLogPath, "D:\\LOG.TXT");
  EXPECT_EQ(r.topMinimumDownloads, 5);
  EXPECT_EQ(r.eventLogOff, 200);
}

TEST(ConfigRecord, ShortFileReadsMissingPositionsAsZeroOrEmpty) {
  std::string file(387, ' ');
  put(file, 1, std::string("\x15\x00", 2));
  put(file, 22, "\x01");
  put(file, 386, "\x07");  // a field cut by the end of the file keeps what is there
  // Leaves only the low byte of the two-byte field at 386. The missing high byte reads as 0,
  // giving 7; the blank that stood there would have made it 0x2007.
  file.resize(386);
  const ConfigRecord r = parseConfigRecord(file);
  EXPECT_EQ(r.configFormat, 21);
  EXPECT_EQ(r.uploaderReportSecurity, 7);
  EXPECT_EQ(r.hostConfigPath, "");
  EXPECT_EQ(r.eventLogOff, 0);
  EXPECT_EQ(parseConfigRecord("").databaseType, 0);
}

TEST(ConfigRecord, FieldTableIsOrderedAndFitsTheRecord) {
  int end = 0;
  for (const ConfigField& f : configFields()) {
    // Each field must start after the last byte of the one before, so gaps are allowed and
    // overlaps are not.
    EXPECT_GT(f.position, end) << f.name;
    end = f.position + f.width - 1;
  }
  EXPECT_EQ(end, static_cast<int>(kConfigRecordSize));
}

TEST(InConferenceList, NamesNumbersAndRanges) {
  struct Case {
    const char* list;
    int64_t conference;
    bool expected;
  };
  // An empty item ends the list, so "1,,5" does not hold 5. A range must rise, which leaves "5-5"
  // and "9-5" empty. Text that is no number counts as 0, and only the first 20 items are looked
  // at.
  const Case cases[] = {
      {"1,5-9,12", 1, true},
      {"1,5-9,12", 5, true},
      {"1,5-9,12", 7, true},
      {"1,5-9,12", 9, true},
      {"1,5-9,12", 12, true},
      {"1,5-9,12", 4, false},
      {"1,5-9,12", 10, false},
      {"1,,5", 1, true},
      {"1,,5", 5, false},
      {"9-5", 7, false},
      {"5-5", 5, false},
      {"-5", 5, false},
      {"-5", 0, false},
      {"5-", 5, false},
      {"ABC", 0, true},
      {"ABC", 1, false},
      {" 3, 4", 4, true},
      {"", 0, false},
      {"0-70000", 65535, true},
      {"1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16,17,18,19,20,21", 20, true},
      {"1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16,17,18,19,20,21", 21, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(inConferenceList(c.list, c.conference), c.expected)
        << '"' << c.list << "\" " << c.conference;
  }
}

}  // namespace
}  // namespace korva

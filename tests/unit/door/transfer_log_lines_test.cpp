/*
 * Checks the helpers that read the comma-separated transfer log: splitting a line into fields,
 * matching it against a request, finding the lines of a chunk that hold a text, and taking dates
 * from the first and last line. The input is literal text, so no door or file is involved. The
 * selection test builds its lines with splitLogFields, so a fault in the split can show up there
 * as well.
 */
#include "door/profile/transfer_log_lines.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace korva::door {
namespace {

TEST(LogFields, SplitLikeTheWordScanner) {
  struct Case {
    std::string line;
    // Blanks and tabs before a field are dropped and those after it kept, so the name in the
    // second case keeps its two trailing blanks. Two commas in a row give an empty field.
    std::vector<std::string> fields;  // 1..8
    // The second letter decides: UD is a download, UU is not, and neither is a line that is just
    // D.
    bool download;
  } cases[] = {
      {"DD,JOHN DOE,03-04-93,12:30,FILE.ZIP,Z,0,2400",
       {"DD", "JOHN DOE", "03-04-93", "12:30", "FILE.ZIP", "Z", "0", "2400"},
       true},
      {"UU, \t JOHN DOE  ,03-04-93", {"UU", "JOHN DOE  ", "03-04-93", "", "", "", "", ""}, false},
      {"UD,,X", {"UD", "", "X", "", "", "", "", ""}, true},
      {"D", {"D", "", "", "", "", "", "", ""}, false},
      {"", {"", "", "", "", "", "", "", ""}, false},
      // A comma in the name moves every later field one place on.
      {"DD,DOE,JOHN,03-04-93,12:30,FILE.ZIP,Z,0,2400",
       {"DD", "DOE", "JOHN", "03-04-93", "12:30", "FILE.ZIP", "Z", "0"},
       true},
  };
  for (const auto& c : cases) {
    const LogFields f = splitLogFields(c.line);
    // Fields count from 1 and the vector from 0. Fields past the end of the line must still be
    // readable, as empty strings.
    for (int n = 1; n <= 8; ++n) EXPECT_EQ(f.field(n), c.fields[n - 1]) << c.line << " field " << n;
    EXPECT_EQ(f.download, c.download) << c.line;
  }
}

TEST(LogFields, SelectionByRequest) {
  const LogFields down = splitLogFields("DD,JOHN DOE,03-04-93,12:30,FILE.ZIP,Z,0,2400");
  const LogFields up = splitLogFields("XU,JOHN DOE,03-04-93,12:30,FILE.ZIP,Z,0,2400");
  // JOHN DOE stands here in the file name field, so a match on the whole line instead of the name
  // field would wrongly select it.
  const LogFields other = splitLogFields("DD,JANE ROE,03-04-93,12:30,JOHN DOE,Z,0,2400");
  // A profile request compares the file name, the transfer requests the user name, both in full:
  // FILE.ZI does not select FILE.ZIP. A zippy request accepts a line that does not hold its text
  // at all.
  struct Case {
    int kind;
    std::string text;
    const LogFields* line;
    bool selected;
  } cases[] = {
      {kProfileRequest, "FILE.ZIP", &down, true},
      {kProfileRequest, "FILE.ZI", &down, false},
      {kProfileRequest, "JOHN DOE", &down, false},
      {kZippyRequest, "anything", &other, true},
      {kAllTransfersRequest, "JOHN DOE", &down, true},
      {kAllTransfersRequest, "JOHN DOE", &up, true},
      {kAllTransfersRequest, "JOHN DOE", &other, false},
      {kAllTransfersRequest, "JOHN", &down, false},
      {kDownloadsRequest, "JOHN DOE", &down, true},
      {kDownloadsRequest, "JOHN DOE", &up, false},
      {kUploadsRequest, "JOHN DOE", &up, true},
      {kUploadsRequest, "JOHN DOE", &down, false},
      {kUploadsRequest, "JOHN DOE", &other, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(selectsLogLine(c.kind, c.text, *c.line), c.selected)
        << "kind " << c.kind << " text " << c.text << " line " << c.line->field(1);
  }
}

TEST(LogLines, TwoHitsInOneLineGiveTheLineOnce) {
  LogChunk chunk;
  const std::string bytes = "DD,JOHN,1,2,JOHN.ZIP\r\nUU,MARY,1,2,X.ZIP\r\nDD,JOHN,3,4,Y\r\n";
  chunk.bytes = bytes;
  // The text ends in CR LF, so all of it counts as complete lines.
  chunk.completeEnd = bytes.size();
  std::vector<std::string> found;
  forEachLineHolding(chunk, SubstringSearch("JOHN"), [&](std::string_view line) {
    found.emplace_back(line);
    return true;
  });
  // The first line holds JOHN at offset 3 and again in JOHN.ZIP, so after a hit the search has to
  // go on behind that line. Lines arrive without their CR LF.
  EXPECT_EQ(found, (std::vector<std::string>{"DD,JOHN,1,2,JOHN.ZIP", "DD,JOHN,3,4,Y"}));
  found.clear();
  // The search is case-sensitive: lower case finds nothing.
  forEachLineHolding(chunk, SubstringSearch("john"), [&](std::string_view line) {
    found.emplace_back(line);
    return true;
  });
  EXPECT_TRUE(found.empty());
}

TEST(LogLines, FirstAndLastLineDates) {
  EXPECT_EQ(firstLineDateAndTime("DD,JOHN,03-04-93,12:30,F.ZIP,Z,0,1\r\nUU,X,05-06-94,1,2\r\n"),
            std::make_pair(std::string("03-04-93"), std::string("12:30")));
  // Only the first 68 bytes are looked at.
  EXPECT_EQ(firstLineDateAndTime(std::string(60, 'N') + ",,03-04-93,12:30\r\n").first, "03-04-");
  // A short first line does not run into the second.
  EXPECT_EQ(firstLineDateAndTime("DD,JOHN,03-04-93\r\nUU,X,05-06-94,1,2\r\n"),
            std::make_pair(std::string("03-04-93"), std::string("")));

  struct Case {
    std::string chunk;
    // A line with too few fields gives no value, not an empty date.
    std::optional<std::string> date;
  } cases[] = {
      {"DD,A,01-01-93,1\r\nUU,B,02-02-94,2\r\n", "02-02-94"},
      {"DD,A,01-01-93,1\r\nUU,B,02-02-94,2\r", "02-02-94"},  // its LF is past the chunk
      {"UU,B,02-02-94,2\r\n", "02-02-94"},
      {"DD,A,01-01-93,1\r\nUU,B,02-02-94", "02-02-94"},
      {"A\r\n", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(lastLineDate(c.chunk), c.date) << c.chunk;
}

}  // namespace
}  // namespace korva::door

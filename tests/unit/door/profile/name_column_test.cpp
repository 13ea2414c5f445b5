#include "door/profile/name_column.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace korva::door {
namespace {

const std::string kMark(1, kContinued);

TEST(NameColumn, WholeWhenItFitsElseCutWithTheRestBelow) {
  const std::string hundred = std::string(60, 'a') + std::string(40, 'b');
  const struct {
    ColumnShape shape;
    std::string name;
    std::string column;
    std::vector<std::string> more;
  } cases[] = {
      // 8.3 names as ever: padded to the column.
      {kLogRowColumn, "FILE.ZIP", "FILE.ZIP      ", {}},
      {kLogRowColumn, "ABCDEFGH.ZIP", "ABCDEFGH.ZIP  ", {}},
      {kLogRowColumn, "ABCDEFGHI.ZIP", "ABCDEFGHI.ZIP ", {}},  // 13 keep a blank
      // 14 and more: 12, the mark, a blank; the rest from column 34 to 79.
      {kLogRowColumn,
       "ABCDEFGHIJ.ZIP",
       "ABCDEFGHIJ.Z" + kMark + " ",
       {std::string(33, ' ') + "IP"}},
      {kLogRowColumn,
       "My Long Document Name.pdf",
       "My Long Docu" + kMark + " ",
       {std::string(33, ' ') + "ment Name.pdf"}},
      {kLogRowColumn,
       hundred,
       std::string(12, 'a') + kMark + " ",
       {std::string(33, ' ') + std::string(46, 'a'),
        std::string(33, ' ') + std::string(2, 'a') + std::string(40, 'b')}},
      // The report's column: 12 whole, else 11 and the mark; the rest from
      // column 3.
      {kReportRowColumn, "ABCDEFGH.ZIP", "ABCDEFGH.ZIP", {}},
      {kReportRowColumn, "A.ZIP", "A.ZIP       ", {}},
      {kReportRowColumn, "ABCDEFGHI.ZIP", "ABCDEFGHI.Z" + kMark, {"  IP"}},
      {kReportRowColumn,
       hundred,
       std::string(11, 'a') + kMark,
       {"  " + std::string(49, 'a') + std::string(28, 'b'), "  " + std::string(12, 'b')}},
  };
  for (const auto& c : cases) {
    const NameInColumn shown = nameInColumn(c.name, c.shape);
    EXPECT_EQ(shown.column, c.column) << c.name;
    EXPECT_EQ(shown.more, c.more) << c.name;
    EXPECT_EQ(shown.column.size(), c.shape.width) << c.name;
    for (const std::string& line : shown.more) EXPECT_LE(line.size(), 79u) << c.name;
  }
}

TEST(NameColumn, NamesAlikeInTheirFirstCharactersStayApart) {
  const std::string a = "report-2026-03-final.pdf", b = "report-2026-03-draft.pdf";
  for (const ColumnShape& shape : {kLogRowColumn, kReportRowColumn}) {
    const NameInColumn x = nameInColumn(a, shape), y = nameInColumn(b, shape);
    EXPECT_EQ(x.column, y.column);  // alike as far as the column goes
    EXPECT_NE(x.more, y.more);      // and told apart below it
    std::string whole = x.column.substr(0, shape.longestWhole - 1);
    for (const std::string& line : x.more) whole += line.substr(shape.indent);
    EXPECT_EQ(whole, a);
  }
}

}  // namespace
}  // namespace korva::door

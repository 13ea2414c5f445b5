#include <gtest/gtest.h>

#include <algorithm>
#include <utility>
#include <vector>

#include "door/io/terminal_fixture.h"

namespace korva::door {
namespace {

constexpr const char* kFile = "C:\\KORVA\\SHOW";

// The macro values, each named by its macro; the others are empty.
MacroValues valuesOf(const std::vector<std::pair<std::string_view, std::string>>& named) {
  MacroValues values;
  for (const auto& [macro, value] : named) values.of(macro) = value;
  return values;
}

class TextDisplay : public TerminalTest {
 protected:
  TextDisplay() : TerminalTest(plainCaller()) {
    setup.flags.displayOn = false;
    setup.line.pageLength = 1000;
    takeSetup();
    tp.files.addFile(setup.log.path, "");
    tp.files.addDirectory("C:\\KORVA");
  }

  // The lines the caller received, CR LF removed.
  std::vector<std::string> show(const std::string& content, const MacroValues& values = {}) {
    tp.files.addFile(kFile, content);
    terminal.showTextFile(kFile, values);
    std::vector<std::string> lines;
    std::string out = sent();
    for (size_t at = 0; at < out.size();) {
      size_t end = out.find("\r\n", at);
      if (end == std::string::npos) {
        lines.push_back(out.substr(at));
        break;
      }
      lines.push_back(out.substr(at, end - at));
      at = end + 2;
    }
    return lines;
  }
  // Whether paging is still on: a long run of lines would bring up "More?".
  bool pagingLeftOn() {
    tp.link.receive("\r");
    for (int i = 0; i < setup.line.pageLength + 1; ++i) terminal.print(kPlainStyle, "line");
    const bool prompted = sent().find("More?") != std::string::npos;
    tp.link.incoming.clear();
    return prompted;
  }
};

TEST_F(TextDisplay, LinesAcrossChunkBordersAppearOnceAndWhole) {
  std::vector<std::string> expected;
  std::string content;
  for (int i = 0; content.size() < 9000; ++i) {
    expected.push_back("line " + std::to_string(i) + std::string(i % 70, '-'));
    content += expected.back() + "\r\n";
  }
  EXPECT_EQ(show(content), expected);
}

// A display file saved by a Linux editor shows what its DOS twin shows,
// across chunk borders too; a CR LF cut by a border is one line end.
TEST_F(TextDisplay, LfFilesShowAsTheirCrLfTwins) {
  std::vector<std::string> expected;
  std::string crlf, lf;
  for (int i = 0; crlf.size() < 9000; ++i) {
    expected.push_back("line " + std::to_string(i) + std::string(i % 70, '-'));
    crlf += expected.back() + "\r\n";
    lf += expected.back() + "\n";
  }
  EXPECT_EQ(show(lf), expected);
  EXPECT_EQ(show(crlf), expected);
  std::string first(1000, 'b'), second(1046, 'c');  // LF is the chunk's last byte
  EXPECT_EQ(show(first + "\n" + second + "\nend\n"),
            (std::vector<std::string>{first.substr(0, 79), second.substr(0, 79), "end"}));
  // A CR as the chunk's last byte with its LF first in the next chunk.
  std::string cut(2047, 'd');
  EXPECT_EQ(show(cut + "\r\nnext\r\n"), (std::vector<std::string>{cut.substr(0, 79), "next"}));
  EXPECT_EQ(show("one\ntwo"), (std::vector<std::string>{"one", "two"}));
}

TEST_F(TextDisplay, ChunkOfExactly2048Bytes) {
  std::string line(2046, 'a');
  EXPECT_EQ(show(line + "\r\n"), std::vector<std::string>{line.substr(0, 79)});
  std::string first(1000, 'b'), second(1045, 'c');  // CR is the chunk's last byte
  EXPECT_EQ(show(first + "\r\n" + second + "\r\nend\r\n"),
            (std::vector<std::string>{first.substr(0, 79), second.substr(0, 79), "end"}));
}

// Files as Linux editors leave them: no line end after the last line, a
// byte order mark first, UTF-8 text.
TEST_F(TextDisplay, FilesAsEditorsLeaveThem) {
  const struct {
    std::string file;
    std::vector<std::string> lines;
  } cases[] = {
      {"one\r\ntwo", {"one", "two"}},
      {"one\r\ntwo\x1A", {"one", "two"}},  // a DOS end-of-file mark is no text
      {"one\r\n\x1A", {"one"}},
      {"", {}},
      {"\xEF\xBB\xBF"
       "first\nsecond\n",
       {"first", "second"}},
      {"\xEF\xBB\xBF", {}},
      // UTF-8 becomes the CP437 the door speaks; a dash CP437 lacks is "-".
      {"Hyv\xC3\xA4\xC3\xA4 p\xC3\xA4iv\xC3\xA4\xC3\xA4 \xE2\x80\x93 caf\xC3\xA9\n",
       {"Hyv\x84\x84 p\x84iv\x84\x84 - caf\x82"}},
      {"\xE2\x95\x94\xE2\x95\x90\xE2\x95\x97\n", {"\xC9\xCD\xBB"}},  // box drawing
      // CP437 stays as it is: its box and letter bytes are no UTF-8.
      {"\xC9\xCD\xBB H\x84\x84\n", {"\xC9\xCD\xBB H\x84\x84"}},
  };
  for (const auto& c : cases) EXPECT_EQ(show(c.file), c.lines) << c.file;
  std::string long2048(2046, 'a');  // the last line of a full chunk, then one without an end
  EXPECT_EQ(show(long2048 + "\r\nend"), (std::vector<std::string>{long2048.substr(0, 79), "end"}));
}

TEST_F(TextDisplay, OneHugeLineStillAdvances) {
  std::string huge(100000, 'h');
  std::vector<std::string> lines = show(huge + "\r\nafter\r\n");
  // 48 full chunks without a line end, each shown as a line, then the
  // line's last 1696 bytes and "after".
  ASSERT_EQ(lines.size(), 50u);
  EXPECT_EQ(lines.front(), std::string(79, 'h'));
  EXPECT_EQ(lines[48], std::string(79, 'h'));
  EXPECT_EQ(lines.back(), "after");
}

TEST_F(TextDisplay, MacrosAndColourCodesWithColourOff) {
  const MacroValues values = valuesOf({{"@FILENAMEKV@", "FILE.ZIP    "},
                                       {"@FILENAME@", "FILE.ZIP"},
                                       {"@UPLOADNAME@", "@UPLOADNAME@"}});
  EXPECT_EQ(show("@X0E[@FILENAME@] @FILENAMEKV@|\r\nby @UPLOADNAME@ @UPLOADNAME@\r\n", values),
            (std::vector<std::string>{"[FILE.ZIP] FILE.ZIP    |", "by @UPLOADNAME@ @UPLOADNAME@"}));
}

// A name from the log reaches every caller who profiles the file: it is
// shown, and neither clears, pauses nor recolours anyone's screen.
TEST_F(TextDisplay, ValuesFromCallersAreShownNotObeyed) {
  setup.line.color = true;
  takeSetup();
  const MacroValues values = valuesOf({{"@UPLOADNAME@", "@CLS@ @MORE@ @X4F @FILENAME@"},
                                       {"@FILENAMEKV@", "A.ZIP       "},
                                       {"@FILENAME@", "A.ZIP"}});
  EXPECT_EQ(show("by @UPLOADNAME@\r\nend\r\n", values),
            (std::vector<std::string>{"by @CLS@ @MORE@ @X4F @FILENAME@", "end"}));
}

TEST_F(TextDisplay, MorePausesFirstThenShowsTheWholeLine) {
  tp.link.receive("\r");
  std::vector<std::string> lines = show("top\r\nbefore @MORE@after\r\nlast\r\n");
  std::string all;
  for (const std::string& l : lines) all += l + "\n";
  size_t more = all.find("More?");
  ASSERT_NE(more, std::string::npos);
  EXPECT_LT(all.find("top"), more);
  EXPECT_GT(all.find("before after"), more);
  EXPECT_GT(all.find("last"), all.find("before after"));
}

TEST_F(TextDisplay, NAtMoreStopsTheDisplay) {
  setup.line.pageLength = 2;
  takeSetup();
  terminal.holdForReading();
  tp.link.receive("N\r");
  std::vector<std::string> lines = show("1\r\n2\r\n3\r\n4\r\n");
  ASSERT_GE(lines.size(), 2u);
  EXPECT_EQ(lines[0], "1");
  EXPECT_EQ(lines[1], "2");
  EXPECT_EQ(std::find(lines.begin(), lines.end(), "3"), lines.end());
  EXPECT_FALSE(terminal.takeStopRequest());
  EXPECT_FALSE(pagingLeftOn());
  EXPECT_FALSE(terminal.held());
}

TEST_F(TextDisplay, ColourCodesBecomeSequences) {
  setup.line.color = true;
  takeSetup();
  EXPECT_EQ(show("plain\r\na@X1Eb@X00c@XFFd\r\n"),
            (std::vector<std::string>{"plain",
                                      "a\x1b[0m\x1b[1;33;44mb\x1b[0m\x1b[0;37;40mc"
                                      "\x1b[0m\x1b[1;33;44md\x1b[0m"}));
}

TEST_F(TextDisplay, LocalScreenShowsEachPieceInItsColour) {
  setup.line.remote = false;
  setup.flags.displayOn = true;
  setup.line.color = true;
  takeSetup();
  tp.files.addFile(kFile, "a@X1Eb@X00c@XFFd\r\nplain\r\n");
  terminal.showTextFile(kFile, MacroValues{});
  const platform::ScreenCells& cells = terminal.screen().cells();
  const struct {
    int col;
    char ch;
    int attr;
  } expected[] = {{1, 'a', 0x07}, {2, 'b', 0x1E}, {3, 'c', 0x07}, {4, 'd', 0x1E}};
  for (const auto& e : expected) {
    EXPECT_EQ(cells.at(1, e.col).ch, e.ch) << e.col;
    EXPECT_EQ(cells.at(1, e.col).attr, e.attr) << e.col;
  }
  EXPECT_EQ(cells.at(2, 1).ch, 'p');  // the next line starts a row of its own
  EXPECT_EQ(sent(), "");              // nothing goes to a port in a local session
}

TEST_F(TextDisplay, MissingFileIsReported) {
  terminal.showTextFile("C:\\KORVA\\NOPE", MacroValues{});
  EXPECT_NE(sent().find("Error: C:\\KORVA\\NOPE (File not found)"), std::string::npos);
  EXPECT_NE(tp.files.contents(setup.log.path)->find("Error: C:\\KORVA\\NOPE (File not found)"),
            std::string::npos);
  EXPECT_FALSE(pagingLeftOn());
}

}  // namespace
}  // namespace korva::door

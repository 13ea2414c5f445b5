#include "door/io/display_file_reader.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace korva::door {
namespace {

// Every line of `file`, read as the terminal reads it; `failAt`: the read of
// the chunk starting there fails.
std::vector<std::string> linesOf(const std::string& file, int64_t failAt = -1) {
  DisplayFileReader reader(static_cast<int64_t>(file.size()));
  std::vector<std::string> lines;
  while (!reader.done()) {
    const std::string chunk = file.substr(static_cast<size_t>(reader.position()),
                                          static_cast<size_t>(reader.chunkSize()));
    for (std::string& line : reader.take(chunk, reader.position() == failAt)) {
      lines.push_back(std::move(line));
    }
  }
  return lines;
}

using Lines = std::vector<std::string>;

TEST(DisplayFileReader, LinesAsEditorsSaveThem) {
  const struct {
    const char* name;
    std::string file;
    Lines lines;
  } cases[] = {
      {"CR LF", "one\r\ntwo\r\n", {"one", "two"}},
      {"LF", "one\ntwo\n", {"one", "two"}},
      {"CR alone", "one\rtwo\r", {"one", "two"}},
      {"no final line end", "one\ntwo", {"one", "two"}},
      {"end-of-file mark", "one\r\n\x1A", {"one"}},
      {"byte order mark", "\xEF\xBB\xBFone\n", {"one"}},
      {"empty lines", "\n\r\n\n", {"", "", ""}},
      {"empty file", "", {}},
      {"UTF-8 becomes CP437", "caf\xC3\xA9\n", {"caf\x82"}},
      {"CP437 stays", "caf\x82\n", {"caf\x82"}},
  };
  for (const auto& c : cases) EXPECT_EQ(linesOf(c.file), c.lines) << c.name;
}

TEST(DisplayFileReader, ALineCutByAChunkIsReadAgainWhole) {
  const std::string first(2040, 'a');
  const std::string second(30, 'b');
  EXPECT_EQ(linesOf(first + "\r\n" + second + "\r\n"), (Lines{first, second}));
  // A CR LF the chunk's end falls between is one line end.
  const std::string exact(2047, 'c');
  EXPECT_EQ(linesOf(exact + "\r\nd\r\n"), (Lines{exact, "d"}));
  // A chunk with no line end at all is a line of its own.
  const std::string run(5000, 'x');
  EXPECT_EQ(linesOf(run + "\nend\n"),
            (Lines{run.substr(0, 2048), run.substr(0, 2048), run.substr(0, 904), "end"}));
}

TEST(DisplayFileReader, AFailedReadEndsTheFileAfterItsChunk) {
  std::string file;
  for (int i = 0; i < 600; ++i) file += "line " + std::to_string(i) + "\r\n";
  ASSERT_GT(file.size(), 4096u);
  const Lines all = linesOf(file);
  ASSERT_EQ(all.size(), 600u);
  const Lines cut = linesOf(file, 0);
  ASSERT_FALSE(cut.empty());
  EXPECT_LT(cut.size(), all.size());
  EXPECT_EQ(cut.back(), all[cut.size() - 1]);
}

}  // namespace
}  // namespace korva::door

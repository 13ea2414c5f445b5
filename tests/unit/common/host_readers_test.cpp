// The readers of the host's file formats that both programs share: the main
// configuration's lines, the conference file and the path index files.
#include <gtest/gtest.h>

#include "common/conference_file.h"
#include "common/host_config.h"
#include "common/little_endian.h"
#include "common/path_index.h"
#include "support/memory_files.h"

namespace korva {
namespace {

// Lines count from 1 and end at CR LF, LF or a lone CR. A number outside the text gives an empty
// string, which looks the same as an empty line.
TEST(HostConfigLines, NumberedLinesEndedAnyWay) {
  const HostConfigLines dos("one\r\ntwo\r\n\r\nfour\r\nno end");
  EXPECT_EQ(dos.line(1), "one");
  EXPECT_EQ(dos.line(2), "two");
  EXPECT_EQ(dos.line(3), "");
  EXPECT_EQ(dos.line(4), "four");
  EXPECT_EQ(dos.line(5), "") << "text after the last line end is no line";
  EXPECT_EQ(dos.line(0), "");
  const HostConfigLines mixed("a\nb\rc\r\n");
  EXPECT_EQ(mixed.line(2), "b");
  EXPECT_EQ(mixed.line(3), "c");
  EXPECT_EQ(HostConfigLines("a\r\nb\r\nc\r\n", 2).line(3), "")
      << "read up to the last line asked for";
  EXPECT_EQ(HostConfigLines(" keeps blanks \r\n").line(1), " keeps blanks ");
}

// A 600-byte record with bytes put at 1-based positions.
std::string record(std::initializer_list<std::pair<size_t, std::string>> fields, char fill = '\0') {
  // Positions are 1-based, so position 516 is written at offset 515. Each field replaces as many
  // bytes as it has, which keeps the record 600 long as long as the field fits inside it.
  std::string r(600, fill);
  for (const auto& [position, bytes] : fields) r.replace(position - 1, bytes.size(), bytes);
  return r;
}

TEST(ConferenceRecord, FieldsEndAtTheirNulOrTheirPadding) {
  // 17 characters, the NUL and 4 bytes of leftovers make 22; the leftovers must not show up in the
  // name.
  const std::string nul("C:\\PCB\\DLPATH.LST\0junk", 22);
  // The name starts at position 516 and has to end within 33 bytes, or it counts as empty. The
  // directories at 186 and 242 are more lenient: one that fills its 25 bytes without an end is
  // taken whole.
  const struct {
    const char* what;
    // The name's NUL lies at position 533. A record cut to 530 bytes therefore has no complete
    // name, while one cut to 540 has it. Missing bytes give empty fields, down to a wholly empty
    // record.
    std::string record;
    std::string pathList, directory0, directory1;
  } cases[] = {
      {"NUL-ended, as the host writes them",
       record({{516, nul}, {186, std::string("C:\\UP\0old", 9)}, {242, "C:\\TWO"}}),
       "C:\\PCB\\DLPATH.LST", "C:\\UP", "C:\\TWO"},
      {"blank-padded", record({{516, " C:\\PCB\\DLPATH.LST"}, {186, "C:\\UP"}}, ' '),
       "C:\\PCB\\DLPATH.LST", "C:\\UP", ""},
      {"a name of 32 and its end; a directory filling its field",
       record({{516, std::string(32, 'N')}, {186, std::string(25, 'D') + "XX"}}),
       std::string(32, 'N'), std::string(25, 'D'), ""},
      {"33 bytes without an end hold no name", std::string(600, 'x'), "", std::string(25, 'x'),
       std::string(25, 'x')},
      {"a record cut before the name's end", record({{516, nul}}).substr(0, 530), "", "", ""},
      {"a record cut after it", record({{516, nul}}).substr(0, 540), "C:\\PCB\\DLPATH.LST", "", ""},
      {"beyond the file's end", "", "", "", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(pathListFileOf(c.record), c.pathList);
    EXPECT_EQ(downloadDirectoryOf(c.record, 0), c.directory0);
    EXPECT_EQ(downloadDirectoryOf(c.record, 1), c.directory1);
  }
}

TEST(ConferenceFile, RecordsByNumberAndTheFilesEnd) {
  test::MemoryFiles disk;
  std::string file(2, '\0');
  // The file opens with the record length as a 16-bit number, so record n starts at 2 + 4 * n:
  // record 1 at offset 6, which is "BBBB", and record 2 at 10, where only "CC" is left.
  writeInt16(file.data(), 4);
  file += "AAAABBBBCC";
  disk.addFile("C:\\PCB\\CNAMES.@@@", file);
  // The length reads as -1. The literal is split because the hex escape would otherwise swallow
  // the A's that follow it.
  disk.addFile("C:\\PCB\\NEGATIVE.@@@", std::string("\xFF\xFF"
                                                    "AAAA",
                                                    6));
  // A single byte is too short to hold the 16-bit length.
  disk.addFile("C:\\PCB\\ONEBYTE.@@@", "\x04");
  FileServices files(disk);
  {
    // Lives in its own block so that it is destroyed, and its file closed, before the handles are
    // counted at the end.
    ConferenceFile conferences(files, "C:\\PCB\\CNAMES.@@@");
    ASSERT_TRUE(conferences.opened());
    EXPECT_EQ(conferences.recordLength(), 4);
    std::string r;
    EXPECT_EQ(conferences.readRecord(1, r), 0);
    EXPECT_EQ(r, "BBBB");
    EXPECT_EQ(conferences.readRecord(0, r), 0);
    EXPECT_EQ(r, "AAAA");
    EXPECT_EQ(conferences.readRecord(2, r), 62);
    EXPECT_EQ(r, "CC") << "a short record keeps what it got";
    // Record 9 would start at offset 38, far past the end. The string is emptied, so the "CC" of
    // the call before does not linger.
    EXPECT_EQ(conferences.readRecord(9, r), 62);
    EXPECT_EQ(r, "");
  }
  for (const char* path : {"C:\\PCB\\NEGATIVE.@@@", "C:\\PCB\\ONEBYTE.@@@"}) {
    ConferenceFile conferences(files, path);
    EXPECT_EQ(conferences.recordLength(), 0) << path;
  }
  ConferenceFile missing(files, "C:\\PCB\\NONE.@@@");
  EXPECT_FALSE(missing.opened());
  EXPECT_EQ(files.fileError, 53);
  // The readers that did open are gone by now; the one still alive never got a handle.
  EXPECT_EQ(disk.openHandleCount(), 0);
}

// An index file with the entries (key, path number) and the paths.
std::string indexFile(const std::vector<std::pair<std::string, int>>& entries,
                      const std::vector<std::string>& paths, int claimed = -1) {
  // The header takes 128 bytes, with the entry count at offset 0 and the first entry for B at
  // offset 4. The rest stays zero unless a test changes it.
  std::string f(128, '\0');
  // A claimed count lets the header promise more entries than the file holds; -1 means the true
  // number.
  writeInt16(f.data(), static_cast<int16_t>(claimed >= 0 ? claimed : entries.size()));
  writeInt16(f.data() + 2 * 2, 1);  // B: entry 1
  for (const auto& [key, path] : entries) {
    std::string entry = key;
    // An entry is 13 bytes: 11 for the key, 8 of base and 3 of extension without the dot, then the
    // path number in 16 bits.
    entry.resize(13, '\0');
    writeInt16(entry.data() + 11, static_cast<int16_t>(path));
    f += entry;
  }
  for (std::string p : paths) {
    // Paths have a fixed width of 64 so that they can be found by number: after two entries, path
    // 1 starts at 128 + 2 * 13 + 64 = 218.
    p.resize(64, ' ');
    f += p;
  }
  return f;
}

TEST(PathIndexFile, HeaderEntriesAndPaths) {
  test::MemoryFiles disk;
  // The entries name the paths in reverse order, so taking an entry's number for its path number
  // would show.
  disk.addFile("C:\\A.IDX",
               indexFile({{"A       ZIP", 1}, {"B       ZIP", 0}}, {"C:\\ZERO\\", "C:\\ONE\\"}));
  disk.addFile("C:\\SHORT.IDX", "short");
  std::string newer = indexFile({{"A       ZIP", 0}}, {"C:\\X\\"});
  // A non-zero last header byte marks a newer layout, which is refused even though the read itself
  // went well.
  newer[127] = 1;
  disk.addFile("C:\\NEWER.IDX", newer);
  // The header claims nine entries and two are there, so a read of all nine gets 26 of 117 bytes
  // and returns 62.
  disk.addFile("C:\\MORE.IDX", indexFile({{"A       ZIP", 0}, {"B       ZIP", 0}}, {}, 9));
  FileServices files(disk);
  {
    PathIndexFile index(files, "C:\\A.IDX");
    ASSERT_TRUE(index.readable());
    EXPECT_EQ(index.entryCount(), 2u);
    EXPECT_EQ(index.firstEntryFor('B'), 1u);
    EXPECT_EQ(index.firstEntryFor('0'), 0u) << "below A";
    std::string block;
    EXPECT_EQ(index.readEntries(0, 2, block), 0);
    ASSERT_EQ(block.size(), 26u);
    EXPECT_EQ(pathIndexEntryKey(block), "A       ZIP");
    EXPECT_EQ(pathIndexEntryPath(block), 1);
    EXPECT_EQ(index.path(pathIndexEntryPath(block)), "C:\\ONE\\");
    EXPECT_EQ(index.path(0), "C:\\ZERO\\");
    EXPECT_EQ(index.path(2), "") << "past the file's end";
  }
  {
    PathIndexFile index(files, "C:\\MORE.IDX");
    std::string block;
    EXPECT_EQ(index.readEntries(0, index.entryCount(), block), 62);
    EXPECT_EQ(block.size(), 26u) << "the whole entries before the end";
  }
  // An error of 0 does not mean the index can be used, since the newer layout leaves it at 0 too;
  // readable() is the test that covers both.
  const struct {
    const char* path;
    int error;
    bool newer;
  } refused[] = {
      {"C:\\SHORT.IDX", 62, false}, {"C:\\NEWER.IDX", 0, true}, {"C:\\NONE.IDX", 53, false}};
  for (const auto& c : refused) {
    PathIndexFile index(files, c.path);
    EXPECT_EQ(index.error(), c.error) << c.path;
    EXPECT_EQ(index.newerLayout(), c.newer) << c.path;
    EXPECT_FALSE(index.readable()) << c.path;
    // Filled beforehand to show that a refused read empties the block.
    std::string block = "x";
    EXPECT_NE(index.readEntries(0, 1, block), 0) << c.path;
    EXPECT_EQ(block, "") << c.path;
  }
  EXPECT_EQ(disk.openHandleCount(), 0);
  EXPECT_EQ(pathIndexKey("A.ZIP"), "A       ZIP");
  EXPECT_EQ(pathIndexKey("README"), "README     ");
  // A base over 8 or an extension over 3 characters gives no key at all. A shortened key could be
  // confused with that of another file.
  EXPECT_EQ(pathIndexKey("TOOLONGNAME.ZIP"), "");
  EXPECT_EQ(pathIndexKey("A.ZIPX"), "");
}

}  // namespace
}  // namespace korva

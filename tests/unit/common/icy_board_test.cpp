/*
 * Sets up a small icy_board installation in memory and checks what is read from it. The path runs
 * from icboard.toml to its conference list and on to a conference's dir file: readIcyBoard covers
 * the first two, readIcyAreas the last, with the base directory handed in by the caller. Each test
 * builds its own IcyFiles, so replacing a file in one leaves the others alone. A failed read
 * reports through IcyRead which file was at fault.
 */
#include "common/icy_board.h"

#include <gtest/gtest.h>

#include "support/memory_files.h"

namespace korva {
namespace {

struct IcyFiles {
  test::MemoryFiles disk;
  // Built from disk, so disk has to be declared first: members are initialised in the order of
  // their declaration.
  FileServices files{disk};
  IcyFiles() {
    disk.addFile("/bbs/icy/icboard.toml",
                 "# icy's own comment\r\n[board]\r\nname = \"X\"\r\n"
                 "[paths]\r\nconferences = \"main/conferences.toml\"\r\n"
                 "transfer_log = \"/var/log/icy/transfer.log\"\r\n");
    // This list lies in main/, yet its dir_file entries count from the directory of icboard.toml:
    // "conferences/main/dir.toml" becomes /bbs/icy/conferences/main/dir.toml, with no main/ in
    // front. An absolute path stays as it is.
    disk.addFile("/bbs/icy/main/conferences.toml",
                 "[[conference]]\nname = \"Main Board\"\ndir_file = \"conferences/main/dir.toml\"\n"
                 "[[conference]]\nname = \"No files\"\n"
                 "[[conference]]\nname = \"Elsewhere\"\ndir_file = \"/srv/other/dir.toml\"\n");
    disk.addFile("/bbs/icy/conferences/main/dir.toml",
                 "[[area]]\nname = \"General\"\npath = \"conferences/main/general/files/dir00\"\n"
                 "password = \"\"\nsort_order = \"FileName\"\n\n"
                 "[[area]]\nname = \"Guarded\"\npath = \"/srv/files/guarded/\"\n"
                 "password = \"Sesame\"\ndownload_security = 50\n\n"
                 "[[area]]\nname = \"No path\"\n\n"
                 "[[area]]\nname = \"Odd\"\npath = \"./odd\"\ndownload_security = \"high\"\n");
  }
};

TEST(IcyBoardConfig, NamedByItsFileName) {
  EXPECT_TRUE(namesIcyBoardConfig("/bbs/icy/icboard.toml"));
  EXPECT_TRUE(namesIcyBoardConfig("C:\\ICY\\ICBOARD.TOML"));
  EXPECT_FALSE(namesIcyBoardConfig("/bbs/pcb/PCBOARD.DAT"));
  EXPECT_FALSE(namesIcyBoardConfig(".toml"));
  EXPECT_FALSE(namesIcyBoardConfig(""));
}

TEST(IcyBoardConfig, ConferencesAndLogRelativeToIcboardToml) {
  IcyFiles t;
  IcyBoard board;
  const IcyRead read = readIcyBoard(t.files, "/bbs/icy/icboard.toml", board);
  ASSERT_TRUE(read.ok()) << read.failureText();
  EXPECT_EQ(board.baseDirectory, "/bbs/icy/");
  EXPECT_EQ(board.transferLogPath, "/var/log/icy/transfer.log");
  ASSERT_EQ(board.conferences.size(), 3u);
  EXPECT_EQ(board.conferences[0].name, "Main Board");
  EXPECT_EQ(board.conferences[0].dirFile, "/bbs/icy/conferences/main/dir.toml");
  EXPECT_EQ(board.conferences[1].dirFile, "") << "a conference without a dir file";
  EXPECT_EQ(board.conferences[2].dirFile, "/srv/other/dir.toml");
}

TEST(IcyBoardConfig, AreasWithTheirPathsLevelsAndPasswords) {
  IcyFiles t;
  std::vector<IcyArea> areas;
  const IcyRead read =
      readIcyAreas(t.files, "/bbs/icy/", "/bbs/icy/conferences/main/dir.toml", areas);
  ASSERT_TRUE(read.ok()) << read.failureText();
  ASSERT_EQ(areas.size(), 3u) << "an area without a path is none";
  // Area paths come back absolute and with one slash at the end, whether the file wrote it or not;
  // "./odd" below also loses its "./".
  EXPECT_EQ(areas[0].path, "/bbs/icy/conferences/main/general/files/dir00/");
  EXPECT_EQ(areas[0].password, "");
  EXPECT_EQ(areas[0].downloadSecurity, 0);
  EXPECT_EQ(areas[1].path, "/srv/files/guarded/");
  EXPECT_EQ(areas[1].password, "Sesame");
  EXPECT_EQ(areas[1].downloadSecurity, 50);
  EXPECT_EQ(areas[2].path, "/bbs/icy/odd/");
  EXPECT_EQ(areas[2].downloadSecurity, 0) << "a level that is no number is none";
}

TEST(IcyBoardConfig, FilesThatCannotBeReadSayWhy) {
  IcyFiles t;
  IcyBoard board;
  IcyRead read = readIcyBoard(t.files, "/bbs/icy/nothere.toml", board);
  EXPECT_EQ(read.fileError, 53);
  EXPECT_EQ(read.failureText(), "/bbs/icy/nothere.toml");

  // Another of icy's files named in its place (its conference list) has
  // no [paths]: it is no icboard.toml.
  read = readIcyBoard(t.files, "/bbs/icy/main/conferences.toml", board);
  EXPECT_FALSE(read.ok());
  EXPECT_EQ(read.failureText(),
            "/bbs/icy/main/conferences.toml (no [paths] table: not icy_board's icboard.toml)");

  // The third line has a key without a value. icboard.toml itself is sound, so the failure has to
  // name the conference list and the line within it.
  t.disk.addFile("/bbs/icy/main/conferences.toml", "[[conference]]\nname = \"A\"\ndir_file = \n");
  read = readIcyBoard(t.files, "/bbs/icy/icboard.toml", board);
  EXPECT_FALSE(read.ok());
  EXPECT_EQ(read.fileError, 0);
  EXPECT_EQ(read.path, "/bbs/icy/main/conferences.toml");
  EXPECT_EQ(read.tomlError.rfind("line 3: ", 0), 0u) << read.tomlError;

  // A board that names no conference list has none; one without a log
  // leaves it to KORVA.CNF.
  t.disk.addFile("/bbs/icy/icboard.toml", "[paths]\ncaller_log = \"caller.log\"\n");
  // The same board has been through three failed reads by now, so the empty list and log path also
  // show that nothing from them is left in it.
  read = readIcyBoard(t.files, "/bbs/icy/icboard.toml", board);
  EXPECT_TRUE(read.ok());
  EXPECT_TRUE(board.conferences.empty());
  EXPECT_EQ(board.transferLogPath, "");
}

}  // namespace
}  // namespace korva

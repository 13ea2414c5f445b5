/*
 * Drives FileServices over an in-memory disk and checks what the calls return together with the
 * code they leave in fileError. A handle comes from openFile and is then passed to the read,
 * write, seek and length calls, so a file has to be on the disk before it is opened. The codes
 * keep a short read (62), a full disk (61), a bad handle (52), a missing file (53) and a missing
 * directory (76) apart.
 */
#include "common/file_services.h"

#include <gtest/gtest.h>

#include "support/forwarding_files.h"
#include "support/memory_files.h"

namespace korva {
namespace {

using platform::kDenyAll;
using platform::kDenyNone;
using platform::kRead;
using platform::kReadWrite;

class FileServicesTest : public ::testing::Test {
 protected:
  // Uses one fixed path, so a test can call it again to give that file new content; the ReadLine
  // loop closes its handle before it does so.
  int openWith(const std::string& content) {
    disk.addFile("C:\\PCB\\F.TXT", content);
    return fs.openFile("C:\\PCB\\F.TXT", kRead, kDenyNone);
  }

  // Declared before fs, because members are built in declaration order and fs is constructed from
  // this disk.
  test::MemoryFiles disk;
  FileServices fs{disk};
};

TEST_F(FileServicesTest, ReadBytesFillsTheBufferOrKeepsAShortRead) {
  // Seven bytes read four at a time: the first read fills the buffer, the second gets three and
  // reports 62, the third finds nothing left.
  int h = openWith("ABCDEFG");
  std::string buffer(4, ' ');
  fs.readBytes(h, buffer);
  EXPECT_EQ(fs.fileError, 0);
  EXPECT_EQ(buffer, "ABCD");
  buffer.assign(4, ' ');
  fs.readBytes(h, buffer);
  EXPECT_EQ(fs.fileError, 62);
  EXPECT_TRUE(fs.fileFailed());
  EXPECT_EQ(buffer, "EFG");
  // The size of the buffer is the number of bytes asked for. The short read cut it to three, so it
  // is made four long again.
  buffer.assign(4, ' ');
  fs.readBytes(h, buffer);
  EXPECT_EQ(fs.fileError, 62);
  EXPECT_EQ(buffer, "");
  // Asking for zero bytes is an error of its own, 83, and not the 62 of the file's end.
  buffer.clear();
  fs.readBytes(h, buffer);
  EXPECT_EQ(fs.fileError, 83);
}

TEST_F(FileServicesTest, ReadLine) {
  struct Case {
    const char* name;
    std::string content;
    // The most bytes one call may take, with the CR or LF counted: "ABC" and its CR just fit in 4,
    // and the LF that follows is still passed over.
    size_t buffer;
    std::vector<std::pair<std::string, int>> lines;  // text, fileError
  };
  // With a buffer of 4, "ABCDEFGH" and CR LF come as "ABCD" and "EFGH", both with 83 because no
  // line end was seen. The CR LF left over is then an empty line with 0, and only the next call
  // reports 62. A last line without an end is still delivered with 0.
  const Case cases[] = {
      {"crlf lines", "ONE\r\nTWO\r\n", 64, {{"ONE", 0}, {"TWO", 0}, {"", 62}}},
      {"last line without CR", "ONE\r\nTWO", 64, {{"ONE", 0}, {"TWO", 0}, {"", 62}}},
      {"final Ctrl-Z dropped", "ONE\r\n\x1A", 64, {{"ONE", 0}, {"", 0}, {"", 62}}},
      {"Ctrl-Z before CR dropped", "ONE\x1A\r\n", 64, {{"ONE", 0}, {"", 62}}},
      {"full buffer without CR",
       "ABCDEFGH\r\n",
       4,
       {{"ABCD", 83}, {"EFGH", 83}, {"", 0}, {"", 62}}},
      {"CR as the last byte of a full buffer", "ABC\r\nD\r\n", 4, {{"ABC", 0}, {"D", 0}, {"", 62}}},
      {"bare CR keeps the next byte", "AB\rCD\r\n", 64, {{"AB", 0}, {"CD", 0}, {"", 62}}},
      {"empty lines", "\r\n\r\nX", 64, {{"", 0}, {"", 0}, {"X", 0}, {"", 62}}},
      {"empty file", "", 64, {{"", 62}}},
      {"lf lines", "ONE\nTWO\n", 64, {{"ONE", 0}, {"TWO", 0}, {"", 62}}},
      {"lf and crlf mixed",
       "ONE\nTWO\r\n\nX",
       64,
       {{"ONE", 0}, {"TWO", 0}, {"", 0}, {"X", 0}, {"", 62}}},
      {"LF as the last byte of a full buffer", "ABC\nD\n", 4, {{"ABC", 0}, {"D", 0}, {"", 62}}},
      {"Ctrl-Z before LF dropped", "ONE\x1A\n", 64, {{"ONE", 0}, {"", 62}}},
      {"lf file with a full buffer", "ABCDE\nF\n", 4, {{"ABCD", 83}, {"E", 0}, {"F", 0}, {"", 62}}},
  };
  for (const Case& c : cases) {
    int h = openWith(c.content);
    for (const auto& [text, error] : c.lines) {
      EXPECT_EQ(fs.readLine(h, c.buffer), text) << c.name;
      EXPECT_EQ(fs.fileError, error) << c.name << " at " << text;
    }
    fs.closeFile(h);
  }
}

TEST_F(FileServicesTest, StandardHandlesAreRefused) {
  // Handles 0 to 4 are the standard ones, which must be neither closed nor moved through this
  // class.
  for (int h = 0; h <= 4; ++h) {
    fs.closeFile(h);
    EXPECT_EQ(fs.fileError, 52) << h;
  }
  fs.seekFile(0, 10);
  EXPECT_EQ(fs.fileError, 52);
  // A number that was never opened gets the same code as a standard handle.
  fs.closeFile(99);
  EXPECT_EQ(fs.fileError, 52);
}

TEST_F(FileServicesTest, EveryCallClearsTheLastError) {
  EXPECT_EQ(fs.openFile("C:\\NONE.TXT", kRead, kDenyNone), -1);
  EXPECT_EQ(fs.fileErrorCode(), 77);  // nothing made drive C yet
  int h = openWith("X");
  EXPECT_GE(h, 5);
  EXPECT_EQ(fs.fileError, 0);
  EXPECT_EQ(fs.openFile("C:\\PCB\\NONE.TXT", kRead, kDenyNone), -1);
  EXPECT_EQ(fs.fileError, 53);
  EXPECT_EQ(fs.openFile("C:\\NODIR\\NONE.TXT", kRead, kDenyNone), -1);
  EXPECT_EQ(fs.fileError, 76);
  // A call that succeeds has to wipe the 76 left by the failed open before it.
  EXPECT_EQ(fs.fileLength(h), 1);
  EXPECT_EQ(fs.fileError, 0);
  // The same file opened with kRead above, so the 82 comes from the access value alone; the next
  // open does the same for the share value.
  EXPECT_EQ(fs.openFile("C:\\PCB\\F.TXT", static_cast<platform::Access>(3), kDenyNone), -1);
  EXPECT_EQ(fs.fileError, 82);
  EXPECT_EQ(fs.openFile("C:\\PCB\\F.TXT", kRead, static_cast<platform::Share>(5)), -1);
  EXPECT_EQ(fs.fileError, 82);
}

TEST_F(FileServicesTest, WritesSeeksAndLengths) {
  disk.addDirectory("C:\\DB");
  fs.createFile("C:\\DB\\KORVA.TMP");
  ASSERT_EQ(fs.fileError, 0);
  // The lower-case path must reach the file created in upper case.
  int h = fs.openFile("c:\\db\\korva.tmp", kReadWrite, kDenyAll);
  ASSERT_EQ(fs.fileError, 0);
  fs.writeBytes(h, "HELLO WORLD");
  EXPECT_EQ(fs.filePosition(h), 11);
  // Positions count from 0, so 6 is the W of "WORLD". The five bytes of "THERE" overwrite it
  // exactly and the length stays 11.
  fs.seekFile(h, 6);
  fs.writeBytes(h, "THERE");
  EXPECT_EQ(fs.fileLength(h), 11);
  EXPECT_EQ(fs.filePosition(h), 11);
  // An empty write is refused with 83, just like a read into an empty buffer.
  fs.writeBytes(h, "");
  EXPECT_EQ(fs.fileError, 83);
  fs.flushFile(h);
  EXPECT_EQ(fs.fileError, 0);
  fs.closeFile(h);
  EXPECT_EQ(disk.contents("C:\\DB\\KORVA.TMP"), "HELLO THERE");
  // Once closed, the handle is as bad as one never opened: -1 as the result and 52 as the code.
  EXPECT_EQ(fs.filePosition(h), -1);
  EXPECT_EQ(fs.fileError, 52);
  EXPECT_EQ(fs.fileLength(h), -1);
}

TEST_F(FileServicesTest, DiskFullIsAShortWrite) {
  disk.addFile("C:\\OUT.DAT", "");
  // Room for three of the five bytes: "ABC" is kept on the disk and the short write is reported as
  // 61.
  disk.setDiskCapacity(3);
  int h = fs.openFile("C:\\OUT.DAT", kReadWrite, kDenyAll);
  fs.writeBytes(h, "ABCDE");
  EXPECT_EQ(fs.fileError, 61);
  EXPECT_EQ(disk.contents("C:\\OUT.DAT"), "ABC");
}

TEST_F(FileServicesTest, ExistenceAndSizeByName) {
  disk.addFile("C:\\DL\\GAME.ZIP", "12345");
  disk.addFile("C:\\DL\\README", "1");
  disk.addDirectory("C:\\DL\\SUB.ZIP");
  // A marker value, to show that fileExists leaves fileError alone, while fileSizeByName below
  // sets it.
  fs.fileError = 99;
  EXPECT_TRUE(fs.fileExists("C:\\DL\\*.ZIP"));
  EXPECT_TRUE(fs.fileExists("c:\\dl\\g?me.zip"));
  EXPECT_FALSE(fs.fileExists("C:\\DL\\SUB.ZIP"));  // directories do not count
  // A trailing dot stands for an empty extension, so it names the same file as "README".
  EXPECT_TRUE(fs.fileExists("C:\\DL\\README."));
  EXPECT_FALSE(fs.fileExists("C:\\DL\\NONE.*"));
  EXPECT_FALSE(fs.fileExists("C:\\NODIR\\*.*"));
  EXPECT_EQ(fs.fileError, 99);  // untouched

  EXPECT_EQ(fs.fileSizeByName("C:\\DL\\GAME.*"), 5);
  EXPECT_EQ(fs.fileError, 0);
  // A directory is treated like a missing file, 53, while a path through a missing directory gives
  // 76.
  EXPECT_EQ(fs.fileSizeByName("C:\\DL\\SUB.ZIP"), -1);
  EXPECT_EQ(fs.fileError, 53);
  EXPECT_EQ(fs.fileSizeByName("C:\\DL\\X.ZIP"), -1);
  EXPECT_EQ(fs.fileError, 53);
  EXPECT_EQ(fs.fileSizeByName("C:\\NODIR\\X.ZIP"), -1);
  EXPECT_EQ(fs.fileError, 76);
}

// A read that fails outright is passed on as it came, with no bytes.
class BrokenReads : public test::ForwardingFiles {
 public:
  using ForwardingFiles::ForwardingFiles;
  // Only reading fails; opening still goes to the disk underneath, so the handle is good when the
  // error comes.
  int read(int, char*, size_t, size_t& done) override {
    done = 0;
    return platform::kDeviceIoError;
  }
};

TEST_F(FileServicesTest, DeviceErrorsPassThrough) {
  BrokenReads broken(disk);
  FileServices over(broken);
  disk.addFile("A:\\X.TXT", "DATA\r\n");
  int h = over.openFile("A:\\X.TXT", kRead, kDenyNone);
  std::string buffer(4, ' ');
  over.readBytes(h, buffer);
  // No bytes arrived, yet the result must not be taken for the file's end, 62. readLine has to
  // pass the same code on.
  EXPECT_EQ(over.fileError, 57);
  EXPECT_EQ(buffer, "");
  EXPECT_EQ(over.readLine(h, 10), "");
  EXPECT_EQ(over.fileError, 57);
}

}  // namespace
}  // namespace korva

// One suite for every platform::Files: the in-memory double and the POSIX
// files in a temporary directory must give the same answers.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>

#include "platform/files.h"
#include "support/files_under_test.h"

namespace korva::platform {
namespace {

// Runs each test once per factory that allFilesFactories() gives, on a subject SetUp makes for
// that test. Tests reach the files through files() and name them through path(), which puts the
// subject's root in front. put() and get() use the interface under test itself, so a fault in
// open, read, write or close can surface in a test about something else. Sharing is checked
// between handles one test holds at once, so handles have to be closed before the same name is
// opened in a conflicting mode.
class FilesContract : public ::testing::TestWithParam<test::FilesFactory> {
 protected:
  void SetUp() override {
    subject = GetParam().make();
    root = subject->root();
  }
  Files& files() { return subject->files(); }
  std::string path(const std::string& name) { return root + "/" + name; }
  // create() hands back no handle, so the file is opened a second time to be written. That open
  // denies all sharing: put() fails on a name the test still holds open. A failed ASSERT here
  // leaves only put(), and the calling test runs on.
  void put(const std::string& name, const std::string& content) {
    ASSERT_EQ(files().create(path(name)), kOk);
    int h = -1;
    ASSERT_EQ(files().open(path(name), kWrite, kDenyAll, h), kOk);
    size_t done = 0;
    if (!content.empty()) {
      ASSERT_EQ(files().write(h, content.data(), content.size(), done), kOk);
    }
    ASSERT_EQ(files().close(h), kOk);
  }
  std::string get(const std::string& name) {
    int h = -1;
    if (files().open(path(name), kRead, kDenyNone, h) != kOk) return "<none>";
    std::string out;
    char buffer[64];
    size_t done = 0;
    // The end of a file is kOk with no bytes done, so without the second condition the loop would
    // not end.
    while (files().read(h, buffer, sizeof buffer, done) == kOk && done > 0)
      out.append(buffer, done);
    files().close(h);
    return out;
  }

  std::unique_ptr<test::FilesUnderTest> subject;
  std::string root;
};

TEST_P(FilesContract, SharingModesBetweenHandles) {
  struct Case {
    // The first open must succeed in each row; result is what the second open gets.
    int access1, share1, access2, share2, result;
  };
  // Both directions count: the first handle's share mode must admit the second's access, and the
  // second's share mode the access the first already has. So kWrite/kDenyNone then
  // kRead/kDenyWrite fails although the first denies nothing. kCompatibility goes along with
  // another reader when it only reads, but conflicts with one when it may write.
  const Case cases[] = {
      {kRead, kDenyNone, kRead, kDenyNone, kOk},                          // several doors
      {kRead, kDenyNone, kReadWrite, kCompatibility, kSharingViolation},  // door, then manager
      {kReadWrite, kCompatibility, kRead, kDenyNone, kSharingViolation},  // manager, then door
      {kRead, kCompatibility, kRead, kDenyNone, kOk},
      {kRead, kCompatibility, kRead, kCompatibility, kOk},
      {kRead, kDenyAll, kRead, kDenyNone, kSharingViolation},
      {kRead, kDenyNone, kRead, kDenyAll, kSharingViolation},
      {kRead, kDenyWrite, kRead, kDenyWrite, kOk},
      {kRead, kDenyWrite, kWrite, kDenyNone, kSharingViolation},
      {kWrite, kDenyNone, kRead, kDenyWrite, kSharingViolation},
      {kWrite, kDenyRead, kWrite, kDenyRead, kOk},
      {kWrite, kDenyRead, kRead, kDenyNone, kSharingViolation},
      {kReadWrite, kDenyNone, kReadWrite, kDenyNone, kOk},
  };
  // All rows use this one file, so both handles must be closed at the end of each row; one left
  // open would spoil the rows after it.
  put("SHARED.DAT", "DATA");
  for (const Case& c : cases) {
    int first = -1, second = -1;
    ASSERT_EQ(files().open(path("SHARED.DAT"), c.access1, c.share1, first), kOk);
    EXPECT_EQ(files().open(path("SHARED.DAT"), c.access2, c.share2, second), c.result)
        << c.access1 << "/" << c.share1 << " then " << c.access2 << "/" << c.share2;
    if (c.result != kOk) {
      // A refused open must not leave a handle number behind, since callers may tell by it whether
      // there is something to close.
      EXPECT_EQ(second, -1);
    }
    if (second >= 0) files().close(second);
    files().close(first);
  }
}

TEST_P(FilesContract, ClosingEndsAConflictAndCreateRespectsSharing) {
  put("KORVA.DAT", "OLD");
  int door = -1, manager = -1;
  ASSERT_EQ(files().open(path("KORVA.DAT"), kRead, kDenyNone, door), kOk);
  // The conflict has to be found before the file is truncated: the next line still reads "OLD".
  EXPECT_EQ(files().create(path("KORVA.DAT")), kSharingViolation);
  EXPECT_EQ(get("KORVA.DAT"), "OLD");
  ASSERT_EQ(files().close(door), kOk);
  // The same pair of modes is refused in the sharing table while the reader is open; closing it is
  // all that changed.
  EXPECT_EQ(files().open(path("KORVA.DAT"), kReadWrite, kCompatibility, manager), kOk);
  EXPECT_EQ(files().close(manager), kOk);
  EXPECT_EQ(files().close(manager), kBadHandle);
}

// A missing name in an existing directory is kFileNotFound; a missing directory on the way is
// kPathNotFound, and so is a plain file used as a directory.
TEST_P(FilesContract, ErrorNumbers) {
  put("FILE.TXT", "X");
  int h = -1;
  EXPECT_EQ(files().open(path("NONE.TXT"), kRead, kDenyNone, h), kFileNotFound);
  EXPECT_EQ(h, -1);
  EXPECT_EQ(files().open(path("NODIR/NONE.TXT"), kRead, kDenyNone, h), kPathNotFound);
  EXPECT_EQ(files().open(path("FILE.TXT/X"), kRead, kDenyNone, h), kPathNotFound);
  // FILE.TXT exists, so only the access or share value can be the reason for these three refusals.
  EXPECT_EQ(files().open(path("FILE.TXT"), 3, kDenyNone, h), kBadAccessOrShare);
  EXPECT_EQ(files().open(path("FILE.TXT"), kRead, 5, h), kBadAccessOrShare);
  EXPECT_EQ(files().open(path("FILE.TXT"), -1, kDenyNone, h), kBadAccessOrShare);
  EXPECT_EQ(files().create(path("NODIR/NEW.TXT")), kPathNotFound);
  EXPECT_EQ(files().remove(path("NONE.TXT")), kFileNotFound);
  EXPECT_EQ(files().rename(path("NONE.TXT"), path("OTHER.TXT")), kFileNotFound);
  // The failed rename must leave FILE.TXT where it was, as it is opened again below.
  EXPECT_EQ(files().rename(path("FILE.TXT"), path("NODIR/OTHER.TXT")), kPathNotFound);

  char c;
  size_t done = 0;
  EXPECT_EQ(files().read(12345, &c, 1, done), kBadHandle);
  EXPECT_EQ(files().write(12345, &c, 1, done), kBadHandle);
  EXPECT_EQ(files().seek(12345, 0), kBadHandle);
  EXPECT_EQ(files().flush(12345), kBadHandle);

  ASSERT_EQ(files().open(path("FILE.TXT"), kRead, kDenyNone, h), kOk);
  // DOS programs start with handles 0 to 4 already taken by the standard devices, so no opened
  // file may get one of those numbers.
  EXPECT_GE(h, 5);
  // The handle is valid but was not opened for this, hence kAccessDenied and not kBadHandle.
  EXPECT_EQ(files().write(h, "Y", 1, done), kAccessDenied);
  files().close(h);
  ASSERT_EQ(files().open(path("FILE.TXT"), kWrite, kDenyNone, h), kOk);
  EXPECT_EQ(files().read(h, &c, 1, done), kAccessDenied);
  files().close(h);
}

TEST_P(FilesContract, ReadWriteSeekLength) {
  put("DATA.BIN", "0123456789");
  int h = -1;
  ASSERT_EQ(files().open(path("DATA.BIN"), kReadWrite, kDenyAll, h), kOk);
  char buffer[8];
  size_t done = 0;
  ASSERT_EQ(files().seek(h, 7), kOk);
  // Eight bytes are asked for and three are left from offset 7 of ten: a short read is a success,
  // and done tells how much came.
  ASSERT_EQ(files().read(h, buffer, sizeof buffer, done), kOk);
  EXPECT_EQ(std::string(buffer, done), "789");
  ASSERT_EQ(files().read(h, buffer, sizeof buffer, done), kOk);
  EXPECT_EQ(done, 0u);
  int64_t at = -1, size = -1;
  ASSERT_EQ(files().seek(h, 2), kOk);
  ASSERT_EQ(files().write(h, "AB", 2, done), kOk);
  // Reads and writes move one common position: 2 from the seek plus 2 written.
  ASSERT_EQ(files().position(h, at), kOk);
  EXPECT_EQ(at, 4);
  ASSERT_EQ(files().seek(h, 12), kOk);  // past the end: a write fills the gap
  ASSERT_EQ(files().write(h, "Z", 1, done), kOk);
  ASSERT_EQ(files().length(h, size), kOk);
  EXPECT_EQ(size, 13);
  ASSERT_EQ(files().position(h, at), kOk);
  EXPECT_EQ(at, 13);
  ASSERT_EQ(files().flush(h), kOk);
  files().close(h);
  // Offsets 10 and 11 are the gap, filled with zero bytes, and Z stands at 12. The length is given
  // because a plain literal would end at the first zero.
  EXPECT_EQ(get("DATA.BIN"), std::string("01AB456789\0\0Z", 13));
}

TEST_P(FilesContract, ReadAtLeavesThePositionAlone) {
  put("DATA.BIN", "0123456789");
  int h = -1, writer = -1;
  ASSERT_EQ(files().open(path("DATA.BIN"), kRead, kDenyNone, h), kOk);
  char buffer[8];
  size_t done = 0;
  ASSERT_EQ(files().seek(h, 1), kOk);
  // Offset 6 of ten leaves four bytes. The position stays at 1, which the read() further down
  // proves by getting "12".
  ASSERT_EQ(files().readAt(h, 6, buffer, sizeof buffer, done), kOk);
  EXPECT_EQ(std::string(buffer, done), "6789");
  ASSERT_EQ(files().readAt(h, 10, buffer, sizeof buffer, done), kOk);
  EXPECT_EQ(done, 0u);  // at the end
  // Only a failure is asked for here; the error number is left open.
  EXPECT_NE(files().readAt(h, -1, buffer, sizeof buffer, done), kOk);
  ASSERT_EQ(files().read(h, buffer, 2, done), kOk);
  EXPECT_EQ(std::string(buffer, done), "12");
  // A handle that may not read is refused as read() refuses it.
  ASSERT_EQ(files().open(path("DATA.BIN"), kWrite, kDenyNone, writer), kOk);
  EXPECT_EQ(files().readAt(writer, 0, buffer, sizeof buffer, done), kAccessDenied);
  files().close(writer);
  files().close(h);
}

TEST_P(FilesContract, NamesAreFoundWithoutRegardToCase) {
  put("Mixed.Txt", "M");
  put("README", "R");
  EXPECT_EQ(get("MIXED.TXT"), "M");
  EXPECT_EQ(get("mixed.txt"), "M");
  // A trailing dot is an empty extension, so it names the same file as no dot.
  EXPECT_EQ(get("README."), "R");
  EXPECT_EQ(get("readme"), "R");
  std::vector<DirEntry> found;
  ASSERT_EQ(files().list(path("mixed.*"), found), kOk);
  ASSERT_EQ(found.size(), 1u);
  EXPECT_EQ(found[0].name, "Mixed.Txt");  // as stored
  EXPECT_EQ(found[0].size, 1);
}

TEST_P(FilesContract, DosPathsReachTheSameFiles) {
  subject->makeDirectory("Pcb");
  put("Pcb/DlPath.Lst", "LIST");
  put("README", "R");
  int h = -1;
  ASSERT_EQ(files().open("T:\\PCB\\DLPATH.LST", kRead, kDenyNone, h), kOk);
  char buffer[8];
  size_t done = 0;
  ASSERT_EQ(files().read(h, buffer, sizeof buffer, done), kOk);
  EXPECT_EQ(std::string(buffer, done), "LIST");
  files().close(h);
  // The native path carries the names as stored, not as the caller spelled them.
  EXPECT_EQ(files().nativePath("t:\\pcb\\dlpath.lst"), path("Pcb/DlPath.Lst"));
  EXPECT_EQ(files().nativePath("T:\\README."), path("README"));
  // A missing directory on a known drive and an unknown drive letter are told apart.
  EXPECT_EQ(files().open("T:\\NONE\\X.TXT", kRead, kDenyNone, h), kPathNotFound);
  EXPECT_EQ(files().open("Q:\\X.TXT", kRead, kDenyNone, h), kInvalidDrive);
  EXPECT_EQ(files().create("T:\\PCB\\NEW.TXT"), kOk);
  EXPECT_EQ(get("Pcb/NEW.TXT"), "");
  std::vector<DirEntry> found;
  ASSERT_EQ(files().list("T:\\PCB\\*.LST", found), kOk);
  EXPECT_EQ(found.at(0).name, "DlPath.Lst");
  // As in DOS, *.* also takes names without a dot. Two entries mean that "." and ".." are not
  // listed and that the files inside Pcb are not searched.
  ASSERT_EQ(files().list("T:\\*.*", found), kOk);
  EXPECT_EQ(found.size(), 2u);  // README and the directory
}

TEST_P(FilesContract, ListMatchesWildcardsAndMarksDirectories) {
  put("A.ZIP", "12");
  put("B.ZIP", "123");
  put("C.ARJ", "1");
  // A removed file must free its name, so that a directory can take it.
  ASSERT_EQ(files().create(path("SUB.ZIP")), kOk);
  ASSERT_EQ(files().remove(path("SUB.ZIP")), kOk);
  subject->makeDirectory("SUB.ZIP");
  std::vector<DirEntry> found;
  // The full listing and the one of names alone find the same entries.
  for (auto lister : {&Files::list, &Files::listNames}) {
    SCOPED_TRACE(lister == &Files::list ? "list" : "listNames");
    ASSERT_EQ((files().*lister)(path("*.ZIP"), found), kOk);
    std::vector<std::string> names;
    for (const auto& e : found) names.push_back(e.name + (e.directory ? "/" : ""));
    // The order of a listing is not part of the contract, so the names are sorted before they are
    // compared.
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"A.ZIP", "B.ZIP", "SUB.ZIP/"}));
    EXPECT_EQ((files().*lister)(path("A.ZIP"), found), kOk);
    EXPECT_EQ(found.size(), 1u);
    // found still holds A.ZIP from the call before; a search without a match must clear it as well
    // as report the error.
    EXPECT_EQ((files().*lister)(path("*.LZH"), found), kFileNotFound);
    EXPECT_TRUE(found.empty());
    EXPECT_EQ((files().*lister)(path("NODIR/*.*"), found), kPathNotFound);
  }
  // Sizes are asked of list() alone, as listNames() is held only to names and the directory mark.
  ASSERT_EQ(files().list(path("B.ZIP"), found), kOk);
  EXPECT_EQ(found.at(0).size, 3);
  EXPECT_TRUE(files().isDirectory(path("sub.zip")));
  EXPECT_FALSE(files().isDirectory(path("A.ZIP")));
  EXPECT_EQ(files().remove(path("SUB.ZIP")), kAccessDenied);
  int h = -1;
  EXPECT_EQ(files().open(path("SUB.ZIP"), kRead, kDenyNone, h), kAccessDenied);
}

TEST_P(FilesContract, RenameReplacesAndAnOpenReaderKeepsTheOldFile) {
  put("KORVA.DAT", "OLD");
  put("KORVA.TMP", "NEW");
  int reader = -1;
  ASSERT_EQ(files().open(path("KORVA.DAT"), kRead, kDenyNone, reader), kOk);
  // Unlike create(), a rename over a file that is open for reading is allowed. The reader stays
  // with the old contents, and whoever opens the name afterwards gets the new ones.
  ASSERT_EQ(files().rename(path("KORVA.TMP"), path("KORVA.DAT")), kOk);
  char buffer[8];
  size_t done = 0;
  ASSERT_EQ(files().read(reader, buffer, sizeof buffer, done), kOk);
  EXPECT_EQ(std::string(buffer, done), "OLD");
  files().close(reader);
  EXPECT_EQ(get("KORVA.DAT"), "NEW");
  EXPECT_EQ(get("KORVA.TMP"), "<none>");
  ASSERT_EQ(files().remove(path("korva.dat")), kOk);
  EXPECT_EQ(get("KORVA.DAT"), "<none>");
}

TEST_P(FilesContract, ALinkIsASecondNameThatARenameOverTheFirstLeaves) {
  put("KORVA.DAT", "OLD");
  int h = -1;
  ASSERT_EQ(files().open(path("KORVA.DAT"), kRead, kDenyNone, h), kOk);
  int links = 0;
  // The count is taken through the handle, so it follows the open file whatever becomes of its
  // names.
  ASSERT_EQ(files().linkCount(h, links), kOk);
  EXPECT_EQ(links, 1);
  ASSERT_EQ(files().link(path("korva.dat"), path("KORVA.BAK")), kOk);
  ASSERT_EQ(files().linkCount(h, links), kOk);
  EXPECT_EQ(links, 2);
  // link() does not replace an existing name, where rename() does.
  EXPECT_EQ(files().link(path("KORVA.DAT"), path("KORVA.BAK")), kAccessDenied);  // it exists
  EXPECT_EQ(files().link(path("NONE.DAT"), path("OTHER.BAK")), kFileNotFound);
  put("KORVA.TMP", "NEW");
  ASSERT_EQ(files().rename(path("KORVA.TMP"), path("KORVA.DAT")), kOk);
  ASSERT_EQ(files().linkCount(h, links), kOk);
  EXPECT_EQ(links, 1);  // the open file is KORVA.BAK's alone now
  files().close(h);
  EXPECT_EQ(get("KORVA.DAT"), "NEW");
  EXPECT_EQ(get("KORVA.BAK"), "OLD");
}

TEST_P(FilesContract, AnExclusiveLockIsHeldUntilItsHandleCloses) {
  put("KORVA.CNF", "CNF");
  // A directory can be locked as well as a file, with the same answers.
  for (const std::string& locked : {root, path("KORVA.CNF")}) {
    bool held = true;
    ASSERT_EQ(files().lockHeld(locked, held), kOk) << locked;
    EXPECT_FALSE(held) << locked;
    int first = -1, second = -1;
    ASSERT_EQ(files().lockExclusive(locked, first), kOk) << locked;
    // The lock belongs to the handle, not the process: a second request from the same process is
    // refused too.
    EXPECT_EQ(files().lockExclusive(locked, second), kSharingViolation) << locked;
    // Asked about, it is held; asking takes nothing from it.
    ASSERT_EQ(files().lockHeld(locked, held), kOk) << locked;
    EXPECT_TRUE(held) << locked;
    char c;
    size_t done = 0;
    EXPECT_NE(files().read(first, &c, 1, done), kOk) << locked;  // it holds, it reads nothing
    // The lock binds only those who ask for it; an ordinary open still reads the file, even when
    // the file itself is what is locked.
    EXPECT_EQ(get("KORVA.CNF"), "CNF");
    ASSERT_EQ(files().close(first), kOk);
    ASSERT_EQ(files().lockHeld(locked, held), kOk) << locked;
    EXPECT_FALSE(held) << locked;
    // This would fail if lockHeld() had kept a lock of its own from asking.
    ASSERT_EQ(files().lockExclusive(locked, second), kOk) << locked;
    files().close(second);
  }
  int h = -1;
  EXPECT_EQ(files().lockExclusive(path("NONE.TXT"), h), kFileNotFound);
  bool held = false;
  // Still not found, so the refused lockExclusive() did not create the file either.
  EXPECT_EQ(files().lockHeld(path("NONE.TXT"), held), kFileNotFound);
}

TEST_P(FilesContract, CreateTruncatesAndTimesCanBeSet) {
  put("LOG.TXT", "LONG CONTENT");
  // The other spelling must hit the existing file; were a second log.txt made beside it, LOG.TXT
  // would keep its content.
  ASSERT_EQ(files().create(path("log.txt")), kOk);
  EXPECT_EQ(get("LOG.TXT"), "");
  const std::time_t when = 760000000;  // 1994
  ASSERT_EQ(files().setModifiedTime(path("LOG.TXT"), when), kOk);
  std::time_t read = 0;
  ASSERT_EQ(files().modifiedTime(path("LOG.TXT"), read), kOk);
  EXPECT_EQ(read, when);
  std::vector<DirEntry> found;
  ASSERT_EQ(files().list(path("LOG.TXT"), found), kOk);
  // The listing and modifiedTime() must agree to the second.
  EXPECT_EQ(found.at(0).modified, when);
  EXPECT_EQ(files().modifiedTime(path("NONE.TXT"), read), kFileNotFound);
  int64_t free = -1;
  EXPECT_EQ(files().freeSpace(root, free), kOk);
  // The amount differs between disks, so only a positive number is required.
  EXPECT_GT(free, 0);
}

// The factory's name ends each test's name, so it must be unique and made of letters, digits or
// underscores, as GoogleTest demands. A further implementation joins the suite by being added to
// allFilesFactories().
INSTANTIATE_TEST_SUITE_P(AllFiles, FilesContract, ::testing::ValuesIn(test::allFilesFactories()),
                         [](const auto& info) { return info.param.name; });

}  // namespace
}  // namespace korva::platform

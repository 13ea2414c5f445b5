#include "platform/posix_files.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <filesystem>
#include <fstream>
#include <functional>
#include <thread>

#include "platform/errno_map.h"
#include "support/files_under_test.h"

namespace korva::platform {
namespace {

// The temporary stream closes at the end of the statement, so the content is in the file before
// the caller goes on.
void writeFile(const std::string& path, const std::string& content) {
  std::ofstream(path, std::ios::binary) << content;
}

class PosixFilesTest : public ::testing::Test {
 protected:
  // Must stay ahead of files, whose initializer reads dir.path; members are initialized in the
  // order they are declared.
  test::TempDir dir = test::TempDir::make();
  PosixFiles files{DosPathMap({{'C', dir.path}})};
};

// A child process holds the file open with (access, share), or what `take`
// takes, until told to let go; meanwhile the parent tries its own open.
class Holder {
 public:
  Holder(const std::string& path, int access, int share, std::map<char, std::string> drives)
      : Holder(
            [=](PosixFiles& own) {
              // The handle is deliberately not closed: the child keeps the file open until its
              // process ends.
              int h = -1;
              return own.open(path, access, share, h);
            },
            drives) {}
  Holder(const std::function<int(PosixFiles&)>& take, std::map<char, std::string> drives) {
    // The child reports over ready once it has tried to take the file, then blocks on release
    // until the parent lets it go.
    int ready[2], release[2];
    if (::pipe(ready) != 0 || ::pipe(release) != 0) std::abort();
    pid_ = ::fork();
    if (pid_ == 0) {
      // Built after the fork, so the child has file state of its own and a conflict can only be
      // noticed through the kernel.
      PosixFiles own{DosPathMap(drives)};
      char result = static_cast<char>(take(own));
      (void)!::write(ready[1], &result, 1);
      char c;
      (void)!::read(release[0], &c, 1);
      // _exit runs no destructors and none of the test framework's exit code, so nothing in the
      // child releases the file by hand.
      _exit(0);
    }
    ::close(ready[1]);
    ::close(release[0]);
    releaseFd_ = release[1];
    // Blocks until the child has tried, so the parent's own open cannot come first. The parent has
    // closed its copy of the write end, so a child that dies early gives end of file and a result
    // of -1 instead of a hang.
    if (::read(ready[0], &openResult, 1) != 1) openResult = -1;
    ::close(ready[0]);
  }
  // Ends the child without closing anything itself: the kernel must drop its
  // locks.
  void finish() {
    // Makes a second call harmless, as when a test calls finish and the destructor calls it again.
    // It also covers a fork that failed.
    if (pid_ <= 0) return;
    (void)!::write(releaseFd_, "x", 1);
    ::close(releaseFd_);
    // Waiting for the child to be gone matters: the tests open the file right afterwards and
    // expect its locks to have been dropped.
    int status = 0;
    ::waitpid(pid_, &status, 0);
    pid_ = -1;
  }
  ~Holder() { finish(); }

  char openResult = -1;

 private:
  pid_t pid_ = -1;
  int releaseFd_ = -1;
};

TEST_F(PosixFilesTest, SharingHoldsAcrossProcesses) {
  writeFile(dir.path + "/KORVA.DAT", "DB");
  struct Case {
    int childAccess, childShare, access, share, result;
  };
  // The first two rows are the same pair of opens in opposite order, and the later one is refused
  // each time. A compatibility open for writing therefore conflicts with a deny-none reader
  // whichever comes first.
  const Case cases[] = {
      {kRead, kDenyNone, kReadWrite, kCompatibility, kSharingViolation},  // door, then manager
      {kReadWrite, kCompatibility, kRead, kDenyNone, kSharingViolation},  // manager, then door
      {kRead, kDenyNone, kRead, kDenyNone, kOk},                          // two doors
      {kRead, kDenyAll, kRead, kDenyNone, kSharingViolation},
  };
  for (const Case& c : cases) {
    Holder child("C:\\KORVA.DAT", c.childAccess, c.childShare, {{'C', dir.path}});
    ASSERT_EQ(child.openResult, kOk);
    int h = -1;
    // The parent spells the path in lower case, so the conflict must be found on the file itself
    // and not on the text of its name.
    EXPECT_EQ(files.open("c:\\korva.dat", c.access, c.share, h), c.result);
    if (h >= 0) files.close(h);
    child.finish();
    // The strictest open succeeds only if neither the child nor the parent's own attempt left
    // anything held.
    ASSERT_EQ(files.open("C:\\KORVA.DAT", kReadWrite, kDenyAll, h), kOk);  // gone with the child
    files.close(h);
  }
}

TEST_F(PosixFilesTest, AnExclusiveLockHoldsAcrossProcessesUntilItsOwnerEnds) {
  Holder child(
      [](PosixFiles& own) {
        int h = -1;
        return own.lockExclusive("C:\\", h);
      },
      {{'C', dir.path}});
  ASSERT_EQ(child.openResult, kOk);
  int h = -1;
  bool held = false;
  EXPECT_EQ(files.lockHeld("C:\\", held), kOk);
  EXPECT_TRUE(held);
  EXPECT_EQ(files.lockExclusive(dir.path, h), kSharingViolation);
  EXPECT_EQ(h, -1);
  // The lock is not a share lock: files in the directory open as before.
  writeFile(dir.path + "/KORVA.DAT", "DB");
  ASSERT_EQ(files.open("C:\\KORVA.DAT", kReadWrite, kCompatibility, h), kOk);
  files.close(h);
  child.finish();  // killed, as it were: the kernel lets go of both
  EXPECT_EQ(files.lockHeld(dir.path, held), kOk);
  EXPECT_FALSE(held);
  EXPECT_EQ(files.lockExclusive(dir.path, h), kOk);
}

// A door asks whether a kvdbm holds the directory as often as callers ask
// for profiles; a kvdbm that starts meanwhile must never find the lock
// taken by the question.
TEST_F(PosixFilesTest, AskingWhetherTheLockIsHeldNeverMakesItFail) {
  std::atomic<bool> done{false};
  std::thread asker([&] {
    PosixFiles own{DosPathMap({{'C', dir.path}})};
    bool held = false;
    while (!done.load()) own.lockHeld("C:\\", held);
  });
  int refused = 0;
  for (int i = 0; i < 2000; ++i) {
    int h = -1;
    if (files.lockExclusive(dir.path, h) != kOk) ++refused;
    if (h >= 0) files.close(h);
  }
  done = true;
  asker.join();
  EXPECT_EQ(refused, 0);
}

// A named pipe with no writer, a device or a directory where a file is
// expected: every open ends at once, refused as a file that cannot be opened.
TEST_F(PosixFilesTest, WhatIsNotAPlainFileIsRefusedWithoutWaiting) {
  ASSERT_EQ(::mkfifo((dir.path + "/PIPE").c_str(), 0600), 0);
  std::filesystem::create_directories(dir.path + "/SUB");
  ::alarm(20);  // an open that blocks fails the run instead of hanging it
  // Paths that start with a slash are native ones. The two devices can normally be read and
  // written by anyone, so their refusal comes from what they are and not from permissions.
  for (const std::string path : {"C:\\PIPE", "C:\\SUB", "/dev/null", "/dev/zero"}) {
    // Each access is tried because a pipe without a partner behaves differently: a non-blocking
    // open succeeds for reading but fails with ENXIO for writing.
    for (int access : {kRead, kWrite, kReadWrite}) {
      int h = -1;
      EXPECT_EQ(files.open(path, access, kDenyNone, h), kAccessDenied) << path << " " << access;
      EXPECT_EQ(h, -1);
    }
  }
  EXPECT_EQ(files.create("C:\\PIPE"), kAccessDenied);
  EXPECT_EQ(files.create("C:\\SUB"), kAccessDenied);
  ::alarm(0);
  // A plain file opened the same way blocks on reads and writes as ever.
  writeFile(dir.path + "/PLAIN.TXT", "X");
  int h = -1;
  ASSERT_EQ(files.open("C:\\PLAIN.TXT", kReadWrite, kDenyNone, h), kOk);
  char c = 0;
  size_t done = 0;
  EXPECT_EQ(files.read(h, &c, 1, done), kOk);
  EXPECT_EQ(done, 1u);
  files.close(h);
}

TEST_F(PosixFilesTest, DosPathsFindFilesInAnyCase) {
  std::filesystem::create_directories(dir.path + "/pcb/Main");
  writeFile(dir.path + "/pcb/Main/dlpath.lst", "X");
  writeFile(dir.path + "/pcb/README", "R");
  int h = -1;
  ASSERT_EQ(files.open("C:\\PCB\\MAIN\\DLPATH.LST", kRead, kDenyNone, h), kOk);
  files.close(h);
  // Parts that exist come back in the spelling found on disk, here pcb, Main and dlpath.lst.
  EXPECT_EQ(files.nativePath("c:\\Pcb\\main\\DLPATH.LST"), dir.path + "/pcb/Main/dlpath.lst");
  // A trailing dot means an empty extension in DOS, so README. finds README.
  EXPECT_EQ(files.nativePath("C:\\PCB\\README."), dir.path + "/pcb/README");
  // Only pcb exists, so it takes its spelling from disk, while NEW and FILE.TXT stay as typed for
  // a file yet to be made.
  EXPECT_EQ(files.nativePath("C:\\PCB\\NEW\\FILE.TXT"), dir.path + "/pcb/NEW/FILE.TXT");
  EXPECT_EQ(files.open("D:\\X.TXT", kRead, kDenyNone, h), kInvalidDrive);
  // A missing file in an existing directory and a missing directory have different DOS errors,
  // although open reports ENOENT for both.
  EXPECT_EQ(files.open("C:\\PCB\\NONE.TXT", kRead, kDenyNone, h), kFileNotFound);
  EXPECT_EQ(files.open("C:\\NONE\\NONE.TXT", kRead, kDenyNone, h), kPathNotFound);
  std::vector<DirEntry> found;
  ASSERT_EQ(files.list("C:\\PCB\\MAIN\\DLPATH.LST", found), kOk);
  EXPECT_EQ(found.at(0).name, "dlpath.lst");
  // The vector still holds the entry from the listing before, so a size of 1 also shows that list
  // replaces its contents.
  ASSERT_EQ(files.list("C:\\PCB\\MAIN\\*.LST", found), kOk);
  EXPECT_EQ(found.size(), 1u);
}

TEST_F(PosixFilesTest, ReadOnlyFileCannotBeOpenedForWriting) {
  // Permission bits do not stop root, so the refusal could not be seen.
  if (::geteuid() == 0) GTEST_SKIP() << "root may write anything";
  writeFile(dir.path + "/RO.TXT", "X");
  std::filesystem::permissions(dir.path + "/RO.TXT", std::filesystem::perms::owner_read);
  int h = -1;
  EXPECT_EQ(files.open("C:\\RO.TXT", kReadWrite, kDenyNone, h), kAccessDenied);
  EXPECT_EQ(files.open("C:\\RO.TXT", kRead, kDenyNone, h), kOk);
  files.close(h);
}

TEST(ErrnoMap, DosNumbers) {
  test::TempDir dir = test::TempDir::make();
  struct Case {
    int err;
    std::string path;
    int dos;
  };
  // ENOENT alone is ambiguous, so its rows carry a path: with the parent directory there the file
  // is missing, without it the path is. Some values share a DOS number, such as EACCES and EPERM.
  const Case cases[] = {
      {ENOENT, dir.path + "/NONE", kFileNotFound},
      {ENOENT, dir.path + "/NODIR/NONE", kPathNotFound},
      {ENOTDIR, "", kPathNotFound},
      {EACCES, "", kAccessDenied},
      {EPERM, "", kAccessDenied},
      {EMFILE, "", kTooManyFiles},
      {ENOSPC, "", kDiskFull},
      {EFBIG, "", kDiskFull},
      {EXDEV, "", kNotSameDevice},
      {EBADF, "", kBadHandle},
      {EROFS, "", kWriteProtected},
      {EIO, "", kDeviceIoError},
      {ENOMEDIUM, "", kDriveNotReady},
      {EINVAL, "", kOtherError},
  };
  for (const Case& c : cases) EXPECT_EQ(dosErrorFromErrno(c.err, c.path), c.dos) << c.err;
}

TEST(DriveMap, FileLinesAndEnvironmentOverrides) {
  DriveMap map = parseDriveMap("# drives\nC: /srv/bbs/c\r\n d:/mnt/d  ; cd-rom\nbad line\nE:\n");
  EXPECT_EQ(map.drives, (std::map<char, std::string>{{'C', "/srv/bbs/c"}, {'D', "/mnt/d"}}));
  EXPECT_EQ(map.warnings,
            (std::vector<std::string>{
                "DRIVES.MAP line 4 maps no drive (\"C: /srv/bbs/c\" expected): bad line",
                "DRIVES.MAP line 5 maps no drive (\"C: /srv/bbs/c\" expected): E:"}));
  // As an editor may save it: a byte order mark first, no line end last.
  map = parseDriveMap(
      "\xEF\xBB\xBF"
      "C: /srv/bbs/c\nD: /mnt/d");
  EXPECT_EQ(map.drives, (std::map<char, std::string>{{'C', "/srv/bbs/c"}, {'D', "/mnt/d"}}));
  EXPECT_TRUE(map.warnings.empty());
  auto drives = map.drives;

  test::TempDir dir = test::TempDir::make();
  writeFile(dir.path + "/DRIVES.MAP", "C: /from/file\nD: /d\n");
  auto env = [](const std::string& name) { return name == "KORVA_DRIVE_C" ? "/from/env" : ""; };
  drives = loadDriveMap(dir.path + "/DRIVES.MAP", env).drives;
  EXPECT_EQ(drives, (std::map<char, std::string>{{'C', "/from/env"}, {'D', "/d"}}));
  EXPECT_EQ(loadDriveMap(dir.path + "/NONE.MAP", env).drives,
            (std::map<char, std::string>{{'C', "/from/env"}}));
  // A named pipe in the map's place (nobody writes to it) is no map.
  ASSERT_EQ(::mkfifo((dir.path + "/PIPE.MAP").c_str(), 0600), 0);
  ::alarm(20);
  EXPECT_EQ(loadDriveMap(dir.path + "/PIPE.MAP", env).drives,
            (std::map<char, std::string>{{'C', "/from/env"}}));
  ::alarm(0);
}

TEST(DosPathMap, ShapesOfPaths) {
  test::TempDir dir = test::TempDir::make();
  // The drive's root ends in a slash here, which must not show up doubled in the results.
  DosPathMap map({{'C', dir.path + "/"}});
  struct Case {
    std::string path, native;
  };
  // None of these files exist, so the rows show the mapping of the text alone. A path that starts
  // with "/" keeps its backslashes, "C:A.TXT" is taken from the drive's root, and ".." is passed
  // on unresolved.
  const Case cases[] = {
      {"C:\\A\\B.TXT", dir.path + "/A/B.TXT"},
      {"C:A.TXT", dir.path + "/A.TXT"},
      {"C:\\", dir.path},
      {"/native/with\\backslash", "/native/with\\backslash"},
      {"\\ROOTED\\X", "/ROOTED/X"},
      {"REL\\X.TXT", "./REL/X.TXT"},
      {"C:\\A\\..\\B", dir.path + "/A/../B"},
  };
  for (const Case& c : cases) {
    std::string native;
    EXPECT_EQ(map.map(c.path, native), kOk) << c.path;
    EXPECT_EQ(native, c.native) << c.path;
  }
}

}  // namespace
}  // namespace korva::platform

namespace korva::platform {
namespace {

// Links are followed: one to a file lists as that file, one to a directory
// as a directory, and a dangling one not at all, with or without details.
// A file replaced by a rename (KORVA.DAT, KORVA.BAK, TOPDL, PCBSTUFF.KBD)
// keeps the mode the sysop gave it, and its owner when the program may give
// it (as root); a new name keeps what it was made with.
TEST_F(PosixFilesTest, AReplacedFileKeepsItsOwnerAndMode) {
  const std::string target = dir.path + "/TOPDL";
  writeFile(target, "old");
  ASSERT_EQ(::chmod(target.c_str(), 0664), 0);
  const bool root = ::geteuid() == 0;
  if (root) {
    ASSERT_EQ(::chown(target.c_str(), 65534, 65534), 0);
  }
  writeFile(dir.path + "/TOPDL.TMP", "new");
  ASSERT_EQ(::chmod((dir.path + "/TOPDL.TMP").c_str(), 0600), 0);
  ASSERT_EQ(files.rename("C:\\TOPDL.TMP", "C:\\TOPDL"), kOk);
  struct stat st {};
  ASSERT_EQ(::stat(target.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0664u);
  if (root) {
    EXPECT_EQ(st.st_uid, 65534u);
  }
  writeFile(dir.path + "/FRESH.TMP", "x");
  ASSERT_EQ(::chmod((dir.path + "/FRESH.TMP").c_str(), 0600), 0);
  ASSERT_EQ(files.rename("C:\\FRESH.TMP", "C:\\FRESH"), kOk);
  ASSERT_EQ(::stat((dir.path + "/FRESH").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0600u);
}

// Links are followed: one to a file lists as that file, one to a directory
// as a directory, and a dangling one not at all, with or without details.
TEST_F(PosixFilesTest, ListingsFollowLinksAndSkipDanglingOnes) {
  writeFile(dir.path + "/A.ZIP", "12");
  std::filesystem::create_directory(dir.path + "/SUB");
  std::filesystem::create_symlink(dir.path + "/A.ZIP", dir.path + "/LINK.ZIP");
  std::filesystem::create_symlink(dir.path + "/SUB", dir.path + "/DIRLINK");
  std::filesystem::create_symlink(dir.path + "/GONE.ZIP", dir.path + "/DEAD.ZIP");
  for (auto lister : {&Files::list, &Files::listNames}) {
    std::vector<DirEntry> found;
    // As in DOS, "*.*" also matches names without a dot, such as SUB.
    ASSERT_EQ((files.*lister)("C:\\*.*", found), kOk);
    std::vector<std::string> names;
    // The added slash puts the directory flag into the name, so one comparison checks both.
    for (const auto& e : found) names.push_back(e.name + (e.directory ? "/" : ""));
    // The system gives directory entries in no fixed order.
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"A.ZIP", "DIRLINK/", "LINK.ZIP", "SUB/"}));
  }
}

}  // namespace
}  // namespace korva::platform

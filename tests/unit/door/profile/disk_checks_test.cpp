/*
 * Runs checkFileOnDisk against in-memory files and checks what it leaves in the profile, what the
 * caller is sent and what the caller log records. Each test writes a path list, and where needed a
 * path index, a security list or a flagged list, then calls check() with a file name. The search
 * through the path list comes first; a file that is found must then pass the security lines before
 * its size, time, charge and archive values count. The profile and the door are shared by the
 * calls within a test, so expectations read the result of the latest call, and lists rewritten
 * between calls take effect at the next one.
 */
#include "door/profile/disk_checks.h"

#include <gtest/gtest.h>

#include <utility>

#include "common/path_list_line.h"
#include "door/profile/macro_values.h"
#include "door/profile/path_index_file.h"
#include "door/profile/profile_fixture.h"
#include "door/profile/profile_texts.h"

namespace korva::door {
namespace {

// A path index file of the host's layout, entries given in name order.
std::string indexFile(const std::vector<std::pair<std::string, uint16_t>>& entries,
                      const std::vector<std::string>& paths) {
  // The header is 128 bytes of little-endian words: the entry count at 0, then one word per
  // letter, A at offset 2 to Z at 52. Entries of 13 bytes follow, then paths of 64 bytes. Unused
  // header bytes stay zero.
  std::string header(128, '\0');
  auto put16 = [](std::string& s, size_t at, uint32_t v) {
    s[at] = static_cast<char>(v & 0xFF);
    s[at + 1] = static_cast<char>(v >> 8);
  };
  put16(header, 0, static_cast<uint32_t>(entries.size()));
  // Each letter gets the number of the first entry starting with that letter or a later one, or
  // the entry count if there is none. With 1ST.TXT, FILE.ZIP and GAME.ARJ, A to F give 1, G gives
  // 2 and H to Z give 3. The first character is compared as written, so a lower-case name counts
  // as coming after Z and must stand last.
  for (int letter = 26; letter >= 1; --letter) {
    uint32_t first = static_cast<uint32_t>(entries.size());
    for (size_t i = 0; i < entries.size(); ++i) {
      if (entries[i].first[0] >= 'A' + letter - 1) {
        first = static_cast<uint32_t>(i);
        break;
      }
    }
    put16(header, 2 * letter, first);
  }
  std::string body;
  for (const auto& [name, path] : entries) {
    // The two spaces only make room for the path number, which overwrites them at offset 11, right
    // after the 11-character key. The number counts from 0 into the path table.
    std::string entry = pathIndexKey(name) + "  ";
    put16(entry, 11, path);
    body += entry;
  }
  for (std::string p : paths) {
    // Pads with NULs to the fixed width; a path longer than 64 characters would be cut.
    p.resize(64, '\0');
    body += p;
  }
  return header + body;
}

// A ZIP of one stored member dated 03-01-94.
std::string oneMemberZip() {
  const std::string name = "A.TXT";
  // Only the signatures and the fields set below are filled in; sizes and checksum stay zero. The
  // local header is 30 bytes plus the name, 35 in all, and the central one 46 plus the name, 51 in
  // all, so a single byte holds each length and offset.
  std::string local = std::string("PK\x03\x04", 4) + std::string(26, '\0') + name;
  std::string central = std::string("PK\x01\x02", 4) + std::string(42, '\0') + name;
  central[14] = 0x61;  // (1994 - 1980) << 9 | 3 << 5 | 1
  central[15] = 0x1C;
  central[28] = static_cast<char>(name.size());
  std::string end = std::string("PK\x05\x06", 4) + std::string(18, '\0');
  // The end record gives one member, both for this disk and in total, then the size of the central
  // directory and its offset, which is the length of the local part before it.
  end[8] = end[10] = 1;
  end[12] = static_cast<char>(central.size());
  end[16] = static_cast<char>(local.size());
  return local + central + end;
}

class DiskChecks : public ProfileFixture {
 protected:
  bool check(const std::string& name) { return checkFileOnDisk(door.context, lastProfile, name); }
  // What a template shows of the last profile.
  MacroValues shown() const { return macroValues(lastProfile, "", false); }
};

TEST_F(DiskChecks, FindsTheFileInThePathList) {
  tp.files.addFile(kPathList, "C:\\EMPTY\\\r\n\r\nc:\\files\\");  // last line without CR LF
  tp.files.addDirectory("C:\\EMPTY");
  EXPECT_TRUE(check("FILE.ZIP"));
  EXPECT_EQ(lastProfile.foundPath, "c:\\files\\");
  EXPECT_EQ(lastProfile.fileSizeText, "30000   ");
  EXPECT_EQ(lastProfile.downloadTimeText, "0.5     ");
  EXPECT_FALSE(lastProfile.alreadyFlagged);
  EXPECT_EQ(tp.files.openHandleCount(), 0);
}

TEST_F(DiskChecks, OddPathListLines) {
  // An empty line, a bare %, an index that does not exist, an index name of just a backslash and a
  // line ended by LF alone must not stop the search before it reaches C:\FILES\.
  tp.files.addFile(
      kPathList,
      "\r\n%\r\n%C:\\NOPE.IDX\r\n%\\\r\nC:\\X\\\nC:\\FILES\\\r\n\x1a\r\nC:\\FILES\\\r\n");
  EXPECT_TRUE(check("FILE.ZIP"));
  EXPECT_EQ(lastProfile.foundPath, "C:\\FILES\\");
  EXPECT_EQ(tp.files.openHandleCount(), 0);
}

TEST_F(DiskChecks, LongNativePathsAreLocations) {
  // Linux paths run longer than DOS's: 60 and 300 characters.
  const std::string sixty = "/srv/" + std::string(54, 'd') + "/";
  const std::string longer = "/srv/" + std::string(294, 'e') + "/";
  tp.files.addFile(kPathList, sixty + "\r\n" + longer + "\r\n");
  tp.files.addFile(longer + "FILE.ZIP", std::string(10, 'x'));
  EXPECT_TRUE(check("FILE.ZIP"));
  EXPECT_EQ(lastProfile.foundPath, longer);
}

TEST_F(DiskChecks, ALineTooLongEndsThePathList) {
  // The line is four characters over the limit. The file does lie in the next line's directory, so
  // the refusal shows that the search stops at the long line instead of skipping it.
  std::string longLine = "C:\\" + std::string(kLocationLineLimit, 'D') + "\\";
  tp.files.addFile(kPathList, longLine + "\r\nC:\\FILES\\\r\n");
  EXPECT_FALSE(check("FILE.ZIP"));
  EXPECT_NE(sent().find("(FILE.ZIP) not found on disk!"), std::string::npos);
  EXPECT_NE(callerLog().find("(FILE.ZIP) not found on disk!"), std::string::npos);
}

TEST_F(DiskChecks, MissingPathListIsShownByName) {
  tp.files.remove(kPathList);
  EXPECT_FALSE(check("FILE.ZIP"));
  EXPECT_NE(sent().find(std::string("Error: (") + kPathList + ")"), std::string::npos);
  // The sysop's board is broken: whoever runs the door hears of it too.
  EXPECT_EQ(tp.system.failures,
            std::vector<std::string>{std::string("korva: Error: (") + kPathList +
                                     ") cannot be opened (error 53)"});
}

TEST_F(DiskChecks, PathIndexFiles) {
  std::vector<std::pair<std::string, uint16_t>> entries;
  // F1000.ZIP to F1699.ZIP sort before FILE.ZIP because digits come before letters. That puts
  // FILE.ZIP at entry 701 while its letter starts at entry 1, so the scan has to go on through a
  // long run.
  for (int i = 0; i < 700; ++i) entries.push_back({"F" + std::to_string(1000 + i) + ".ZIP", 0});
  entries.push_back({"FILE.ZIP", 1});
  entries.push_back({"GAME.ARJ", 0});
  // The table below has only paths 0 and 1, so number 9 points past it.
  entries.push_back({"ZAP.ZIP", 9});
  entries.insert(entries.begin(), {"1ST.TXT", 1});
  std::string index = indexFile(entries, {"C:\\OTHER\\", "C:\\FILES\\"});
  tp.files.addFile("C:\\PCB\\DL.IDX", index);
  tp.files.addFile("C:\\FILES\\1ST.TXT", "1");
  // The backslash after the index name is accepted; NamesInAnyCase gives the name without one.
  tp.files.addFile(kPathList, "%C:\\PCB\\DL.IDX\\\r\n");
  EXPECT_TRUE(check("FILE.ZIP"));  // after more than 600 entries of its letter
  EXPECT_EQ(lastProfile.foundPath, "C:\\FILES\\");
  EXPECT_TRUE(check("1ST.TXT"));    // a digit: from the first entry on
  EXPECT_FALSE(check("GAME.ARJ"));  // its path holds no such file
  tp.files.addFile("C:\\FILES\\ZAP.ZIP", "z");
  EXPECT_FALSE(check("ZAP.ZIP"));  // its path number lies past the end

  std::string newerLayout = index;
  // A nonzero last header byte makes the whole index unusable, although entries and paths are
  // unchanged.
  newerLayout[127] = 1;
  tp.files.addFile("C:\\PCB\\DL.IDX", newerLayout);
  EXPECT_FALSE(check("FILE.ZIP"));

  // Keeps entries 0 to 299 of 704. FILE.ZIP is cut off, but 1ST.TXT, entry 0, is still there and
  // must be missed all the same.
  std::string truncated = index.substr(0, 128 + 13 * 300);  // shorter than its header says
  tp.files.addFile("C:\\PCB\\DL.IDX", truncated);
  EXPECT_FALSE(check("FILE.ZIP"));
  EXPECT_FALSE(check("1ST.TXT"));  // its block cannot be read whole
  tp.files.addFile("C:\\PCB\\DL.IDX", "short");
  EXPECT_FALSE(check("FILE.ZIP"));
  EXPECT_EQ(tp.files.openHandleCount(), 1);  // the caller log
}

TEST_F(DiskChecks, NamesInAnyCase) {
  // The disk, the index and the flagged list each in their own case: the
  // file is found and named as the disk holds it.
  tp.files.addFile("C:\\FILES\\low.zip", "l");
  tp.files.addFile("C:\\PCB\\DL.IDX",
                   indexFile({{"FILE.ZIP", 1}, {"low.zip", 1}}, {"C:\\OTHER\\", "C:\\FILES\\"}));
  tp.files.addFile(kPathList, "%C:\\PCB\\DL.IDX\r\n");
  // One flagged-list record is 129 bytes, with the name in 12 characters at offset 66.
  std::string records(129, ' ');
  records.replace(66, 12, "low.zip     ");
  tp.files.addFile("C:\\PCB\\FLIST.1", records);
  EXPECT_TRUE(check("file.zip"));
  EXPECT_EQ(lastProfile.foundName, "FILE.ZIP");
  EXPECT_FALSE(lastProfile.alreadyFlagged);
  EXPECT_TRUE(check("LOW.ZIP"));
  EXPECT_EQ(lastProfile.foundName, "low.zip");
  EXPECT_TRUE(lastProfile.alreadyFlagged);
  // A name the index cannot hold is not in it, and named as typed, in
  // capitals.
  EXPECT_FALSE(check("my long file.tar.gz"));
  EXPECT_NE(sent().find("(MY LONG FILE.TAR.GZ) not found on disk!"), std::string::npos);

  // After the file is found, its messages name it as the disk holds it.
  tp.files.addFile(kPathList, "C:\\FILES\\\r\n");
  tp.files.addFile(kSecurityList, ",LOW.*,999,\r\n");
  EXPECT_FALSE(check("LOW.ZIP"));
  EXPECT_NE(sent().find("Insufficient security for Profiling (low.zip)"), std::string::npos);
}

TEST_F(DiskChecks, FlaggedFilesAreAlreadyPaidFor) {
  std::string records(129 * 2, ' ');
  records.replace(66, 12, "OTHER.ZIP   ");
  // The explicit length keeps the NUL inside the string. The name ends there, and what follows it
  // in the field must not spoil the match.
  records.replace(129 + 66, 12, std::string("FILE.ZIP\0junk", 12));
  // The tail is shorter than a record and must not upset the two whole ones before it.
  tp.files.addFile("C:\\PCB\\FLIST.1", records + "partial");
  // 30000 bytes at 5 a second take 6000 seconds. Both this and the byte limit would refuse the
  // file, yet a flagged file passes; once the list is removed the same limits give No.
  door.settings.estimatedCps = 5;  // 100 minutes, with 60 left
  door.settings.downloadByteLimit = 100;
  EXPECT_TRUE(check("FILE.ZIP"));
  EXPECT_TRUE(lastProfile.alreadyFlagged);
  EXPECT_EQ(shown().flagged, kYes);
  EXPECT_EQ(lastProfile.timeOkText, kYes);
  EXPECT_EQ(lastProfile.bytesOkText, kYes);
  tp.files.remove("C:\\PCB\\FLIST.1");
  EXPECT_TRUE(check("FILE.ZIP"));
  EXPECT_EQ(lastProfile.timeOkText, kNo);
  EXPECT_EQ(lastProfile.bytesOkText, kNo);
}

// The first line whose path and pattern fit decides, as the last case shows: *.ARJ is passed over,
// *.ZIP applies and the later *.* is not reached. An empty path fits any directory, and a pattern
// without extension fits FILE.ZIP. Level 50 is accepted and 51 refused. FREE and FREEFILE waive
// the bytes, FREETIME the time, NOTIME and FREETIMEFILE both.
TEST_F(DiskChecks, FileSecurityLines) {
  const struct {
    const char* list;
    bool accepted;
    const char* timeCharged;
    const char* bytesCharged;
  } cases[] = {
      {"", true, "Yes     ", "Yes     "},
      {",*.ZIP,10,FREE\r\n", true, "Yes     ", "No      "},
      {",FILE,10,FREEFILE\r\n", true, "Yes     ", "No      "},
      {"C:\\FILES\\,FILE.ZIP,50,NOTIME\r\n", true, "No      ", "No      "},
      {",*.*,0,FREETIMEFILE\r\n", true, "No      ", "No      "},
      {",*.*,0,FREETIME\r\n", true, "No      ", "Yes     "},
      {",*.*,51,\r\n", false, "", ""},
      {"C:\\FILES\\,,51,\r\n", false, "", ""},  // no pattern: every file of the path
      {"C:\\FILES,*.*,51,\r\n", true, "Yes     ", "Yes     "},  // another path text
      {",*.ARJ,99,\r\n,*.ZIP,10,FREE\r\n,*.*,99,\r\n", true, "Yes     ", "No      "},
  };
  for (const auto& c : cases) {
    tp.files.addFile(kSecurityList, c.list);
    EXPECT_EQ(check("FILE.ZIP"), c.accepted) << c.list;
    bool refusalShown =
        sent().find("Insufficient security for Profiling (FILE.ZIP)") != std::string::npos;
    EXPECT_EQ(refusalShown, !c.accepted) << c.list;
    if (c.accepted) {
      EXPECT_EQ(shown().timeCharged, c.timeCharged) << c.list;
      EXPECT_EQ(shown().bytesCharged, c.bytesCharged) << c.list;
    }
  }
}

TEST_F(DiskChecks, FileSecurityLinesWithLongNativePaths) {
  // A line naming a long Linux path applies, and the lines after it are
  // read: none of them is passed over, leaving the file unguarded.
  const std::string area = "/srv/bbs/" + std::string(60, 'a') + "/";
  const std::string other = "/srv/bbs/" + std::string(60, 'o') + "/";
  tp.files.addFile(kPathList, area + "\r\n");
  tp.files.addFile(area + "FILE.ZIP", std::string(10, 'x'));
  // The first list refuses by the long path itself; the second has a long path that does not fit,
  // so the *.* line after it must refuse.
  for (const std::string& list : {area + ",FILE.ZIP,51,\r\n", other + ",*.*,0,\r\n,*.*,51,\r\n"}) {
    tp.files.addFile(kSecurityList, list);
    EXPECT_FALSE(check("FILE.ZIP")) << list;
    EXPECT_NE(sent().find("Insufficient security for Profiling (FILE.ZIP)"), std::string::npos);
  }
  // Level 0 would admit the caller, so the refusal can only come from the password on the second
  // line.
  tp.files.addFile(kSecurityList, other + ",*.*,0,\r\n" + area + ",FILE.ZIP,0,SESAME\r\n");
  type("WRONG");
  EXPECT_FALSE(check("FILE.ZIP"));
  EXPECT_NE(sent().find("Incorrect Profile Password for File (FILE.ZIP)"), std::string::npos);
}

TEST_F(DiskChecks, PasswordIsAskedAndEchoedAsDots) {
  tp.files.addFile(kSecurityList, ",FILE.ZIP,0,SESAME\r\n");
  // Typed in lower case against SESAME: case does not matter.
  type("sesame");
  EXPECT_TRUE(check("FILE.ZIP"));
  std::string out = sent();
  EXPECT_NE(out.find("(FILE.ZIP) Enter the password for profiling? "), std::string::npos);
  EXPECT_NE(out.find("......"), std::string::npos);
  EXPECT_EQ(out.find("sesame"), std::string::npos);
  EXPECT_TRUE(lastProfile.passwordGuarded);
  EXPECT_EQ(shown().password, kYes);

  // The earlier right answer is not remembered; each check asks again.
  type("WRONG");
  EXPECT_FALSE(check("FILE.ZIP"));
  EXPECT_NE(sent().find("Incorrect Profile Password for File (FILE.ZIP)"), std::string::npos);
  EXPECT_NE(callerLog().find("Incorrect Profile Password for File (FILE.ZIP)"), std::string::npos);
}

TEST_F(DiskChecks, EmptyFileHasNoArchiveValues) {
  tp.files.addFile("C:\\FILES\\EMPTY.ZIP", "");
  EXPECT_TRUE(check("EMPTY.ZIP"));
  EXPECT_TRUE(lastProfile.zeroLengthFile);
  EXPECT_EQ(lastProfile.fileSizeText, "0       ");
  // No bytes to send still shows 0.1 minutes, not zero.
  EXPECT_EQ(lastProfile.downloadTimeText, "0.1     ");
  EXPECT_EQ(lastProfile.memberCountText, kNotApplicable);
  EXPECT_EQ(lastProfile.oldestMemberText, kNotApplicable);
}

TEST_F(DiskChecks, SlowDrivesAreNotOpened) {
  tp.files.addFile(kPathList, "C:\\FILES\\\r\nE:\\CDROM\\\r\n");
  tp.files.addFile("C:\\FILES\\FAST.ZIP", oneMemberZip());
  tp.files.addFile("E:\\CDROM\\SLOW.ZIP", oneMemberZip());
  // The range takes in E: but not C:, so only SLOW.ZIP is on a slow drive. It is still found
  // there; just its archive values are left out.
  door.settings.slowDrives = DriveSet("D-F");
  door.settings.modes.archives = ArchiveInspection::kNotOnSlowDrives;
  EXPECT_TRUE(check("FAST.ZIP"));
  EXPECT_EQ(lastProfile.memberCountText, "1       ");
  EXPECT_EQ(lastProfile.oldestMemberText, "03-01-94");
  EXPECT_TRUE(check("SLOW.ZIP"));
  EXPECT_EQ(lastProfile.memberCountText, kNotApplicable);
  door.settings.modes.archives = ArchiveInspection::kEveryArchive;
  EXPECT_TRUE(check("SLOW.ZIP"));
  EXPECT_EQ(lastProfile.memberCountText, "1       ");
  door.settings.modes.archives = ArchiveInspection::kNoArchive;
  EXPECT_TRUE(check("FAST.ZIP"));
  EXPECT_EQ(lastProfile.memberCountText, kNotApplicable);
}

}  // namespace
}  // namespace korva::door

#include "door/profile/archive_inspection.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <sstream>

#include "support/memory_files.h"

namespace korva::door {
namespace {

namespace fs = std::filesystem;

// The archives, made once per run by the real archivers.
class ArchiveInspection : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    const fs::path script = fs::path(KORVA_SOURCE_DIR) / "tests" / "fixtures" / "make_archives.sh";
    const fs::path dir = fs::temp_directory_path() / ("korva-archives-" + std::to_string(getpid()));
    const std::string command = script.string() + " " + dir.string();
    if (std::system(command.c_str()) != 0) {
      makeFailure_ = command;
      return;
    }
    for (const auto& entry : fs::directory_iterator(dir)) {
      std::ifstream in(entry.path(), std::ios::binary);
      std::stringstream bytes;
      bytes << in.rdbuf();
      archives_[entry.path().filename().string()] = bytes.str();
    }
    fs::remove_all(dir);
  }

  // A failed suite set-up would only skip the tests: each test fails instead.
  void SetUp() override { ASSERT_TRUE(makeFailure_.empty()) << makeFailure_ << " failed"; }

  static const std::string& archive(const std::string& name) { return archives_.at(name); }

  static ArchiveMembers inspect(const std::string& name, const std::string& bytes,
                                int64_t size = -1) {
    test::MemoryFiles files;
    files.addFile("C:\\FILES\\" + name, bytes);
    ArchiveMembers m = inspectArchive(files, "C:\\FILES\\" + name,
                                      size < 0 ? static_cast<int64_t>(bytes.size()) : size);
    EXPECT_EQ(files.openHandleCount(), 0) << name << ": left open";
    return m;
  }

  static std::map<std::string, std::string> archives_;
  static std::string makeFailure_;
};

std::map<std::string, std::string> ArchiveInspection::archives_;
std::string ArchiveInspection::makeFailure_;

struct Expected {
  const char* file;
  const char* oldest;
  const char* newest;
  const char* count;
};

const char* const kNa = "n/a     ";

TEST_F(ArchiveInspection, RealArchives) {
  const Expected cases[] = {
      {"three.zip", "12-24-93", "03-01-94", "3       "},
      {"three.lzh", "12-24-93", "03-01-94", "3       "},  // level 2, Unix time
      {"threel0.lzh", "12-24-93", "03-01-94", "3       "},
      {"threel1.lzh", "12-24-93", "03-01-94", "3       "},
      {"three.lha", "12-24-93", "03-01-94", "3       "},
      {"three.arj", "12-24-93", "03-01-94", "3       "},     // made on Unix
      {"threeown.arj", "12-24-93", "03-01-94", "3       "},  // with extended headers
      {"three.arc", "12-24-93", "03-01-94", "3       "},
      {"three.pak", "12-24-93", "03-01-94", "3       "},
      {"recent.zip", "02-11-03", "06-30-21", "2       "},
      {"recent.lzh", "02-11-03", "06-30-21", "2       "},
      {"recent.arj", "02-11-03", "06-30-21", "2       "},
      {"many.zip", "09-09-99", "09-09-99", "5000    "},
      {"endonly.arc", kNa, kNa, "0       "},
      // Kind from the name wins: an LZH archive called .ZIP has no directory.
      {"program.zip", kNa, kNa, kNa},
      // No extension: the first bytes decide.
      {"zipped", "12-24-93", "03-01-94", "3       "},
      {"lharc", "12-24-93", "03-01-94", "3       "},
      {"arjfile", "12-24-93", "03-01-94", "3       "},
      {"arcfile.sdn", "12-24-93", "03-01-94", "3       "},
      {"zipfile.txt", "12-24-93", "03-01-94", "3       "},
      // The end-of-directory record is searched for in the last 9216 bytes.
      {"comment6000.zip", "12-24-93", "03-01-94", "3       "},
      {"comment9300.zip", kNa, kNa, kNa},
      {"zipsfx.exe", "12-24-93", "03-01-94", "3       "},
      {"lzhsfx.exe", "12-24-93", "03-01-94", "3       "},
      {"lzhsfx.com", "12-24-93", "03-01-94", "3       "},
      {"arjsfx.exe", "12-24-93", "03-01-94", "3       "},
      // "SFX" in the stub sends the search to the LZH window only.
      {"sfxnothing.exe", kNa, kNa, kNa},
  };
  for (const auto& c : cases) {
    const ArchiveMembers m = inspect(c.file, archive(c.file));
    EXPECT_EQ(m.oldestMemberText, c.oldest) << c.file;
    EXPECT_EQ(m.newestMemberText, c.newest) << c.file;
    EXPECT_EQ(m.memberCountText, c.count) << c.file;
  }
}

// The ARJ of a DOS host: the same archive with the host byte set to DOS and
// each member's time stamp in DOS form.
std::string asDosHostArj(std::string arj) {
  auto u16 = [&](size_t at) {
    return static_cast<uint8_t>(arj[at]) | static_cast<uint8_t>(arj[at + 1]) << 8;
  };
  auto u32 = [&](size_t at) { return u16(at) | static_cast<uint32_t>(u16(at + 2)) << 16; };
  const uint16_t dosDates[] = {0x1C61, 0x1B98, 0x1C2F};  // 03-01-94, 12-24-93, 01-15-94
  size_t pos = 4 + u16(2) + 6;
  for (uint16_t date : dosDates) {
    const size_t n = u16(pos + 2);
    arj[pos + 4 + 3] = 0;
    arj[pos + 4 + 10] = static_cast<char>(date & 0xFF);
    arj[pos + 4 + 11] = static_cast<char>(date >> 8);
    pos += 4 + n + 4 + 2 + u32(pos + 4 + 12);
  }
  return arj;
}

TEST_F(ArchiveInspection, ArjFromADosHostKeepsDosDates) {
  const ArchiveMembers m = inspect("dos.arj", asDosHostArj(archive("three.arj")));
  EXPECT_EQ(m.oldestMemberText, "12-24-93");
  EXPECT_EQ(m.newestMemberText, "03-01-94");
  EXPECT_EQ(m.memberCountText, "3       ");
}

TEST_F(ArchiveInspection, UnknownOrUnreadableFilesGiveNa) {
  test::MemoryFiles files;
  // "IPL" is in the kinds' text, but not at a kind's place: no byte test.
  files.addFile("C:\\FILES\\ARCHIVE.IPL", archive("three.zip"));
  files.addFile("C:\\FILES\\TINY", "PK");
  for (const char* path : {"C:\\FILES\\ARCHIVE.IPL", "C:\\FILES\\TINY", "C:\\FILES\\GONE.ZIP"}) {
    const ArchiveMembers m = inspectArchive(files, path, 4507);
    EXPECT_EQ(m.oldestMemberText, kNa) << path;
    EXPECT_EQ(m.memberCountText, kNa) << path;
  }
}

bool wellFormed(const ArchiveMembers& m) {
  auto dateOk = [](const std::string& t) {
    return t == kNa || (t.size() == 8 && t[2] == '-' && t[5] == '-');
  };
  return dateOk(m.oldestMemberText) && dateOk(m.newestMemberText) && m.memberCountText.size() == 8;
}

int countOf(const ArchiveMembers& m) {
  return m.memberCountText == kNa ? -1 : std::atoi(m.memberCountText.c_str());
}

// Truncated copies, with the size the directory showed or the shorter one,
// never give more members than the whole archive, and never fail.
TEST_F(ArchiveInspection, TruncatedArchivesEndTheWalk) {
  for (const char* name :
       {"three.zip", "three.lzh", "threel0.lzh", "threel1.lzh", "three.arj", "threeown.arj",
        "three.arc", "three.pak", "zipsfx.exe", "lzhsfx.exe", "arjsfx.exe"}) {
    const std::string& whole = archive(name);
    // Every cut near the headers at either end, and a spread in between.
    for (size_t cut = 0; cut < whole.size();
         cut += (cut < 300 || cut + 300 > whole.size()) ? 1 : 7) {
      const std::string part = whole.substr(0, cut);
      for (int64_t size : {static_cast<int64_t>(cut), static_cast<int64_t>(whole.size())}) {
        const ArchiveMembers m = inspect(name, part, size);
        ASSERT_TRUE(wellFormed(m)) << name << " cut at " << cut;
        ASSERT_LE(countOf(m), 3) << name << " cut at " << cut;
      }
    }
  }
}

TEST_F(ArchiveInspection, DamagedHeadersNeverBreakTheWalk) {
  std::mt19937 random(1994);
  for (const char* name : {"three.zip", "three.lzh", "threel1.lzh", "three.arj", "three.arc",
                           "three.pak", "recent.zip", "arjsfx.exe"}) {
    for (int round = 0; round < 400; ++round) {
      std::string bytes = archive(name);
      const int flips = 1 + static_cast<int>(random() % 8);
      for (int i = 0; i < flips; ++i) {
        // Headers sit at the start and, for ZIP, at the end: hit both often.
        const size_t span = std::min<size_t>(bytes.size(), 200);
        size_t at = random() % span;
        if (random() % 2) at = bytes.size() - 1 - at;
        bytes[at] = static_cast<char>(random());
      }
      const ArchiveMembers m = inspect(name, bytes);
      ASSERT_TRUE(wellFormed(m)) << name << " round " << round;
      ASSERT_LE(countOf(m), 5000) << name << " round " << round;
    }
  }
}

}  // namespace
}  // namespace korva::door

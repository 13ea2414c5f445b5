// A profile tells the same story whichever database type the board uses:
// the log alone, the database after an update of the whole log, or the
// database after an update of a first part of it with the rest of the log.
// The databases are made by the update itself, over generated logs with
// uploads again, users with a comma, other kinds of lines, malformed lines
// and names that differ only after 12 bytes.
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

#include "common/little_endian.h"
#include "common/transfer_line.h"
#include "door/profile_fixture.h"
#include "manager/update_command_runner.h"
#include "manager/update_log_generator.h"

namespace korva::door {
namespace {

struct Figures {
  std::string uploader, uploadDate, downloads, lastDownload;
  bool operator==(const Figures&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Figures& f) {
  return out << "[" << f.uploader << "|" << f.uploadDate << "|" << f.downloads << "|"
             << f.lastDownload << "]";
}

class ProfileStory : public ProfileFixture {
 protected:
  ProfileStory() {
    door.session.config.unknownUploaderText = "NOBODY";
    tp.files.addFile(door.session.infoFile,
                     "UP[@UPLOADNAME@|@UPLOADDATE@]\r\nDL[@NUMBERDOWN@|@LASTDLDATE@]\r\n");
  }

  // The board with database type `type`, `log` and (types 2 and 3) the
  // database `database`.
  void useBoard(int type, const std::string& log, const std::string& database) {
    Session& s = door.session;
    if (s.transferLogHandle >= 0) door.files.closeFile(s.transferLogHandle);
    tp.files.addFile(kTransferLog, log);
    if (type >= 2) tp.files.addFile(kDatabase, database);
    s.config.databaseType = static_cast<uint8_t>(type);
    s.usesDatabase = type >= 2;
    s.usesTransferLog = type != 2;
    s.transferLogOpen = false;
    s.transferLogHandle = -1;
    if (s.usesTransferLog) {
      s.transferLogHandle = door.files.openFile(kTransferLog, 0, 4);
      s.transferLogOpen = s.transferLogHandle >= 0;
      s.transferLogLength = static_cast<int64_t>(log.size());
    }
  }

  Figures profile(const std::string& name) {
    tp.files.addFile("C:\\FILES\\" + name, "x");
    type(name);
    EXPECT_FALSE(select());
    const std::string out = sent();
    auto between = [&](const std::string& open) {
      const size_t at = out.find(open);
      EXPECT_NE(at, std::string::npos) << name << "\n" << out;
      if (at == std::string::npos) return std::vector<std::string>{"", ""};
      const size_t from = at + open.size();
      const std::string inside = out.substr(from, out.find(']', from) - from);
      const size_t bar = inside.find('|');
      return std::vector<std::string>{trimmed(inside.substr(0, bar)),
                                      trimmed(inside.substr(bar + 1))};
    };
    const auto up = between("UP[");
    const auto dl = between("DL[");
    return {up[0], up[1], dl[0], dl[1]};
  }

  static std::string trimmed(std::string text) {
    while (!text.empty() && text.back() == ' ') text.pop_back();
    return text;
  }
};

// Names of the log a caller can ask for (the selection's rules), most of
// them with several lines, a few with one.
std::vector<std::string> profiledNames(const std::string& log, size_t count) {
  std::map<std::string, int> lines;
  TransferLineParser parser;
  for (size_t at = 0; at < log.size();) {
    const size_t end = log.find('\r', at);
    if (end == std::string::npos) break;
    TransferLine line;
    if (parser.parse(std::string_view(log).substr(at, end - at), line)) {
      const std::string name(line.fileName);
      const bool plain = !name.empty() && name.size() <= 12 &&
                         name.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789_.") ==
                             std::string::npos &&
                         name.find('.') != std::string::npos && name.find('.') <= 8;
      if (plain) ++lines[name];
    }
    at = end + 2;
  }
  std::vector<std::string> names;
  for (const auto& [name, n] : lines)
    if (names.size() < count && (n > 1 || names.size() % 5 == 0)) names.push_back(name);
  return names;
}

// Where the log can be cut for a first update: at line ends after which the
// next well-formed line is newer, to the minute, than the last one before.
std::vector<size_t> cutPoints(const std::string& log, const std::vector<double>& shares) {
  std::vector<std::pair<size_t, std::pair<int, int>>> ends;  // line end, (day, seconds)
  TransferLineParser parser;
  for (size_t at = 0; at < log.size();) {
    const size_t end = log.find('\r', at);
    if (end == std::string::npos) break;
    TransferLine line;
    if (parser.parse(std::string_view(log).substr(at, end - at), line))
      ends.push_back({end + 2, {line.day, line.seconds}});
    at = end + 2;
  }
  std::vector<size_t> cuts;
  for (double share : shares) {
    for (size_t i = static_cast<size_t>(share * ends.size()); i + 1 < ends.size(); ++i) {
      if (ends[i + 1].second > ends[i].second) {
        cuts.push_back(ends[i].first);
        break;
      }
    }
  }
  return cuts;
}

TEST_F(ProfileStory, TheSameFiguresWithEveryDatabaseType) {
  for (uint32_t seed : {3u, 11u}) {
    update_test::LogShape shape;
    shape.seed = seed;
    shape.files = 400;
    shape.lines = 6000;
    shape.oldLines = false;
    // A first line one minute into the first day: the update counts a new
    // database's lines from there.
    const std::string log = "(D),SYSOP,01-01-24,00:01,FIRST.TXT,Z,0,1\r\n" +
                            update_test::generateLog(shape);
    const std::vector<std::string> names = profiledNames(log, 30);
    ASSERT_GE(names.size(), 20u);

    std::map<std::string, Figures> logAlone;
    useBoard(1, log, "");
    for (const auto& name : names) logAlone[name] = profile(name);
    std::set<std::string> uploaders, counts;
    for (const auto& [name, f] : logAlone) uploaders.insert(f.uploader), counts.insert(f.downloads);
    EXPECT_GE(uploaders.size(), 4u);  // the figures differ from file to file
    EXPECT_GE(counts.size(), 4u);

    useBoard(2, log, update_test::runCommand("", log, 2));
    for (const auto& name : names)
      EXPECT_EQ(profile(name), logAlone[name]) << "seed " << seed << " type 2 " << name;

    const std::vector<size_t> cuts = cutPoints(log, {0.1, 0.45, 0.8, 0.99});
    ASSERT_EQ(cuts.size(), 4u);
    for (size_t cut : cuts) {
      std::string database = update_test::runCommand("", log.substr(0, cut), 3);
      useBoard(3, log, database);
      for (const auto& name : names)
        EXPECT_EQ(profile(name), logAlone[name]) << "seed " << seed << " cut " << cut << " " << name;
      // An offset past the log's end is no place to resume: the log is read
      // from its start and what the database counts is passed over by date.
      if (cut != cuts[0] && cut != cuts[3]) continue;
      writeInt32(database.data() + 122, static_cast<int32_t>(log.size() + 1));
      useBoard(3, log, database);
      for (const auto& name : names)
        EXPECT_EQ(profile(name), logAlone[name]) << "seed " << seed << " cut " << cut << " " << name;
    }
  }
}

}  // namespace
}  // namespace korva::door

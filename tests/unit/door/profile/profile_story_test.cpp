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
#include "door/profile/profile_fixture.h"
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
    tp.clock.set({2030, 6, 1, 12, 0, 0});  // the update's date too
    door.settings.config.unknownUploaderText = "NOBODY";
    tp.files.addFile(door.settings.infoFile,
                     "UP[@UPLOADNAME@|@UPLOADDATE@]\r\nDL[@NUMBERDOWN@|@LASTDLDATE@]\r\n");
  }

  // The board with database type `type`, `log` and (types 2 and 3) the
  // database `database`.
  void useBoard(int type, const std::string& log, const std::string& database) {
    door.transferLog.close();
    tp.files.addFile(kTransferLog, log);
    if (type >= 2) tp.files.addFile(kDatabase, database);
    door.settings.config.databaseType = static_cast<uint8_t>(type);
    door.settings.modes = doorModesOf(door.settings.config);
    if (type != 2) door.openLog();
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

// Whether a caller can ask for the name (the selection's rules).
bool askable(const std::string& name) {
  return !name.empty() && name.size() <= 12 &&
         name.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789_.") == std::string::npos &&
         name.find('.') != std::string::npos && name.find('.') <= 8;
}

// The well-formed lines of a log: where each ends, when it was, its file.
struct Line {
  size_t next;  // where the line after it starts
  std::pair<int, int> when;
  std::string fileName;
  bool transfer;  // an upload or a download
};

std::vector<Line> wellFormedLines(const std::string& log) {
  std::vector<Line> lines;
  TransferLineParser parser;
  for (size_t at = 0; at < log.size();) {
    const size_t end = log.find('\r', at);
    if (end == std::string::npos) break;
    TransferLine line;
    if (parser.parse(std::string_view(log).substr(at, end - at), line)) {
      lines.push_back({end + 2,
                       {line.day, line.seconds},
                       std::string(line.fileName),
                       line.direction == 'U' || line.direction == 'D'});
    }
    at = end + 2;
  }
  return lines;
}

// Names of the log a caller can ask for, most of them with several lines, a
// few with one.
std::vector<std::string> profiledNames(const std::string& log, size_t count) {
  std::map<std::string, int> lines;
  for (const Line& line : wellFormedLines(log))
    if (askable(line.fileName)) ++lines[line.fileName];
  std::vector<std::string> names;
  for (const auto& [name, n] : lines)
    if (names.size() < count && (n > 1 || names.size() % 5 == 0)) names.push_back(name);
  return names;
}

// Where the log can be cut for a first update: at these shares of its lines,
// where the next well-formed line is newer, to the minute, than the last one
// before (`sameMinute` false); or of that same minute, and a transfer of a
// file a caller can ask for, whose name goes into `names` (true).
std::vector<size_t> cutPoints(const std::string& log, const std::vector<double>& shares,
                              bool sameMinute, std::vector<std::string>* names = nullptr) {
  const std::vector<Line> lines = wellFormedLines(log);
  std::vector<size_t> cuts;
  for (double share : shares) {
    for (size_t i = static_cast<size_t>(share * lines.size()); i + 1 < lines.size(); ++i) {
      const Line& after = lines[i + 1];
      const bool fits =
          sameMinute ? after.when == lines[i].when && after.transfer && askable(after.fileName)
                     : after.when > lines[i].when;
      if (!fits) continue;
      cuts.push_back(lines[i].next);
      if (sameMinute && names != nullptr) names->push_back(after.fileName);
      break;
    }
  }
  return cuts;
}

std::string storyLog(uint32_t seed, bool datesGoBack) {
  update_test::LogShape shape;
  shape.seed = seed;
  shape.files = 400;
  shape.lines = 6000;
  shape.oldLines = datesGoBack;
  return update_test::generateLog(shape);
}

TEST_F(ProfileStory, TheSameFiguresWithEveryDatabaseType) {
  for (uint32_t seed : {3u, 11u}) {
    const std::string log = storyLog(seed, false);
    std::vector<std::string> names = profiledNames(log, 30);
    ASSERT_GE(names.size(), 20u);
    // Cuts within a minute, and the files of the lines right after them.
    const std::vector<size_t> sameMinute = cutPoints(log, {0.3, 0.6}, true, &names);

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

    // The update leaves the fingerprint of the log it counted: the door goes
    // on after it, wherever the cut fell, within a minute too.
    const std::vector<size_t> newer = cutPoints(log, {0.1, 0.45, 0.8, 0.99}, false);
    ASSERT_EQ(newer.size() + sameMinute.size(), 6u);
    for (const std::vector<size_t>* cuts : {&newer, &sameMinute}) {
      for (size_t cut : *cuts) {
        useBoard(3, log, update_test::runCommand("", log.substr(0, cut), 3));
        for (const auto& name : names)
          EXPECT_EQ(profile(name), logAlone[name])
              << "seed " << seed << " cut " << cut << " " << name;
      }
    }
    // An offset past the log's end is no place to resume: the log is read
    // from its start and what the database counts is passed over by date.
    for (size_t cut : {newer[0], newer[3]}) {
      std::string database = update_test::runCommand("", log.substr(0, cut), 3);
      writeInt32(database.data() + 122, static_cast<int32_t>(log.size() + 1));
      useBoard(3, log, database);
      for (const auto& name : names)
        EXPECT_EQ(profile(name), logAlone[name])
            << "seed " << seed << " cut " << cut << " " << name;
    }
  }
}

TEST_F(ProfileStory, LinesOutOfOrderAfterTheCountedLogCountToo) {
  // Now and then a line dated days back (a node with its clock behind): the
  // lines after the counted log count whatever their dates.
  const std::string log = storyLog(7, true);
  const std::vector<std::string> names = profiledNames(log, 20);
  std::map<std::string, Figures> logAlone;
  useBoard(1, log, "");
  for (const auto& name : names) logAlone[name] = profile(name);
  for (double share : {0.2, 0.5, 0.7, 0.9}) {
    const size_t cut = log.find("\r\n", static_cast<size_t>(share * log.size())) + 2;
    useBoard(3, log, update_test::runCommand("", log.substr(0, cut), 3));
    for (const auto& name : names)
      EXPECT_EQ(profile(name), logAlone[name]) << "cut " << cut << " " << name;
  }
}

TEST_F(ProfileStory, ALogTrimmedAtItsHeadIsReadFromItsStart) {
  // The database counted the log's first 60%; then the sysop kept only the
  // newer 70% of DOWNLOAD.TXT, which is still longer than the offset: going
  // on at the offset would count lines in the middle of the uncounted part.
  // The door reads the trimmed log from its start and passes over by date
  // what the database counts, as the next update does.
  const std::string log = storyLog(5, false);
  const std::vector<std::string> names = profiledNames(log, 20);
  std::map<std::string, Figures> logAlone;
  useBoard(1, log, "");
  for (const auto& name : names) logAlone[name] = profile(name);
  const size_t counted = cutPoints(log, {0.6}, false).at(0);
  const std::string database = update_test::runCommand("", log.substr(0, counted), 3);
  const std::string trimmed = log.substr(log.find("\r\n", log.size() * 3 / 10) + 2);
  ASSERT_GT(trimmed.size(), counted);
  useBoard(3, trimmed, database);
  std::map<std::string, Figures> door;
  for (const auto& name : names) {
    door[name] = profile(name);
    EXPECT_EQ(door[name], logAlone[name]) << name;
  }
  useBoard(2, trimmed, update_test::runCommand(database, trimmed, 3));
  for (const auto& name : names) EXPECT_EQ(profile(name), door[name]) << name;
}

}  // namespace
}  // namespace korva::door

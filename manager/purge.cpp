// /PURGE: drops from KORVA.DAT the records of files that are in none of the
// board's download locations.
#include <algorithm>
#include <string_view>

#include "common/database_rewrite.h"
#include "common/dates.h"
#include "common/little_endian.h"
#include "common/text_ops.h"
#include "manager/commands.h"
#include "manager/manager.h"
#include "manager/manager_files.h"
#include "manager/purge_locations.h"

namespace korva::manager {
namespace {

constexpr size_t kMaxPathListFiles = 1000;
constexpr size_t kMaxLocations = 3000;

void clearRows(Manager& m) {
  for (int row = 3; row <= 23; ++row) writeAt(m, std::string(72, ' '), row, 5, m.palette.frame);
}

void mark(Manager& m, std::initializer_list<int> rows, bool on) {
  for (int row : rows)
    writeAt(m, on ? std::string(1, kMarker) : " ", row, 3, on ? m.palette.marker : m.palette.frame);
}

void showNumber(Manager& m, int64_t n, int row, int col) {
  std::string text = intToText(n);
  text.resize(std::max<size_t>(text.size(), 8), ' ');
  writeAt(m, text, row, col, m.palette.value);
}

void askToPurge(Manager& m) {
  writeAt(m, "Purging files from KORVA.DAT which are not actually found", 3, 5, m.palette.label);
  writeAt(m, "in your download paths could take some time to complete.", 4, 5, m.palette.label);
  writeAt(m, "Do you wish to purge KORVA.DAT (Y/N)? ", 6, 5, m.palette.label);
  while (true) {
    std::string answer = askYesNo(m, 6, 43).text;
    if (answer.empty() || answer == "N") commonExit(m);
    if (answer == "Y") break;
  }
  writeAt(m, "Do you wish to backup KORVA.DAT? ", 8, 5, m.palette.label);
  while (true) {
    FieldResult answer = askYesNo(m, 8, 38);
    if (answer.key == kKeyEsc) commonExit(m);
    if (answer.text == "N") m.run.backupOff = true;
    if (answer.text == "N" || answer.text == "Y") return;
  }
}

// Adds a location; an empty one is left out, since read as "\" it would be
// the root of the whole machine.
void addLocation(Manager& m, DistinctList& locations, const std::string& location) {
  if (location.empty() || !locations.add(location)) return;
  if (locations.items().size() > kMaxLocations)
    exitWithMessage(m, "Cannot purge over 3000 physical locations", kExitRefused);
  showNumber(m, static_cast<int64_t>(locations.items().size()), 9, 28);
}

std::string readWholeFile(FileServices& files, const std::string& path) {
  int handle = files.openFile(path, platform::kRead, platform::kDenyNone);
  if (handle < 0) return "";
  std::string text(static_cast<size_t>(std::max<int64_t>(files.fileLength(handle), 0)), '\0');
  if (!text.empty()) files.readBytes(handle, text);
  files.closeFile(handle);
  return text;
}

// Every download location of the conferences not skipped, in the order met.
std::vector<std::string> collectLocations(Manager& m) {
  FileServices& files = m.files;
  const std::string conferenceFile = m.host.conferenceFilePath + ".@@@";
  int handle = files.openFile(conferenceFile, platform::kRead, platform::kDenyNone);
  if (handle < 0) exitWithMessage(m, "Error: " + conferenceFile);
  std::string lengthBytes(2, '\0');
  files.readBytes(handle, lengthBytes);
  int recordLength = files.fileError == 0 ? readInt16(lengthBytes.data()) : 0;

  DistinctList pathLists, locations;
  int64_t conference = 0;
  std::string record;
  // A file that ends before highestConference ends the list there.
  for (; conference <= m.host.highestConference && recordLength > 0; ++conference) {
    showNumber(m, conference, 5, 28);
    showNumber(m, static_cast<int64_t>(pathLists.items().size()), 7, 28);
    record.assign(static_cast<size_t>(recordLength), '\0');
    files.readBytes(handle, record);
    bool last = files.fileError != 0;
    if (record.empty()) break;
    ConferencePaths paths = conferencePaths(record);
    bool skipped = !m.config.purgeSkipConferences.empty() &&
                   inConferenceList(m.config.purgeSkipConferences, conference) != 0;
    if (!skipped && pathLists.add(paths.pathListFile)) {
      if (pathLists.items().size() > kMaxPathListFiles) {
        files.closeFile(handle);
        exitWithMessage(m, "Cannot purge - over 1000 different paths.", kExitRefused);
      }
      for (const std::string& location : pathListLocations(readWholeFile(files, paths.pathListFile)))
        addLocation(m, locations, location);
      for (const std::string& dir : paths.directories) addLocation(m, locations, dir);
    }
    if (last) {
      ++conference;
      break;
    }
  }
  files.closeFile(handle);
  showNumber(m, conference, 5, 28);
  showNumber(m, static_cast<int64_t>(pathLists.items().size()), 7, 28);
  showNumber(m, static_cast<int64_t>(locations.items().size()), 9, 28);
  return locations.items();
}

FoundNames scanLocations(Manager& m, const std::vector<std::string>& locations) {
  mark(m, {3, 5, 7, 9}, false);
  mark(m, {11}, true);
  writeAt(m, "Non-IDX path scan   :", 11, 5, m.palette.label);
  FoundNames found;
  std::vector<std::string> names;
  for (const std::string& location : locations) {
    if (location[0] == '%') {
      std::string index = location.substr(1);
      if (!index.empty() && index.back() == '\\') index.pop_back();
      found.addIndexFile(m.files, index);
      continue;
    }
    // A native path (the board's files on this machine) takes "/".
    std::string dir = location;
    if (dir.back() != '\\' && dir.back() != '/') dir += dir[0] == '/' ? "/" : "\\";
    writeAt(m, (dir + std::string(44, ' ')).substr(0, 44), 11, 28, m.palette.value);
    refreshScreen(m);
    names.clear();
    listFileNames(m.files, dir + "*.*", names, 0);
    for (const std::string& name : names) found.addDirectoryName(name);
  }
  mark(m, {11}, false);
  return found;
}

// Keeps the records whose files were found; the screen follows every 200.
class PurgeRewrite : public DatabaseRewrite {
 public:
  PurgeRewrite(Manager& m, const FoundNames& found, int64_t records)
      : m_(m), found_(found), records_(records) {}

  // Each block of records is looked up at once, the names a few records
  // ahead being fetched while one is looked up.
  void recordsAhead(const char* records, size_t count) override {
    constexpr size_t kAhead = 16;
    foundInBlock_.assign(count, false);
    next_ = 0;
    for (size_t i = 0; i < count; ++i) {
      if (i + kAhead < count) found_.prefetch(std::string_view(records + (i + kAhead) * kRecordSize, 12));
      const char* record = records + i * kRecordSize;
      foundInBlock_[i] = found_.contains(std::string_view(record, 12));
    }
  }

  bool keepRecord(int, int64_t recordIndex, char* record) override {
    const std::string_view name(record, 12);
    bool keep = static_cast<unsigned char>(record[0]) > 32 && foundInBlock_[next_++];
    kept_ += keep ? 1 : 0;
    const int64_t done = recordIndex + 1;
    if (done % kShownEvery == 0 || done == records_) {
      showNumber(m_, done, 18, 22);
      writeAt(m_, std::string(name) + std::string(12, ' '), 20, 22, m_.palette.value);
      showNumber(m_, kept_, 22, 22);
    }
    return keep;
  }

 private:
  static constexpr int64_t kShownEvery = kDatabaseChunk / kRecordSize;
  Manager& m_;
  const FoundNames& found_;
  int64_t records_;
  int64_t kept_ = 0;
  std::vector<bool> foundInBlock_;
  size_t next_ = 0;
};

}  // namespace

void runPurge(Manager& m) {
  FileServices& files = m.files;
  showCommandTitle(m, " [ Purge Files Not Found from KORVA.DAT ] ", 19);
  clearRows(m);
  int64_t length = files.fileSizeByName(kDatabaseFile);
  if (length <= 0) exitWithMessage(m, "KORVA.DAT not found.   Create with KVDBM.");
  if (freeDiskSpace(files, "") < 3 * length)
    exitWithMessage(m, "Insufficient disk space to process KORVA.DAT");
  if (!m.switches.event) askToPurge(m);
  makeBackup(m, 10);
  clearRows(m);

  const int label = m.palette.label;
  writeAt(m, "Reading Conference Download Path Structure", 3, 5, label);
  writeAt(m, "Conference Number    :        (Includes MAIN)", 5, 5, label);
  writeAt(m, "Different Path Files:", 7, 5, label);
  writeAt(m, "Different D/L Paths :         (Actual locations OR .IDX files)", 9, 5, label);
  writeAt(m, std::string(72, kRuleChar), 14, 5, label);
  mark(m, {3, 5, 7, 9}, true);
  refreshScreen(m);
  FoundNames found = scanLocations(m, collectLocations(m));

  int dat = openDatabase(m);
  DatabaseHeader header = readCheckedHeader(m, dat);
  length = files.fileLength(dat);
  int64_t records = length / kRecordSize - 3;
  writeAt(m, "Locating files to include in KORVA.DAT", 16, 5, label);
  writeAt(m, "Files Processed:             (" + intToText(records) + " files in KORVA.DAT)", 18, 5, label);
  writeAt(m, "Current File   :", 20, 5, label);
  writeAt(m, "Files Found    :", 22, 5, label);
  mark(m, {18, 20, 22}, true);
  PurgeRewrite rules(m, found, records);
  if (FileFailure f = rewriteDatabase(files, dat, header, rules); f.failed())
    exitWithMessage(m, f.message());
  mark(m, {18, 20, 22}, false);
  finishCommand(m, "KORVA Database (KORVA.DAT) purged at : ", timeText(m.platform.clock.now()));
}

}  // namespace korva::manager

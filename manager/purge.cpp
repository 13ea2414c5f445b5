// /PURGE: drops from KORVA.DAT the records of files that are in none of the
// board's download locations. It stops before writing when it could not look
// somewhere, and when it would drop more than its limit (half the records,
// or KORVA_PURGE_LIMIT percent) unless /FORCE confirms.
#include <algorithm>
#include <string_view>

#include "common/database_rewrite.h"
#include "common/dates.h"
#include "common/host_own_names.h"
#include "common/little_endian.h"
#include "common/program_exit.h"
#include "common/record_blocks.h"
#include "common/record_slots.h"
#include "common/text_ops.h"
#include "common/transfer_database.h"
#include "manager/backup.h"
#include "manager/board_locations.h"
#include "manager/commands.h"
#include "manager/common_exit.h"
#include "manager/database_open.h"
#include "manager/event_log.h"
#include "manager/field_editor.h"
#include "manager/keys.h"
#include "manager/manager_files.h"
#include "manager/manager_run.h"
#include "manager/message_box.h"
#include "manager/purge_locations.h"
#include "manager/screen.h"

namespace korva::manager {
namespace {

constexpr const char* kPurgeLimitVariable = "KORVA_PURGE_LIMIT";
constexpr int kDefaultPurgeLimit = 50;

void clearRows(ManagerRun& m) {
  for (int row = 3; row <= 23; ++row) writeAt(m, std::string(72, ' '), row, 5, m.palette.frame);
}

void mark(ManagerRun& m, std::initializer_list<int> rows, bool on) {
  for (int row : rows)
    writeAt(m, on ? std::string(1, kMarker) : " ", row, 3, on ? m.palette.marker : m.palette.frame);
}

Ending askToPurge(ManagerRun& m) {
  writeAt(m, "Purging files from KORVA.DAT which are not actually found", 3, 5, m.palette.label);
  writeAt(m, "in your download paths could take some time to complete.", 4, 5, m.palette.label);
  writeAt(m, "Do you wish to purge KORVA.DAT (Y/N)? ", 6, 5, m.palette.label);
  while (true) {
    const OrEnd<FieldResult> answer = askYesNo(m, 6, 43);
    if (answer.ended()) return answer.end();
    if (answer->text.empty() || answer->text == "N") return commonExit(m);
    if (answer->text == "Y") break;
  }
  writeAt(m, "Do you wish to backup KORVA.DAT? ", 8, 5, m.palette.label);
  while (true) {
    const OrEnd<FieldResult> answer = askYesNo(m, 8, 38);
    if (answer.ended()) return answer.end();
    if (answer->key == kKeyEsc) return commonExit(m);
    if (answer->text == "N") m.run.backupOff = true;
    if (answer->text == "N" || answer->text == "Y") return {};
  }
}

// The walk of a purge: the counts on rows 5 to 11, and the names found. A
// purge drops what it did not find, so it may not go on past a place it
// could not look in: a list, directory or index file that is there but
// cannot be read (no right to, a drive DRIVES.MAP does not know, a pipe or a
// device) or is of the newer index layout stops it before anything is
// written. A place that is not there holds nothing, as ever; under /EVENT
// the caller log names it, so that an area that went away is seen.
class PurgeWalk : public LocationVisitor {
 public:
  explicit PurgeWalk(ManagerRun& m) : m_(m) {}

  RunEnd stop(const std::string& line, int status, const std::string& reason) override {
    return exitWithMessage(m_, line, status, reason);
  }
  Ending cannotRead(const std::string& line, int status, const std::string& reason) override {
    return stop(line, status, reason);
  }
  Ending stopAsked() override { return stopIfAsked(m_); }
  void notThere(const std::string& what, const std::string& path) override {
    if (m_.switches.event) logEventNotice(m_, what + " not found : " + path);
  }
  void overlongLine(const std::string& pathList) override {
    if (m_.switches.event) logEventNotice(m_, "Overlong line skipped : " + pathList);
  }
  void conferenceReached(int64_t conference, size_t pathLists) override {
    showNumber(m_, conference, 5, 28, 7);
    showNumber(m_, static_cast<int64_t>(pathLists), 7, 28, 8);
  }
  void locationAdded(size_t locations) override {
    showNumber(m_, static_cast<int64_t>(locations), 9, 28, 7);
  }
  int visitDirectory(const std::string&, const std::string& directory) override {
    writeAt(m_, (directory + std::string(44, ' ')).substr(0, 44), 11, 28, m_.palette.value);
    refreshScreen(m_);
    names_.clear();
    listFileNames(m_.files, directory + "*.*", names_, 0);
    for (const std::string& name : names_) {
      if (!isHostOwnName(name)) found.addDirectoryName(name);
    }
    return m_.files.fileError;
  }
  int visitIndex(const std::string&, PathIndexFile& index) override {
    return found.addIndexFile(index);
  }

  FoundNames found;

 private:
  ManagerRun& m_;
  std::vector<std::string> names_;
};

OrEnd<FoundNames> findBoardFiles(ManagerRun& m) {
  PurgeWalk walk(m);
  const OrEnd<BoardLocations> collected = collectLocations(m, walk);
  if (collected.ended()) return collected.end();
  const BoardLocations& board = *collected;
  showNumber(m, board.conferences, 5, 28, 7);
  showNumber(m, static_cast<int64_t>(board.pathLists), 7, 28, 8);
  showNumber(m, static_cast<int64_t>(board.locations.size()), 9, 28, 7);
  mark(m, {3, 5, 7, 9}, false);
  mark(m, {11}, true);
  writeAt(m, "Non-IDX path scan   :", 11, 5, m.palette.label);
  if (Ending end = visitLocations(m, board.locations, walk)) return *end;
  mark(m, {11}, false);
  return std::move(walk.found);
}

// Keeps the records whose files were found; the screen follows every 200,
// and a stop signal is asked for as often. A result that drops more than
// `limitPercent` of the records is not approved: an area that is not mounted
// looks just like files gone.
class PurgeRewrite : public DatabaseRewrite {
 public:
  PurgeRewrite(ManagerRun& m, const FoundNames& found, int64_t records, int limitPercent)
      : m_(m), found_(found), records_(records), limitPercent_(limitPercent) {}

  bool approve(int64_t stored, int64_t written) override {
    stored_ = stored;
    dropped_ = stored - written;
    overLimit_ = limitPercent_ < 100 && dropped_ * 100 > limitPercent_ * stored;
    return !overLimit_;
  }
  bool goOn() override { return !end_; }
  FileFailure beforeReplace(int databaseHandle) override {
    return m_.run.backupOff ? FileFailure{} : backUpDatabase(m_.files, databaseHandle);
  }
  bool overLimit() const { return overLimit_; }
  // The end a stop signal gave the run, if one came.
  Ending end() const { return end_; }
  int64_t dropped() const { return dropped_; }
  int64_t stored() const { return stored_; }

  // Each block of records is looked up at once, the names a few records
  // ahead being fetched while one is looked up.
  void recordsAhead(const char* slots, size_t count, bool slotMarkers) override {
    constexpr size_t kAhead = 16;
    aheadBase_ = slots;
    foundInBlock_.assign(count, false);
    if (!slotMarkers) {
      for (size_t i = 0; i < count; ++i) {
        if (i + kAhead < count)
          found_.prefetch(std::string_view(slots + (i + kAhead) * kRecordSize, 12));
        foundInBlock_[i] = found_.contains(std::string_view(slots + i * kRecordSize, 12));
      }
      return;
    }
    forEachRecord(std::string_view(slots, count * kRecordSize), true,
                  [&](const char* record, size_t n, size_t i) {
                    foundInBlock_[i] = isFound(record, n, true);
                  });
  }

  bool keepRecord(int, int64_t recordNumber, char* slots, size_t slotCount) override {
    const auto at = static_cast<size_t>(slots - aheadBase_) / kRecordSize;
    // A record moved into its class (class_upgrade.h) is not in the block.
    const bool inBlock = slots >= aheadBase_ && at < foundInBlock_.size();
    const bool keep = static_cast<unsigned char>(slots[0]) > 32 &&
                      (inBlock ? foundInBlock_[at] : isFound(slots, slotCount, false));
    kept_ += keep ? 1 : 0;
    const int64_t done = recordNumber + 1;
    if (end_) return keep;
    if (done % kShownEvery == 0 || done == records_) {
      end_ = stopIfAsked(m_);
      if (end_) return keep;
      showNumber(m_, done, 18, 22, 8);
      std::string shown;
      writeAt(m_,
              (std::string(recordName(slots, slotCount, inBlock && slotCount > 1, shown)) +
               std::string(12, ' '))
                  .substr(0, 44),
              20, 22, m_.palette.value);
      showNumber(m_, kept_, 22, 22, 8);
    }
    return keep;
  }

 private:
  static constexpr int64_t kShownEvery = kDatabaseChunk / kRecordSize;
  ManagerRun& m_;
  const FoundNames& found_;
  int64_t records_;
  int limitPercent_;
  bool overLimit_ = false;
  Ending end_;
  int64_t stored_ = 0;
  int64_t dropped_ = 0;
  int64_t kept_ = 0;
  // Whether the record's file is on the board.
  bool isFound(const char* slots, size_t slotCount, bool slotMarkers) {
    return found_.contains(recordName(slots, slotCount, slotMarkers, name_));
  }

  std::vector<bool> foundInBlock_;  // by the slot a record begins at
  const char* aheadBase_ = nullptr;
  std::string name_;
};

// The records of the open database: its slots, less the continuation slots
// of long records, which only a file with slot markers has.
OrEnd<int64_t> countRecords(ManagerRun& m, int handle, const DatabaseHeader& header) {
  const int64_t slots = m.files.fileLength(handle) / kRecordSize - 3;
  if (!header.slotMarkers()) return slots;
  int64_t records = 0;
  RecordBlocks blocks(m.files, handle, slots, true);
  for (std::string_view block = blocks.next(); !block.empty(); block = blocks.next())
    forEachRecord(block, true, [&](const char*, size_t, size_t) { ++records; });
  if (blocks.failed()) {
    const int code = m.files.fileError;
    m.files.closeFile(handle);
    return exitWithFileError(m, code, kDatabaseFile);
  }
  return records;
}

// The share of the records a purge may drop without /FORCE: half, unless
// KORVA_PURGE_LIMIT gives a percentage from 0 to 100 (100: no limit).
int purgeLimitPercent(ManagerRun& m) {
  const std::string text = trim(m.platform.system.getEnv(kPurgeLimitVariable));
  const bool digits = !text.empty() && text.size() <= 3 &&
                      text.find_first_not_of("0123456789") == std::string::npos;
  const int value = digits ? decimalValue(text) : -1;
  return value >= 0 && value <= 100 ? value : kDefaultPurgeLimit;
}

RunEnd safetyStop(ManagerRun& m, int64_t dropped, int64_t records, int limitPercent) {
  if (Ending end =
          showMessageBox(m, "Stopped: " + intToText(dropped) + " of " + intToText(records) +
                                " files not found (>" + intToText(limitPercent) + "%)"))
    return *end;
  m.run.failureLines.back() +=
      "; nothing was purged. Check that every download area is there, then confirm with "
      "kvdbm /PURGE /FORCE";
  if (m.switches.event) logEventLine(m, "Nothing purged; kvdbm /PURGE /FORCE confirms");
  return commonExit(m, kExitSafetyStop);
}

}  // namespace

RunEnd runPurge(ManagerRun& m) {
  FileServices& files = m.files;
  showCommandTitle(m, " [ Purge Files Not Found from KORVA.DAT ] ", 19);
  clearRows(m);
  int64_t length = files.fileSizeByName(kDatabaseFile);
  if (length <= 0) return exitDatabaseNotFound(m);
  if (freeDiskSpace(files, "") < 3 * length)
    return exitWithMessage(m, "Insufficient disk space to process KORVA.DAT");
  if (!m.switches.event) {
    if (Ending end = askToPurge(m)) return *end;
  }
  showBackup(m, 10);
  clearRows(m);

  const int label = m.palette.label;
  writeAt(m, "Reading Conference Download Path Structure", 3, 5, label);
  writeAt(m, "Conference Number    :        (Includes MAIN)", 5, 5, label);
  writeAt(m, "Different Path Files:", 7, 5, label);
  writeAt(m, "Different D/L Paths :         (Actual locations OR .IDX files)", 9, 5, label);
  writeAt(m, std::string(72, kRuleChar), 14, 5, label);
  mark(m, {3, 5, 7, 9}, true);
  refreshScreen(m);
  OrEnd<FoundNames> walked = findBoardFiles(m);
  if (walked.ended()) return walked.end();
  const FoundNames& found = *walked;

  const OrEnd<int> opened = openDatabaseOrEnd(m);
  if (opened.ended()) return opened.end();
  int dat = *opened;
  OrEnd<DatabaseHeader> read = readCheckedHeader(m, dat);
  if (read.ended()) return read.end();
  DatabaseHeader& header = *read;
  const OrEnd<int64_t> counted = countRecords(m, dat, header);
  if (counted.ended()) return counted.end();
  const int64_t records = *counted;
  writeAt(m, "Locating files to include in KORVA.DAT", 16, 5, label);
  writeAt(m, "Files Processed:             (" + intToText(records) + " files in KORVA.DAT)", 18, 5,
          label);
  writeAt(m, "Current File   :", 20, 5, label);
  writeAt(m, "Files Found    :", 22, 5, label);
  mark(m, {18, 20, 22}, true);
  const int limit = m.switches.force ? 100 : purgeLimitPercent(m);
  PurgeRewrite rules(m, found, records, limit);
  const FileFailure f = rewriteDatabase(files, dat, header, rules);
  if (Ending stopped = rules.end()) return *stopped;
  if (f.failed()) return exitWithFileError(m, f);
  if (rules.overLimit()) return safetyStop(m, rules.dropped(), rules.stored(), limit);
  mark(m, {18, 20, 22}, false);
  writeAt(m, "(" + intToText(rules.dropped()) + " dropped)", 22, 36, m.palette.label);
  if (m.switches.event) {
    logEventLine(m, "Purged: " + intToText(rules.dropped()) + " of " + intToText(records) +
                        " records dropped (files not found)");
  }
  return finishCommand(m,
                       "KORVA Database (KORVA.DAT) purged at : ", timeText(m.platform.clock.now()));
}

}  // namespace korva::manager

// /DEAD:N: the files of the board's download locations (the conferences and
// locations /PURGE walks) that nobody has fetched for more than N days.
#include <ostream>
#include <unordered_map>
#include <unordered_set>

#include "common/dates.h"
#include "common/host_own_names.h"
#include "common/program_exit.h"
#include "common/record_blocks.h"
#include "common/record_slots.h"
#include "common/text_ops.h"
#include "common/transfer_database.h"
#include "manager/board_locations.h"
#include "manager/dead_files.h"
#include "manager/failure_lines.h"
#include "manager/location_read.h"
#include "manager/manager_run.h"
#include "manager/path_index_entries.h"
#include "manager/plain_commands.h"

namespace korva::manager {
namespace {

// The walk of /DEAD: the plain files of the board's locations, each once. A
// list has nothing to lose by going on past a place it could not read: the
// place is named on standard error, the rest is listed, and the run ends
// with the first such place's status.
class BoardFiles : public LocationVisitor {
 public:
  explicit BoardFiles(ManagerRun& m) : m_(m) {}

  RunEnd stop(const std::string& line, int status, const std::string& reason) override {
    return endPlainCommand(m_, status, reason.empty() ? line : reason);
  }
  Ending cannotRead(const std::string& line, int status, const std::string& reason) override {
    tell(line, status, reason);
    return {};
  }
  int visitDirectory(const std::string&, const std::string& directory) override {
    return addFiles(directory, "*.*");
  }
  int visitIndex(const std::string&, PathIndexFile& index) override {
    std::vector<IndexedFile> entries;
    const int error = readPathIndexEntries(index, entries);
    for (const IndexedFile& f : entries) {
      const std::string directory = directoryOf(f.directory);
      judge(addFiles(directory, f.name), directory);
    }
    return error;
  }

  std::vector<BoardFile>& files() { return files_; }
  int status() const { return status_; }

 private:
  // A native path (the board's files on this machine) takes "/".
  static std::string directoryOf(std::string location) {
    if (location.back() != '\\' && location.back() != '/')
      location += location[0] == '/' ? "/" : "\\";
    return location;
  }

  // The place on standard error; the first such place's status is the run's.
  void tell(const std::string& line, int status, const std::string& reason) {
    m_.platform.system.reportFailure("kvdbm: " + (reason.empty() ? line : reason));
    if (status_ == kExitDone) status_ = status;
  }

  // A directory an index file names is judged as the walk judges its own.
  void judge(int error, const std::string& directory) {
    const LocationRead read{error};
    if (read.unreadable()) {
      tell(read.failureLine(directory), read.failureStatus(), read.reasonLine(directory));
    }
  }

  int addFiles(const std::string& directory, const std::string& pattern) {
    std::vector<platform::DirEntry> found;
    const int error = m_.files.files().list(directory + pattern, found);
    if (error != 0) return error;
    std::string native = m_.files.files().nativePath(directory);
    if (native.empty() || native.back() != '/') native += '/';
    for (const platform::DirEntry& e : found) {
      if (e.directory || isHostOwnName(e.name) || !seen_.insert(native + e.name).second) continue;
      files_.push_back({e.name, native, e.size, 0, modifiedDayOf(e.modified)});
    }
    return 0;
  }

  ManagerRun& m_;
  std::vector<BoardFile> files_;
  std::unordered_set<std::string> seen_;
  int status_ = kExitDone;
};

}  // namespace

RunEnd runDeadFiles(ManagerRun& m, std::ostream& out, int32_t days) {
  BoardFiles board(m);
  const OrEnd<BoardLocations> collected = collectLocations(m, board);
  if (collected.ended()) return collected.end();
  // The walk's places that cannot be read are told and walked past.
  if (Ending end = visitLocations(m, collected->locations, board)) return *end;
  std::vector<BoardFile>& files = board.files();

  // Names are looked up as DOS does, without regard to case.
  std::unordered_map<std::string, std::vector<size_t>> byName;
  for (size_t i = 0; i < files.size(); ++i) byName[upperCase(files[i].name)].push_back(i);
  const OrEnd<OpenedDatabase> opened = openDatabaseToRead(m, true);
  if (opened.ended()) return opened.end();
  const int handle = opened->handle;
  const bool markers = opened->header.slotMarkers();
  RecordBlocks blocks(m.files, handle, (m.files.fileLength(handle) - kHeaderSize) / kRecordSize,
                      markers);
  for (std::string_view block = blocks.next(); !block.empty(); block = blocks.next()) {
    forEachRecord(block, markers, [&](const char* slots, size_t n, size_t) {
      if (markers && isContinuationSlot(slots)) return;
      const TransferRecord r = TransferRecord::parse(slots, n, markers);
      const auto it = byName.find(upperCase(trimLeft(r.fileName)));
      if (it == byName.end()) return;
      for (size_t i : it->second)
        files[i].lastActivity =
            std::max(files[i].lastActivity, lastActivity(r.uploadDate, r.lastDownloadDate));
    });
  }
  const int readError = blocks.failed() ? m.files.fileError : 0;
  m.files.closeFile(handle);
  if (readError != 0)
    return endPlainCommand(m, kExitFailed, fileFailureLine(m, {readError, kDatabaseFile, "read"}));

  const platform::DateTime now = m.platform.clock.now();
  out << deadFilesText(deadFiles(std::move(files), dayNumber(now.year, now.month, now.day), days));
  out.flush();
  if (!out)
    return endPlainCommand(m, kExitFailed, "the list could not be written to standard output");
  return endPlainCommand(m, board.status(), "");
}

}  // namespace korva::manager

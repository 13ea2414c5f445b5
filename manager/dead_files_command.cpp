// /DEAD:N: the files of the board's download locations (the conferences and
// locations /PURGE walks) that nobody has fetched for more than N days.
#include <ostream>
#include <unordered_map>
#include <unordered_set>

#include "common/dates.h"
#include "common/program_exit.h"
#include "common/record_blocks.h"
#include "common/text_ops.h"
#include "common/transfer_database.h"
#include "manager/board_locations.h"
#include "manager/dead_files.h"
#include "manager/manager.h"
#include "manager/path_index_entries.h"
#include "manager/plain_commands.h"

namespace korva::manager {
namespace {

bool notThere(int error) {
  return error == platform::kFileNotFound || error == platform::kPathNotFound;
}

// The plain files of the board's locations, each once. A location that is
// not there holds nothing, as for /PURGE; one that is there but cannot be
// read is named on standard error and makes `unreadable` true.
class BoardFiles {
 public:
  explicit BoardFiles(Manager& m) : m_(m) {}

  void addLocation(const std::string& location) {
    if (location[0] == '%') {
      std::string index = location.substr(1);
      if (!index.empty() && index.back() == '\\') index.pop_back();
      std::vector<IndexedFile> entries;
      const IndexRead read = readPathIndexEntries(m_.files, index, entries);
      if (read.newerLayout) return cannotRead("Index file of a newer layout : " + index);
      if (read.error != 0 && !notThere(read.error)) return cannotRead(fileError(read.error, index));
      for (const IndexedFile& f : entries) addFiles(directoryOf(f.directory), f.name);
      return;
    }
    addFiles(directoryOf(location), "*.*");
  }

  std::vector<BoardFile>& files() { return files_; }
  bool unreadable() const { return unreadable_; }

 private:
  // A native path (the board's files on this machine) takes "/".
  static std::string directoryOf(std::string location) {
    if (location.empty()) return location;
    if (location.back() != '\\' && location.back() != '/')
      location += location[0] == '/' ? "/" : "\\";
    return location;
  }

  static std::string fileError(int code, const std::string& path) {
    return "Error " + intToText(code) + " : " + path;
  }

  void cannotRead(const std::string& line) {
    m_.platform.system.reportFailure("kvdbm: " + line);
    unreadable_ = true;
  }

  void addFiles(const std::string& directory, const std::string& pattern) {
    if (directory.empty()) return;
    std::vector<platform::DirEntry> found;
    const int error = m_.files.files().list(directory + pattern, found);
    if (error != 0 && !notThere(error)) return cannotRead(fileError(error, directory));
    std::string native = m_.files.files().nativePath(directory);
    if (native.empty() || native.back() != '/') native += '/';
    for (const platform::DirEntry& e : found) {
      if (e.directory || !seen_.insert(native + e.name).second) continue;
      files_.push_back({e.name, native, e.size, 0});
    }
  }

  Manager& m_;
  std::vector<BoardFile> files_;
  std::unordered_set<std::string> seen_;
  bool unreadable_ = false;
};

std::string trimmedUpper(const char* field, size_t width) {
  return upperCase(trim(std::string(field, width)));
}

}  // namespace

void runDeadFiles(Manager& m, std::ostream& out, int32_t days) {
  BoardFiles board(m);
  for (const std::string& location : collectLocations(m)) board.addLocation(location);
  std::vector<BoardFile>& files = board.files();

  // Names are looked up as DOS does, without regard to case.
  std::unordered_map<std::string, std::vector<size_t>> byName;
  for (size_t i = 0; i < files.size(); ++i) byName[upperCase(files[i].name)].push_back(i);
  DatabaseHeader header;
  const int handle = openDatabaseToRead(m, header, true);
  RecordBlocks blocks(m.files, handle, (m.files.fileLength(handle) - kHeaderSize) / kRecordSize);
  for (std::string_view block = blocks.next(); !block.empty(); block = blocks.next()) {
    for (size_t at = 0; at < block.size(); at += kRecordSize) {
      const TransferRecord r = TransferRecord::parse(block.data() + at);
      const auto it = byName.find(trimmedUpper(block.data() + at, 12));
      if (it == byName.end()) continue;
      for (size_t i : it->second)
        files[i].lastActivity =
            std::max(files[i].lastActivity, lastActivity(r.uploadDate, r.lastDownloadDate));
    }
  }
  const int readError = blocks.failed() ? m.files.fileError : 0;
  m.files.closeFile(handle);
  if (readError != 0)
    endPlainCommand(m, kExitFailed, "Error " + intToText(readError) + " : KORVA.DAT");

  const platform::DateTime now = m.platform.clock.now();
  out << deadFilesText(deadFiles(std::move(files), dayNumber(now.year, now.month, now.day), days));
  out.flush();
  if (!out) endPlainCommand(m, kExitFailed, "the list could not be written to standard output");
  endPlainCommand(m, board.unreadable() ? kExitFailed : kExitDone, "");
}

}  // namespace korva::manager

#include "manager/board_locations.h"

#include <unordered_set>

#include "common/conference_file.h"
#include "common/config_record.h"
#include "common/file_failure.h"
#include "common/icy_board.h"
#include "common/path_list_line.h"
#include "common/program_exit.h"
#include "manager/location_read.h"
#include "manager/manager_run.h"

namespace korva::manager {
namespace {

constexpr size_t kMaxPathListFiles = 1000;
constexpr size_t kMaxLocations = 3000;

// Distinct texts in order of first appearance, found by hashing.
class DistinctList {
 public:
  // False when the text was there already.
  bool add(const std::string& text) {
    if (!seen_.insert(text).second) return false;
    items_.push_back(text);
    return true;
  }
  const std::vector<std::string>& items() const { return items_; }

 private:
  std::vector<std::string> items_;
  std::unordered_set<std::string> seen_;
};

// A place that is not there holds nothing; one that cannot be read is the
// command's to judge.
Ending judge(LocationVisitor& visitor, const LocationRead& read, const std::string& what,
             const std::string& path) {
  if (read.unreadable())
    return visitor.cannotRead(read.failureLine(path), read.failureStatus(), read.reasonLine(path));
  if (read.missing()) visitor.notThere(what, path);
  return {};
}

// Adds a location; an empty one is left out, since read as "\" it would be
// the root of the whole machine.
Ending addLocation(LocationVisitor& visitor, DistinctList& locations, const std::string& location) {
  if (location.empty() || !locations.add(location)) return {};
  if (locations.items().size() > kMaxLocations)
    return visitor.stop("Cannot purge over 3000 physical locations", kExitRefused);
  visitor.locationAdded(locations.items().size());
  return {};
}

}  // namespace

LocationRead readPathList(FileServices& files, const std::string& path,
                          std::vector<std::string>& locations, int& overlong) {
  const int handle = files.openFile(path, platform::kRead, platform::kDenyNone);
  if (handle < 0) return {files.fileError};
  LocationRead result;
  for (bool first = true;; first = false) {
    std::string line = files.readLine(handle, kLocationLineLimit + 1);
    if (files.fileError == platform::kReadPastEnd) break;  // the end of the list
    if (files.fileError == platform::kZeroLengthTransfer) {
      // No line end within the limit: read past the rest of the line.
      while (files.fileError == platform::kZeroLengthTransfer) files.readLine(handle, 1 << 20);
      if (files.fileError == platform::kReadPastEnd) files.fileError = 0;
      if (files.fileError != 0) {
        result.error = files.fileError;
        break;
      }
      ++overlong;
      continue;
    }
    if (files.fileError != 0) {
      result.error = files.fileError;
      break;
    }
    locations.push_back(pathListLocation(line, first));
  }
  files.closeFile(handle);
  return result;
}

void LocationVisitor::notThere(const std::string&, const std::string&) {}
void LocationVisitor::overlongLine(const std::string&) {}
void LocationVisitor::conferenceReached(int64_t, size_t) {}
void LocationVisitor::locationAdded(size_t) {}
Ending LocationVisitor::stopAsked() { return {}; }

namespace {

bool skippedConference(const ManagerRun& m, int64_t conference) {
  return !m.config.purgeSkipConferences.empty() &&
         inConferenceList(m.config.purgeSkipConferences, conference);
}

// icy_board's conferences, each with a dir file in place of a path list:
// its areas' paths are the locations.
OrEnd<BoardLocations> collectIcyLocations(ManagerRun& m, LocationVisitor& visitor) {
  const IcyBoard& board = *m.host.icy;
  DistinctList dirFiles, locations;
  int64_t conference = 0;
  for (; conference < static_cast<int64_t>(board.conferences.size()); ++conference) {
    if (Ending end = visitor.stopAsked()) return *end;
    visitor.conferenceReached(conference, dirFiles.items().size());
    const std::string& dirFile = board.conferences[static_cast<size_t>(conference)].dirFile;
    if (skippedConference(m, conference) || !dirFiles.add(dirFile)) continue;
    if (dirFiles.items().size() > kMaxPathListFiles)
      return visitor.stop("Cannot purge - over 1000 different paths.", kExitRefused);
    if (dirFile.empty()) continue;
    std::vector<IcyArea> areas;
    const IcyRead read = readIcyAreas(m.files, board.baseDirectory, dirFile, areas);
    // Areas that cannot be read are no areas gone.
    if (Ending end = !read.tomlError.empty()
                         ? visitor.cannotRead("Error : " + read.failureText(), kExitFailed)
                         : judge(visitor, LocationRead{read.fileError}, "Dir file", dirFile))
      return *end;
    for (const IcyArea& area : areas) {
      if (Ending end = addLocation(visitor, locations, area.path)) return *end;
    }
  }
  return BoardLocations{locations.items(), conference, dirFiles.items().size()};
}

}  // namespace

OrEnd<BoardLocations> collectLocations(ManagerRun& m, LocationVisitor& visitor) {
  if (m.host.icy) return collectIcyLocations(m, visitor);
  const std::string path = m.host.conferenceFilePath + ".@@@";
  ConferenceFile conferences(m.files, path);
  if (!conferences.opened()) {
    return visitor.stop("Error: " + path, kExitFailed,
                        FileFailure{m.files.fileError, path, "open"}.line(path));
  }

  DistinctList pathLists, locations;
  int64_t conference = 0;
  std::string record;
  // A file that ends before highestConference ends the list there.
  for (; conference <= m.host.highestConference && conferences.recordLength() > 0; ++conference) {
    if (Ending end = visitor.stopAsked()) return *end;
    visitor.conferenceReached(conference, pathLists.items().size());
    const int error = conferences.readRecord(conference, record);
    // A file shorter than its records say is the host's; a read that fails
    // leaves conferences unread, which a walk may not take for empty.
    if (error != 0 && error != platform::kReadPastEnd)
      return visitor.stop(LocationRead{error}.failureLine(path),
                          LocationRead{error}.failureStatus(),
                          LocationRead{error}.reasonLine(path));
    if (record.empty()) break;
    const std::string pathList = pathListFileOf(record);
    const bool skipped = skippedConference(m, conference);
    if (!skipped && pathLists.add(pathList)) {
      if (pathLists.items().size() > kMaxPathListFiles)
        return visitor.stop("Cannot purge - over 1000 different paths.", kExitRefused);
      // A conference without a path list file (an empty field) lists nothing.
      std::vector<std::string> listed;
      int overlong = 0;
      if (!pathList.empty()) {
        const LocationRead read = readPathList(m.files, pathList, listed, overlong);
        if (Ending end = judge(visitor, read, "Path list", pathList)) return *end;
      }
      if (overlong > 0) visitor.overlongLine(pathList);
      for (const std::string& location : listed) {
        if (Ending end = addLocation(visitor, locations, location)) return *end;
      }
      for (int which : {0, 1}) {
        if (Ending end = addLocation(visitor, locations, downloadDirectoryOf(record, which)))
          return *end;
      }
    }
    if (error != 0) {
      ++conference;
      break;
    }
  }
  return BoardLocations{locations.items(), conference, pathLists.items().size()};
}

Ending visitLocations(ManagerRun& m, const std::vector<std::string>& locations,
                      LocationVisitor& visitor) {
  for (const std::string& location : locations) {
    if (Ending end = visitor.stopAsked()) return end;
    if (location[0] == '%') {
      std::string path = location.substr(1);
      if (!path.empty() && path.back() == '\\') path.pop_back();
      if (path.empty()) continue;  // a "%" that names no file holds nothing
      PathIndexFile index(m.files, path);
      LocationRead read{index.error(), index.newerLayout()};
      if (index.readable()) read.error = visitor.visitIndex(path, index);
      if (Ending end = judge(visitor, read, "Index file", path)) return end;
      continue;
    }
    // A native path (the board's files on this machine) takes "/".
    std::string directory = location;
    if (directory.back() != '\\' && directory.back() != '/')
      directory += directory[0] == '/' ? "/" : "\\";
    if (Ending end =
            judge(visitor, {visitor.visitDirectory(location, directory)}, "Location", location))
      return end;
  }
  return {};
}

}  // namespace korva::manager

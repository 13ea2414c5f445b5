#include "door/profile/disk_checks.h"

#include <optional>

#include "common/icy_board.h"
#include "common/path_list_line.h"
#include "common/text_ops.h"
#include "door/profile/archive_inspection.h"
#include "door/profile/download_estimate.h"
#include "door/profile/error_message.h"
#include "door/profile/file_security_list.h"
#include "door/profile/flagged_list.h"
#include "door/profile/path_index_file.h"
#include "door/profile/profile_texts.h"

namespace korva::door {
namespace {

// The path list's and the file-security list's lines name download paths,
// read as long as kvdbm reads them: a native path on Linux is often longer
// than the 59 characters a DOS path fitted in, and a file-security line cut
// short would end the list and leave the files of the lines after it
// unguarded.
constexpr size_t kListLineBuffer = kLocationLineLimit + 1;

// The request being checked: the file's name (as typed until the file is
// found, then as the download area holds it), and the profile its facts go
// into.
struct Request {
  CommandContext& door;
  ProfileValues& p;
  std::string name;
};

// The download areas' list could not be read: said as for a path list.
// A conference without one (Synchronet's message sub-board taken for a
// conference, a number icy's list does not have) is named on standard
// error, with the switch that mends it.
void showListError(const Request& r, const std::string& why) {
  const ProfileSettings& s = r.door.settings;
  const std::string& listPath = s.downloadPathListFile;
  showErrorMessage(r.door.terminal, "Error: (" + listPath + ")");
  r.door.terminal.log("Error: (" + listPath + ")");
  std::string line = "Error: (" + listPath + ") " + why;
  if (listPath.empty()) {
    line += ": the caller's conference " + trim(s.conferenceNumberText) +
            " has no download areas (/CONF:n makes the door use conference n)";
  }
  r.door.terminal.reportFailure(line);
}

// No area holds the name: it is shown as typed, in capitals.
void showNotFound(const Request& r) {
  showAndLogErrorMessage(r.door.terminal, "(" + upperCase(r.name) + ") not found on disk!",
                         !r.door.settings.ppeMode);
}

// Whether `path` holds the file in any case; the name then becomes the one
// the disk holds, in the case typed when the path holds that case too.
bool holdsFile(Request& r, const std::string& path) {
  const std::string onDisk =
      path.empty() ? std::string() : r.door.files.plainFileName(path + r.name);
  if (onDisk.empty()) return false;
  r.p.foundPath = path;
  r.name = onDisk;
  return true;
}

// icy_board's areas of the caller's conference, in the order of its dir
// file; the area the file is found in guards it with its level and
// password (`guard`).
bool locateInIcyAreas(Request& r, std::optional<IcyArea>& guard) {
  const ProfileSettings& s = r.door.settings;
  std::vector<IcyArea> areas;
  const IcyRead read =
      readIcyAreas(r.door.files, s.icyBaseDirectory, s.downloadPathListFile, areas);
  if (!read.ok()) {
    showListError(r, read.fileError != 0
                         ? "cannot be opened (error " + std::to_string(read.fileError) + ")"
                         : "is not TOML (" + read.tomlError + ")");
    return false;
  }
  for (IcyArea& area : areas) {
    if (!holdsFile(r, area.path)) continue;
    guard = std::move(area);
    return true;
  }
  showNotFound(r);
  return false;
}

// Walks the download path list; a "%" line names a path index file whose
// answer takes the line's place. A line longer than any path ends the list
// as its end would. The first path that holds the file in any case is
// where it is.
bool locateFile(Request& r) {
  FileServices& files = r.door.files;
  int handle =
      files.openFile(r.door.settings.downloadPathListFile, platform::kRead, platform::kDenyNone);
  if (handle < 0) {
    showListError(r, "cannot be opened (error " + std::to_string(files.fileError) + ")");
    return false;
  }
  bool found = false;
  for (bool first = true; !found; first = false) {
    std::string line = pathListLocation(files.readLine(handle, kListLineBuffer), first);
    if (files.fileError != 0) break;
    if (!line.empty() && line[0] == '%') {
      std::string indexPath = line.substr(1);
      if (!indexPath.empty() && indexPath.back() == '\\') indexPath.pop_back();
      line = lookUpPathIndex(files, indexPath, r.name);
    }
    found = holdsFile(r, line);
  }
  files.closeFile(handle);
  if (!found) showNotFound(r);
  return found;
}

std::string flaggedListPath(const ProfileSettings& settings) {
  return settings.nodeRoot + "FLIST." + settings.nodeNumberText;
}

// The first line of the file-security list that covers the file, if any.
std::optional<FileSecurityLine> securityLineFor(const Request& r) {
  FileServices& files = r.door.files;
  int handle =
      files.openFile(r.door.settings.fileSecurityListPath, platform::kRead, platform::kDenyNone);
  if (handle < 0) return std::nullopt;
  std::optional<FileSecurityLine> applying;
  while (!applying) {
    std::string text = files.readLine(handle, kListLineBuffer);
    if (files.fileError != 0) break;
    FileSecurityLine line = parseFileSecurityLine(text);
    // The first match ends the search, so a line for one file has to stand above a wildcard line
    // that also covers it.
    if (line.appliesTo(r.p.foundPath, r.name)) applying = line;
  }
  files.closeFile(handle);
  return applying;
}

bool passwordAnswered(const Request& r, const std::string& password) {
  CallerTerminal& terminal = r.door.terminal;
  terminal.printBlank();
  terminal.print(kPromptStyle, "(" + r.name + ") Enter the password for profiling? ",
                 LineEnd::kStay);
  if (terminal.ask(Field{12, "", true, true}) == password) return true;
  showAndLogErrorMessage(terminal, "Incorrect Profile Password for File (" + r.name + ")");
  return false;
}

bool securityTooLow(const Request& r, int32_t level) {
  if (level <= r.door.settings.securityLevel) return false;
  showAndLogErrorMessage(r.door.terminal, "Insufficient security for Profiling (" + r.name + ")");
  return true;
}

// An icy_board area's level and password guard each of its files; its
// password is asked in capitals as the caller's answer is.
bool checkAreaSecurity(const Request& r, const IcyArea& area) {
  if (securityTooLow(r, area.downloadSecurity)) return false;
  if (area.password.empty()) return true;
  r.p.passwordGuarded = true;
  return passwordAnswered(r, upperCase(area.password));
}

bool checkFileSecurity(const Request& r, const std::optional<IcyArea>& area) {
  ProfileValues& p = r.p;
  p.bytesFree = false;
  p.timeFree = false;
  p.passwordGuarded = false;
  if (area) return checkAreaSecurity(r, *area);
  std::optional<FileSecurityLine> line = securityLineFor(r);
  if (!line) return true;
  if (securityTooLow(r, line->level)) return false;
  switch (line->accessKind()) {
    case FileAccess::kCharged:
      return true;
    case FileAccess::kBytesFree:
      p.bytesFree = true;
      return true;
    case FileAccess::kAllFree:
      p.bytesFree = true;
      p.timeFree = true;
      return true;
    case FileAccess::kTimeFree:
      p.timeFree = true;
      return true;
    case FileAccess::kPassword:
      p.passwordGuarded = true;
      return passwordAnswered(r, line->access);
  }
  return true;
}

void estimateCosts(const Request& r) {
  ProfileValues& p = r.p;
  const ProfileSettings& s = r.door.settings;
  p.fileSize = r.door.files.fileSizeByName(p.foundPath + r.name);
  // Covers an empty file and also the -1 of a size that could not be taken.
  p.zeroLengthFile = p.fileSize < 1;
  DownloadCost cost;
  cost.fileSize = p.fileSize;
  cost.alreadyFlagged = p.alreadyFlagged;
  cost.timeFree = p.timeFree;
  cost.bytesFree = p.bytesFree;
  cost.estimatedCps = s.estimatedCps;
  // Read only now, so time spent at the password prompt is already off the caller's remaining
  // time.
  cost.secondsLeft = r.door.terminal.secondsLeft();
  cost.downloadByteLimit = s.downloadByteLimit;
  cost.bytesDownloaded = s.bytesDownloaded;
  DownloadTexts texts = estimateDownload(cost);
  p.downloadTimeText = texts.downloadTimeText;
  p.timeOkText = texts.timeOkText;
  p.fileSizeText = texts.fileSizeText;
  p.bytesOkText = texts.bytesOkText;
}

// Empty files, and files on drives the sysop marked as slow, are not opened.
bool archiveWanted(const ProfileSettings& s, const ProfileValues& p) {
  switch (s.modes.archives) {
    case ArchiveInspection::kNoArchive:
      return false;
    case ArchiveInspection::kNotOnSlowDrives:
      if (!p.foundPath.empty() && s.slowDrives.contains(p.foundPath[0])) return false;
      break;
    case ArchiveInspection::kEveryArchive:
      break;
  }
  return !p.zeroLengthFile;
}

}  // namespace

bool checkFileOnDisk(CommandContext& door, ProfileValues& p, const std::string& typed) {
  Request request{door, p, typed};
  std::optional<IcyArea> area;
  if (!(door.settings.icyAreas ? locateInIcyAreas(request, area) : locateFile(request))) {
    return false;
  }
  const std::string& name = request.name;
  p.foundName = name;
  p.alreadyFlagged = isInFlaggedList(door.files, flaggedListPath(door.settings), name);
  if (!checkFileSecurity(request, area)) return false;
  estimateCosts(request);
  p.oldestMemberText = kNotApplicable;
  p.newestMemberText = kNotApplicable;
  p.memberCountText = kNotApplicable;
  if (archiveWanted(door.settings, p)) {
    ArchiveMembers members = inspectArchive(door.files.files(), p.foundPath + name, p.fileSize);
    p.oldestMemberText = members.oldestMemberText;
    p.newestMemberText = members.newestMemberText;
    p.memberCountText = members.memberCountText;
  }
  return true;
}

}  // namespace korva::door

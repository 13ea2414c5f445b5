#include "door/profile/disk_checks.h"

#include <optional>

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

// Walks the download path list; a "%" line names a path index file whose
// answer takes the line's place. A line longer than any path ends the list
// as its end would. The first path that holds the file in any case is
// where it is, in the case typed when the path holds that case too.
bool locateFile(Request& r) {
  FileServices& files = r.door.files;
  CallerTerminal& terminal = r.door.terminal;
  const std::string& listPath = r.door.settings.downloadPathListFile;
  int handle = files.openFile(listPath, platform::kRead, platform::kDenyNone);
  if (handle < 0) {
    const int error = files.fileError;
    showErrorMessage(terminal, "Error: (" + listPath + ")");
    terminal.log("Error: (" + listPath + ")");
    terminal.reportFailure("Error: (" + listPath + ") cannot be opened (error " +
                           std::to_string(error) + ")");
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
    const std::string onDisk = line.empty() ? std::string() : files.plainFileName(line + r.name);
    if (!onDisk.empty()) {
      r.p.foundPath = line;
      r.name = onDisk;
      found = true;
    }
  }
  files.closeFile(handle);
  if (!found) {
    showAndLogErrorMessage(terminal, "(" + upperCase(r.name) + ") not found on disk!",
                           !r.door.settings.ppeMode);
  }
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

bool checkFileSecurity(const Request& r) {
  ProfileValues& p = r.p;
  p.bytesFree = false;
  p.timeFree = false;
  p.timeChargedText = kYes;
  p.bytesChargedText = kYes;
  p.passwordText = kNo;
  std::optional<FileSecurityLine> line = securityLineFor(r);
  if (!line) return true;
  if (line->level > r.door.settings.securityLevel) {
    showAndLogErrorMessage(r.door.terminal, "Insufficient security for Profiling (" + r.name + ")");
    return false;
  }
  switch (line->accessKind()) {
    case FileAccess::kCharged:
      return true;
    case FileAccess::kBytesFree:
      p.bytesFree = true;
      p.bytesChargedText = kNo;
      return true;
    case FileAccess::kAllFree:
      p.bytesFree = true;
      p.timeFree = true;
      p.timeChargedText = kNo;
      p.bytesChargedText = kNo;
      return true;
    case FileAccess::kTimeFree:
      p.timeFree = true;
      p.timeChargedText = kNo;
      return true;
    case FileAccess::kPassword:
      p.passwordText = kYes;
      return passwordAnswered(r, line->access);
  }
  return true;
}

void estimateCosts(const Request& r) {
  ProfileValues& p = r.p;
  const ProfileSettings& s = r.door.settings;
  p.fileSize = r.door.files.fileSizeByName(p.foundPath + r.name);
  p.zeroLengthFile = p.fileSize < 1;
  DownloadCost cost;
  cost.fileSize = p.fileSize;
  cost.alreadyFlagged = p.alreadyFlagged;
  cost.timeFree = p.timeFree;
  cost.bytesFree = p.bytesFree;
  cost.estimatedCps = s.estimatedCps;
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
  const int mode = s.config.archiveInspection;
  if (p.zeroLengthFile || mode == 2) return false;
  if (mode == 1 && !s.slowDriveList.empty() && !p.foundPath.empty()) {
    char drive = p.foundPath[0];
    if (drive >= 'a' && drive <= 'z') drive = static_cast<char>(drive - 'a' + 'A');
    if (driveListNames(s.slowDriveList, drive)) return false;
  }
  return true;
}

}  // namespace

bool checkFileOnDisk(CommandContext& door, ProfileValues& p, const std::string& typed) {
  Request request{door, p, typed};
  if (!locateFile(request)) return false;
  const std::string& name = request.name;
  p.foundName = name;
  p.alreadyFlagged = isInFlaggedList(door.files, flaggedListPath(door.settings), name);
  p.flaggedText = yesNo(p.alreadyFlagged);
  if (!checkFileSecurity(request)) return false;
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

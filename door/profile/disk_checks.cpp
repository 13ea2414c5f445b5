#include "door/profile/disk_checks.h"

#include <optional>

#include "door/profile/archive_inspection.h"
#include "door/profile/download_estimate.h"
#include "door/profile/error_message.h"
#include "door/profile/file_security_list.h"
#include "door/profile/flagged_list.h"
#include "door/profile/path_index_file.h"
#include "door/profile/profile_texts.h"

namespace korva::door {
namespace {

constexpr size_t kListLineBuffer = 60;  // lines of at most 59 characters

// Walks the download path list; a "%" line names a path index file whose
// answer takes the line's place. A line too long for the buffer ends the
// list as its end would.
bool locateFile(Door& door) {
  FileServices& files = door.files;
  ProfileValues& p = door.profile;
  const std::string& listPath = door.session.downloadPathListFile;
  int handle = files.openFile(listPath, platform::kRead, platform::kDenyNone);
  if (handle < 0) {
    const int error = files.fileError;
    showAndLogErrorMessage(door, "Error: (" + listPath + ")");
    door.terminal.reportFailure("Error: (" + listPath + ") cannot be opened (error " +
                                std::to_string(error) + ")");
    return false;
  }
  bool found = false;
  while (!found) {
    std::string line = files.readLine(handle, kListLineBuffer);
    if (files.fileError != 0) break;
    if (!line.empty() && line[0] == '%') {
      std::string indexPath = line.substr(1);
      if (!indexPath.empty() && indexPath.back() == '\\') indexPath.pop_back();
      line = lookUpPathIndex(files, indexPath, p.selectedFile);
    }
    if (!line.empty() && files.fileExists(line + p.selectedFile) != 0) {
      p.foundPath = line;
      found = true;
    }
  }
  files.closeFile(handle);
  if (!found)
    showAndLogErrorMessage(door, "(" + p.selectedFile + ") not found on disk!",
                           !door.session.ppeMode);
  return found;
}

std::string flaggedListPath(const Session& session) {
  return session.nodeRoot + "FLIST." + session.nodeNumberText;
}

// The first line of the file-security list that covers the file, if any.
std::optional<FileSecurityLine> securityLineFor(Door& door) {
  FileServices& files = door.files;
  int handle =
      files.openFile(door.session.fileSecurityListPath, platform::kRead, platform::kDenyNone);
  if (handle < 0) return std::nullopt;
  std::optional<FileSecurityLine> applying;
  while (!applying) {
    std::string text = files.readLine(handle, kListLineBuffer);
    if (files.fileError != 0) break;
    FileSecurityLine line = parseFileSecurityLine(text);
    if (line.appliesTo(door.profile.foundPath, door.profile.selectedFile)) applying = line;
  }
  files.closeFile(handle);
  return applying;
}

bool passwordAnswered(Door& door, const std::string& password) {
  const std::string& name = door.profile.selectedFile;
  door.terminal.printBlank();
  door.terminal.print(kPromptStyle, "(" + name + ") Enter the password for profiling? ",
                      LineEnd::kStay);
  if (door.terminal.ask(Field{12, "", true, true}) == password) return true;
  showAndLogErrorMessage(door, "Incorrect Profile Password for File (" + name + ")");
  return false;
}

bool checkFileSecurity(Door& door) {
  ProfileValues& p = door.profile;
  p.bytesFree = false;
  p.timeFree = false;
  p.timeChargedText = kYes;
  p.bytesChargedText = kYes;
  p.passwordText = kNo;
  std::optional<FileSecurityLine> line = securityLineFor(door);
  if (!line) return true;
  if (line->level > door.session.securityLevel) {
    showAndLogErrorMessage(door, "Insufficient security for Profiling (" + p.selectedFile + ")");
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
      return passwordAnswered(door, line->access);
  }
  return true;
}

void estimateCosts(Door& door) {
  ProfileValues& p = door.profile;
  const Session& s = door.session;
  p.fileSize = door.files.fileSizeByName(p.foundPath + p.selectedFile);
  p.zeroLengthFile = p.fileSize < 1;
  DownloadCost cost;
  cost.fileSize = p.fileSize;
  cost.alreadyFlagged = p.alreadyFlagged;
  cost.timeFree = p.timeFree;
  cost.bytesFree = p.bytesFree;
  cost.estimatedCps = s.estimatedCps;
  cost.secondsLeft = door.terminal.secondsLeft();
  cost.downloadByteLimit = s.downloadByteLimit;
  cost.bytesDownloaded = s.bytesDownloaded;
  DownloadTexts texts = estimateDownload(cost);
  p.downloadTimeText = texts.downloadTimeText;
  p.timeOkText = texts.timeOkText;
  p.fileSizeText = texts.fileSizeText;
  p.bytesOkText = texts.bytesOkText;
}

// Empty files, and files on drives the sysop marked as slow, are not opened.
bool archiveWanted(const Door& door) {
  const ProfileValues& p = door.profile;
  int mode = door.session.config.archiveInspection;
  if (p.zeroLengthFile || mode == 2) return false;
  if (mode == 1 && !door.session.slowDriveList.empty() && !p.foundPath.empty()) {
    char drive = p.foundPath[0];
    if (drive >= 'a' && drive <= 'z') drive = static_cast<char>(drive - 'a' + 'A');
    if (driveListNames(door.session.slowDriveList, drive)) return false;
  }
  return true;
}

}  // namespace

bool checkFileOnDisk(Door& door) {
  ProfileValues& p = door.profile;
  if (!locateFile(door)) return false;
  p.alreadyFlagged = isInFlaggedList(door.files, flaggedListPath(door.session), p.selectedFile);
  p.flaggedText = yesNo(p.alreadyFlagged);
  if (!checkFileSecurity(door)) return false;
  estimateCosts(door);
  p.oldestMemberText = kNotApplicable;
  p.newestMemberText = kNotApplicable;
  p.memberCountText = kNotApplicable;
  if (archiveWanted(door)) {
    ArchiveMembers members =
        inspectArchive(door.platform.files, p.foundPath + p.selectedFile, p.fileSize);
    p.oldestMemberText = members.oldestMemberText;
    p.newestMemberText = members.newestMemberText;
    p.memberCountText = members.memberCountText;
  }
  return true;
}

}  // namespace korva::door

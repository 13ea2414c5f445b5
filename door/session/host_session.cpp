#include "door/session/host_session.h"

#include <algorithm>
#include <ctime>
#include <vector>

#include "common/conference_file.h"
#include "common/text_ops.h"
#include "common/whole_file.h"
#include "door/io/run_end.h"
#include "door/session/host_days.h"
#include "door/session/icy_user_file.h"
#include "platform/files.h"

namespace korva::door {
namespace {

constexpr size_t kUsersHeaderSize = 40;
// icy's user record is 400 bytes; what lies beyond this is not read.
constexpr size_t kIcyRecordLimit = 4096;
// What icy_board gives a door for the settings of PCBOARD.DAT it does not
// have.
constexpr const char* kIcyDefaultExtension = ".ZIP";
// DOOR32.SYS's line 4 for icy_board.
constexpr const char* kIcyHostName = "Icy Board";

// Shows `line` as a file error line is shown and ends the run.
[[noreturn]] void failWith(StartupContext& start, const std::string& line, ExitStatus status) {
  start.terminal.reportError(line);
  endRun(RunEnd::kFailed, status);
}

std::string readDownloadPathList(StartupContext& start, const std::string& conferenceFile,
                                 int64_t conference) {
  ConferenceFile conferences(start.files, conferenceFile);
  if (!conferences.opened()) failOnFile(start, conferenceFile);
  std::string record;
  // A record past the end of the file reads short or empty: no path then.
  const int error = conferences.readRecord(conference, record);
  // Running past the end is tolerated, but after another error the record may be unreliable and is
  // emptied.
  if (error != 0 && error != platform::kReadPastEnd) record.clear();
  return pathListFileOf(record);
}

// Reads `size` bytes of the open file into `bytes`; a failed read is
// reported with `path` after the file is closed.
void readOrFail(StartupContext& start, int handle, const std::string& path, std::string& bytes) {
  FileServices& files = start.files;
  files.readBytes(handle, bytes);
  if (files.fileError != 0) {
    const int error = files.fileError;
    files.closeFile(handle);
    files.fileError = error;
    failOnFile(start, path);
  }
}

UserRecord readPcboardUsers(StartupContext& start, int handle, const std::string& path) {
  FileServices& files = start.files;
  std::string header(kUsersHeaderSize, '\0');
  readOrFail(start, handle, path, header);
  std::string block;
  const int length = blockLengthOf(header);
  if (length > 0) {
    block.resize(static_cast<size_t>(length));
    files.readBytes(handle, block);  // a short block keeps what it got
  }
  files.closeFile(handle);
  return readUserBlock(block);
}

// icy_board's USER.SYS, told from USERS.SYS by its name and its version
// field: its header is 36 bytes, its levels 32-bit.
UserRecord readIcyUsers(StartupContext& start, int handle, const std::string& path) {
  FileServices& files = start.files;
  std::string header(kIcyUserHeaderSize, '\0');
  readOrFail(start, handle, path, header);
  const uint16_t version = icyUserFileVersion(header);
  if (version != kIcyUserFileVersion) {
    files.closeFile(handle);
    failWith(start,
             "Error: " + path + " is of a layout this door does not know (version " +
                 intToText(version) + ", not " + intToText(kIcyUserFileVersion) + ")",
             kExitRefused);
  }
  const int64_t rest = files.fileLength(handle) - static_cast<int64_t>(kIcyUserHeaderSize);
  std::string record(static_cast<size_t>(std::clamp<int64_t>(rest, 0, kIcyRecordLimit)), '\0');
  files.readBytes(handle, record);  // a short record keeps what it got
  files.closeFile(handle);
  return readIcyUserRecord(record);
}

// The node directory's file `name` as the host wrote it last. A host whose
// lower-case file names were switched on or off leaves its last session's
// file in the other case behind, which read for this caller would be
// another caller with his level: of names that differ only in case, the
// newest counts (in the same second, the name as written).
std::string hostFilePath(FileServices& files, const std::string& nodeRoot,
                         const std::string& name) {
  std::vector<platform::DirEntry> entries;
  if (files.files().list(nodeRoot + "*.*", entries) != 0) return nodeRoot + name;
  const platform::DirEntry* newest = nullptr;
  for (const platform::DirEntry& e : entries) {
    if (e.directory || upperCase(e.name) != name) continue;
    if (newest == nullptr || e.modified > newest->modified ||
        (e.modified == newest->modified && e.name == name)) {
      newest = &e;
    }
  }
  return nodeRoot + (newest != nullptr ? newest->name : name);
}

// Both drop files beside each other: a host that runs doors of both kinds
// in one directory (Synchronet's node directory, icy_board's door
// directory after the door's drop file kind was changed) leaves the other
// kind's last one behind, and the host has just written this session's.
// PCBOARD.SYS counts unless DOOR32.SYS is newer.
bool door32IsNewer(FileServices& files, const std::string& pcboardPath,
                   const std::string& door32Path) {
  std::time_t pcboard = 0, door32 = 0;
  return files.files().modifiedTime(pcboardPath, pcboard) == 0 &&
         files.files().modifiedTime(door32Path, door32) == 0 && door32 > pcboard;
}

// icy_board writes USER.SYS, PCBoard hosts USERS.SYS: the name tells the
// layout.
bool icyUserFileIn(FileServices& files, const std::string& nodeRoot) {
  return files.fileExists(hostFilePath(files, nodeRoot, kIcyUserFile)) &&
         !files.fileExists(hostFilePath(files, nodeRoot, "USERS.SYS"));
}

// USERS.SYS as PCBoard hosts write it, or icy_board's USER.SYS (`icy`). Both
// at once are refused: one is left over from another host, or a copy made
// by hand, and read in the other's layout it would give wrong levels.
UserRecord readUsers(StartupContext& start, const std::string& nodeRoot, bool icy) {
  FileServices& files = start.files;
  const std::string path = hostFilePath(files, nodeRoot, "USERS.SYS");
  const std::string icyPath = hostFilePath(files, nodeRoot, kIcyUserFile);
  if (icy) {
    const int handle = files.openFile(icyPath, platform::kRead, platform::kDenyNone);
    if (handle < 0) failOnFile(start, icyPath);
    return readIcyUsers(start, handle, icyPath);
  }
  const int handle = files.openFile(path, platform::kRead, platform::kDenyNone);
  if (handle < 0) failOnFile(start, path);
  if (files.fileExists(icyPath)) {
    files.closeFile(handle);
    failWith(start,
             "Error: " + path + " and " + icyPath +
                 " are both there: remove the one the host does not write",
             kExitRefused);
  }
  return readPcboardUsers(start, handle, path);
}

// What PCBOARD.DAT would say, for an icy_board board, which has none.
HostConfig icyHostConfig() {
  HostConfig c;
  c.defaultExtension = kIcyDefaultExtension;
  return c;
}

IcyBoard readIcyBoardOrFail(StartupContext& start, const std::string& path) {
  IcyBoard board;
  const IcyRead read = readIcyBoard(start.files, path, board);
  if (read.fileError != 0) {
    start.files.fileError = read.fileError;
    failOnFile(start, read.path);
  }
  if (!read.ok()) failWith(start, "Error: " + read.failureText(), kExitFailed);
  return board;
}

}  // namespace

HostDropFile readDropFileIn(StartupContext& start, const std::string& nodeRoot, bool noRip) {
  HostDropFile found;
  found.path = hostFilePath(start.files, nodeRoot, "PCBOARD.SYS");
  const std::string door32Path = hostFilePath(start.files, nodeRoot, kDoor32File);
  std::string bytes;
  const bool leftOver = door32IsNewer(start.files, found.path, door32Path);
  if (!leftOver && readWholeFile(start.files, found.path, bytes)) {
    found.drop = readDropFile(bytes, noRip);
    found.icy = icyUserFileIn(start.files, nodeRoot);
    return found;
  }
  const int error = leftOver ? platform::kFileNotFound : start.files.fileError;
  if (error == platform::kFileNotFound && readWholeFile(start.files, door32Path, bytes)) {
    found.path = door32Path;
    found.door32 = readDoor32File(bytes, noRip);
    found.drop = found.door32->drop;
    found.icy = found.door32->hostName.rfind(kIcyHostName, 0) == 0;
    return found;
  }
  start.files.fileError = error;
  // Without a node directory the drop file is looked for where the door was
  // started; the line says which directory that was.
  failOnFile(start, found.path,
             nodeRoot.empty() ? "no node directory was given (the second word, or PCBDRIVE and "
                                "PCBDIR), so it was looked for in the current directory " +
                                    start.platform.system.currentDirectory()
                              : "");
}

HostSession readHostFiles(StartupContext& start, const HostDropFile& found,
                          const std::string& nodeRoot, const std::string& pcbdatPath,
                          const std::function<std::string()>& hostConfigPath) {
  HostSession host;
  const DropFile& drop = found.drop;
  host.drop = drop;
  host.dropFilePath = found.path;
  host.door32 = found.door32.has_value();
  std::string path = nodeRoot + "PCBOARD.DAT";
  std::string bytes;
  bool read = readWholeFile(start.files, path, bytes);
  if (!read && !pcbdatPath.empty() && pcbdatPath != path) {
    path = pcbdatPath;
    read = readWholeFile(start.files, path, bytes);
  }
  if (!read) {
    const int error = start.files.fileError;
    const std::string fallback = hostConfigPath();
    if (fallback.empty() || fallback == path || fallback == nodeRoot + "PCBOARD.DAT") {
      start.files.fileError = error;
      failOnFile(start, path);
    }
    path = fallback;
    if (namesIcyBoardConfig(path)) {
      host.icy = readIcyBoardOrFail(start, path);
    } else if (!readWholeFile(start.files, path, bytes)) {
      failOnFile(start, path);
    }
  }
  host.config = host.icy ? icyHostConfig() : readHostConfig(bytes);
  host.callerLogPath = nodeCallerLog(host.config, drop);

  if (host.icy) {
    // icy's conferences are its list's entries, conference 0 first; a
    // conference the list does not have has no areas.
    const auto& conferences = host.icy->conferences;
    if (drop.conferenceNumber >= 0 &&
        static_cast<size_t>(drop.conferenceNumber) < conferences.size()) {
      host.downloadPathListFile = conferences[static_cast<size_t>(drop.conferenceNumber)].dirFile;
    }
  } else {
    host.downloadPathListFile =
        readDownloadPathList(start, host.config.conferenceFilePath, drop.conferenceNumber);
  }
  host.conferenceNumberText = std::to_string(drop.conferenceNumber);
  host.conferenceNumberText.resize(std::max<size_t>(8, host.conferenceNumberText.size()), ' ');

  host.user = found.door32 ? found.door32->user : readUsers(start, nodeRoot, found.icy);
  host.zeroMinutesIsNoLimit = found.icy;
  host.securityLevel = securityAfterSubscription(host.user, host.config.subscriptionMode,
                                                 todayAsHostDay(start.platform.clock.now()));
  host.estimatedCps = estimatedCps(drop.connectSpeedText, drop.errorCorrected);
  return host;
}

}  // namespace korva::door

#include "door/session/host_session.h"

#include <algorithm>

#include "common/conference_file.h"
#include "common/whole_file.h"
#include "door/session/host_days.h"

namespace korva::door {
namespace {

constexpr size_t kUsersHeaderSize = 40;

std::string readDownloadPathList(StartupContext& start, const std::string& conferenceFile,
                                 int64_t conference) {
  ConferenceFile conferences(start.files, conferenceFile);
  if (!conferences.opened()) failOnFile(start, conferenceFile);
  std::string record;
  // A record past the end of the file reads short or empty: no path then.
  const int error = conferences.readRecord(conference, record);
  if (error != 0 && error != platform::kReadPastEnd) record.clear();
  return pathListFileOf(record);
}

UserRecord readUsers(StartupContext& start, const std::string& nodeRoot) {
  FileServices& files = start.files;
  const std::string path = nodeRoot + "USERS.SYS";
  const int handle = files.openFile(path, platform::kRead, platform::kDenyNone);
  if (handle < 0) failOnFile(start, path);
  std::string header(kUsersHeaderSize, '\0');
  files.readBytes(handle, header);
  if (files.fileError != 0) {
    const int error = files.fileError;
    files.closeFile(handle);
    files.fileError = error;
    failOnFile(start, path);
  }
  std::string block;
  const int length = blockLengthOf(header);
  if (length > 0) {
    block.resize(static_cast<size_t>(length));
    files.readBytes(handle, block);  // a short block keeps what it got
  }
  files.closeFile(handle);
  return readUserBlock(block);
}

}  // namespace

DropFile readDropFileIn(StartupContext& start, const std::string& nodeRoot, bool noRip) {
  const std::string path = nodeRoot + "PCBOARD.SYS";
  std::string bytes;
  if (!readWholeFile(start.files, path, bytes)) {
    // Without a node directory the drop file is looked for where the door
    // was started; the line says which directory that was.
    failOnFile(start, path,
               nodeRoot.empty() ? "no node directory was given (the second word, or PCBDRIVE and "
                                  "PCBDIR), so it was looked for in the current directory " +
                                      start.platform.system.currentDirectory()
                                : "");
  }
  return readDropFile(bytes, noRip);
}

HostSession readHostFiles(StartupContext& start, const DropFile& drop, const std::string& nodeRoot,
                          const std::string& pcbdatPath) {
  HostSession host;
  host.drop = drop;
  std::string path = nodeRoot + "PCBOARD.DAT";
  std::string bytes;
  if (!readWholeFile(start.files, path, bytes)) {
    if (pcbdatPath.empty() || pcbdatPath == path) failOnFile(start, path);
    path = pcbdatPath;
    if (!readWholeFile(start.files, path, bytes)) failOnFile(start, path);
  }
  host.config = readHostConfig(bytes);
  host.callerLogPath = nodeCallerLog(host.config, drop);

  host.downloadPathListFile =
      readDownloadPathList(start, host.config.conferenceFilePath, drop.conferenceNumber);
  host.conferenceNumberText = std::to_string(drop.conferenceNumber);
  host.conferenceNumberText.resize(std::max<size_t>(8, host.conferenceNumberText.size()), ' ');

  host.user = readUsers(start, nodeRoot);
  host.securityLevel = securityAfterSubscription(host.user, host.config.subscriptionMode,
                                                 todayAsHostDay(start.platform.clock.now()));
  host.estimatedCps = estimatedCps(drop.connectSpeedText, drop.errorCorrected);
  return host;
}

}  // namespace korva::door

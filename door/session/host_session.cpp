#include "door/session/host_session.h"

#include <algorithm>

#include "common/conference_file.h"
#include "common/whole_file.h"
#include "door/session/host_days.h"
#include "door/session/host_files.h"
#include "door/session/session_end.h"

namespace korva::door {
namespace {

constexpr size_t kUsersHeaderSize = 40;

[[noreturn]] void failOn(Door& door, const std::string& path) {
  door.terminal.reportFileError(path, door.files.fileError);
  abortSession(door, kExitFailed);
}

void readConferenceRecord(Door& door) {
  Session& s = door.session;
  ConferenceFile conferences(door.files, s.conferenceFilePath);
  if (!conferences.opened()) failOn(door, s.conferenceFilePath);
  std::string record;
  // A record past the end of the file reads short or empty: no path then.
  const int error = conferences.readRecord(s.conferenceNumber, record);
  if (error != 0 && error != platform::kReadPastEnd) record.clear();
  s.downloadPathListFile = pathListFileOf(record);
}

void readUsers(Door& door) {
  Session& s = door.session;
  FileServices& files = door.files;
  const std::string path = s.nodeRoot + "USERS.SYS";
  const int handle = files.openFile(path, platform::kRead, platform::kDenyNone);
  if (handle < 0) failOn(door, path);
  std::string header(kUsersHeaderSize, '\0');
  files.readBytes(handle, header);
  if (files.fileError != 0) {
    const int error = files.fileError;
    files.closeFile(handle);
    files.fileError = error;
    failOn(door, path);
  }
  std::string block;
  const int length = blockLengthOf(header);
  if (length > 0) {
    block.resize(static_cast<size_t>(length));
    files.readBytes(handle, block);  // a short block keeps what it got
  }
  files.closeFile(handle);
  takeUserBlock(s, block);
}

}  // namespace

void readHostSession(Door& door) {
  Session& s = door.session;
  std::string bytes;

  std::string path = s.nodeRoot + "PCBOARD.SYS";
  if (!readWholeFile(door.files, path, bytes)) failOn(door, path);
  takeHostSessionImage(s, bytes);
  door.setUpTerminal();
  // From here on the door knows whether a remote caller is on standard I/O:
  // if so, the terminal there is his, no longer the local screen.
  if (!s.localSession && door.platform.link.onStandardIo(s.comPort)) {
    door.platform.console.callerOnStandardIo();
  }

  path = s.nodeRoot + "PCBOARD.DAT";
  if (!readWholeFile(door.files, path, bytes)) {
    if (s.pcbdatPath.empty() || s.pcbdatPath == path) failOn(door, path);
    path = s.pcbdatPath;
    if (!readWholeFile(door.files, path, bytes)) failOn(door, path);
  }
  takeHostConfigLines(s, bytes);
  applyHostDerivedValues(s);

  readConferenceRecord(door);
  s.conferenceNumberText = std::to_string(s.conferenceNumber);
  s.conferenceNumberText.resize(std::max<size_t>(8, s.conferenceNumberText.size()), ' ');

  readUsers(door);
  applySubscriptionRule(s, todayAsHostDay(door.platform.clock.now()));
  s.estimatedCps = estimatedCps(s.connectSpeedText, s.errorCorrected != 0);
}

}  // namespace korva::door

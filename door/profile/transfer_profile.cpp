#include "door/profile/transfer_profile.h"

#include <algorithm>
#include <string>

#include "common/database_check.h"
#include "common/dates.h"
#include "common/safe_text.h"
#include "common/text_ops.h"
#include "common/transfer_database.h"
#include "door/profile/error_message.h"
#include "door/profile/file_name_rules.h"
#include "door/profile/macro_values.h"
#include "door/profile/profile_commands.h"
#include "door/profile/profile_facts.h"
#include "door/profile/transfer_log_profile.h"
#include "door/profile/transfer_log_scanner.h"
#include "door/session/session_end.h"

namespace korva::door {
namespace {

// The end of a /PPE run: the caller reads the profile, then presses Enter.
[[noreturn]] void pressEnterAndEnd(Door& door) {
  door.terminal.printBlank();
  door.terminal.pressEnterToContinue();
  endSession(door);
}

// Reads the header and the name's record. False when the file is no
// database this door can read (the caller has been told).
bool readDatabase(Door& door, const std::string& name, DatabaseHeader& header) {
  Session& s = door.session;
  FileServices& files = door.files;
  if (!readTrustedHeader(files, s.databaseHandle, header)) {
    showErrorMessage(door, "KORVA.DAT is not a valid KORVA database! Contact VESK.");
    door.terminal.reportFailure(s.programDir + kDatabaseFile + " is not a valid KORVA database");
    closeDatabase(door);
    door.profile.selectedFile.clear();
    s.directProfile = false;
    s.pauseBeforeMenu = true;
    return false;
  }
  ProfileValues& p = door.profile;
  p.firstDateText = dayToText(header.firstTransferDate);
  p.lastDateText = dayToText(header.lastTransferDate);
  if (auto found = findTransferRecord(files, s.databaseHandle, header, name)) {
    takeDatabaseRecord(p, found->record);
  }
  closeDatabase(door);
  return true;
}

// Adds what the transfer log holds beyond the database: the lines the next
// update of the database would count, or with the log alone every line.
// False when the log could not be read (the caller has been told).
bool readTransferLog(Door& door, const std::string& name, const DatabaseHeader& header) {
  Session& s = door.session;
  ProfileValues& p = door.profile;
  if (!s.usesDatabase) {
    p.firstDateText.clear();
    p.lastDateText.clear();
  }
  const ProfileLogStart start = profileLogStart(door.files, s.transferLogHandle,
                                                s.transferLogLength, s.config.databaseType, header);
  s.requestKind = kProfileRequest;
  door.commands.searchText = name;
  const CountedHistory counted(header);
  int16_t firstDay = 0, lastDay = 0;
  ProfileLogConsumer consumer;
  if (!start.everyLine) {
    consumer.firstUncounted = [&](const TransferLine& line) { return counted.isUncounted(line); };
  }
  consumer.fileTransfer = [&](const TransferLine& line) { takeTransfer(p, line); };
  consumer.firstLine = [&](const TransferLine& line) { firstDay = line.day; };
  consumer.lastLine = [&](const TransferLine& line) { lastDay = std::max(lastDay, line.day); };
  if (scanTransferLog(door, start.position, &consumer) != ScanResult::kDone) return false;
  takeLogDates(p, header, firstDay, lastDay);
  return true;
}

ProfileSecurity securityOf(const Session& s) {
  ProfileSecurity security;
  security.securityLevel = s.securityLevel;
  security.uploaderSecurity = s.config.uploaderSecurity;
  security.uploadDateSecurity = s.config.uploadDateSecurity;
  security.downloadCountSecurity = s.config.downloadCountSecurity;
  security.lastDownloadSecurity = s.config.lastDownloadSecurity;
  security.unknownUploaderText = s.config.unknownUploaderText;
  return security;
}

// INFOZ for an empty file when the sysop has one, resolved like the other
// display files: + security level, then + the language suffix, when such
// files exist.
std::string templateFile(Door& door) {
  const Session& s = door.session;
  if (!door.profile.zeroLengthFile) return s.infoFile;
  std::string name = s.programDir + "INFOZ";
  if (door.files.fileExists(name) == 0) return s.infoFile;
  std::string withLevel = name + intToText(s.securityLevel);
  if (door.files.fileExists(withLevel) != 0) name = withLevel;
  if (!s.nameSuffix.empty() && door.files.fileExists(name + s.nameSuffix) != 0)
    name += s.nameSuffix;
  return name;
}

}  // namespace

void closeDatabase(Door& door) {
  if (door.session.databaseHandle < 0) return;
  door.files.closeFile(door.session.databaseHandle);
  door.session.databaseHandle = -1;
}

ProfileEnd runProfile(Door& door) {
  Session& s = door.session;
  ProfileValues& p = door.profile;
  std::string name = dotlessName(p.selectedFile);
  door.terminal.print(kProgressStyle, "Searching", LineEnd::kStay);

  DatabaseHeader header;
  if (s.usesDatabase && !readDatabase(door, name, header)) return ProfileEnd::kCommandLoop;
  if (s.transferLogOpen && !readTransferLog(door, name, header)) return ProfileEnd::kCommandLoop;

  if (!p.recordFound && s.utilityMode) {
    door.terminal.eraseLine();
    door.terminal.printBlank();
    door.terminal.print(kNoticeStyle, "No matches for " + name + " were found...");
    if (s.ppeMode) pressEnterAndEnd(door);
    s.pauseBeforeMenu = true;
    return ProfileEnd::kPromptAgain;
  }

  p.selectedFileName = name;
  finishProfileTexts(p, securityOf(s), name);
  if (s.config.profileLogMode >= 1) door.terminal.log("Profile executed on file (" + name + ")");
  showProfile(door);
  return ProfileEnd::kCommandLoop;
}

void showProfile(Door& door) {
  std::string file = templateFile(door);
  door.terminal.eraseLine();
  door.terminal.printBlank();
  door.terminal.showTextFile(
      file, macroValues(door.profile, door.session.conferenceNumberText, door.session.utilityMode));
  door.session.pauseBeforeMenu = true;
  if (door.session.ppeMode) pressEnterAndEnd(door);
}

}  // namespace korva::door

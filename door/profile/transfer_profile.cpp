#include "door/profile/transfer_profile.h"

#include <algorithm>
#include <string>

#include "common/database_check.h"
#include "common/dates.h"
#include "common/safe_text.h"
#include "common/text_ops.h"
#include "common/transfer_database.h"
#include "door/io/run_end.h"
#include "door/profile/database_open.h"
#include "door/profile/error_message.h"
#include "door/profile/file_name_rules.h"
#include "door/profile/macro_values.h"
#include "door/profile/profile_commands.h"
#include "door/profile/profile_facts.h"
#include "door/profile/transfer_log_profile.h"
#include "door/profile/transfer_log_scanner.h"

namespace korva::door {
namespace {

// The end of a /PPE run: the caller reads the profile, then presses Enter.
[[noreturn]] void pressEnterAndEnd(CommandContext& door) {
  door.terminal.printBlank();
  door.terminal.pressEnterToContinue();
  endRun(RunEnd::kFinished);
}

// Reads the header and the name's record. False when the file is no
// database this door can read (the caller has been told).
bool readDatabase(CommandContext& door, ProfileValues& p, const std::string& name,
                  DatabaseHeader& header) {
  FileServices& files = door.files;
  const int handle = door.database.handle();
  if (!readTrustedHeader(files, handle, header)) {
    showErrorMessage(door.terminal, "KORVA.DAT is not a valid KORVA database! Contact VESK.");
    door.terminal.reportFailure(door.settings.programDir + kDatabaseFile +
                                " is not a valid KORVA database");
    door.database.close();
    door.terminal.holdForReading();
    return false;
  }
  p.firstDateText = dayToText(header.firstTransferDate);
  p.lastDateText = dayToText(header.lastTransferDate);
  if (auto found = findTransferRecord(files, handle, header, name)) {
    takeDatabaseRecord(p, found->record);
  }
  door.database.close();
  return true;
}

// Adds what the transfer log holds beyond the database: the lines the next
// update of the database would count, or with the log alone every line.
// False when the log could not be read (the caller has been told).
bool readTransferLog(CommandContext& door, ProfileValues& p, const std::string& name,
                     const DatabaseHeader& header) {
  const ProfileSettings& s = door.settings;
  TransferLog& log = door.transferLog;
  if (!s.modes.usesDatabase()) {
    p.firstDateText.clear();
    p.lastDateText.clear();
  }
  const ProfileLogStart start =
      profileLogStart(door.files, log.handle(), log.length(), s.modes.database, header);
  // Resuming where the database's count ends, with nothing after it: the log
  // is skipped (no chunk, no progress dot).
  if (start.position > 0 && start.position >= log.length()) return true;
  const CountedHistory counted(header);
  int16_t firstDay = 0, lastDay = 0;
  ProfileLogConsumer consumer;
  if (!start.everyLine) {
    consumer.firstUncounted = [&](const TransferLine& line) { return counted.isUncounted(line); };
  }
  consumer.fileTransfer = [&](const TransferLine& line) { takeTransfer(p, line); };
  consumer.firstLine = [&](const TransferLine& line) { firstDay = line.day; };
  consumer.lastLine = [&](const TransferLine& line) { lastDay = std::max(lastDay, line.day); };
  const LogQuery query{RequestKind::kProfile, name, start.position};
  if (scanTransferLog(door, query, nullptr, &consumer).failed) return false;
  takeLogDates(p, header, firstDay, lastDay);
  return true;
}

// INFOZ for an empty file when the sysop has one, resolved like the other
// display files: + security level, then + the language suffix, when such
// files exist.
std::string templateFile(CommandContext& door, const ProfileValues& p) {
  const ProfileSettings& s = door.settings;
  if (!p.zeroLengthFile) return s.infoFile;
  std::string name = s.programDir + "INFOZ";
  if (!door.files.fileExists(name)) return s.infoFile;
  std::string withLevel = name + intToText(s.securityLevel);
  if (door.files.fileExists(withLevel)) name = withLevel;
  if (!s.nameSuffix.empty() && door.files.fileExists(name + s.nameSuffix)) name += s.nameSuffix;
  return name;
}

}  // namespace

ProfileEnd runProfile(CommandContext& door, ProfileValues& p, const std::string& selected) {
  const ProfileSettings& s = door.settings;
  const std::string name = dotlessName(selected);
  door.terminal.print(kProgressStyle, "Searching", LineEnd::kStay);

  DatabaseHeader header;
  if (s.modes.usesDatabase() && !readDatabase(door, p, name, header)) {
    return ProfileEnd::kFailed;
  }
  if (door.transferLog.isOpen() && !readTransferLog(door, p, name, header)) {
    return ProfileEnd::kFailed;
  }

  // The name as the download area holds it; where the disk was not looked
  // at (local utility mode), as the database or the log holds it, else as
  // typed, in capitals.
  const std::string shown = !p.foundName.empty()      ? name
                            : !p.recordedName.empty() ? p.recordedName
                                                      : upperCase(name);
  if (!p.recordFound && s.utilityMode) {
    door.terminal.eraseLine();
    door.terminal.printBlank();
    door.terminal.print(kNoticeStyle, "No matches for " + shown + " were found...");
    if (s.ppeMode) pressEnterAndEnd(door);
    door.terminal.holdForReading();
    return ProfileEnd::kPromptAgain;
  }

  p.selectedFileName = shown;
  finishProfileTexts(p, s.config, s.securityLevel, shown);
  if (s.modes.logsProfiles()) {
    door.terminal.logWhole("Profile executed on file (" + shown + ")");
  }
  showProfile(door, p);
  return ProfileEnd::kShown;
}

void showProfile(CommandContext& door, const ProfileValues& p) {
  const std::string file = templateFile(door, p);
  door.terminal.eraseLine();
  door.terminal.printBlank();
  door.terminal.showTextFile(
      file, macroValues(p, door.settings.conferenceNumberText, door.settings.utilityMode));
  door.terminal.holdForReading();
  if (door.settings.ppeMode) pressEnterAndEnd(door);
}

}  // namespace korva::door

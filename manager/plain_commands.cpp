#include "manager/plain_commands.h"

#include <ostream>

#include "common/database_check.h"
#include "common/program_exit.h"
#include "common/text_ops.h"
#include "manager/database_refusal.h"
#include "manager/manager.h"

namespace korva::manager {
namespace {

struct Named {
  const char* text;
  PlainCommand command;
};

const Named kPlainSwitches[] = {{"/EXPORT:JSON", PlainCommand::kExportJson},
                                {"/EXPORT:CSV", PlainCommand::kExportCsv},
                                {"/CHECK", PlainCommand::kCheck},
                                {"/DEAD", PlainCommand::kDead}};

PlainSwitches mistyped(const std::string& error) { return {PlainCommand::kMistyped, 0, error}; }

}  // namespace

PlainSwitches parsePlainSwitches(const std::string& tail) {
  auto has = [&](const char* s) { return tail.find(s) != std::string::npos; };
  PlainSwitches found;
  int given = 0;
  for (const Named& n : kPlainSwitches) {
    if (!has(n.text)) continue;
    ++given;
    found.command = n.command;
  }
  if (has("/EXPORT") && !has("/EXPORT:JSON") && !has("/EXPORT:CSV"))
    return mistyped("/EXPORT needs a format: /EXPORT:JSON or /EXPORT:CSV");
  if (given == 0) return found;
  if (given > 1) return mistyped("give one of /EXPORT:JSON, /EXPORT:CSV, /CHECK and /DEAD:N");
  for (const char* other : {"/UPDATE", "/PURGE", "/TOP", "/NEWDATE"}) {
    if (has(other)) {
      return mistyped(std::string(other) + " cannot be run together with another command");
    }
  }
  if (found.command == PlainCommand::kDead) {
    // "/DEAD:" and up to five digits, then the end of the switch.
    const size_t colon = tail.find("/DEAD") + 5;
    size_t end = colon + 1;
    while (end < tail.size() && tail[end] >= '0' && tail[end] <= '9') ++end;
    const size_t digits = end - colon - 1;
    const bool ended = end >= tail.size() || tail[end] == ' ' || tail[end] == '/';
    if (colon >= tail.size() || tail[colon] != ':' || digits == 0 || digits > 5 || !ended)
      return mistyped("/DEAD needs a number of days, as in /DEAD:365");
    found.days = decimalValue(tail.substr(colon + 1, digits));
  }
  return found;
}

void endPlainCommand(Manager& m, int status, const std::string& line) {
  if (!line.empty()) m.platform.system.reportFailure("kvdbm: " + line);
  throw ProgramExit{status};
}

int openDatabaseToRead(Manager& m, DatabaseHeader& header, bool trusted) {
  FileServices& files = m.files;
  const int handle = files.openFile(kDatabaseFile, platform::kRead, platform::kDenyNone);
  if (handle < 0) {
    if (files.fileError == platform::kFileNotFound)
      endPlainCommand(m, kExitFailed, "KORVA.DAT not found.   Create with KVDBM.");
    if (files.fileError == platform::kSharingViolation) {
      endPlainCommand(m, kExitBusy, "The database is being updated.  Try again in a few minutes.");
    }
    endPlainCommand(m, kExitFailed, "Error " + intToText(files.fileError) + " : KORVA.DAT");
  }
  auto fail = [&](int status, const std::string& line) {
    files.closeFile(handle);
    endPlainCommand(m, status, line);
  };
  if (files.fileLength(handle) == 0) fail(kExitFailed, "KORVA.DAT not found.   Create with KVDBM.");
  if (!readDatabaseHeader(files, handle, header))
    fail(kExitFailed, "Error " + intToText(files.fileError) + " : KORVA.DAT");
  if (!trusted) return handle;
  if (!header.valid()) fail(kExitRefused, "KORVA.DAT is from OLD BETA - Contact VESK.");
  if (auto fault = findGroupingFault(files, handle, header)) {
    if (files.fileError != 0)
      fail(kExitFailed, "Error " + intToText(files.fileError) + " : KORVA.DAT");
    fail(kExitRefused, std::string(kDamagedDatabase) + " (" + problemLine(*fault) + ")");
  }
  return handle;
}

void runPlainCommand(Manager& m, std::ostream& out) {
  const PlainSwitches& plain = m.switches.plain;
  switch (plain.command) {
    case PlainCommand::kExportJson:
      runExport(m, out, true);
    case PlainCommand::kExportCsv:
      runExport(m, out, false);
    case PlainCommand::kCheck:
      runCheck(m, out);
    case PlainCommand::kDead:
      runDeadFiles(m, out, plain.days);
    case PlainCommand::kMistyped:
    case PlainCommand::kNone:
      break;
  }
  endPlainCommand(m, kExitUsage, plain.error);
}

}  // namespace korva::manager

/*
 * Turns the words of a command line into one Switches value by plain substring searches.
 * parseCommandLine joins the words and hands the tail to parseSwitches, which sets the flags and
 * leaves the read-only commands to parsePlainSwitches. A bad combination is not thrown but
 * returned as kMistyped with its message.
 */
#include "manager/switches.h"

#include "common/text_ops.h"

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

Switches parseCommandLine(const std::vector<std::string>& words) {
  std::string tail;
  for (const std::string& word : words) {
    if (!tail.empty()) tail += ' ';
    tail += word;
  }
  Switches s = parseSwitches(trim(upperCase(tail)));
  // The words are compared as typed, because the upper-cased tail no longer holds the lower-case
  // names; "--HELP" is not matched.
  for (const std::string& word : words) {
    if (word == "--help") s.info = InfoRequest::kHelp;
    if (word == "--version") s.info = InfoRequest::kVersion;
    if (s.info != InfoRequest::kNone) break;
  }
  return s;
}

Switches parseSwitches(const std::string& tail) {
  // A match needs no blank around it: "/TOP/EVENT" sets both flags, and "/TOPS" still sets top.
  auto has = [&](const char* s) { return tail.find(s) != std::string::npos; };
  Switches s;
  s.update = has("/UPDATE");
  s.purge = has("/PURGE");
  s.top = has("/TOP");
  s.newDate = has("/NEWDATE");
  s.event = has("/EVENT");
  s.noBackup = has("/NOBAK");
  s.noTest = has("/NOTEST");
  s.force = has("/FORCE");
  s.plain = parsePlainSwitches(tail);
  return s;
}

PlainSwitches parsePlainSwitches(const std::string& tail) {
  auto has = [&](const char* s) { return tail.find(s) != std::string::npos; };
  PlainSwitches found;
  int given = 0;
  // Each row is tested once, so /CHECK given twice counts 1, while /CHECK with /DEAD:30 counts 2
  // and is refused below.
  for (const Named& n : kPlainSwitches) {
    if (!has(n.text)) continue;
    ++given;
    found.command = n.command;
  }
  // Bare /EXPORT has no row in the table, so it must be caught before a count of 0 returns as no
  // command.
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
    // For "/DEAD:365" colon is 5, end stops at 9 and digits is 3. For a bare "/DEAD" colon equals
    // the tail's size, which is tested before tail[colon] is read.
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

}  // namespace korva::manager

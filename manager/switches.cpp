/*
 * Turns the words of the command line into one Switches value. The loop in parseCommandLine takes
 * out --help, --version and -C with its directory, and joins the rest into one upper-cased text
 * that parseSwitches and parsePlainSwitches search. The same words are then checked as typed, so
 * an error can quote them. Bad input is not reported here: it comes back as the command kMistyped
 * with its message.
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

// The switch names of the DOS command line; /EXPORT:... and /DEAD:... have
// their own checks.
constexpr const char* kSwitchNames[] = {"UPDATE", "PURGE",  "TOP",   "NEWDATE", "EVENT",
                                        "NOBAK",  "NOTEST", "FORCE", "CHECK"};

bool knownSwitch(const std::string& name) {
  for (const char* known : kSwitchNames) {
    if (name == known) return true;
  }
  // Only the start is compared, so /EXPORT:XML and /DEAD:abc pass here and are turned down by
  // parsePlainSwitches with messages of their own.
  return name.rfind("EXPORT", 0) == 0 || name.rfind("DEAD", 0) == 0;
}

// The first part of the words, as typed, that is not a switch: each word is
// one or more switches, a "/" and a known name in any case ("/UPDATE/event"
// is two). Empty when there is none.
std::string firstUnknownSwitch(const std::vector<std::string>& words) {
  for (const std::string& typed : words) {
    const std::string word = trim(typed);
    if (word.empty()) continue;
    if (word[0] != '/') return word;
    for (size_t at = 0; at < word.size();) {
      // The search starts past the current slash. In /UPDATE/event it stops at 7, UPDATE is
      // checked, and the next round takes event from 7 to 13.
      size_t next = word.find('/', at + 1);
      if (next == std::string::npos) next = word.size();
      if (!knownSwitch(upperCase(trim(word.substr(at + 1, next - at - 1)))))
        return word.substr(at, next - at);
      at = next;
    }
  }
  return "";
}

}  // namespace

Switches parseCommandLine(const std::vector<std::string>& words) {
  std::string tail;
  std::vector<std::string> switchWords;
  std::string directory;
  bool directoryMissing = false;
  InfoRequest info = InfoRequest::kNone;
  for (size_t i = 0; i < words.size(); ++i) {
    const std::string& word = words[i];
    if (word == "--help" || word == "--version") {
      // The first of the two on the command line wins.
      if (info == InfoRequest::kNone)
        info = word == "--help" ? InfoRequest::kHelp : InfoRequest::kVersion;
      continue;
    }
    if (word == "-C") {
      if (i + 1 < words.size()) {
        directory = words[++i];
      } else {
        directoryMissing = true;
      }
      continue;
    }
    if (!tail.empty()) tail += ' ';
    tail += word;
    switchWords.push_back(word);
  }
  const std::string upper = trim(upperCase(tail));
  Switches s = parseSwitches(upper);
  s.info = info;
  s.directory = directory;
  // The order decides which message is kept: a missing directory replaces whatever the parsing
  // found, while an unknown switch leaves a message from parsePlainSwitches in place.
  if (directoryMissing) {
    s.plain = mistyped("-C needs the board's directory, as in -C /srv/bbs/korva");
  } else if (const std::string unknown = firstUnknownSwitch(switchWords);
             !unknown.empty() && s.plain.command != PlainCommand::kMistyped) {
    s.plain =
        mistyped("unknown switch " + unknown + ": kvdbm --help lists the commands and switches");
  }
  return s;
}

Switches parseSwitches(const std::string& tail) {
  // A match anywhere in the upper-cased text counts, so /UPDATED sets update too; the check of
  // whole names in parseCommandLine then marks the run as mistyped.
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
  for (const Named& n : kPlainSwitches) {
    if (!has(n.text)) continue;
    // Counts different switches, not repeats: /CHECK /CHECK gives 1, /CHECK /DEAD:30 gives 2.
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
    // For /DEAD:365 at the start of the text, colon is 5, end stops at 9 and digits is 3. When the
    // text stops right after /DEAD, end is one past its size, so the bounds test must come before
    // tail[end] is read.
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

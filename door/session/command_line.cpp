/*
 * Splits the door's command tail into two path words and a switch text, then reads the flags out
 * of that text. parseCommandLine takes words with nextWord, which moves a position along the tail,
 * and isSwitchWord decides whether the second word is a path or already the start of the switches.
 * Flags and conference number are searched in one upper-cased copy, so the case typed does not
 * matter.
 */
#include "door/session/command_line.h"

#include "common/text_ops.h"

namespace korva::door {
namespace {

constexpr size_t kSwitchTextLength = 96;

// Switch names a word may start with: the door's own and the link's.
constexpr const char* kSwitches[] = {"/PPE",  "/NORIP",   "/L",    "/SOCKET", "/STDIO", "/TELNET",
                                     "/UTF8", "NOCALLER", "NOLPT", "NOBEEP",  "/CONF:"};
constexpr const char* kConferenceSwitch = "/CONF:";
// A conference number, as PCBOARD.SYS holds it (0 to 65535).
constexpr int64_t kHighestConference = 65535;

bool switchAt(const std::string& upper, size_t pos) {
  for (const char* name : kSwitches) {
    // A word shorter than the name compares unequal. `pos` may not lie beyond the end of `upper`,
    // or compare throws.
    if (upper.compare(pos, std::string(name).size(), name) == 0) return true;
  }
  return false;
}

bool isBlank(char c) { return c == ' ' || c == '\t'; }

// Next word from `pos`, which is left at the blank after it.
std::string nextWord(const std::string& s, size_t& pos) {
  while (pos < s.size() && isBlank(s[pos])) ++pos;
  const size_t start = pos;
  while (pos < s.size() && !isBlank(s[pos])) ++pos;
  return s.substr(start, pos - start);
}

bool contains(const std::string& s, const char* sub) { return s.find(sub) != std::string::npos; }

// The number after the first "/CONF:" that has one.
std::optional<int64_t> conferenceSwitch(const std::string& s) {
  const std::string key = kConferenceSwitch;
  for (size_t at = s.find(key); at != std::string::npos; at = s.find(key, at + 1)) {
    size_t pos = at + key.size();
    int64_t value = 0;
    const size_t start = pos;
    // The bound on the value ends the loop once it passes 65535, so a long number cannot overflow:
    // 99999999999 stops at 99999 and is refused below.
    while (pos < s.size() && s[pos] >= '0' && s[pos] <= '9' && value <= kHighestConference) {
      value = value * 10 + (s[pos++] - '0');
    }
    if (pos > start && value <= kHighestConference) return value;
  }
  return std::nullopt;
}

}  // namespace

bool isSwitchWord(const std::string& word) {
  const std::string upper = upperCase(word);
  if (upper.empty() || !switchAt(upper, 0)) return false;
  // The search starts at 1 because position 0 was tested above. "/L/PPE" passes, while "/PPE/home"
  // fails at its second "/".
  for (size_t slash = upper.find('/', 1); slash != std::string::npos;
       slash = upper.find('/', slash + 1)) {
    if (!switchAt(upper, slash)) return false;
  }
  return true;
}

bool isBareName(const std::string& path) { return path.find_first_of(":\\/") == std::string::npos; }

CommandLine parseCommandLine(const std::string& tail) {
  CommandLine line;
  size_t pos = 0;
  line.configPath = nextWord(tail, pos);
  if (line.configPath.empty()) return line;
  line.empty = false;

  // Word 2 is read with a position of its own. If it is a switch word, `pos` still stands before
  // it, and it becomes part of the switch text.
  size_t afterSecond = pos;
  const std::string second = nextWord(tail, afterSecond);
  if (!second.empty() && !isSwitchWord(second)) {
    line.secondWord = second;
    pos = afterSecond;
  }
  while (pos < tail.size() && isBlank(tail[pos])) ++pos;
  line.switchText = upperCase(tail.substr(pos, kSwitchTextLength));

  const std::string& s = line.switchText;
  line.utilityMode = contains(s, "/L");
  line.ppeMode = contains(s, "/PPE");
  line.noRip = contains(s, "/NORIP");
  line.noCallerLog = contains(s, "NOCALLER");
  line.noPrinter = contains(s, "NOLPT");
  line.noBeep = contains(s, "NOBEEP");
  line.conference = conferenceSwitch(s);
  return line;
}

}  // namespace korva::door

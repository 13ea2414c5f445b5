// F: flags the file of the last profile for download.
#include "door/profile/download_flags.h"

#include <algorithm>

#include "common/file_name_case.h"
#include "door/profile/profile_commands.h"

namespace korva::door {

namespace {

constexpr const char* kFlagCommand = "FLAG ";

// What the caller is told of a name the host cannot take.
std::string separatorWord(char separator) {
  return separator == ' ' ? "blank" : std::string("\"") + separator + "\"";
}

}  // namespace

// The earliest separator in the name counts, not the order of the set: "A;B C" gives ";".
char stuffSeparatorIn(const std::string& name) {
  const size_t at = name.find_first_of(" ;,");
  return at == std::string::npos ? '\0' : name[at];
}

// Names with a separator are left out here but stay in names() and paths() for the commands. The
// prefix is added with the first name that passes, so a list without one gives an empty text and
// not a bare "FLAG ".
std::string DownloadFlags::stuffText() const {
  std::string text;
  for (const std::string& name : names_) {
    if (stuffSeparatorIn(name) != '\0') continue;
    if (text.empty()) text = kFlagCommand;
    text += name + " ";
  }
  return text;
}

// Both lists grow together, so one index means the same file in each. Nothing here looks for
// duplicates; flagForDownload asks has() first.
void DownloadFlags::add(const std::string& name, const std::string& path) {
  names_.push_back(name);
  paths_.push_back(path);
}

bool DownloadFlags::has(const std::string& name) const {
  return std::any_of(names_.begin(), names_.end(),
                     [&](const std::string& flagged) { return sameFileName(flagged, name); });
}

// Utility mode is the one case handed back as a refusal; the other outcomes are told to the caller
// here and return kNone. A zero-length file gets its profile shown again and leaves before the
// pause at the end.
Refusal flagForDownload(CommandContext& door, ProfileValues& p, DownloadFlags& flags) {
  CallerTerminal& terminal = door.terminal;
  if (p.zeroLengthFile) {
    showProfile(door, p);
    return Refusal::kNone;
  }
  const std::string& name = p.selectedFileName;
  Refusal refusal = Refusal::kNone;
  if (!door.settings.utilityMode && !name.empty()) {
    terminal.printBlank();
    const char separator = stuffSeparatorIn(name);
    // Asked before the separator test, so a repeated request is answered as a repeat even when the
    // name could not be stuffed.
    if (flags.has(name) || p.alreadyFlagged) {
      terminal.print(kMessageStyle, name + " has already been flagged!");
    } else if (separator != '\0' && door.system.getEnv(kFlagCommandVariable).empty() &&
               door.system.getEnv(kSendCommandVariable).empty()) {
      // Stuffed, it would flag other names or start another command; the
      // flag and send commands take it whole, as one argument.
      terminal.print(kMessageStyle, name + " cannot be flagged: the board would read its " +
                                        separatorWord(separator) + " as the end of the name.");
    } else {
      // No separator is put between the two, so foundPath has to end with its own.
      flags.add(name, p.foundPath + name);
      p.flaggedByCaller = true;
      terminal.print(kMessageStyle,
                     name + " will be flagged for download when the profile is completed.");
    }
  } else if (door.settings.utilityMode) {
    refusal = Refusal::kNotInUtilityMode;
  } else if (p.fileNameText.empty()) {
    terminal.printBlank();
    terminal.print(kMessageStyle, "You must (S)elect a file before (F)lagging for download.");
  }
  terminal.holdForReading();
  return refusal;
}

}  // namespace korva::door

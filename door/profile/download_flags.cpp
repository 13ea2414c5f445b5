// F: flags the file of the last profile for download.
#include "door/profile/download_flags.h"

#include "door/profile/profile_commands.h"
#include "door/profile/profile_texts.h"

namespace korva::door {

namespace {
constexpr const char* kFlagCommand = "FLAG ";
}  // namespace

bool isFlaggedInStuffText(const std::string& stuffText, const std::string& name) {
  // Every name in the text is followed by one blank and preceded by one, the
  // first by the blank of "FLAG ".
  if (name.empty()) return false;
  return stuffText.find(" " + name + " ", 4) != std::string::npos;
}

void DownloadFlags::add(const std::string& name, const std::string& path) {
  if (stuffText_.empty()) stuffText_ = kFlagCommand;
  stuffText_ += name + " ";
  paths_.push_back(path);
}

std::vector<std::string> DownloadFlags::names() const {
  std::vector<std::string> names;
  size_t at = stuffText_.find(' ');
  while (at != std::string::npos) {
    const size_t next = stuffText_.find(' ', at + 1);
    std::string name = stuffText_.substr(at + 1, next == std::string::npos ? next : next - at - 1);
    if (!name.empty()) names.push_back(name);
    at = next;
  }
  return names;
}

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
    if (flags.has(name) || p.alreadyFlagged) {
      terminal.print(kMessageStyle, name + " has already been flagged!");
    } else {
      flags.add(name, p.foundPath + name);
      p.flaggedText = kYes;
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

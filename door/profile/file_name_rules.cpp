/*
 * Completes a requested name, refuses what is not a plain file name and matches it against the
 * block list, without touching shared state. File selection adds the extension first, so the
 * checks see the completed name: with ZIP as default, "con" arrives as "con.zip" and is still
 * caught by its base.
 */
#include "door/profile/file_name_rules.h"

#include <algorithm>
#include <array>
#include <string_view>

#include "common/file_name_case.h"
#include "common/file_spec_match.h"

namespace korva::door {

bool validateFileName(const std::string& name) {
  static constexpr std::string_view kRefused = "/\\:*?\x7f";
  if (name.empty() || name == "." || name == "..") return false;
  // Taken as unsigned, since bytes from 128 up could be negative as plain char and would then be
  // refused as control bytes.
  for (unsigned char c : name) {
    if (c < 32 || kRefused.find(static_cast<char>(c)) != std::string_view::npos) return false;
  }
  const std::string base = foldedName(std::string_view(name).substr(0, name.find('.')));
  static constexpr std::array<std::string_view, 15> kDevices = {
      "PRN",  "CON",  "AUX",  "NUL",  "COM1", "COM2", "COM3",  "COM4",
      "LPT1", "LPT2", "LPT3", "SCRN", "KYBD", "CONS", "CLOCK$"};
  return std::find(kDevices.begin(), kDevices.end(), base) == kDevices.end();
}

bool isBlockedName(const std::vector<std::string>& blockedNames, const std::string& name) {
  return std::any_of(blockedNames.begin(), blockedNames.end(),
                     [&](const std::string& pattern) { return matchFileSpec(pattern, name); });
}

std::string withDefaultExtension(const std::string& name, const std::string& defaultExtension) {
  if (name.find('.') != std::string::npos || defaultExtension.empty()) return name;
  std::string extension = defaultExtension[0] == '.' ? defaultExtension : "." + defaultExtension;
  const bool small =
      std::any_of(name.begin(), name.end(), [](char c) { return c >= 'a' && c <= 'z'; });
  const bool capitals =
      std::any_of(name.begin(), name.end(), [](char c) { return c >= 'A' && c <= 'Z'; });
  // With "ZIP" configured, game gives game.zip, while Game gives Game.ZIP and 123 gives 123.ZIP.
  if (small && !capitals) {
    for (char& c : extension) {
      if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
  }
  return name + extension;
}

std::string dotlessName(const std::string& name) {
  // The first dot must also be the last character, so "A.B." and "README.." stay whole.
  if (!name.empty() && name.back() == '.' && name.find('.') == name.size() - 1) {
    return name.substr(0, name.size() - 1);
  }
  return name;
}

}  // namespace korva::door

#include "door/profile/file_name_rules.h"

#include <algorithm>
#include <array>
#include <string_view>

#include "common/file_spec_match.h"

namespace korva::door {

bool validateFileName(const std::string& name) {
  // A download area on Linux may hold names DOS cannot: ";" would end the
  // host's command in PCBSTUFF.KBD, a blank would split the name. "/" is a
  // separator here as "\" is on DOS: neither may lead a name out of the
  // download path it is looked up in.
  static constexpr std::string_view kRefused = "\"*+,/:;<=>?[\\]| \x7f";
  for (unsigned char c : name) {
    if (c < 32 || kRefused.find(static_cast<char>(c)) != std::string_view::npos) return false;
  }
  if (std::count(name.begin(), name.end(), '.') > 1) return false;
  if (!name.empty() && name[0] == '.') return false;
  std::string_view base = std::string_view(name).substr(0, name.find('.'));
  if (base.size() > 8) return false;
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
  if (defaultExtension[0] == '.') return name + defaultExtension;
  return name + "." + defaultExtension;
}

std::string dotlessName(const std::string& name) {
  if (!name.empty() && name.back() == '.' && name.find('.') == name.size() - 1) {
    return name.substr(0, name.size() - 1);
  }
  return name;
}

}  // namespace korva::door

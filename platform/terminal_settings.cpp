#include "platform/terminal_settings.h"

namespace korva::platform {
namespace {

std::string lower(std::string s) {
  for (char& c : s) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return s;
}

}  // namespace

bool localeIsUtf8(const EnvLookup& getEnv) {
  for (const char* name : {"LC_ALL", "LC_CTYPE", "LANG"}) {
    std::string value = lower(getEnv(name));
    if (value.empty()) continue;
    return value.find("utf-8") != std::string::npos || value.find("utf8") != std::string::npos;
  }
  // No locale at all (cron, a service account, env -i) says nothing of the
  // terminal; today's terminals speak UTF-8.
  return true;
}

int adapterClassFor(const EnvLookup& getEnv) {
  const std::string term = getEnv("TERM");
  if (!getEnv("NO_COLOR").empty() || term.empty() || term == "dumb") return 1;
  return 7;
}

}  // namespace korva::platform

#include "door/io/macro_expansion.h"

namespace korva::door {
namespace {

// Replaces every occurrence and returns how many there were.
int replaceAll(std::string& line, std::string_view name, const std::string& value) {
  int replaced = 0;
  for (size_t at = line.find(name); at != std::string::npos; at = line.find(name, at)) {
    line.replace(at, name.size(), value);
    at += value.size();
    ++replaced;
  }
  return replaced;
}

}  // namespace

ExpandedLine expandMacroLine(const MacroValues& values, std::string line) {
  ExpandedLine result;
  for (size_t i = 0; i < kValueMacros.size(); ++i) replaceAll(line, kValueMacros[i], values[i]);
  constexpr std::string_view kMore = "@MORE@";
  if (size_t at = line.find(kMore); at != std::string::npos) {
    result.morePending = true;
    result.moreRest = line.erase(at, kMore.size());
    return result;
  }
  result.screenClears = replaceAll(line, "@CLS@", std::string());
  result.text = std::move(line);
  return result;
}

}  // namespace korva::door

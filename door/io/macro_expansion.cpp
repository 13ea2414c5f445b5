/*
 * Puts macro values into a line, then either stops at a pause or removes and counts the screen
 * clears.
 */
#include "door/io/macro_expansion.h"

namespace korva::door {
namespace {

// Replaces every occurrence in the file's own text and returns how many
// there were.
int replaceAll(DisplayLine& line, std::string_view name, const std::string& value) {
  int replaced = 0;
  // Resuming behind the value skips what was just inserted; an empty value resumes at `at`, so two
  // adjacent "@CLS@" count as 2.
  for (size_t at = line.findMarkup(name); at != std::string::npos;
       at = line.findMarkup(name, at + value.size())) {
    line.replaceWithValue(at, name.size(), value);
    ++replaced;
  }
  return replaced;
}

}  // namespace

ExpandedLine expandMacroLine(const MacroValues& values, DisplayLine line) {
  ExpandedLine result;
  // Values go in before the pause check, so `moreRest` already carries them.
  for (size_t i = 0; i < kValueMacros.size(); ++i) replaceAll(line, kValueMacros[i], values[i]);
  if (size_t at = line.findMarkup(kMoreMacro); at != std::string::npos) {
    result.morePending = true;
    line.erase(at, kMoreMacro.size());
    result.moreRest = std::move(line);
    return result;
  }
  result.screenClears = replaceAll(line, kClearMacro, std::string());
  result.line = std::move(line);
  return result;
}

}  // namespace korva::door

/*
 * Expands one line in a fixed order: the value macros first, then the first pause, then the screen
 * clears. A table of member pointers runs parallel to kValueMacros, so one index finds both a
 * macro's name and its value; the two must keep the same order. Both the lookup by name and the
 * expansion rely on it.
 */
#include "door/io/macro_expansion.h"

#include <array>
#include <cstdlib>

namespace korva::door {
namespace {

// The values in the order of kValueMacros.
constexpr std::array<std::string MacroValues::*, kValueMacros.size()> kValueOf = {
    &MacroValues::fileNameField,    &MacroValues::databaseFirstDate, &MacroValues::uploader,
    &MacroValues::uploadDate,       &MacroValues::downloadCount,     &MacroValues::lastDownloadDate,
    &MacroValues::sessionFirstDate, &MacroValues::lastDate,          &MacroValues::fileName,
    &MacroValues::downloadTime,     &MacroValues::fileSize,          &MacroValues::timeCharged,
    &MacroValues::bytesCharged,     &MacroValues::conferenceNumber,  &MacroValues::timeOk,
    &MacroValues::password,         &MacroValues::bytesOk,           &MacroValues::flagged,
    &MacroValues::oldestMemberDate, &MacroValues::newestMemberDate,  &MacroValues::memberCount};

size_t macroIndex(std::string_view macro) {
  for (size_t i = 0; i < kValueMacros.size(); ++i) {
    if (kValueMacros[i] == macro) return i;
  }
  std::abort();  // a name that is none of the macros is the caller's mistake
}

// Replaces every occurrence in the file's own text and returns how many
// there were.
int replaceAll(DisplayLine& line, std::string_view name, const std::string& value) {
  // The search resumes behind the inserted value: a macro at 4 replaced by 5 bytes continues at 9.
  // With an empty value it continues at the same position, where the following text now stands.
  int replaced = 0;
  for (size_t at = line.findMarkup(name); at != std::string::npos;
       at = line.findMarkup(name, at + value.size())) {
    line.replaceWithValue(at, name.size(), value);
    ++replaced;
  }
  return replaced;
}

}  // namespace

// The reference is to the member itself, so assigning through it sets the macro's value.
std::string& MacroValues::of(std::string_view macro) { return this->*kValueOf[macroIndex(macro)]; }

const std::string& MacroValues::of(std::string_view macro) const {
  return this->*kValueOf[macroIndex(macro)];
}

ExpandedLine expandMacroLine(const MacroValues& values, DisplayLine line) {
  ExpandedLine result;
  for (size_t i = 0; i < kValueMacros.size(); ++i) {
    replaceAll(line, kValueMacros[i], values.*kValueOf[i]);
  }
  // A pause returns before the screen clears are handled: "A@MORE@B@CLS@" leaves "AB@CLS@" in
  // `moreRest` and a count of 0, so the clear waits for the next pass. Only the first pause is
  // erased, and a second one stops that pass again. Values already filled in stay marked as values
  // there.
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
